// Paradox tables written by pxlib's own writer and read back: every kind of value, blanks,
// memos in the record, in shared and in whole blocks of the .mb, code pages; damaged headers,
// block chains and memo files refused with a reason; a fuzz over damaged copies.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include "paradoxwriter.h"
#include "platform/paradox.h"

using namespace paradox;

namespace {

const QList<ParadoxColumn> wineColumns{
    {"cle", Long, 4},        {"pays", Alpha, 20},       {"quantite", Short, 2},
    {"date_achat", Date, 4}, {"prix_achat", Number, 8}, {"valeur", Currency, 8},
    {"bu", Logical, 1},      {"remarque", Memo, 20},    {"image", Graphic, 10},
};

QByteArray bytesOf(int n, char seed) {
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        b[i] = char(seed + i * 31 % 253);
    return b;
}

// Pictures as the format stores them: 8 bytes whose second half is the picture's length.
QByteArray withGraphicPrefix(const QByteArray& picture) {
    QByteArray prefix(8, '\0');
    prefix[0] = 1;
    const quint32 n = quint32(picture.size());
    for (int i = 0; i < 4; ++i)
        prefix[4 + i] = char((n >> (8 * i)) & 0xFF);
    return prefix + picture;
}

QList<QVariantList> wineRows() {
    return {
        // Everything filled; a memo short enough to stay in the record.
        {1, QString::fromUtf8("Côte d'Ivoire"), 12, QDate(2009, 3, 5), 12.5, -3.25, true,
         QStringLiteral("court"), bytesOf(40, 'a')},
        // Blanks everywhere; a memo for a shared block.
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
         QString(300, u'm'), QVariant()},
        // A negative key, a memo and a picture in blocks of their own.
        {-7, QStringLiteral("Chili"), -2, QDate(1999, 12, 31), 0.0, 1e6, false,
         QString::fromUtf8("é").repeated(5000), withGraphicPrefix(bytesOf(9000, 'p'))},
    };
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Every value of every record, or the error that stopped the reading.
QString readEverything(const QString& path, QList<QVariantList>* rows = nullptr) {
    Table t;
    if (!t.open(path))
        return t.errorText();
    while (t.next()) {
        QVariantList row;
        for (int i = 0; i < t.fields().size(); ++i)
            row << t.value(i);
        if (rows)
            *rows << row;
    }
    return t.errorText();
}

} // namespace

class tst_paradox : public QObject {
    Q_OBJECT

private slots:
    void everyKindOfValueReadsBack_data() {
        QTest::addColumn<int>("codePage");
        QTest::newRow("Windows page") << 1252;
        QTest::newRow("DOS page") << 850;
    }
    void everyKindOfValueReadsBack() {
        QFETCH(int, codePage);
        QTemporaryDir dir;
        const QString path = dir.filePath("cellar.db");
        QVERIFY(writeParadoxTable(path, wineColumns, wineRows(), codePage));

        Table t;
        QVERIFY2(t.open(path), qPrintable(t.errorText()));
        QCOMPARE(t.recordCount(), 3);
        QCOMPARE(t.codePage(), codePage);
        QCOMPARE(t.fields().size(), wineColumns.size());
        QCOMPARE(t.fieldIndex("DATE_ACHAT"), 3);
        QCOMPARE(t.fieldIndex("absent"), -1);

        QVERIFY(t.next());
        QCOMPARE(t.recordNumber(), 0);
        QCOMPARE(t.value("cle"), QVariant(1));
        QCOMPARE(t.value("pays"), QVariant(QString::fromUtf8("Côte d'Ivoire")));
        QCOMPARE(t.value("quantite"), QVariant(12));
        QCOMPARE(t.value("date_achat"), QVariant(QDate(2009, 3, 5)));
        QCOMPARE(t.value("prix_achat"), QVariant(12.5));
        QCOMPARE(t.value("valeur"), QVariant(-3.25));
        QCOMPARE(t.value("bu"), QVariant(true));
        QCOMPARE(t.value("remarque"), QVariant(QStringLiteral("court")));
        // A picture written without the format's prefix keeps all its bytes.
        QCOMPARE(t.value("image"), QVariant(bytesOf(40, 'a')));

        QVERIFY(t.next());
        for (const char* blank :
             {"cle", "pays", "quantite", "date_achat", "prix_achat", "valeur", "bu", "image"})
            QVERIFY2(!t.value(blank).isValid(), blank);
        QCOMPARE(t.value("remarque"), QVariant(QString(300, u'm')));

        QVERIFY(t.next());
        QCOMPARE(t.value("cle"), QVariant(-7));
        QCOMPARE(t.value("quantite"), QVariant(-2));
        QCOMPARE(t.value("date_achat"), QVariant(QDate(1999, 12, 31)));
        QCOMPARE(t.value("remarque"), QVariant(QString::fromUtf8("é").repeated(5000)));
        QCOMPARE(t.value("image"), QVariant(bytesOf(9000, 'p')));
        QVERIFY(!t.next());
        QVERIFY(t.errorText().isEmpty());
    }

    void memoFileOnlyWhenNeeded() {
        QTemporaryDir dir;
        const QString path = dir.filePath("domain.db");
        const QList<ParadoxColumn> columns{{"domaine", Alpha, 30}, {"info", Memo, 40}};
        QVERIFY(writeParadoxTable(path, columns, {{"Clos", "tient dans l'enregistrement"}}));
        QVERIFY(QFile::remove(dir.filePath("domain.mb")));
        QList<QVariantList> rows;
        QCOMPARE(readEverything(path, &rows), QString());
        QCOMPARE(rows.value(0).value(1).toString(), QStringLiteral("tient dans l'enregistrement"));

        QVERIFY(writeParadoxTable(path, columns, {{"Clos", QString(500, u'x')}}));
        // The memo file may come in another case, as from a Windows disk.
        QVERIFY(QFile::rename(dir.filePath("domain.mb"), dir.filePath("DOMAIN.MB")));
        QCOMPARE(readEverything(path), QString());
        QVERIFY(QFile::remove(dir.filePath("DOMAIN.MB")));
        const QString error = readEverything(path);
        QVERIFY2(error.contains("missing") && error.contains("info") && error.contains("record 1"),
                 qPrintable(error));
    }

    void damagedHeadersAreRefused_data() {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("primary index, not a table")
            << 0x04 << QByteArray("\x01", 1) << "not a data table";
        QTest::newRow("block size") << 0x05 << QByteArray("\x05", 1) << "block size";
        QTest::newRow("record size") << 0x00 << QByteArray("\x10\x00", 2) << "record";
        QTest::newRow("header size past the file")
            << 0x02 << QByteArray("\x00\xf0", 2) << "header size";
        QTest::newRow("no field") << 0x21 << QByteArray("\x00\x00", 2) << "number of fields";
        QTest::newRow("negative field count")
            << 0x21 << QByteArray("\xff\xff", 2) << "number of fields";
        QTest::newRow("unknown field type") << 0x78 << QByteArray("\x42", 1) << "unknown type";
        QTest::newRow("more records than blocks")
            << 0x06 << QByteArray("\x09\x00\x00\x00", 4) << "declares";
        QTest::newRow("first block out of range")
            << 0x0E << QByteArray("\x07\x00", 2) << "block counts";
        QTest::newRow("version") << 0x39 << QByteArray("\x20", 1) << "version";
        QTest::newRow("encrypted") << 0x25 << QByteArray("\x01\x02\x03\x04", 4) << "encrypted";
    }
    void damagedHeadersAreRefused() {
        QFETCH(int, offset);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath("cellar.db");
        QVERIFY(writeParadoxTable(path, wineColumns, wineRows()));
        QByteArray file = readAll(path);
        file.replace(offset, bytes.size(), bytes);
        writeAll(path, file);
        Table t;
        QVERIFY(!t.open(path));
        QVERIFY2(t.errorText().contains(reason), qPrintable(t.errorText()));
    }

    void damagedFilesAreRefused() {
        QTemporaryDir dir;
        const QString path = dir.filePath("cellar.db");
        QVERIFY(writeParadoxTable(path, wineColumns, wineRows()));
        const QByteArray good = readAll(path);
        const int headerSize = quint8(good[2]) | quint8(good[3]) << 8;

        // Cut inside the header, and inside the data block.
        for (int size : {0x30, headerSize - 10, headerSize + 20}) {
            writeAll(path, good.left(size));
            QVERIFY2(!readEverything(path).isEmpty(), qPrintable(QString::number(size)));
        }
        // A block that claims more records than it can hold; a chain that loops on itself.
        QByteArray bad = good;
        const int recordSize = quint8(good[0]) | quint8(good[1]) << 8;
        bad[headerSize + 4] = char((recordSize * 40) & 0xFF);
        bad[headerSize + 5] = char((recordSize * 40) >> 8);
        writeAll(path, bad);
        QVERIFY(readEverything(path).contains("impossible number of records"));
        bad = good;
        bad[headerSize] = 1; // the first block's next block is itself
        writeAll(path, bad);
        QVERIFY(readEverything(path).contains("chain"));
        // A table name without its end (the name runs over the whole of its place).
        bad = good;
        const qsizetype name = bad.indexOf("cellar.db");
        QVERIFY(name > 0);
        bad.replace(name, 261, QByteArray(261, 'n'));
        writeAll(path, bad);
        QVERIFY(readEverything(path).contains("table name"));
    }

    void damagedMemoFilesAreRefused_data() {
        QTest::addColumn<int>("record");
        QTest::addColumn<int>("at"); // from the start of the memo field's 10 bytes
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // Record 2 holds its memo in a shared block, record 3 in a block of its own.
        QTest::newRow("pointer before the blocks")
            << 2 << 0 << QByteArray("\x10\x00\x00\x00", 4) << "outside";
        QTest::newRow("pointer past the end")
            << 3 << 0 << QByteArray("\xff\x00\x00\x7f", 4) << "outside";
        QTest::newRow("other modification")
            << 2 << 8 << QByteArray("\x33\x00", 2) << "does not match";
        QTest::newRow("other size")
            << 3 << 4 << QByteArray("\x10\x10\x00\x00", 4) << "does not match";
        QTest::newRow("slot past the table")
            << 2 << 0 << QByteArray("\x50\x10\x00\x00", 4) << "does not match";
    }
    void damagedMemoFilesAreRefused() {
        QFETCH(int, record);
        QFETCH(int, at);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath("cellar.db");
        QVERIFY(writeParadoxTable(path, wineColumns, wineRows()));
        QByteArray file = readAll(path);
        const int headerSize = quint8(file[2]) | quint8(file[3]) << 8;
        const int recordSize = quint8(file[0]) | quint8(file[1]) << 8;
        // The memo field is the 8th; its last 10 bytes say where the memo lies.
        const int memoEnd = 4 + 20 + 2 + 4 + 8 + 8 + 1 + 20;
        const int field = headerSize + 6 + (record - 1) * recordSize + memoEnd - 10;
        file.replace(field + at, bytes.size(), bytes);
        writeAll(path, file);
        Table t;
        QVERIFY(t.open(path));
        for (int r = 1; r < record; ++r)
            QVERIFY(t.next());
        QVERIFY(!t.next());
        QVERIFY2(t.errorText().contains(reason) && t.errorText().contains("remarque") &&
                     t.errorText().contains(QStringLiteral("record %1").arg(record)),
                 qPrintable(t.errorText()));
    }

    // A picture that cannot be read from the memo file reads as blank and is named unreadable;
    // the other values of its record still read. A memo text that cannot be read stops the table
    // (above).
    void unreadablePictureReadsAsBlank() {
        QTemporaryDir dir;
        const QString path = dir.filePath("cellar.db");
        QVERIFY(writeParadoxTable(path, wineColumns, wineRows()));
        // The third record's picture, in a block of its own, is the last thing in the memo file.
        const QByteArray mb = readAll(dir.filePath("cellar.mb"));
        writeAll(dir.filePath("cellar.mb"), mb.left(mb.size() - 100));
        Table t;
        QVERIFY(t.open(path));
        QVERIFY(t.next());
        QVERIFY(t.next());
        QVERIFY(!t.unreadable(t.fieldIndex("image")));
        QVERIFY2(t.next(), qPrintable(t.errorText()));
        QVERIFY(t.unreadable(t.fieldIndex("image")));
        QVERIFY(!t.value("image").isValid());
        QVERIFY(!t.unreadable(t.fieldIndex("remarque")));
        QCOMPARE(t.value("remarque"), QVariant(QString::fromUtf8("é").repeated(5000)));
        QCOMPARE(t.value("cle"), QVariant(-7));
        QVERIFY(!t.next());
        QVERIFY(t.errorText().isEmpty());
    }

    // Damaged copies of a table and its memo file: each is read whole or refused with a
    // reason, and none takes the process with it.
    void fuzzedCopiesNeverCrash() {
        QTemporaryDir dir;
        const QString path = dir.filePath("cellar.db");
        QVERIFY(writeParadoxTable(path, wineColumns, wineRows()));
        const QByteArray db = readAll(path);
        const QByteArray mb = readAll(dir.filePath("cellar.mb"));
        QRandomGenerator random(20240611);
        int refused = 0;
        int read = 0;
        for (int round = 0; round < 1500; ++round) {
            QByteArray d = db;
            QByteArray m = mb;
            QByteArray& target = round % 3 == 2 ? m : d;
            const int flips = 1 + int(random.bounded(8));
            // Most flips in the header and the first block, where the structure lies.
            const int span =
                round % 2 ? int(target.size()) : std::min<int>(int(target.size()), 0x900);
            for (int i = 0; i < flips; ++i)
                target[random.bounded(span)] = char(random.bounded(256));
            if (round % 50 == 0)
                target.truncate(random.bounded(int(target.size())));
            writeAll(path, d);
            writeAll(dir.filePath("cellar.mb"), m);
            QList<QVariantList> rows;
            const QString error = readEverything(path, &rows);
            if (error.isEmpty())
                ++read;
            else
                ++refused;
        }
        QVERIFY(refused > 50);
        QVERIFY(read > 50);
    }

    void textLists() {
        QTemporaryDir dir;
        const QString windows = dir.filePath("colour.dbf");
        writeAll(windows, "Rouge\r\n  Ros\xe9 \r\n\r\nBlanc\r\n");
        QStringList values;
        QVERIFY(readTextList(windows, values));
        QCOMPARE(values, (QStringList{"Rouge", QString::fromUtf8("Rosé"), "Blanc"}));
        const QString utf8 = dir.filePath("region.dbf");
        writeAll(utf8, "Rh\xc3\xb4ne\nLoire");
        QVERIFY(readTextList(utf8, values));
        QCOMPARE(values, (QStringList{QString::fromUtf8("Rhône"), "Loire"}));
        QVERIFY(writeTextList(utf8, {QString::fromUtf8("Moët"), "Brut"}));
        QCOMPARE(readAll(utf8), QByteArray("Mo\xebt\r\nBrut\r\n"));
        QString error;
        QVERIFY(!readTextList(dir.filePath("missing.dbf"), values, &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_paradox)
#include "tst_paradox.moc"
