// Archives written, listed and extracted for real; hostile member names, caps and damaged
// archives; the written archives read back by the "unzip" command as a third-party check.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/ziparchive.h"
#include "testenv.h"

using namespace ziparchive;

namespace {

// Gives an empty array when the file cannot be opened, so a comparison with expected bytes fails
// rather than stopping the test.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Records a failure against the running test when the file cannot be opened or not every byte is
// written.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// An archive with these members (name -> bytes), written by our writer.
void makeArchive(const QString& path, const QList<QPair<QString, QByteArray>>& members) {
    Writer w(path);
    for (const auto& [name, bytes] : members)
        QVERIFY2(w.addData(name, bytes), qPrintable(w.errorText()));
    // Close is what finishes the archive, and its error text goes to the test log.
    QVERIFY2(w.close(), qPrintable(w.errorText()));
}

// Files and folders under `folder`, recursively, relative names.
QStringList contents(const QString& folder) {
    QStringList names;
    QDir dir(folder);
    // Hidden entries are listed too, so dot-named folders or files left behind show up. Names
    // inside folders come back as "folder/inner", and the whole list is sorted.
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        names << info.fileName();
        if (info.isDir()) {
            for (const QString& inner : contents(info.filePath()))
                names << info.fileName() + QLatin1Char('/') + inner;
        }
    }
    names.sort();
    return names;
}

// The root members extract looks for, each with a byte cap: 1 << 20 (1 MiB) for the database file
// and 4096 for the id file.
const QList<Expected> backupMembers{{QStringLiteral("vintrelo.fdb"), 1 << 20},
                                    {QStringLiteral("Vintrelo.id"), 4096}};

} // namespace

class tst_ziparchive : public QObject {
    Q_OBJECT

private slots:
    // The 200000 source bytes repeat a cycle of 251 values, so they compress and the compressed
    // size must come out smaller. Members are listed in the order they were added. Progress must
    // end at 1.0 after close.
    void writtenArchiveIsReadBackWhole() {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("source.bin"));
        QByteArray big;
        for (int i = 0; i < 200000; ++i)
            big.append(char(i * 7 % 251));
        writeFile(source, big);
        const QString archive = dir.filePath(QStringLiteral("backup.zip"));
        double lastProgress = -1;
        {
            Writer w(archive);
            w.setProgress([&](double done) { lastProgress = done; });
            QVERIFY(w.addFile(QStringLiteral("vintrelo.fdb"), source));
            QVERIFY(w.addData(QStringLiteral("Vintrelo.id"), "[Save]\r\nfile=backup\r\n"));
            QVERIFY(w.addData(QString::fromUtf8("Côte/notes é.txt"), "x"));
            QVERIFY2(w.close(), qPrintable(w.errorText()));
        }
        QCOMPARE(lastProgress, 1.0);

        QList<Member> members;
        QString error;
        QVERIFY2(listMembers(archive, members, error), qPrintable(error));
        QCOMPARE(members.size(), 3);
        QCOMPARE(members[0].name, QStringLiteral("vintrelo.fdb"));
        QCOMPARE(members[0].size, big.size());
        QVERIFY(members[0].compressedSize < members[0].size);
        QCOMPARE(members[2].name, QString::fromUtf8("Côte/notes é.txt"));

        // A reader that is not ours agrees.
        const QString listing =
            toolOutput(QStringLiteral("unzip"), {QStringLiteral("-t"), archive});
        QVERIFY2(listing.contains(QStringLiteral("No errors detected")), qPrintable(listing));

        // Names are matched without case, so e.path finds "VINTRELO.FDB" though the file keeps the
        // name given in backupMembers. The member inside the Côte folder is not extracted.
        Extraction e = extract(archive, backupMembers, dir.path());
        QVERIFY2(e.ok(), qPrintable(e.errorText()));
        QCOMPARE(readAll(e.path(QStringLiteral("VINTRELO.FDB"))), big);
        QCOMPARE(readAll(e.path(QStringLiteral("vintrelo.id"))),
                 QByteArray("[Save]\r\nfile=backup\r\n"));
        // Only what was asked for, under its expected name, in the fresh folder.
        QCOMPARE(contents(e.folder()), (QStringList{"Vintrelo.id", "vintrelo.fdb"}));
        QVERIFY(e.folder().startsWith(dir.path()));
        // Replacing the Extraction with an empty one removes the folder it made, so the path is
        // kept first to check that the folder is gone.
        const QString folder = e.folder();
        e = Extraction();
        QVERIFY(!QFileInfo::exists(folder));
    }

    // Only members at the root of the archive count, their names compared without case; a
    // member in a folder, or on a path that would leave it, is never read.
    void memberNames_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("error");
        QTest::addColumn<QStringList>("extracted");
        // The extracted column lists names in backupMembers order, the order in which memberNames
        // looks for them.
        const int none = int(ExtractError::None);
        QTest::newRow("stranger outside is ignored")
            << QStringList{"../x", "vintrelo.fdb"} << none << QStringList{"vintrelo.fdb"};
        QTest::newRow("absolute stranger is ignored")
            << QStringList{"/tmp/x", "Vintrelo.id"} << none << QStringList{"Vintrelo.id"};
        QTest::newRow("other case at the root")
            << QStringList{"VINTRELO.FDB", "vintrelo.ID"} << none
            << QStringList{"vintrelo.fdb", "Vintrelo.id"};
        QTest::newRow("expected names only in folders")
            << QStringList{"set/VINTRELO.FDB", "set/", "a\\b\\Vintrelo.id"} << none
            << QStringList{};
        QTest::newRow("expected names on paths that leave")
            << QStringList{"../vintrelo.fdb", "a/../../Vintrelo.id", "/var/vintrelo.fdb",
                           "..\\Vintrelo.id", "C:\\vintrelo.fdb"}
            << none << QStringList{};
        QTest::newRow("root members beside folder copies")
            << QStringList{"old/Vintrelo.FDB", "vintrelo.fdb", "x/y/Vintrelo.id", "Vintrelo.id"}
            << none << QStringList{"vintrelo.fdb", "Vintrelo.id"};
        // Two root members equal without case are refused as Ambiguous, and neither is taken.
        QTest::newRow("twice at the root") << QStringList{"vintrelo.fdb", "Vintrelo.FDB"}
                                           << int(ExtractError::Ambiguous) << QStringList{};
    }
    // Each member holds its own name as bytes, and a name ending in "/" is a folder with no data.
    // The archive sits in inner/ and the target in inner/target. A member written on a path
    // leaving the target would therefore land inside the temporary folder and show up in the final
    // listing.
    void memberNames() {
        QFETCH(QStringList, names);
        QFETCH(int, error);
        QFETCH(QStringList, extracted);
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("inner/target"));
        const QString archive = dir.filePath(QStringLiteral("inner/a.zip"));
        QList<QPair<QString, QByteArray>> members;
        for (const QString& name : names)
            members << qMakePair(name, name.endsWith(u'/') ? QByteArray() : name.toUtf8());
        makeArchive(archive, members);

        const QString target = dir.filePath(QStringLiteral("inner/target"));
        Extraction e = extract(archive, backupMembers, target);
        QCOMPARE(int(e.error()), error);
        QStringList found;
        for (const Expected& x : backupMembers) {
            if (e.contains(x.name)) {
                found << x.name;
                // An extracted file lies directly in the extraction's folder, never below it.
                QCOMPARE(QFileInfo(e.path(x.name)).dir().path(), e.folder());
                // Each member holds its own name: the root one was taken.
                QCOMPARE(readAll(e.path(x.name)).toLower(), x.name.toLower().toUtf8());
            }
        }
        QCOMPARE(found, extracted);
        // Nothing was written anywhere but in the extraction's own folder.
        QStringList outside = contents(dir.path());
        // Only entries under the extraction's own folder, whose name starts with
        // .vintrelo-extract, are removed before the listing is compared.
        outside.removeIf(
            [](const QString& n) { return n.startsWith(u"inner/target/.vintrelo-extract"); });
        QCOMPARE(outside, (QStringList{"inner", "inner/a.zip", "inner/target"}));
        // A failed extraction keeps no folder at all.
        if (!e.ok())
            QVERIFY(e.folder().isEmpty());
    }

    // Each row gives the whole file written as the archive and the error that extract must report.
    void refusedArchives_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("error");
        // The end-of-archive record of an archive with no member.
        QTest::newRow("no member")
            << QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0') << int(ExtractError::Empty);
        QTest::newRow("not an archive")
            << QByteArray("just some text") << int(ExtractError::CannotRead);
        QTest::newRow("empty file") << QByteArray() << int(ExtractError::CannotRead);
    }
    void refusedArchives() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, error);
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("a.zip"));
        writeFile(archive, bytes);
        const Extraction e = extract(archive, backupMembers, dir.path());
        QCOMPARE(int(e.error()), error);
        QVERIFY(!e.errorText().isEmpty());
        // Only the archive is left, so a refused extraction creates nothing in the target.
        QCOMPARE(contents(dir.path()), QStringList{"a.zip"});
    }

    void damagedOrOversizedMembersLeaveNothing_data() {
        QTest::addColumn<bool>("flipByte");
        QTest::addColumn<bool>("truncate");
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<int>("error");
        // A cap of 1000 bytes is below the size of the text member. The other rows keep a 1 MiB
        // cap and damage the bytes instead.
        QTest::newRow("over the cap")
            << false << false << qint64(1000) << int(ExtractError::TooLarge);
        QTest::newRow("flipped byte")
            << true << false << qint64(1 << 20) << int(ExtractError::CannotRead);
        QTest::newRow("cut short")
            << false << true << qint64(1 << 20) << int(ExtractError::CannotRead);
    }
    void damagedOrOversizedMembersLeaveNothing() {
        QFETCH(bool, flipByte);
        QFETCH(bool, truncate);
        QFETCH(qint64, cap);
        QFETCH(int, error);
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("a.zip"));
        QByteArray text;
        for (int i = 0; i < 5000; ++i)
            text += QByteArray::number(i * 7919 % 10007) + ' ';
        makeArchive(archive, {{QStringLiteral("Vintrelo.id"), "ok"},
                              {QStringLiteral("vintrelo.fdb"), text}});
        QByteArray bytes = readAll(archive);
        // The second member's compressed data lies in the middle of the file.
        if (flipByte)
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x55);
        if (truncate)
            bytes.chop(bytes.size() / 3);
        writeFile(archive, bytes);

        // Vintrelo.id is intact and stored first, yet the failure on vintrelo.fdb must leave no
        // file of either.
        const Extraction e = extract(
            archive, {{QStringLiteral("vintrelo.fdb"), cap}, {QStringLiteral("Vintrelo.id"), 100}},
            dir.path());
        QCOMPARE(int(e.error()), error);
        QCOMPARE(contents(dir.path()), QStringList{"a.zip"});
    }

    // Three writers never produce an archive. The first is aimed into a folder that does not
    // exist. The second is given a source file that does not exist; its addFile result is ignored,
    // so the failure shows at close. The third is destroyed before close. No b.zip and no
    // temporary file may remain.
    void writerThatFailsLeavesNoFile() {
        QTemporaryDir dir;
        const QString missingFolder = dir.filePath(QStringLiteral("none/a.zip"));
        {
            Writer w(missingFolder);
            w.addData(QStringLiteral("a"), "a");
            QVERIFY(!w.close());
            QVERIFY(!w.errorText().isEmpty());
        }
        const QString archive = dir.filePath(QStringLiteral("b.zip"));
        {
            Writer w(archive);
            w.addFile(QStringLiteral("gone"), dir.filePath(QStringLiteral("missing.bin")));
            QVERIFY(!w.close());
        }
        {
            // Abandoned before close.
            Writer w(archive);
            QVERIFY(w.addData(QStringLiteral("a"), "a"));
        }
        QCOMPARE(contents(dir.path()), QStringList{});
    }
};

QTEST_GUILESS_MAIN(tst_ziparchive)
#include "tst_ziparchive.moc"
