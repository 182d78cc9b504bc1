// The appellation names as the window's filters list them: each name once, in the locale's
// order with letter case and accents aside, picked by country, region and colour.
#include <QCollator>
#include <QLocale>
#include <QTest>
#include <algorithm>

#include "reference/adminlists.h"

namespace {

// Rows in key order, as the table gives them: names out of display order, one name in two
// colours and two names that differ only by case.
const QList<AdminRow> rows{
    {1, "France", "Bordeaux", "Pomerol", "Rouge"},
    {2, "France", "Bordeaux", "Graves", "Rouge"},
    {3, "France", "Bourgogne", QStringLiteral("Échezeaux"), "Rouge"},
    {4, "France", "Bordeaux", "Graves", "Blanc"},
    {5, "Italie", "Toscane", "Chianti", "Rouge"},
    {6, "France", "Alsace", "alsace grand cru", "Blanc"},
    {7, "France", "Bourgogne", "Chablis", "Blanc"},
    {8, "Italie", "Piemont", "Barolo", "Rouge"},
};

} // namespace

// Two data-driven cases: displayOrder checks sortForDisplay and displayPosition against a
// case-insensitive QCollator in several locales, and filteredNames checks the ranked, filtered
// name list built from the rows above.
class TestAdminLists : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test; displayOrder changes the default locale row by row, so this puts
    // French back before filteredNames, whose expected list puts Échezeaux between Chianti and
    // Graves.
    void init() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }
    // Leaves the process default at the C locale once every test has run.
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }
    void displayOrder_data();
    void displayOrder();
    void filteredNames_data();
    void filteredNames();
};

void TestAdminLists::displayOrder_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("texts");
    // Case pairs (b and B, zèbre and Zèbre), accented capitals, an empty string, ß against SS,
    // ligatures and a titlecase digraph, all in no particular order.
    const QStringList latin{"b",
                            QStringLiteral("Échezeaux"),
                            "Zeta",
                            "a",
                            "Ermitage",
                            "B",
                            "Cahors",
                            "",
                            QStringLiteral("Straße"),
                            "STRASSE",
                            QStringLiteral("Œil-de-Perdrix"),
                            QStringLiteral("œuf"),
                            QStringLiteral("zèbre"),
                            QStringLiteral("Zèbre"),
                            QStringLiteral("ǅemal"),
                            QStringLiteral("ﬁnes"),
                            "fines"};
    // The same texts in each locale; the expected order is computed rather than written out, so it
    // holds for whatever that locale's collation gives.
    for (const char* locale : {"C", "fr_FR", "en_US"})
        QTest::newRow(locale) << QString::fromLatin1(locale) << latin;
    // The added name starts with a character past U+FFFF, which a QString stores as two UTF-16
    // units; its place must still match the collator's.
    QTest::newRow("C, beyond the first plane")
        << "C" << (QStringList(latin) << QStringLiteral("\U0001D49Cbc") << "abc");
}

void TestAdminLists::displayOrder() {
    QFETCH(QString, locale);
    QFETCH(QStringList, texts);
    // Set before the collator is built, since a default-constructed QCollator takes the default
    // locale.
    QLocale::setDefault(QLocale(locale));
    // The order is the collator's, letter case aside, whichever way it is reached.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QStringList expected = texts;
    // Stable, so texts the collator finds equal, such as b and B, keep their input order;
    // sortForDisplay must keep the same tie order for the comparison to pass.
    std::stable_sort(expected.begin(), expected.end(), [&](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
    sortForDisplay(texts);
    QCOMPARE(texts, expected);
    QCOMPARE(qAbs(texts.indexOf("b") - texts.indexOf("B")), 1);
    // In raw code units B (0x42) comes before a (0x61), so these two checks fail if letter case is
    // not set aside.
    QVERIFY(texts.indexOf("a") < texts.indexOf("B"));
    QVERIFY(texts.indexOf("B") < texts.indexOf("Cahors"));
    if (locale != u"C") {
        // Accents sort with their letter, not after "Z".
        QCOMPARE(texts.indexOf(QStringLiteral("Échezeaux")), texts.indexOf("Ermitage") - 1);
    }
    // A new name goes where the sorted list would have it.
    QCOMPARE(displayPosition(texts, "Bandol"), texts.indexOf("Cahors"));
}

void TestAdminLists::filteredNames_data() {
    QTest::addColumn<QString>("pays");
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("couleur");
    QTest::addColumn<QStringList>("names");
    // Eight rows give seven names: Graves, found in two rows, appears once, and the lower-case
    // name still sorts first.
    QTest::newRow("no filter") << ""
                               << ""
                               << ""
                               << QStringList{"alsace grand cru", "Barolo", "Chablis", "Chianti",
                                              "Échezeaux",        "Graves", "Pomerol"};
    // Rows 4, 6 and 7 are the Blanc ones; row 4 is Graves, which also has a Rouge row.
    QTest::newRow("a name of two colours once, in either")
        << ""
        << ""
        << "Blanc" << QStringList{"alsace grand cru", "Chablis", "Graves"};
    QTest::newRow("region") << ""
                            << "Bordeaux"
                            << "" << QStringList{"Graves", "Pomerol"};
    QTest::newRow("country and colour") << "Italie"
                                        << ""
                                        << "Rouge" << QStringList{"Barolo", "Chianti"};
    QTest::newRow("all three") << "France"
                               << "Bourgogne"
                               << "Rouge" << QStringList{QStringLiteral("Échezeaux")};
    QTest::newRow("nothing passes") << "Italie"
                                    << "Bordeaux"
                                    << "" << QStringList{};
}

void TestAdminLists::filteredNames() {
    QFETCH(QString, pays);
    QFETCH(QString, region);
    QFETCH(QString, couleur);
    QFETCH(QStringList, names);
    // The :: reaches the free function, which the member slot of the same name would otherwise
    // hide; the ranks come from the same rows.
    QCOMPARE(::filteredNames(rows, rankNames(rows), pays, region, couleur), names);
}

// QTEST_MAIN builds the application and runs every private slot; the moc include is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestAdminLists)
#include "tst_adminlists.moc"
