// Creation, check, opening, seed, translation and durability of the cellar database file.
#include <QFile>
#include <QProcess>
#include <QTest>
#include <csignal>

#include "base/Uglobale.h"
#include "database/Udata.h"
#include "database/database.h"
#include "database/schema.h"
#include "platform/registry.h"
#include "testcellar.h"
#include "testenv.h"

namespace {


// Reads one named string under the application's Software key through the platform registry
// wrapper, so a test can check what check_database left there.
QString softwareValue(const QString& name) {
    registry::Key key;
    key.open(QStringLiteral("Software\\Vintrelo\\Software"), true);
    return key.readString(name);
}

} // namespace

// Each slot builds its own TestEnv and OpenDatabase before calling check_database, so no test
// relies on a file or on globals left behind by another.
class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    void firstStartCreatesSchemaAndSeed();
    void seedFollowsLanguage_data();
    void seedFollowsLanguage();
    void seedRefillsOnlyEmptyLists();
    void unwritableFolderReportsCreationFailure();
    void nonDatabaseFileIsLeftUntouched();
    void keysAndGenerators();
    void textOutsideLatin1IsRefusedWhole();
    void actionIsAllOrNothing();
    void translationRoundTrip();
    void cellarBookQueryFiltersInMemory();
    void committedWorkSurvivesAKill();
    void olderFileWithoutIndexesIsOpenedAsItIs();
};

// Starting from an empty folder, check_database must create the file without any warning and
// record "None" under Databases. The file's catalog is then compared with the schema design.
void TestDatabase::firstStartCreatesSchemaAndSeed() {
    TestEnv env;
    OpenDatabase db;
    QVERIFY(check_database());
    QVERIFY(env.sink.warnings.empty());
    QVERIFY(QFile::exists(database_file_path()));
    QCOMPARE(softwareValue(QStringLiteral("Databases")), QStringLiteral("None"));

    // These lists are collected in design order and sorted before the comparison, because each
    // catalog query below returns names ordered by name ("ORDER BY 1").
    QStringList tables;
    QStringList generators;
    QStringList triggers;
    for (const TableDef& t : schemaTables()) {
        tables << t.name;
        generators << t.generator;
        triggers << t.trigger;
        // Every column of the design, in its order.
        QCOMPARE(column(QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE "
                                       "RDB$RELATION_NAME = '%1' ORDER BY RDB$FIELD_POSITION")
                            .arg(t.name)),
                 t.columnNames());
    }
    // RDB$SYSTEM_FLAG = 0 keeps only user objects, so one extra or one missing table, generator or
    // trigger in the file makes the comparison fail.
    QStringList foundTables = column(QStringLiteral(
        "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1"));
    tables.sort();
    QCOMPARE(foundTables, tables);
    QStringList foundGenerators = column(QStringLiteral(
        "SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1"));
    generators.sort();
    QCOMPARE(foundGenerators, generators);
    QStringList foundTriggers = column(QStringLiteral(
        "SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1"));
    triggers.sort();
    QCOMPARE(foundTriggers, triggers);
    // rows() joins each row's columns with "|". Each index gives one row per segment, so an index
    // built on two columns would give an extra row and fail the comparison.
    QCOMPARE(rows(QStringLiteral("SELECT I.RDB$INDEX_NAME, I.RDB$RELATION_NAME, S.RDB$FIELD_NAME "
                                 "FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME "
                                 "= I.RDB$INDEX_NAME WHERE TRIM(I.RDB$INDEX_NAME) LIKE '%INDICE_ACHETE' "
                                 "ORDER BY 1")),
             (QStringList{"VTRO_CAVE_INDICE_ACHETE|VTRO_CAVE|INDICE_ACHETE",
                          "VTRO_CONSUME_INDICE_ACHETE|VTRO_CONSUME|INDICE_ACHETE"}));

    // The seed fills 36 countries and 55 regions. It leaves the appellations and the cellar itself
    // empty.
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM VTRO_COUNTRY")), QStringList{"36"});
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM VTRO_REGION")), QStringList{"55"});
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM VTRO_APPELLATION")), QStringList{"0"});
    QCOMPARE(compte_cave(), 0);

    // The trigger numbers the seeded rows 1, 2, 3 ... and an explicit key is kept.
    QCOMPARE(column(QStringLiteral("SELECT CLE FROM VTRO_COLOUR ORDER BY CLE")), (QStringList{"1", "2", "3"}));
    // The explicit 40 is stored as given and does not move the generator. The 0 is replaced by the
    // trigger's next value: the seed left the generator at 3, so 'Jaune' gets 4.
    Datamodule1->execSql(QStringLiteral("INSERT INTO VTRO_COLOUR (CLE, COULEUR) VALUES (40, 'Orange')"));
    Datamodule1->execSql(QStringLiteral("INSERT INTO VTRO_COLOUR (CLE, COULEUR) VALUES (0, 'Jaune')"));
    QCOMPARE(column(QStringLiteral("SELECT CLE FROM VTRO_COLOUR WHERE COULEUR = 'Jaune'")), QStringList{"4"});
}

// Each row gives the language flag, the seeded colours in key order, the spelling of the Quebec
// region and the first country by key. The country lists start with different names in the two
// languages.
void TestDatabase::seedFollowsLanguage_data() {
    QTest::addColumn<int>("english");
    QTest::addColumn<QStringList>("colours");
    QTest::addColumn<QString>("quebec");
    QTest::addColumn<QString>("firstCountry");
    QTest::newRow("French") << 0 << QStringList{"Blanc", "Rouge", "Rosé"} << QStringLiteral("Québec")
                            << QStringLiteral("Afrique du Sud");
    QTest::newRow("English") << 1 << QStringList{"White", "Red", "Rose"} << QStringLiteral("Quebec")
                             << QStringLiteral("Algeria");
}

// anglais is set before the database is opened, so the seed written when the file is created
// follows that language.
void TestDatabase::seedFollowsLanguage() {
    QFETCH(int, english);
    QFETCH(QStringList, colours);
    QFETCH(QString, quebec);
    QFETCH(QString, firstCountry);
    TestEnv env;
    anglais = english;
    OpenDatabase db;
    QVERIFY(check_database());
    QCOMPARE(column(QStringLiteral("SELECT COULEUR FROM VTRO_COLOUR ORDER BY CLE")), colours);
    QCOMPARE(column(QStringLiteral("SELECT PAYS FROM VTRO_REGION WHERE REGION = '%1'").arg(quebec)),
             QStringList{"Canada"});
    QCOMPARE(column(QStringLiteral("SELECT FIRST 1 PAYS FROM VTRO_COUNTRY ORDER BY CLE")), QStringList{firstCountry});
    // The two United States groups keep their places in the list.
    const QStringList regions = column(QStringLiteral("SELECT REGION FROM VTRO_REGION ORDER BY CLE"));
    // The indexes are zero-based positions in the key order. Both languages must give the same
    // places here, so the two seeds have the same region order.
    QCOMPARE(regions.indexOf(QStringLiteral("California")), 18);
    QCOMPARE(regions.indexOf(QStringLiteral("Erie")), 47);
    QCOMPARE(regions.last(), QStringLiteral("Vaud"));
}

// Empties VTRO_NOTE, leaves VTRO_FORMAT with a single row and adds a 37th country, then reopens.
// Only the fully empty list is seeded again: the notes come back, the lone Magnum stays alone, and
// the countries are neither reseeded nor doubled.
void TestDatabase::seedRefillsOnlyEmptyLists() {
    TestEnv env;
    OpenDatabase db;
    QVERIFY(check_database());
    Datamodule1->execSql(QStringLiteral("DELETE FROM VTRO_NOTE"));
    Datamodule1->execSql(QStringLiteral("DELETE FROM VTRO_FORMAT WHERE FORMAT <> 'Magnum'"));
    Datamodule1->execSql(QStringLiteral("INSERT INTO VTRO_COUNTRY (PAYS) VALUES ('Géorgie')"));
    // The changes are committed before closing, so they are in the file when check_database opens
    // it again.
    Datamodule1->commitIfIdle();
    ferme_database();
    QVERIFY(check_database());
    QCOMPARE(column(QStringLiteral("SELECT NOTE FROM VTRO_NOTE ORDER BY CLE")),
             (QStringList{"Passable", "Moyen", "Bon", "Très Bon"}));
    QCOMPARE(column(QStringLiteral("SELECT FORMAT FROM VTRO_FORMAT")), QStringList{"Magnum"});
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM VTRO_COUNTRY")), QStringList{"37"});
}

void TestDatabase::unwritableFolderReportsCreationFailure() {
    TestEnv env;
    // A database folder that cannot hold a file (a path below a regular file works even as root).
    QFile blocker(env.root() + QStringLiteral("/not-a-folder"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // database_path now names a folder below a regular file. Creating the database there has to
    // fail.
    database_path = blocker.fileName() + QStringLiteral("/cellar");
    OpenDatabase db;
    QVERIFY(!check_database());
    // Exactly one warning must be shown. A second message for the same failure would fail this
    // check.
    QCOMPARE(env.sink.warnings.size(), size_t(1));
    // The message of the design with the folder, then the engine's own words.
    const QString created = QStringLiteral("Erreur lors de la création de la base de données, répertoire : ") + database_path;
    // The warning is built as the design's text followed by the folder, a blank line, then the
    // engine's message. The next check requires that engine message to be non-empty.
    QVERIFY2(env.sink.lastWarning().startsWith(created + QStringLiteral("\n\n")), qPrintable(env.sink.lastWarning()));
    QVERIFY(env.sink.lastWarning().size() > created.size() + 2);
    // Even after the failure, Path_Database holds netdirpath, and the data module is left without
    // a connection.
    QCOMPARE(softwareValue(QStringLiteral("Path_Database")), netdirpath);
    QVERIFY(!Datamodule1->connected());
}

// A plain text file sits where the database should be. check_database must report a connection
// error and must not overwrite or recreate the file. The byte comparison at the end checks that.
void TestDatabase::nonDatabaseFileIsLeftUntouched() {
    TestEnv env;
    anglais = 1;
    const QByteArray content("A note I saved under the wrong name.\n");
    QFile file(database_file_path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    OpenDatabase db;
    QVERIFY(!check_database());
    // anglais is 1, so the expected prefix is the English connection message. It has no space
    // between the colon and the folder.
    const QString connection = QStringLiteral("Error during database connection, directory :") + database_path;
    QVERIFY2(env.sink.lastWarning().startsWith(connection + QStringLiteral("\n\n")), qPrintable(env.sink.lastWarning()));
    QCOMPARE(env.sink.warnings.size(), size_t(1));
    QCOMPARE(softwareValue(QStringLiteral("Path_Database")), netdirpath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
}

// Consecutive calls to each key source return consecutive numbers. After set_cle puts the cave
// generator at 500, the next cave key is 501.
void TestDatabase::keysAndGenerators() {
    TestEnv env;
    OpenDatabase db;
    QVERIFY(check_database());
    const int a = Datamodule1->get_next_cle_cave();
    QCOMPARE(Datamodule1->get_next_cle_cave(), a + 1);
    const int p = Datamodule1->get_next_cle_achat();
    QCOMPARE(Datamodule1->get_next_cle_achat(), p + 1);
    Datamodule1->set_cle(QStringLiteral("GEN_VTRO_CAVE_ID"), 500);
    QCOMPARE(Datamodule1->get_next_cle_cave(), 501);
    // A generator name followed by extra statement text makes set_cle throw fb::Error rather than
    // run it.
    QVERIFY_THROWS_EXCEPTION(fb::Error, Datamodule1->set_cle(QStringLiteral("GEN_VTRO_CAVE_ID TO 0; DROP"), 1));

    // A wine appended without a key gets the next one from the trigger.
    FbTable& cave = Datamodule1->base_cave;
    // No CLE is set, so the trigger draws the next generator value: 502, one past the 501 returned
    // above. MILLESIME is CHAR(4), so "01" reads back padded to four characters.
    cave.append();
    cave.setField(QStringLiteral("APPELLATION"), QStringLiteral("Château d'Yquem"));
    cave.setField(QStringLiteral("MILLESIME"), QStringLiteral("01"));
    cave.post();
    QCOMPARE(cave.field(QStringLiteral("CLE")).toInt(), 502);
    QCOMPARE(cave.text(QStringLiteral("MILLESIME")), QStringLiteral("01  "));
    QVERIFY(cave.locate({QStringLiteral("APPELLATION")}, {QStringLiteral("Château d'Yquem")}));
    QCOMPARE(compte_cave(), 1);
}

// "Œ" is outside ISO 8859-1, so post throws. showDatabaseError's warning must name both the
// character and the whole text. The valid DOMAINE in the same row is not stored either.
void TestDatabase::textOutsideLatin1IsRefusedWhole() {
    TestEnv env;
    OpenDatabase db;
    QVERIFY(check_database());
    FbTable& cave = Datamodule1->base_cave;
    cave.append();
    cave.setField(QStringLiteral("APPELLATION"), QStringLiteral("Œil de Perdrix"));
    cave.setField(QStringLiteral("DOMAINE"), QStringLiteral("Domaine du Lac"));
    try {
        cave.post();
        QFAIL("a text outside ISO 8859-1 was stored");
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    // cancel discards the appended row after the failed post. The count of 0 then confirms that
    // nothing reached the table.
    cave.cancel();
    QCOMPARE(compte_cave(), 0);
    QVERIFY(env.sink.lastWarning().contains(QStringLiteral("Œ")));
    QVERIFY(env.sink.lastWarning().contains(QStringLiteral("Œil de Perdrix")));
}

void TestDatabase::actionIsAllOrNothing() {
    TestEnv env;
    OpenDatabase db;
    QVERIFY(check_database());
    try {
        ActionScope action(*Datamodule1);
        FbTable& cave = Datamodule1->base_cave;
        cave.append();
        cave.setField(QStringLiteral("QUANTITE"), 6);
        cave.post();
        FbTable& achat = Datamodule1->base_achete;
        achat.append();
        achat.setField(QStringLiteral("APPELLATION"), QString(60, QLatin1Char('x'))); // too long
        achat.post();
        action.commit();
        QFAIL("the purchase row should have been refused");
    } catch (const fb::Error&) {
    }
    QCOMPARE(compte_cave(), 0);
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM VTRO_PURCHASE")), QStringList{"0"});
}

void TestDatabase::translationRoundTrip() {
    TestEnv env;
    OpenDatabase db;
    QVERIFY(check_database());
    // The place line has these fields: cellar name 0..49, rack 50..99, " 3 1 1" at 100..105, the
    // cellar name again at 106..155, then free text. fr2gb must translate both cellar-name fields
    // and nothing else.
    const QString line = QStringLiteral("Cave Principale").leftJustified(50) + QStringLiteral("Casier A").leftJustified(50) +
                         QStringLiteral(" 3 1 1") + QStringLiteral("Cave Principale").leftJustified(50) +
                         QStringLiteral("Casier A R3-C1-H1 with a long rack name past 206 ....................");
    Datamodule1->execSql(QStringLiteral("INSERT INTO VTRO_CAVE (COULEUR, PAYS, NOTE, PLACE) VALUES (?, ?, ?, ?)"),
                         {QStringLiteral(" Rouge "), QStringLiteral("Espagne"), QVariant(), line + QStringLiteral("\r\n")});
    Datamodule1->commitIfIdle();

    // After fr2gb(1), the colour list is in English. The cave's " Rouge " comes out trimmed as
    // "Red", "Espagne" becomes "Spain", and the NULL NOTE stays NULL.
    fr2gb(1);
    QCOMPARE(column(QStringLiteral("SELECT COULEUR FROM VTRO_COLOUR ORDER BY CLE")), (QStringList{"White", "Red", "Rose"}));
    QCOMPARE(column(QStringLiteral("SELECT COULEUR || '|' || PAYS FROM VTRO_CAVE")), QStringList{"Red|Spain"});
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM VTRO_CAVE WHERE NOTE IS NULL")), QStringList{"1"});
    const QString english = Datamodule1->scalar(QStringLiteral("SELECT PLACE FROM VTRO_CAVE")).toString();
    // Only the cellar name is translated. "Casier A" in the rack field is left as it is.
    QVERIFY(english.startsWith(QStringLiteral("Main Cellar").leftJustified(50) + QStringLiteral("Casier A")));
    // Offset 106 is the start of the second cellar-name field (50 + 50 + 6).
    QCOMPARE(english.mid(106, 50), QStringLiteral("Main Cellar").leftJustified(50));

    // Translating back restores the colour without its original blanks. The place line comes back
    // exactly, padding and CRLF included.
    fr2gb(0);
    QCOMPARE(column(QStringLiteral("SELECT COULEUR FROM VTRO_CAVE")), QStringList{"Rouge"});
    QCOMPARE(Datamodule1->scalar(QStringLiteral("SELECT PLACE FROM VTRO_CAVE")).toString(), line + QStringLiteral("\r\n"));
}

// Three wines are loaded, then query_livre is opened over all of them and filtered in memory. The
// filter reads the globals r_coul, r_appel, r_cave, r_datec and r_chaine on every refilter.
// "[Toutes]" leaves that criterion unrestricted.
void TestDatabase::cellarBookQueryFiltersInMemory() {
    TestEnv env;
    OpenDatabase db;
    QVERIFY(check_database());
    // Builds one place entry per bottle: cellar (50), rack (50), " 1 2 1", cellar (50), then the
    // rack with its tag and CRLF. The white wine gets two entries for its two bottles.
    const auto line = [](const QString& cellar, const QString& rack) {
        return cellar.leftJustified(50) + rack.leftJustified(50) + QStringLiteral(" 1 2 1") + cellar.leftJustified(50) +
               rack + QStringLiteral("-R1-C2-H1\r\n");
    };
    const QList<QVariantList> wines{
        {QStringLiteral("Rouge"), QStringLiteral("Bordeaux"), QStringLiteral("2005"), 6,
         line(QStringLiteral("Cave Principale"), QStringLiteral("Casier A")), QStringLiteral("offert par Paul")},
        {QStringLiteral("Blanc"), QStringLiteral("Rhône"), QStringLiteral("2010"), 2,
         line(QStringLiteral("Cave du Bas"), QStringLiteral("Mur nord")) + line(QStringLiteral("Cave du Bas"), QStringLiteral("Mur nord")),
         QVariant()},
        {QStringLiteral("Rosé"), QVariant(), QStringLiteral("1999"), 3, QVariant(), QStringLiteral("gigot\r\nagneau")},
    };
    for (const QVariantList& w : wines)
        Datamodule1->execSql(QStringLiteral("INSERT INTO VTRO_CAVE (COULEUR, REGION, MILLESIME, QUANTITE, PLACE, "
                                            "REMARQUES) VALUES (?, ?, ?, ?, ?, ?)"),
                             w);
    Datamodule1->commitIfIdle();

    FbQuery& q = Datamodule1->query_livre;
    q.setSql(QStringLiteral("select * from VTRO_CAVE order by CLE"));
    q.open();
    q.setFiltered(true);
    r_coul = r_appel = r_cave = QStringLiteral("[Toutes]");
    r_datec = 0;
    // Sets the search text, refilters, and returns the colours of the rows still shown, in key
    // order.
    const auto shown = [&](const QString& search) {
        r_chaine = search;
        q.refilter();
        QStringList colours;
        for (int i = 0; i < q.recordCount(); ++i)
            colours << q.valueAt(i, QStringLiteral("COULEUR")).toString();
        return colours;
    };
    // The search ignores case for plain letters ("bordeaux", "AGNEAU"), but "RHÔNE" does not find
    // "Rhône". It looks into region, vintage, remarks and the first 100 characters of the place.
    // "cave" matches the two wines through their cellar names, not the rosé, which has no place.
    QCOMPARE(shown(QString()), (QStringList{"Rouge", "Blanc", "Rosé"}));
    QCOMPARE(shown(QStringLiteral("bordeaux")), QStringList{"Rouge"});
    QCOMPARE(shown(QStringLiteral("mur nord")), QStringList{"Blanc"});
    QCOMPARE(shown(QStringLiteral("R1-C2")), QStringList{}); // the tag lies past position 100
    QCOMPARE(shown(QStringLiteral("AGNEAU")), QStringList{"Rosé"});
    QCOMPARE(shown(QStringLiteral("2010")), QStringList{"Blanc"});
    QCOMPARE(shown(QStringLiteral("cave")), (QStringList{"Rouge", "Blanc"}));
    QCOMPARE(shown(QStringLiteral("RHÔNE")), QStringList{});
    r_chaine.clear();
    // Filtering on "Cave du Bas" keeps the white and the rosé. The rosé has no place, so it is not
    // excluded.
    r_cave = QStringLiteral("Cave du Bas");
    q.refilter();
    QCOMPARE(q.recordCount(), 2); // the wine with no place at all stays
    r_cave = QStringLiteral("[Toutes]");
    // With r_datec at -1, the white drops out because each of its 2 bottles has a place entry. The
    // red (6 bottles, one place) and the rosé (3, none) remain, so the sum is 6 + 3 = 9.
    r_datec = -1;
    q.refilter();
    QCOMPARE(q.recordCount(), 2); // the white has its two bottles placed
    QCOMPARE(q.sum(QStringLiteral("QUANTITE")), 9.0);
}

// The file is first created and closed in this process, so the child only has to attach. The child
// then posts one wine and kills itself without closing or committing anything else.
void TestDatabase::committedWorkSurvivesAKill() {
    TestEnv env;
    {
        OpenDatabase db;
        QVERIFY(check_database());
        ferme_database();
    }
    // A child process writes one wine through the data module, then dies without closing anything.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VINTRELO_WRITE_AND_DIE"), database_path);
    child.setProcessEnvironment(environment);
    // The child is this same executable. main sees VINTRELO_WRITE_AND_DIE and runs writeAndDie
    // instead of the tests.
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(60000));
    // CrashExit confirms that the child died by the signal and did not return normally.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    OpenDatabase db;
    QVERIFY(check_database());
    // The child only called post, so the row being found here shows that a posted row is already
    // committed to the file.
    QCOMPARE(column(QStringLiteral("SELECT DOMAINE FROM VTRO_CAVE")), QStringList{"Domaine Survivant"});
}

// A file made before the purchase links were indexed opens as it is: the start-up check
// changes nothing in it (the optimisation adds the indexes when the user asks).
void TestDatabase::olderFileWithoutIndexesIsOpenedAsItIs() {
    TestEnv env;
    OpenDatabase db;
    QVERIFY(check_database());
    // Both purchase-link indexes are dropped, and the file is closed before being checked again.
    // check_database must neither warn nor recreate them.
    for (const char* index : {"VTRO_CAVE_INDICE_ACHETE", "VTRO_CONSUME_INDICE_ACHETE"})
        Datamodule1->execSql(QStringLiteral("DROP INDEX %1").arg(QLatin1String(index)));
    ferme_database();
    QVERIFY(check_database());
    QVERIFY(env.sink.warnings.empty());
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE TRIM(RDB$INDEX_NAME) LIKE "
                                   "'%INDICE_ACHETE'")),
             QStringList{"0"});
}

// The child of committedWorkSurvivesAKill.
static int writeAndDie(const QString& folder) {
    // In the child no TestEnv exists. The folder comes from the environment, and a local data
    // module is installed as the global Datamodule1.
    database_path = folder;
    TDatamodule1 module;
    Datamodule1 = &module;
    if (!check_database())
        return 2;
    FbTable& cave = module.base_cave;
    cave.append();
    cave.setField(QStringLiteral("DOMAINE"), QStringLiteral("Domaine Survivant"));
    cave.post();
    // SIGKILL ends the process at once, so no destructor closes the connection. The return values
    // 2 and 3 only tell a failed open or a surviving signal apart from the kill.
    std::raise(SIGKILL);
    return 3;
}

// The same binary serves both as the test runner and as the child of committedWorkSurvivesAKill.
// The environment variable chooses the role.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QByteArray folder = qgetenv("VINTRELO_WRITE_AND_DIE");
    if (!folder.isEmpty())
        return writeAndDie(QString::fromLocal8Bit(folder));
    TestDatabase test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_database.moc"
