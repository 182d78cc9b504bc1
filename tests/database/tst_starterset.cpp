// The starter reference set: the shipped tables read without a fault and cover what a cellar
// needs; a new database receives them in the language in force; an existing cellar merges them
// without losing anything the user wrote.
#include <QSet>
#include <QTest>

#include "base/Uglobale.h"
#include "base/keepingtime.h"
#include "database/Udata.h"
#include "database/database.h"
#include "database/fbclient.h"
#include "database/schema.h"
#include "database/starterset.h"
#include "testcellar.h"

namespace {

// A TestCellar whose module is told, in the constructor, whether a database it creates receives
// the starter set. The flag has to be set before check_database creates the database.
struct Cellar : TestCellar {
    explicit Cellar(bool starter) { module.setStarterSetOnCreation(starter); }
};

// The first matching row of four columns for one appellation and colour, joined as rows() joins
// them. newDatabaseReceivesIt reads it back as "France|Bordeaux|...". When no row matches,
// QStringList::value(0) returns an empty string.
QString appellationRow(const QString& name, const QString& couleur) {
    return rows(QStringLiteral("select PAYS,REGION,TEMPERATURE_FR,GARDE_US from VTRO_APPELLATION "
                               "where APPELLATION='%1' and COULEUR='%2'")
                    .arg(name, couleur))
        .value(0);
}

} // namespace

class TestStarterSet : public QObject {
    Q_OBJECT
private slots:
    void shippedTablesAreSound();
    void readyYearsAgreeWithKeepingTimes();
    void dishesPairUpInBothLanguages();
    void coloursOfSweetAndFortifiedWines_data();
    void coloursOfSweetAndFortifiedWines();
    void parserReportsFaults_data();
    void parserReportsFaults();
    void newDatabaseReceivesIt_data();
    void newDatabaseReceivesIt();
    void mergeKeepsTheUsersRows();
    void mergeAfterALanguageSwitchAddsNothing_data();
    void mergeAfterALanguageSwitchAddsNothing();
};

// The shipped set must parse with no problem. On failure the message lists every problem, one per
// line.
void TestStarterSet::shippedTablesAreSound() {
    const StarterSet& set = builtInStarterSet();
    QVERIFY2(set.problems.isEmpty(), qPrintable(set.problems.join(u'\n')));

    QSet<QString> names, countries, frenchRegions;
    // A text fits a column of `width` characters when it is no longer than that and
    // fb::firstNonLatin1 finds no character outside Latin-1, which it reports by returning a null
    // value.
    const auto fits = [](const QString& text, int width) {
        return text.size() <= width && fb::firstNonLatin1(text).isNull();
    };
    for (const StarterAppellation& a : set.appellations) {
        names.insert(a.appellation);
        countries.insert(a.pays);
        if (a.pays == u"France")
            frenchRegions.insert(a.region);
        // The four naming columns are held to 50 characters each.
        for (const QString& word : {a.pays, a.region, a.appellation, a.couleur})
            QVERIFY2(fits(word, 50), qPrintable(word));
        const AppellationAdvice& v = a.advice;
        // All four advice texts must be present and fit 50 characters. The dish and vintage memos
        // have no length limit here, only the Latin-1 check.
        for (const QString& text : {v.temperatureFr, v.temperatureUs, v.gardeFr, v.gardeUs})
            QVERIFY2(!text.isEmpty() && fits(text, 50), qPrintable(a.appellation));
        QVERIFY2(!v.metsFr.isEmpty() && !v.metsUs.isEmpty(), qPrintable(a.appellation));
        for (const QString& memo : {v.metsFr, v.metsUs, v.millesime})
            QVERIFY2(fb::firstNonLatin1(memo).isNull(), qPrintable(a.appellation));
        // Every dish reads back whole (30 characters at most) under a type the windows know.
        for (const QString& memo : {v.metsFr, v.metsUs}) {
            for (const DishRow& dish : dishRows(memo)) {
                QVERIFY(dishKindOf(dish.type) >= 0);
                // The dish name must appear in the memo whole, between ':' and CRLF. A name
                // shortened when read back would fail this check.
                QVERIFY(memo.contains(u':' + dish.dish + QStringLiteral("\r\n")));
            }
        }
    }
    // names is a set, so this counts distinct appellation names. A name listed under two colours
    // counts once.
    QVERIFY2(names.size() >= 300, qPrintable(QString::number(names.size())));
    for (const char* country :
         {"France", "Italie", "Espagne", "Portugal", "Allemagne", "Autriche", "Suisse",
          "Etats-Unis", "Australie", "Nouvelle-Zélande", "Afrique du Sud", "Chili", "Argentine"})
        QVERIFY2(countries.contains(QString::fromUtf8(country)), country);
    // France is named with the regions of the seeded list, every one of them used.
    const QSet<QString> seeded{"Alsace",
                               "Beaujolais",
                               "Bordeaux",
                               "Bourgogne",
                               "Champagne",
                               "Corse",
                               "Jura/Savoie",
                               "Languedoc/Roussillon",
                               "Pays de Loire",
                               "Provence",
                               QStringLiteral("Rhône"),
                               "Sud Ouest"};
    // This is equality, not inclusion. Each seeded region must be used by some French appellation,
    // and no other French region may appear.
    QCOMPARE(frenchRegions, seeded);
    QVERIFY(!set.maturities.isEmpty());
}

// The ready-to-drink year a maturity row proposes for a wine of the set lies inside the keeping
// time shown beside it: not before the wine opens, and not on the last year it keeps. Both
// languages' keeping texts say the same years.
void TestStarterSet::readyYearsAgreeWithKeepingTimes() {
    const StarterSet& set = builtInStarterSet();
    QHash<QString, int> maturity;
    // The key is colour|country|region. A later maturity row with the same key replaces the
    // earlier one.
    for (const StarterMaturity& m : set.maturities)
        maturity.insert(m.couleur + u'|' + m.pays + u'|' + m.region, m.maturite);
    QStringList faults;
    for (const StarterAppellation& a : set.appellations) {
        const QString name = a.appellation + QStringLiteral(" (") + a.couleur + u')';
        const KeepingTime fr = readKeepingTime(a.advice.gardeFr);
        const KeepingTime en = readKeepingTime(a.advice.gardeUs);
        // A keeping text that cannot be read, or French and English texts that give different
        // years, is a fault. Such a row is not checked against its maturity.
        if (!fr.known() || fr != en) {
            faults << name + QStringLiteral(": \"%1\" / \"%2\"")
                                 .arg(a.advice.gardeFr, a.advice.gardeUs);
            continue;
        }
        const auto m = maturity.constFind(a.couleur + u'|' + a.pays + u'|' + a.region);
        // An appellation with no maturity row for its colour, country and region has nothing to
        // compare and is skipped.
        if (m == maturity.constEnd())
            continue;
        // The ready year must be at least `from` and below `until`, when each is given. For
        // example, with from 6 and until 25, maturities 6 to 24 pass, while 5 and 25 are faults.
        if ((fr.from && *m < *fr.from) || (fr.until && *m >= *fr.until))
            faults << name + QStringLiteral(": ready after %1 years, keeps \"%2\"")
                                 .arg(*m)
                                 .arg(a.advice.gardeFr);
    }
    // Every fault is printed before the single check, so one run lists all the contradictions
    // rather than only the first.
    for (const QString& fault : std::as_const(faults))
        qWarning("%s", qPrintable(fault));
    QVERIFY2(faults.isEmpty(), "the contradictions are listed above");
}

// The French and English dish lists of each row name the same dishes in the same order, and a
// dish has one name in the other language across the whole set ("Saint-Nectaire" is never
// "Aged Gouda" in English, "Roast veal" never a lamprey in French).
void TestStarterSet::dishesPairUpInBothLanguages() {
    // english maps a French dish name to its English name, and french maps the reverse. The first
    // pairing seen for a name fixes it, and any later different pairing is reported.
    QHash<QString, QString> english, french;
    QStringList faults;
    const auto pair = [&](QHash<QString, QString>& names, const QString& a, const QString& b,
                          const QString& where) {
        const auto known = names.constFind(a);
        if (known == names.constEnd())
            names.insert(a, b);
        else if (*known != b)
            faults << QStringLiteral("%1: \"%2\" is \"%3\" here, \"%4\" elsewhere")
                          .arg(where, a, b, *known);
    };
    for (const StarterAppellation& a : builtInStarterSet().appellations) {
        const QString where = a.appellation + QStringLiteral(" (") + a.couleur + u')';
        const QList<DishRow> fr = dishRows(a.advice.metsFr);
        const QList<DishRow> en = dishRows(a.advice.metsUs);
        // Lists of different lengths cannot be paired index by index, so the whole row is reported
        // and skipped.
        if (fr.size() != en.size()) {
            faults << where + QStringLiteral(": %1 dishes in French, %2 in English")
                                  .arg(fr.size())
                                  .arg(en.size());
            continue;
        }
        for (int i = 0; i < fr.size(); ++i) {
            // The type words differ by language. The types at the same index must still map to the
            // same dish kind.
            if (dishKindOf(fr[i].type) != dishKindOf(en[i].type))
                faults << where + QStringLiteral(": \"%1\" and \"%2\" are of other kinds")
                                      .arg(fr[i].dish, en[i].dish);
            // Pairing both ways catches one French dish given two English names, and also two
            // French dishes sharing one English name.
            pair(english, fr[i].dish, en[i].dish, where);
            pair(french, en[i].dish, fr[i].dish, where);
        }
    }
    for (const QString& fault : std::as_const(faults))
        qWarning("%s", qPrintable(fault));
    QVERIFY2(faults.isEmpty(), "the mismatches are listed above");
}

void TestStarterSet::coloursOfSweetAndFortifiedWines_data() {
    QTest::addColumn<QString>("appellation");
    QTest::addColumn<QStringList>("colours");
    // Amber and garnet Rivesaltes; Rutherglen's muscats; Madeira under its own name.
    QTest::newRow("Rivesaltes") << "Rivesaltes" << QStringList{"Blanc", "Rouge"};
    QTest::newRow("Rutherglen") << "Rutherglen" << QStringList{"Blanc"};
    QTest::newRow("Madeira") << "Madeira" << QStringList{"Blanc"};
    // "Madère" yields no rows: the set keeps the wine only under "Madeira".
    QTest::newRow("Madère") << QStringLiteral("Madère") << QStringList{};
}

void TestStarterSet::coloursOfSweetAndFortifiedWines() {
    QFETCH(QString, appellation);
    QFETCH(QStringList, colours);
    QStringList found;
    for (const StarterAppellation& a : builtInStarterSet().appellations) {
        if (a.appellation == appellation)
            found << a.couleur;
    }
    // Sorting makes the check independent of the order of rows in the set. The expected lists are
    // written already sorted.
    found.sort();
    QCOMPARE(found, colours);
}

void TestStarterSet::parserReportsFaults_data() {
    // Each row passes a profiles text and an appellations text to parseStarterSet, with the other
    // two inputs empty. It expects exactly one problem, starting with the file, the line and the
    // message.
    QTest::addColumn<QString>("profiles");
    QTest::addColumn<QString>("appellations");
    QTest::addColumn<QString>("fault");
    // A valid profile line keyed "r". In the appellation rows the fourth column names profile
    // keys: "z" is unknown, and "r, r" names the same colour twice.
    const QString profile =
        QStringLiteral("r\tRouge\t16 °C\t61 °F\t5 ans\t5 years\tPlats: Agneau\tCourses: Lamb\n");
    QTest::newRow("unknown profile") << profile << QStringLiteral("France\tBordeaux\tX\tz\n")
                                     << QStringLiteral("appellations.tsv:1: unknown profile");
    QTest::newRow("same colour twice") << profile << QStringLiteral("France\tBordeaux\tX\tr, r\n")
                                       << QStringLiteral("appellations.tsv:1: \"X\" named twice");
    // "Courses" is the English dish type, and here it stands in the French dish column.
    QTest::newRow("dish type of the other language")
        << QStringLiteral("r\tRouge\t1\t1\t1\t1\tCourses: Lamb\tCourses: Lamb\n") << QString()
        << QStringLiteral("profiles.tsv:1: unknown dish type \"Courses\"");
    // The French dish name is longer than 30 characters and could not be read back whole.
    QTest::newRow("dish too long to read back")
        << QStringLiteral("r\tRouge\t1\t1\t1\t1\tPlats: Filet de boeuf en croûte sauce "
                          "périgueux\tCourses: Lamb\n")
        << QString() << QStringLiteral("profiles.tsv:1: dish name longer than 30");
}

void TestStarterSet::parserReportsFaults() {
    QFETCH(QString, profiles);
    QFETCH(QString, appellations);
    QFETCH(QString, fault);
    const StarterSet set = parseStarterSet(profiles, QString(), appellations, QString());
    // Exactly one problem: one fault must not cause others to be reported after it.
    QCOMPARE(set.problems.size(), 1);
    QVERIFY2(set.problems[0].startsWith(fault), qPrintable(set.problems[0]));
}

// The value stored in anglais, then the words the seeded rows are expected to hold in that
// language.
void TestStarterSet::newDatabaseReceivesIt_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("red");
    QTest::addColumn<QString>("italy");
    QTest::newRow("french") << 0 << QStringLiteral("Rouge") << QStringLiteral("Italie");
    QTest::newRow("english") << 1 << QStringLiteral("Red") << QStringLiteral("Italy");
}

void TestStarterSet::newDatabaseReceivesIt() {
    QFETCH(int, language);
    QFETCH(QString, red);
    QFETCH(QString, italy);
    Cellar cellar(true);
    // anglais is set after the Cellar is built but before check_database creates the database, so
    // the seed is written in this language.
    anglais = language;
    QVERIFY(check_database());
    QVERIFY(cellar.env.sink.warnings.empty());
    QCOMPARE(count("VTRO_APPELLATION"), int(builtInStarterSet().appellations.size()));
    QCOMPARE(count("VTRO_MATURE"), int(builtInStarterSet().maturities.size()));
    // The temperature column is the French one and the keeping column is the English one, hence
    // the mixed languages in one joined row.
    QCOMPARE(appellationRow("Pauillac", red),
             QStringLiteral("France|Bordeaux|17-18 °C|6 to 25 years"));
    QCOMPARE(scalar("select PAYS from VTRO_APPELLATION where APPELLATION='Barolo'").toString(),
             italy);
    // A region the seed does not know arrives in the list with its country.
    QCOMPARE(rows("select REGION,PAYS from VTRO_REGION where REGION='Stellenbosch'"),
             QStringList{language ? QStringLiteral("Stellenbosch|South Africa")
                                  : QStringLiteral("Stellenbosch|Afrique du Sud")});
    // The memos are stored in the layout the windows read.
    const QString mets =
        scalar("select METS_FR from VTRO_APPELLATION where APPELLATION='Pauillac'").toString();
    // The stored form "Plats  :" differs from the "Plats: " layout of the source text that
    // parserReportsFaults feeds in.
    QVERIFY(mets.startsWith(QStringLiteral("Plats  :Agneau de Pauillac\r\n")));
    const QString millesime =
        scalar("select MILLESIME from VTRO_APPELLATION where APPELLATION='Pauillac'").toString();
    QVERIFY(millesime.contains(QStringLiteral("2005,19\r\n")));
    // Although the memo also holds 2005, the first rating read back is 2022.
    QCOMPARE(vintageRatings(millesime).first().year, QStringLiteral("2022"));
    // Opening it again adds nothing.
    ferme_database();
    QVERIFY(check_database());
    // The count after reopening equals the set's size, so the set was not added a second time.
    QCOMPARE(count("VTRO_APPELLATION"), int(builtInStarterSet().appellations.size()));
}

// The cellar is created without the set, so the merge meets only what the user wrote.
void TestStarterSet::mergeKeepsTheUsersRows() {
    Cellar cellar(false);
    QVERIFY(check_database());
    QCOMPARE(count("VTRO_APPELLATION"), 0);
    FbTable& t = Datamodule1->base_appellation;
    // The user's own Pauillac: a temperature of their own, one dish, 2005 rated their way.
    addRow(t, {{"PAYS", "France"},
               {"REGION", "Bordeaux"},
               {"APPELLATION", "Pauillac"},
               {"COULEUR", "Rouge"},
               {"TEMPERATURE_FR", QStringLiteral("18 °C")},
               {"METS_FR", QStringLiteral("Plats  :Gigot\r\n")},
               {"MILLESIME", QStringLiteral("2005,12\r\n")}});
    // Margaux kept under a region of the user's own.
    addRow(t, {{"PAYS", "France"},
               {"REGION", "Médoc"},
               {"APPELLATION", "Margaux"},
               {"COULEUR", "Rouge"}});
    // user is 2: Pauillac and Margaux. before is the maturity count before the user's own maturity
    // row is added.
    const int user = count("VTRO_APPELLATION");
    const int before = count("VTRO_MATURE");
    addRow(Datamodule1->base_mature,
           {{"COULEUR", "Rouge"}, {"PAYS", "France"}, {"REGION", "Bordeaux"}, {"MATURITE", 3}});

    // The expected counts: the user's Pauillac is completed, Margaux under the user's "Médoc" is
    // skipped, and every other appellation of the set is added, which is the set's size minus
    // those two.
    const StarterMergeSummary first = mergeStarterSet(*Datamodule1, builtInStarterSet());
    QCOMPARE(first.appellationsCompleted, 1);
    QCOMPARE(first.appellationsSkipped, 1);
    QCOMPARE(first.appellationsAdded, builtInStarterSet().appellations.size() - 2);
    QCOMPARE(count("VTRO_APPELLATION"), user + first.appellationsAdded);
    // The maturity table grows by the user's row and by the added rows. The user's red Bordeaux
    // row keeps its 3, as checked below, rather than being doubled.
    QCOMPARE(count("VTRO_MATURE"), before + 1 + first.maturitiesAdded);

    const QStringList pauillac =
        rows("select TEMPERATURE_FR,GARDE_FR,METS_FR,MILLESIME from VTRO_APPELLATION where "
             "APPELLATION='Pauillac'");
    QCOMPARE(pauillac.size(), 1);
    const QStringList cells = pauillac[0].split(u'|');
    QCOMPARE(cells[0], QStringLiteral("18 °C"));      // the user's temperature stays
    QCOMPARE(cells[1], QStringLiteral("6 à 25 ans")); // a blank keeping time is filled
    // The dish and vintage memos are merged. The user's Gigot line and their 2005 mark of 12 stay,
    // and the set's lines for other dishes and years are added beside them.
    QVERIFY(cells[2].contains(QStringLiteral("Plats  :Gigot\r\n")));
    QVERIFY(cells[2].contains(QStringLiteral("Plats  :Agneau de Pauillac\r\n")));
    QVERIFY(cells[3].contains(QStringLiteral("2005,12\r\n")));
    QVERIFY(cells[3].contains(QStringLiteral("2010,19\r\n")));
    QCOMPARE(rows("select REGION from VTRO_APPELLATION where APPELLATION='Margaux'"),
             QStringList{QStringLiteral("Médoc")});
    QCOMPARE(scalar("select MATURITE from VTRO_MATURE where COULEUR='Rouge' and PAYS='France' and "
                    "REGION='Bordeaux'")
                 .toInt(),
             3);

    // A second merge finds everything in place.
    const StarterMergeSummary second = mergeStarterSet(*Datamodule1, builtInStarterSet());
    // A second merge over the same set must add and complete nothing. The sum of the four counts
    // is 0.
    QCOMPARE(second.appellationsAdded + second.appellationsCompleted + second.maturitiesAdded +
                 second.listEntriesAdded,
             0);
}

// The language the cellar is created in. The test then switches it to the other language.
void TestStarterSet::mergeAfterALanguageSwitchAddsNothing_data() {
    QTest::addColumn<int>("language");
    QTest::newRow("french cellar, switched to english") << 0;
    QTest::newRow("english cellar, switched to french") << 1;
}

// A cellar made with the set, switched to the other language (which translates its stored
// words), takes the set again without a second copy of anything; in neither language does the
// region list hold one region twice ("Genève" and "Geneva").
void TestStarterSet::mergeAfterALanguageSwitchAddsNothing() {
    QFETCH(int, language);
    Cellar cellar(true);
    anglais = language;
    QVERIFY(check_database());
    // Counts the region rows named in either language. Exactly one is expected before and after
    // the switch.
    const auto genevaRows = [] {
        return scalar(QStringLiteral("select count(*) from VTRO_REGION where REGION in "
                                     "('Genève','Geneva')"))
            .toInt();
    };
    QCOMPARE(genevaRows(), 1);
    // The tables whose row counts must not change when the set is merged again.
    const QStringList tables{"VTRO_APPELLATION", "VTRO_REGION", "VTRO_COUNTRY", "VTRO_COLOUR",
                             "VTRO_MATURE"};
    QList<int> before;
    for (const QString& table : tables)
        before << count(table);

    // Translates the stored words toward the other language. anglais is switched to match before
    // the merge, so the merge compares in the new language.
    fr2gb(language == 1 ? 0 : 1);
    anglais = 1 - language;
    const StarterMergeSummary again = mergeStarterSet(*Datamodule1, builtInStarterSet());
    QCOMPARE(again.appellationsAdded, 0);
    QCOMPARE(again.listEntriesAdded, 0);
    QCOMPARE(again.maturitiesAdded, 0);
    QList<int> after;
    for (const QString& table : tables)
        after << count(table);
    // All five tables keep their counts, so the merge recognised the translated rows as its own.
    QCOMPARE(after, before);
    QCOMPARE(genevaRows(), 1);
}

QTEST_GUILESS_MAIN(TestStarterSet)
#include "tst_starterset.moc"
