// The Firebird layer against a real embedded database file.
#include <QFile>
#include <QTest>

#include "database/fbclient.h"
#include "testenv.h"

namespace {

// Every test attaches with the same fixed user and password, built here.
fb::ConnectionParams paramsFor(const QString& path) {
    fb::ConnectionParams p;
    p.path = path;
    p.user = QStringLiteral("VINTRELO");
    p.password = QStringLiteral("QUILMANDREX");
    return p;
}

// Creates a new file with table T, which holds one column of each kind the layer converts: integer
// key, VARCHAR(10), CHAR(4), FLOAT, DATE, a text blob and a binary blob. The DDL is committed so
// later attachments see the table.
void createSample(const QString& path) {
    fb::Attachment att = fb::Attachment::create(paramsFor(path));
    fb::Transaction ddl(att);
    fb::executeImmediate(
        ddl,
        QStringLiteral(
            "CREATE TABLE T (CLE INTEGER NOT NULL, NOM VARCHAR(10), AN CHAR(4), PRIX FLOAT, "
            "D DATE, MEMO BLOB SUB_TYPE 1 SEGMENT SIZE 80, IMG BLOB SUB_TYPE 0 SEGMENT SIZE 80, "
            "PRIMARY KEY(CLE))"));
    ddl.commit();
}

} // namespace

// Each slot creates its own file under the TestEnv root and talks to the engine directly, without
// the data module.
class TestFbClient : public QObject {
    Q_OBJECT
private slots:
    void roundTripsEveryColumnKind();
    void refusesWhatTheColumnCannotHold_data();
    void refusesWhatTheColumnCannotHold();
    void refusesNumbersAndDaysBeyondTheColumn_data();
    void refusesNumbersAndDaysBeyondTheColumn();
    void rebindStartsANewCursor();
    void rollbackLeavesNothing();
    void reportsEngineTextForNonDatabase();
    void backupAndRestore();
};

// Writes one row with every column set and one with only the key. Reading back checks the values,
// the CHAR padding, the NULLs, a column lookup by lower-case name, and the end of the cursor.
void TestFbClient::roundTripsEveryColumnKind() {
    TestEnv env;
    const QString path = env.root() + QStringLiteral("/a.fdb");
    createSample(path);
    fb::Attachment att = fb::Attachment::attach(paramsFor(path));
    {
        fb::Transaction tr(att);
        fb::Statement ins(tr, QStringLiteral("INSERT INTO T VALUES (?, ?, ?, ?, ?, ?, ?)"));
        // At 200000 bytes the picture is far larger than the declared segment size of 80. Byte i
        // holds i*7 truncated to 8 bits. For the last byte, 199999 * 7 = 1399993, and 1399993 mod
        // 256 = 185.
        QByteArray picture(200000, '\0');
        for (int i = 0; i < picture.size(); ++i)
            picture[i] = static_cast<char>(i * 7);
        ins.bindAll({1, QStringLiteral("Château"), QStringLiteral("05"), 12.5, QDate(2004, 2, 29),
                     QStringLiteral("ligne 1\r\nligne 2 é"), picture});
        ins.execute();
        ins.bindAll({2, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
        ins.execute();
        tr.commit();
    }
    fb::Transaction tr(att);
    fb::Statement sel(
        tr, QStringLiteral("SELECT CLE, NOM, AN, PRIX, D, MEMO, IMG FROM T ORDER BY CLE"));
    QVERIFY(sel.fetch());
    QCOMPARE(sel.value(QStringLiteral("nom")).toString(), QStringLiteral("Château"));
    QCOMPARE(sel.value(2).toString(), QStringLiteral("05  ")); // CHAR(4) pads with blanks
    QCOMPARE(sel.value(3).toDouble(), 12.5);
    // 29 February 2004 is a leap day, so the date must survive the conversion both ways.
    QCOMPARE(sel.value(4).toDate(), QDate(2004, 2, 29));
    QCOMPARE(sel.value(5).toString(), QStringLiteral("ligne 1\r\nligne 2 é"));
    const QByteArray img = sel.value(6).toByteArray();
    QCOMPARE(img.size(), 200000);
    QCOMPARE(static_cast<unsigned char>(img.at(199999)),
             static_cast<unsigned char>((199999 * 7) & 0xFF));
    QVERIFY(sel.fetch());
    for (int c = 1; c < 7; ++c)
        QVERIFY2(sel.value(c).isNull(), qPrintable(sel.columnName(c)));
    QVERIFY(!sel.fetch());
}

// Column 1 binds NOM and column 2 binds MEMO (bind index column - 1). "onze lettres" has 12
// characters, two more than VARCHAR(10) can hold.
void TestFbClient::refusesWhatTheColumnCannotHold_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("encoding");
    QTest::newRow("outside latin-1 in varchar") << 1 << QStringLiteral("Œil") << true;
    QTest::newRow("outside latin-1 in text blob") << 2 << QStringLiteral("€ le verre") << true;
    QTest::newRow("too long for varchar") << 1 << QStringLiteral("onze lettres") << false;
}

// The refusal must happen in bind itself, before any execute. The EncodingError handler comes
// first. thrown is set only when the kind caught matches the row's expectation, so no throw, or
// the wrong kind, fails.
void TestFbClient::refusesWhatTheColumnCannotHold() {
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(bool, encoding);
    TestEnv env;
    const QString path = env.root() + QStringLiteral("/b.fdb");
    createSample(path);
    fb::Attachment att = fb::Attachment::attach(paramsFor(path));
    fb::Transaction tr(att);
    fb::Statement ins(tr, QStringLiteral("INSERT INTO T (CLE, NOM, MEMO) VALUES (1, ?, ?)"));
    bool thrown = false;
    try {
        ins.bind(column - 1, text);
    } catch (const fb::EncodingError& e) {
        thrown = encoding;
        QVERIFY(e.text().contains(text));
    } catch (const fb::Error& e) {
        thrown = !encoding;
        QVERIFY(e.text().contains(QStringLiteral("truncation")));
    }
    QVERIFY(thrown);
}

// A number beyond single precision would be kept as an infinity, and a day outside the years
// 1 to 9999 refused only at the commit: both are refused where they are bound.
void TestFbClient::refusesNumbersAndDaysBeyondTheColumn_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("refused");
    QTest::newRow("largest float") << "PRIX" << QVariant(3.4e38) << false;
    QTest::newRow("beyond float") << "PRIX" << QVariant(3.5e38) << true;
    QTest::newRow("far beyond") << "PRIX" << QVariant(-1e39) << true;
    QTest::newRow("infinity") << "PRIX" << QVariant(qInf()) << true;
    QTest::newRow("not a number") << "PRIX" << QVariant(qQNaN()) << true;
    QTest::newRow("year 1") << "D" << QVariant(QDate(1, 1, 1)) << false;
    QTest::newRow("year 9999") << "D" << QVariant(QDate(9999, 12, 31)) << false;
    QTest::newRow("year -1") << "D" << QVariant(QDate(-1, 1, 1)) << true;
    QTest::newRow("year 10000") << "D" << QVariant(QDate(10000, 1, 1)) << true;
}

// A value may be refused at bind or at execute. Either counts, and the commit then runs with
// nothing inserted. Accepted values are read back.
void TestFbClient::refusesNumbersAndDaysBeyondTheColumn() {
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(bool, refused);
    TestEnv env;
    const QString path = env.root() + QStringLiteral("/n.fdb");
    createSample(path);
    fb::Attachment att = fb::Attachment::attach(paramsFor(path));
    {
        fb::Transaction tr(att);
        fb::Statement ins(tr, QStringLiteral("INSERT INTO T (CLE, %1) VALUES (1, ?)").arg(column));
        bool thrown = false;
        try {
            ins.bind(0, value);
            ins.execute();
        } catch (const fb::Error&) {
            thrown = true;
        }
        QCOMPARE(thrown, refused);
        tr.commit();
    }
    if (refused)
        return;
    fb::Transaction tr(att);
    fb::Statement sel(tr, QStringLiteral("SELECT %1 FROM T").arg(column));
    QVERIFY(sel.fetch());
    // Dates must come back equal. Floats are compared by relative error below 1e-6, because the
    // column keeps only single precision.
    if (column == QLatin1String("D"))
        QCOMPARE(sel.value(0).toDate(), value.toDate());
    else
        QVERIFY(qAbs(sel.value(0).toDouble() / value.toDouble() - 1) < 1e-6);
}

// One prepared select run for key after key, as the readers that look rows up one by one do:
// each bind starts a new cursor, whether the previous one ran to its end or was left open. A
// fetch past the end without a new bind is the caller's mistake and says so.
void TestFbClient::rebindStartsANewCursor() {
    TestEnv env;
    const QString path = env.root() + QStringLiteral("/r.fdb");
    createSample(path);
    fb::Attachment att = fb::Attachment::attach(paramsFor(path));
    fb::Transaction tr(att);
    {
        // The three rows are inserted but not committed. The selects below run in the same
        // transaction and see them.
        fb::Statement ins(tr, QStringLiteral("INSERT INTO T (CLE, MEMO) VALUES (?, ?)"));
        for (int cle = 1; cle <= 3; ++cle) {
            ins.bindAll({cle, QStringLiteral("remarque %1").arg(cle)});
            ins.execute();
        }
    }
    fb::Statement memo(tr, QStringLiteral("SELECT MEMO FROM T WHERE CLE = ?"));
    // Binds the key, then fetches until the cursor ends. Key 9 matches nothing and gives an empty
    // list without disturbing the next read.
    const auto read = [&memo](int cle) {
        memo.bind(0, cle);
        QStringList got;
        while (memo.fetch())
            got << memo.value(0).toString();
        return got;
    };
    QCOMPARE(read(1), QStringList{QStringLiteral("remarque 1")});
    QCOMPARE(read(2), QStringList{QStringLiteral("remarque 2")});
    QCOMPARE(read(9), QStringList{});
    QCOMPARE(read(3), QStringList{QStringLiteral("remarque 3")});

    // Bound again while its cursor is still open: the rows of the new value, from the first.
    fb::Statement from(tr, QStringLiteral("SELECT CLE FROM T WHERE CLE >= ? ORDER BY CLE"));
    from.bind(0, 2);
    QVERIFY(from.fetch());
    QCOMPARE(from.value(0).toInt(), 2);
    from.bind(0, 1);
    QVERIFY(from.fetch());
    QCOMPARE(from.value(0).toInt(), 1);

    // After the single row, one fetch returns false. A further fetch without a new bind must
    // throw.
    memo.bind(0, 1);
    QVERIFY(memo.fetch());
    QVERIFY(!memo.fetch());
    QVERIFY_THROWS_EXCEPTION(fb::Error, memo.fetch());
}

// The insert's transaction is destroyed without commit, so a new transaction must count no rows.
void TestFbClient::rollbackLeavesNothing() {
    TestEnv env;
    const QString path = env.root() + QStringLiteral("/c.fdb");
    createSample(path);
    fb::Attachment att = fb::Attachment::attach(paramsFor(path));
    {
        fb::Transaction tr(att);
        fb::executeImmediate(tr, QStringLiteral("INSERT INTO T (CLE) VALUES (1)"));
        // destroyed without commit: rolled back
    }
    fb::Transaction tr(att);
    fb::Statement count(tr, QStringLiteral("SELECT COUNT(*) FROM T"));
    QVERIFY(count.fetch());
    QCOMPARE(count.value(0).toLongLong(), 0);
}

// Attaching to a text file must throw with non-empty engine text and must leave every byte of the
// file as it was.
void TestFbClient::reportsEngineTextForNonDatabase() {
    TestEnv env;
    const QString path = env.root() + QStringLiteral("/vintrelo.fdb");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("this is not a database, only a few words of text\n");
    f.close();
    try {
        fb::Attachment::attach(paramsFor(path));
        QFAIL("attached to a text file");
    } catch (const fb::Error& e) {
        QVERIFY(!e.text().isEmpty());
    }
    QFile check(path);
    QVERIFY(check.open(QIODevice::ReadOnly));
    QCOMPARE(check.readAll(), QByteArray("this is not a database, only a few words of text\n"));
}

// Fills 50 rows, backs them up and restores them into a new file. The progress callbacks must
// receive at least one line for each step, and row 37 is then read from the restored copy.
void TestFbClient::backupAndRestore() {
    TestEnv env;
    const QString path = env.root() + QStringLiteral("/d.fdb");
    createSample(path);
    {
        fb::Attachment att = fb::Attachment::attach(paramsFor(path));
        fb::Transaction tr(att);
        fb::Statement ins(tr, QStringLiteral("INSERT INTO T (CLE, NOM, MEMO) VALUES (?, ?, ?)"));
        for (int i = 1; i <= 50; ++i) {
            ins.bindAll({i, QStringLiteral("vin %1").arg(i), QStringLiteral("remarque %1").arg(i)});
            ins.execute();
        }
        tr.commit();
    }
    const fb::ServiceParams sp{QStringLiteral("VINTRELO"), QStringLiteral("QUILMANDREX")};
    const QString backup = env.root() + QStringLiteral("/d.fbk");
    QStringList lines;
    fb::backupDatabase(sp, path, backup, [&](const QString& l) { lines << l; });
    QVERIFY(QFile::exists(backup));
    QVERIFY(!lines.isEmpty());

    const QString restored = env.root() + QStringLiteral("/e.fdb");
    lines.clear();
    // The fourth argument is false, so the target must not exist yet. e.fdb is new here, while the
    // last call below reuses it and is refused.
    fb::restoreDatabase(sp, backup, restored, false, [&](const QString& l) { lines << l; });
    QVERIFY(!lines.isEmpty());
    fb::Attachment att = fb::Attachment::attach(paramsFor(restored));
    fb::Transaction tr(att);
    fb::Statement sel(tr, QStringLiteral("SELECT NOM, MEMO FROM T WHERE CLE = ?"));
    sel.bind(0, 37);
    QVERIFY(sel.fetch());
    QCOMPARE(sel.value(0).toString(), QStringLiteral("vin 37"));
    QCOMPARE(sel.value(1).toString(), QStringLiteral("remarque 37"));

    // Restoring over an existing file without replace is refused with the engine's text.
    QVERIFY_THROWS_EXCEPTION(fb::Error, fb::restoreDatabase(sp, backup, restored, false));
}

QTEST_GUILESS_MAIN(TestFbClient)
#include "tst_fbclient.moc"
