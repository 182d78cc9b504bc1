// The appellation memos: what the writer stores is what the reader gives back, byte for byte,
// and the merge of reference advice never takes anything the user wrote away.
#include <QTest>

#include "base/Uglobale.h"
#include "database/appellationmemos.h"

// Each slot ending in _data fills a table with QTest::newRow, and QtTest then runs the slot of the
// same name once per row, reading that row's columns through QFETCH.
class TestAppellationMemos : public QObject {
    Q_OBJECT
private slots:
    void dishMemoIsWrittenAsStored_data();
    void dishMemoIsWrittenAsStored();
    void dishMemoReadsBackWhatWasWritten();
    void vintageRoundTrip_data();
    void vintageRoundTrip();
    void dishKinds();
    void vintageMerge_data();
    void vintageMerge();
    void dishMerge_data();
    void dishMerge();
    void adviceMergeFillsOnlyBlanks();
};

void TestAppellationMemos::dishMemoIsWrittenAsStored_data() {
    QTest::addColumn<QList<DishRow>>("rows");
    QTest::addColumn<QString>("memo");
    // The expected memo gives every type seven characters, "Plats" padded and "Entrées" as is, and
    // trims the spaces around the dish name. Each row ends in CRLF, including the last.
    QTest::newRow("types padded, names trimmed")
        << QList<DishRow>{{dishTypeWord(dishMain, false), QStringLiteral("  Agneau rôti ")},
                          {dishTypeWord(dishStarter, false), QStringLiteral("Foie gras")}}
        << QStringLiteral("Plats  :Agneau rôti\r\nEntrées:Foie gras\r\n");
    // "Desserts" has eight characters, so only its first seven are kept.
    QTest::newRow("long type cut to 7")
        << QList<DishRow>{{QStringLiteral("Desserts"), QStringLiteral("Tarte")}}
        << QStringLiteral("Dessert:Tarte\r\n");
    QTest::newRow("english words")
        << QList<DishRow>{{dishTypeWord(dishMain, true), QStringLiteral("Lamb")},
                          {dishTypeWord(dishCheese, true), QStringLiteral("Comte")},
                          {dishTypeWord(dishDessert, true), QStringLiteral("Pear tart")}}
        << QStringLiteral("Courses:Lamb\r\nCheeses:Comte\r\nDessert:Pear tart\r\n");
    // An empty list gives an empty string, not a lone line break.
    QTest::newRow("nothing") << QList<DishRow>{} << QString();
}

void TestAppellationMemos::dishMemoIsWrittenAsStored() {
    QFETCH(QList<DishRow>, rows);
    QFETCH(QString, memo);
    QCOMPARE(dishMemo(rows), memo);
}

void TestAppellationMemos::dishMemoReadsBackWhatWasWritten() {
    const QString memo = QStringLiteral(
        "Plats  :Agneau rôti\r\nEntrées:Foie gras\r\nFromage:Filet de boeuf en croûte sauce "
        "périgueux\r\n");
    const QList<DishRow> rows = dishRows(memo);
    QCOMPARE(rows.size(), 3);
    // The type comes back with its padding, "Plats  ", while the dish is read without the colon or
    // the line break.
    QCOMPARE(rows[0], (DishRow{QStringLiteral("Plats  "), QStringLiteral("Agneau rôti")}));
    // Positions 9 to 38: a longer name is cut to 30 characters when read back.
    QCOMPARE(rows[2].dish, QStringLiteral("Filet de boeuf en croûte sauce"));
    // Rewriting what was read gives the stored bytes again for names that fit.
    const QString fitting = QStringLiteral("Plats  :Agneau rôti\r\nEntrées:Foie gras\r\n");
    // Read then rewritten, the memo comes back unchanged. This holds only because no name here is
    // longer than thirty characters.
    QCOMPARE(dishMemo(dishRows(fitting)), fitting);
    // LF-only and blank lines read the same.
    QCOMPARE(dishRows(QStringLiteral("Plats  :Agneau rôti\n\nEntrées:Foie gras")),
             dishRows(fitting));
}

void TestAppellationMemos::vintageRoundTrip_data() {
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QStringList>("years");
    QTest::addColumn<QStringList>("ratings");
    QTest::newRow("two lines") << QStringLiteral("2010,18\r\n2005,05\r\n")
                               << QStringList{"2010", "2005"} << QStringList{"18", "05"};
    QTest::newRow("line without year skipped")
        << QStringLiteral(",12\r\n2001,09\r\n") << QStringList{"2001"} << QStringList{"09"};
    QTest::newRow("no final line break")
        << QStringLiteral("1990,20") << QStringList{"1990"} << QStringList{"20"};
    QTest::newRow("empty") << QString() << QStringList{} << QStringList{};
}

// A vintage memo holds one "year,rating" per line. Reading skips a line with no year, and writing
// adds CRLF after every line. So "1990,20" with no final break comes back as "1990,20\r\n", and
// ",12\r\n2001,09\r\n" comes back as "2001,09\r\n".
void TestAppellationMemos::vintageRoundTrip() {
    QFETCH(QString, memo);
    QFETCH(QStringList, years);
    QFETCH(QStringList, ratings);
    const QList<VintageRating> read = vintageRatings(memo);
    QStringList readYears, readRatings;
    for (const VintageRating& r : read) {
        readYears << r.year;
        readRatings << r.rating;
    }
    QCOMPARE(readYears, years);
    QCOMPARE(readRatings, ratings);
    // Written back, every line with a year is stored as it was.
    QString expected;
    for (int i = 0; i < years.size(); ++i)
        expected += years[i] + u',' + ratings[i] + QStringLiteral("\r\n");
    QCOMPARE(vintageMemo(read), expected);
    // ratingText pads to two digits: 5 gives "05" and 20 stays "20".
    QCOMPARE(ratingText(5), QStringLiteral("05"));
    QCOMPARE(ratingText(20), QStringLiteral("20"));
}

void TestAppellationMemos::dishKinds() {
    // The padded French main and the English words land in the same kind.
    for (int kind = dishStarter; kind <= dishDessert; ++kind) {
        for (const bool english : {false, true}) {
            // One row is written into a memo and read back. The kind is then checked on the type
            // as it is stored, padding included, not on the word dishTypeWord returned.
            const QString stored = dishRows(dishMemo({{dishTypeWord(kind, english), "x"}}))[0].type;
            QCOMPARE(dishKindOf(stored), kind);
            QCOMPARE(dishRank(stored), kind + 1);
        }
    }
    QCOMPARE(dishKindOf(QStringLiteral("Plats")), -1); // unpadded is not a stored type
    QCOMPARE(dishRank(QStringLiteral("Apéro  ")), 1);
}

// Where both memos have the same year, the user's rating wins. Years found only in the reference
// are added, and the result is sorted newest first with CRLF endings. For example, 1990,15 merged
// with 1990,19 / 2000,17 / 1985,16 gives 2000,17 / 1990,15 / 1985,16. When nothing is added, the
// user's text is returned as it was, LF endings and the missing final break included.
void TestAppellationMemos::vintageMerge_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("merged");
    QTest::newRow("user rating kept, missing years added, newest first")
        << QStringLiteral("1990,15\r\n") << QStringLiteral("1990,19\r\n2000,17\r\n1985,16\r\n")
        << QStringLiteral("2000,17\r\n1990,15\r\n1985,16\r\n");
    QTest::newRow("empty user list") << QString() << QStringLiteral("2010,18\r\n2015,17")
                                     << QStringLiteral("2015,17\r\n2010,18\r\n");
    QTest::newRow("nothing new leaves the memo as it was")
        << QStringLiteral("1990,15\n1995,12") << QStringLiteral("1995,18\r\n")
        << QStringLiteral("1990,15\n1995,12");
    QTest::newRow("reference line without year ignored")
        << QStringLiteral("1990,15\r\n") << QStringLiteral(",12\r\n")
        << QStringLiteral("1990,15\r\n");
}

void TestAppellationMemos::vintageMerge() {
    QFETCH(QString, user);
    QFETCH(QString, reference);
    QFETCH(QString, merged);
    QCOMPARE(mergeVintageMemo(user, reference), merged);
}

// Dishes are compared after trimming, so "Agneau  " matches "Agneau". New dishes are sorted in by
// type rank and then by name. That gives Entrées before Plats before Dessert, and within Plats,
// Agneau before Veau.
void TestAppellationMemos::dishMerge_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("merged");
    QTest::newRow("same dish with other spacing not added twice")
        << QStringLiteral("Plats  :Agneau\r\n") << QStringLiteral("Plats  :Agneau  \r\n")
        << QStringLiteral("Plats  :Agneau\r\n");
    QTest::newRow("new dishes sorted in by type and name")
        << QStringLiteral("Dessert:Tarte\r\nPlats  :Veau\r\n")
        << QStringLiteral("Plats  :Agneau\r\nEntrées:Foie gras\r\n")
        << QStringLiteral(
               "Entrées:Foie gras\r\nPlats  :Agneau\r\nPlats  :Veau\r\nDessert:Tarte\r\n");
    QTest::newRow("into an empty memo")
        << QString() << QStringLiteral("Fromage:Comté") << QStringLiteral("Fromage:Comté\r\n");
}

void TestAppellationMemos::dishMerge() {
    QFETCH(QString, user);
    QFETCH(QString, reference);
    QFETCH(QString, merged);
    QCOMPARE(mergeDishMemo(user, reference), merged);
}

// The seven values of AppellationAdvice are given in the order of its fields: temperatureFr,
// gardeFr, temperatureUs, gardeUs, millesime, metsFr, and one field not checked here. "  " counts
// as blank.
void TestAppellationMemos::adviceMergeFillsOnlyBlanks() {
    AppellationAdvice user{QStringLiteral("14 °C"),
                           QStringLiteral("  "),
                           QString(),
                           QString(),
                           QStringLiteral("1990,15\r\n"),
                           QString(),
                           QString()};
    const AppellationAdvice reference{QStringLiteral("16-18 °C"),
                                      QStringLiteral(" 5 à 10 ans "),
                                      QStringLiteral("61-64 °F"),
                                      QString(),
                                      QStringLiteral("1990,19\r\n"),
                                      QStringLiteral("Plats  :Agneau\r\n"),
                                      QString()};
    // mergeAdvice fills only the blank fields from the reference and returns true when it changed
    // at least one. That is why the second call, with nothing left to fill, returns false.
    QVERIFY(mergeAdvice(user, reference));
    QCOMPARE(user.temperatureFr, QStringLiteral("14 °C")); // the user's own value stays
    QCOMPARE(user.gardeFr, QStringLiteral("5 à 10 ans"));  // a blank one is filled, trimmed
    QCOMPARE(user.temperatureUs, QStringLiteral("61-64 °F"));
    QCOMPARE(user.gardeUs, QString());
    // The user's vintage memo stays as it was because 1990 is already there, and the user's rating
    // 15 is kept over the reference's 19.
    QCOMPARE(user.millesime, QStringLiteral("1990,15\r\n"));
    QCOMPARE(user.metsFr, QStringLiteral("Plats  :Agneau\r\n"));
    // A second merge finds nothing more to bring.
    QVERIFY(!mergeAdvice(user, reference));
}

QTEST_GUILESS_MAIN(TestAppellationMemos)
#include "tst_appellationmemos.moc"
