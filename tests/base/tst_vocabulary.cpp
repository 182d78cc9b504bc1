/*
 * Checks three services of the included headers: translation of stored labels between French and
 * English, finding a country from a region name, and fetching numbered message texts. Each data
 * function fills a table whose rows QtTest feeds one at a time to the matching slot, which fetches
 * the columns and compares a single call. The last two services read the global language flag
 * anglais, so each of their tests sets it before calling. Every test function runs inside a fresh
 * TestEnv.
 */
#include <QApplication>
#include <QTest>
#include <optional>

#include "base/Uglobale.h"
#include "base/vocabulary.h"
#include "testenv.h"

class tst_vocabulary : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init before and cleanup after each run of a test function, so every run gets
    // its own environment instead of one shared by the whole class.
    void init() { env.emplace(); }
    void cleanup() { env.reset(); }

    void traduct_data();
    void traduct();
    void traductEveryPairBothWays_data();
    void traductEveryPairBothWays();
    void storedLabelsTranslate();

    void cherche_region_data();
    void cherche_region();

    void catalogueHoldsEveryNumber_data();
    void catalogueHoldsEveryNumber();
    void catalogueTexts_data();
    void catalogueTexts();
    void missingEntryGivesFallback();

private:
    // An optional, so the environment's lifetime follows init and cleanup rather than the test
    // object's.
    std::optional<TestEnv> env;
};

// The rows show the rule: direction 1 gives English, and any other value gives French. The match
// is on the exact whole string, and text that matches no pair comes back unchanged.
void tst_vocabulary::traduct_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("expected");

    QTest::newRow("to English") << QStringLiteral("Blanc") << 1 << QStringLiteral("White");
    QTest::newRow("to French") << QStringLiteral("White") << 0 << QStringLiteral("Blanc");
    // Only 1 selects English. The rows with 2 and -1 pin that every other value, negative
    // included, falls to the French side.
    QTest::newRow("any other direction is to French")
        << QStringLiteral("White") << 2 << QStringLiteral("Blanc");
    QTest::newRow("negative direction is to French")
        << QStringLiteral("Red") << -1 << QStringLiteral("Rouge");
    // A blank at either end or a lower-case first letter makes the word unknown, so it is returned
    // exactly as given.
    QTest::newRow("leading blank") << QStringLiteral(" Blanc") << 1 << QStringLiteral(" Blanc");
    QTest::newRow("trailing blank") << QStringLiteral("Blanc ") << 1 << QStringLiteral("Blanc ");
    QTest::newRow("lower case") << QStringLiteral("blanc") << 1 << QStringLiteral("blanc");
    // A word already in the target language matches no pair on the side being looked up, so it
    // passes through untouched.
    QTest::newRow("English word sent to English")
        << QStringLiteral("White") << 1 << QStringLiteral("White");
    QTest::newRow("French word sent to French")
        << QStringLiteral("Blanc") << 0 << QStringLiteral("Blanc");
    // Pairs are not searched inside longer text: "Cave Principale" is a pair, but with " 2" after
    // it nothing is replaced.
    QTest::newRow("whole text only")
        << QStringLiteral("Cave Principale 2") << 1 << QStringLiteral("Cave Principale 2");
    QTest::newRow("France") << QStringLiteral("France") << 1 << QStringLiteral("France");
    QTest::newRow("Magnum") << QStringLiteral("Magnum") << 1 << QStringLiteral("Magnum");
    QTest::newRow("Impérial") << QStringLiteral("Impérial") << 1 << QStringLiteral("Impérial");
    // Only the unaccented "Algerie" is a pair, so the accented spelling is unknown and stays as it
    // is.
    QTest::newRow("accented Algérie")
        << QStringLiteral("Algérie") << 1 << QStringLiteral("Algérie");
    // "Rose" is the English side of the "Rosé" pair, so asking for English returns it as it is.
    QTest::newRow("Rosé without accent is English")
        << QStringLiteral("Rose") << 1 << QStringLiteral("Rose");
    // An empty input gives an empty result.
    QTest::newRow("empty") << QString() << 1 << QString();
}

void tst_vocabulary::traduct() {
    QFETCH(QString, text);
    QFETCH(int, direction);
    QFETCH(QString, expected);
    // The leading :: reaches the free function traduct rather than this slot of the same name.
    QCOMPARE(::traduct(text, direction), expected);
}

// Every pair must translate both ways: a pair shadowed by an earlier one, or a word mistyped on
// one side, would leave stored words stranded in the other language after a switch and back.
void tst_vocabulary::traductEveryPairBothWays_data() {
    // Each row is one pair of the table, spelled exactly as the table holds it, accents and
    // punctuation included, since both directions must land on the same strings.
    QTest::addColumn<QString>("french");
    QTest::addColumn<QString>("english");

    QTest::newRow("Cave Principale")
        << QStringLiteral("Cave Principale") << QStringLiteral("Main Cellar");
    QTest::newRow("Blanc") << QStringLiteral("Blanc") << QStringLiteral("White");
    QTest::newRow("Rouge") << QStringLiteral("Rouge") << QStringLiteral("Red");
    QTest::newRow("Rosé") << QStringLiteral("Rosé") << QStringLiteral("Rose");
    QTest::newRow("Passable") << QStringLiteral("Passable") << QStringLiteral("Bad");
    QTest::newRow("Moyen") << QStringLiteral("Moyen") << QStringLiteral("Average");
    QTest::newRow("Bon") << QStringLiteral("Bon") << QStringLiteral("Good");
    QTest::newRow("Très Bon") << QStringLiteral("Très Bon") << QStringLiteral("Very Good");
    QTest::newRow("Aucune") << QStringLiteral("Aucune") << QStringLiteral("None");
    QTest::newRow("[Autre Appellation]")
        << QStringLiteral("[Autre Appellation]") << QStringLiteral("[Other Appellation]");
    QTest::newRow("Autre") << QStringLiteral("Autre") << QStringLiteral("Other");
    QTest::newRow("Espagne") << QStringLiteral("Espagne") << QStringLiteral("Spain");
    QTest::newRow("Italie") << QStringLiteral("Italie") << QStringLiteral("Italy");
    QTest::newRow("Afrique du Sud")
        << QStringLiteral("Afrique du Sud") << QStringLiteral("South Africa");
    QTest::newRow("Etats-Unis") << QStringLiteral("Etats-Unis") << QStringLiteral("United States");
    QTest::newRow("Slovénie") << QStringLiteral("Slovénie") << QStringLiteral("Slovenia");
    QTest::newRow("Allemagne") << QStringLiteral("Allemagne") << QStringLiteral("Germany");
    QTest::newRow("Liban") << QStringLiteral("Liban") << QStringLiteral("Lebanon");
    QTest::newRow("Brésil") << QStringLiteral("Brésil") << QStringLiteral("Brasil");
    QTest::newRow("Nouvelle-Zélande")
        << QStringLiteral("Nouvelle-Zélande") << QStringLiteral("New Zealand");
    QTest::newRow("Hongrie") << QStringLiteral("Hongrie") << QStringLiteral("Hungary");
    QTest::newRow("Chili") << QStringLiteral("Chili") << QStringLiteral("Chile");
    QTest::newRow("Argentine") << QStringLiteral("Argentine") << QStringLiteral("Argentina");
    QTest::newRow("Grèce") << QStringLiteral("Grèce") << QStringLiteral("Greece");
    QTest::newRow("Suisse") << QStringLiteral("Suisse") << QStringLiteral("Switzerland");
    QTest::newRow("Autriche") << QStringLiteral("Autriche") << QStringLiteral("Austria");
    QTest::newRow("Roumanie") << QStringLiteral("Roumanie") << QStringLiteral("Roumania");
    QTest::newRow("Bulgarie") << QStringLiteral("Bulgarie") << QStringLiteral("Bulgaria");
    QTest::newRow("Israël") << QStringLiteral("Israël") << QStringLiteral("Israel");
    QTest::newRow("Tunisie") << QStringLiteral("Tunisie") << QStringLiteral("Tunisia");
    QTest::newRow("Mexique") << QStringLiteral("Mexique") << QStringLiteral("Mexico");
    QTest::newRow("Australie") << QStringLiteral("Australie") << QStringLiteral("Australia");
    QTest::newRow("Algerie") << QStringLiteral("Algerie") << QStringLiteral("Algeria");
    QTest::newRow("Chine") << QStringLiteral("Chine") << QStringLiteral("China");
    QTest::newRow("Chypre") << QStringLiteral("Chypre") << QStringLiteral("Cyprus");
    QTest::newRow("Inde") << QStringLiteral("Inde") << QStringLiteral("India");
    QTest::newRow("Maroc") << QStringLiteral("Maroc") << QStringLiteral("Marocco");
    QTest::newRow("République tchèque")
        << QStringLiteral("République tchèque") << QStringLiteral("Czech Republic");
    QTest::newRow("Turquie") << QStringLiteral("Turquie") << QStringLiteral("Turkey");
    QTest::newRow("Slovaquie") << QStringLiteral("Slovaquie") << QStringLiteral("Slovakia");
    QTest::newRow("Royaume Uni") << QStringLiteral("Royaume Uni")
                                 << QStringLiteral("United Kingdom");
    QTest::newRow("Bourgogne") << QStringLiteral("Bourgogne") << QStringLiteral("Burgundy");
    QTest::newRow("Pays de Loire")
        << QStringLiteral("Pays de Loire") << QStringLiteral("Loire Valley");
    // An accented French side with an unaccented English side, so the way back must restore the
    // accent.
    QTest::newRow("Rhône") << QStringLiteral("Rhône") << QStringLiteral("Rhone");
    QTest::newRow("Corse") << QStringLiteral("Corse") << QStringLiteral("Corsica");
    QTest::newRow("Bouteille") << QStringLiteral("Bouteille") << QStringLiteral("Bottle");
    QTest::newRow("1/2 Bout.") << QStringLiteral("1/2 Bout.") << QStringLiteral("Half B.");
    QTest::newRow("Genève") << QStringLiteral("Genève") << QStringLiteral("Geneva");
    // "Principale" alone is a pair apart from "Cave Principale". Because only whole strings match,
    // "Cave Principale" translates as a unit and does not become "Cave Main".
    QTest::newRow("Principale") << QStringLiteral("Principale") << QStringLiteral("Main");
}

void tst_vocabulary::traductEveryPairBothWays() {
    QFETCH(QString, french);
    QFETCH(QString, english);
    // Direction 1 takes the French side to English, and direction 0 must bring it back, so a round
    // trip restores the stored word.
    QCOMPARE(::traduct(french, 1), english);
    QCOMPARE(::traduct(english, 0), french);
}

// The labels that end up stored in the tables (default cellar, "other" country or region or
// appellation, no mark) must be words the language switch knows, or they would never change.
void tst_vocabulary::storedLabelsTranslate() {
    // As the calls show, each label global holds French at [0] and English at [1]. The braced list
    // holds their addresses, so the loop walks all four labels through one pointer type.
    for (const auto* label : {&lib_cave_principale, &lib_autre, &lib_autre_appel, &lib_aucune}) {
        QCOMPARE(::traduct((*label)[0], 1), (*label)[1]);
        QCOMPARE(::traduct((*label)[1], 0), (*label)[0]);
    }
}

// The answer is a country name in the language that anglais selects. Input is trimmed at both
// ends, but case matters. Region names in either language are known, and anything unknown or empty
// gives the "other" label.
void tst_vocabulary::cherche_region_data() {
    QTest::addColumn<QString>("region");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Quebec") << QStringLiteral("Quebec") << 0 << QStringLiteral("Canada");
    QTest::newRow("Québec") << QStringLiteral("Québec") << 0 << QStringLiteral("Canada");
    QTest::newRow("Québec in English") << QStringLiteral("Québec") << 1 << QStringLiteral("Canada");
    // A country name given as the region is found too, and it comes back translated into the
    // selected language.
    QTest::newRow("Hongrie in English")
        << QStringLiteral("Hongrie") << 1 << QStringLiteral("Hungary");
    QTest::newRow("Hongrie in French")
        << QStringLiteral("Hongrie") << 0 << QStringLiteral("Hongrie");
    QTest::newRow("Pfalz in French") << QStringLiteral("Pfalz") << 0 << QStringLiteral("Allemagne");
    QTest::newRow("English region name in French")
        << QStringLiteral("Burgundy") << 0 << QStringLiteral("France");
    QTest::newRow("Central Otago in French")
        << QStringLiteral("Central Otago") << 0 << QStringLiteral("Nouvelle-Zélande");
    QTest::newRow("Neuchâtel") << QStringLiteral("Neuchâtel") << 1 << QStringLiteral("Switzerland");
    QTest::newRow("Castilla y Léon")
        << QStringLiteral("Castilla y Léon") << 1 << QStringLiteral("Spain");
    QTest::newRow("Douro") << QStringLiteral("Douro") << 1 << QStringLiteral("Portugal");
    QTest::newRow("blanks around are trimmed")
        << QStringLiteral("  Sud Ouest ") << 0 << QStringLiteral("France");
    // No match gives "Autre" in French and "Other" in English, the same labels stored for an
    // unknown country.
    QTest::newRow("unknown in French") << QStringLiteral("Tokaj") << 0 << QStringLiteral("Autre");
    QTest::newRow("unknown in English") << QStringLiteral("Tokaj") << 1 << QStringLiteral("Other");
    QTest::newRow("case matters") << QStringLiteral("bordeaux") << 1 << QStringLiteral("Other");
    QTest::newRow("empty") << QString() << 0 << QStringLiteral("Autre");
}

void tst_vocabulary::cherche_region() {
    QFETCH(QString, region);
    QFETCH(int, language);
    QFETCH(QString, expected);
    // cherche_region reads the global anglais, so it is set before the call: 0 for French, 1 for
    // English.
    anglais = language;
    QCOMPARE(::cherche_region(region), expected);
}

// Builds one row for each message number from 1 to 90, marking whether that number should hold a
// text in both languages.
void tst_vocabulary::catalogueHoldsEveryNumber_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("used");
    // These six numbers are expected to hold no text in either language. Adding or removing a
    // catalogue entry means updating this list.
    const QList<int> unused{17, 34, 35, 36, 41, 77};
    // Each row is named by its number, for example "17", so a failure points straight at the
    // entry.
    for (int n = 1; n <= 90; ++n)
        QTest::addRow("%d", n) << n << !unused.contains(n);
}

void tst_vocabulary::catalogueHoldsEveryNumber() {
    QFETCH(int, n);
    QFETCH(bool, used);
    // A marker no real entry holds, so a result equal to it proves the lookup fell back.
    const QString fallback = QStringLiteral("<fallback>");

    // loadchaine reads anglais, so the same number is fetched once with 0 and once with 1.
    anglais = 0;
    const QString french = loadchaine(n, fallback);
    anglais = 1;
    const QString english = loadchaine(n, fallback);

    if (used) {
        QVERIFY2(french != fallback, "French text missing");
        QVERIFY2(english != fallback, "English text missing");
        // Every used number must differ between the languages, so an entry left untranslated fails
        // here.
        QVERIFY(french != english);
        // A stray field separator or line end would show up in the message box.
        for (const QString& text : {french, english}) {
            QVERIFY(!text.contains(u'\t'));
            QVERIFY(!text.contains(u'\r'));
            QVERIFY(!text.contains(u'\n'));
        }
    } else {
        // Unused numbers must give back the caller's fallback in both languages, not some
        // neighbouring text.
        QCOMPARE(french, fallback);
        QCOMPARE(english, fallback);
    }
}

// Pins the exact texts of a few numbers in both languages, accented characters included, so a
// change in how the catalogue is read shows up here.
void tst_vocabulary::catalogueTexts_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("expected");

    QTest::newRow("1 French") << 1 << 0
                              << QStringLiteral("Le format du fichier livre de cave est incorrect");
    QTest::newRow("3 French accents")
        << 3 << 0 << QStringLiteral("La couleur du vin n'est pas sélectionnée");
    QTest::newRow("3 English") << 3 << 1
                               << QStringLiteral("The colour of the wine is not selected");
    // The catalogue's texts were quoted with doubled apostrophes; the user reads one.
    QTest::newRow("37 one apostrophe")
        << 37 << 0 << QStringLiteral("Vous n'avez saisi aucun nom de domaine");
    QTest::newRow("47 French") << 47 << 0
                               << QStringLiteral("le nombre d'emplacements coché ne correspond "
                                                 "pas au nombre de bouteilles consommées");
    QTest::newRow("66 French") << 66 << 0 << QStringLiteral("Aucun casier n'a encore été saisi");
    QTest::newRow("63 French") << 63 << 0
                               << QStringLiteral("Mise à jour correcte : relancez Vintrelo");
    QTest::newRow("64 French") << 64 << 0
                               << QStringLiteral("Impossible de télécharger la derniere version, "
                                                 "consultez le site https://www.vintrelo.example");
    QTest::newRow("64 English")
        << 64 << 1
        << QStringLiteral("Download failed, please consult https://www.vintrelo.example");
    QTest::newRow("65 French") << 65 << 0
                               << QStringLiteral("Impossible de récupération le numéro de la "
                                                 "derniere version, consultez le site "
                                                 "https://www.vintrelo.example");
    QTest::newRow("65 English") << 65 << 1
                                << QStringLiteral("Failure in checking last version number, "
                                                  "consult https://www.vintrelo.example");
    // 90 is the highest number the range check above expects to hold text.
    QTest::newRow("90 last English") << 90 << 1 << QStringLiteral("The image is empty");
}

void tst_vocabulary::catalogueTexts() {
    QFETCH(int, n);
    QFETCH(int, language);
    QFETCH(QString, expected);
    anglais = language;
    // The fallback is empty because every row names a number that has text, so a missing entry
    // would show as an empty string and fail the comparison.
    QCOMPARE(loadchaine(n, QString()), expected);
}

// Covers both gaps inside the range, 17 and 77, and numbers outside it, 0 and 91. Each gives back
// the French fallback unchanged, whether English or French is selected.
void tst_vocabulary::missingEntryGivesFallback() {
    const QString french = QStringLiteral("Texte français de secours");
    anglais = 1;
    QCOMPARE(loadchaine(17, french), french);
    QCOMPARE(loadchaine(0, french), french);
    QCOMPARE(loadchaine(91, french), french);
    anglais = 0;
    QCOMPARE(loadchaine(77, french), french);
}

// QTEST_MAIN supplies main and runs the private slots in the order they are declared. The moc
// include supplies the meta-object for this class, which is defined in a .cpp file.
QTEST_MAIN(tst_vocabulary)
#include "tst_vocabulary.moc"
