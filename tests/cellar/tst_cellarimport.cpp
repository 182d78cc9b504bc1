// The cellar import: the field reader, the character sets, and whole imports into a real
// database with the side files they leave.
#include <QDir>
#include <QFile>
#include <QTest>

#include "base/Uglobale.h"
#include "cellar/cellarexchange.h"
#include "cellar/cellarimport.h"
#include "database/Udata.h"
#include "database/database.h"
#include "platform/filechooser.h"
#include "testcellar.h"
#include "testenv.h"

namespace {

// Column name -> value as text.
using Values = QHash<QString, QString>;

// Answers the open dialog with a path and remembers what it was asked.
struct ScriptedChooser : FileChooser {
    // Path returned by every open dialog; an empty string makes the dialog look cancelled, which
    // is how dialogAndMissingFile drives the command to give up.
    QString answer;
    // Title and filters of the last open dialog only; each call overwrites them, so a test reads
    // what its latest import asked.
    QString title;
    QStringList filters;
    int asked = 0;
    // Counts the call, keeps the title and filters for the test to compare, and hands back
    // whatever answer the test set beforehand.
    QString openFile(QWidget*, const QString& t, const QStringList& f) override {
        ++asked;
        title = t;
        filters = f;
        return answer;
    }
    // Returns a default-constructed choice; these tests drive only the open dialog.
    SaveChoice saveFile(QWidget*, const QString&, const QStringList&, const QString&) override {
        return {};
    }
};

// One import world: settings, a seeded database with one appellation, a folder for the files.
struct Fixture {
    // Test environment: settings root, and a message sink whose warnings, questions and scripted
    // answers the tests read and set.
    TestEnv env;
    OpenDatabase db;
    ScriptedChooser chooser;
    QString folder;
    // Result of check_database; each test checks it with QVERIFY before relying on the table,
    // since the seeding below runs whether or not it succeeded.
    bool ready = false;

    // Installs the scripted chooser before any import runs, then makes the files folder under the
    // environment root and seeds the red Pauillac appellation (France, Bordeaux) that the oneLine
    // cases match against, for example " pauillac " stored as "Pauillac" while a Blanc line falls
    // back to "[Autre Appellation]".
    Fixture() {
        setFileChooser(&chooser);
        folder = env.root() + QStringLiteral("/files");
        QDir().mkpath(folder);
        ready = check_database();
        Datamodule1->execSql(
            QStringLiteral("INSERT INTO VTRO_APPELLATION (PAYS, REGION, COULEUR, APPELLATION) "
                           "VALUES ('France', 'Bordeaux', 'Rouge', 'Pauillac')"));
        Datamodule1->commitIfIdle();
    }
    // Unregisters the chooser, which is a member and dies with the fixture, so no later code
    // reaches a destroyed object.
    ~Fixture() { setFileChooser(nullptr); }

    // Creates or truncates the file and returns its path even when opening failed, so a failed
    // write shows up later as a mismatch in the test.
    QString write(const QString& name, const QByteArray& bytes) const {
        const QString path = folder + QLatin1Char('/') + name;
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return path;
    }
    // Builds the path only; nothing is created, which lets tests ask whether a side file such as
    // Import.sav exists.
    QString file(const QString& name) const { return folder + QLatin1Char('/') + name; }

    // Imports through the cellar book's command, as the user does.
    bool import(const QString& path) {
        // The chooser must hold the answer before the command runs, because the command asks the
        // dialog for its path; a null parent widget is passed.
        chooser.answer = path;
        return livreImporter(nullptr);
    }
};

// A missing file reads as "<missing>" rather than as empty bytes, so an absent file never compares
// equal to an expected empty content.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The wines in key order, each column as text ("<null>" for NULL).
QList<Values> wines() {
    // Sorted by CLE so that rows.last() is the row with the highest key; every column is read by
    // name and turned to text, with invalid or NULL values written "<null>" so the expected tables
    // can name them.
    FbQuery q(*Datamodule1);
    q.setSql(QStringLiteral("SELECT * FROM VTRO_CAVE ORDER BY CLE"));
    q.open();
    QList<Values> rows;
    for (int r = 0; r < q.recordCount(); ++r) {
        Values row;
        for (const QString& name : q.fieldNames()) {
            const QVariant v = q.valueAt(r, name);
            row[name] = v.isValid() && !v.isNull() ? v.toString() : QStringLiteral("<null>");
        }
        rows << row;
    }
    return rows;
}

// Text of the closing warning of a French import; for example summary(8, 2) gives "8 ligne(s)
// importée(s) avec succès", a blank line, then "2 ligne(s) en échec".
QString summary(int accepted, int rejected) {
    return QStringLiteral("%1 ligne(s) importée(s) avec succès\n\n%2 ligne(s) en échec")
        .arg(accepted)
        .arg(rejected);
}

// A full line of fifteen ';'-terminated fields in column order: colour, country, region,
// appellation, vintage, domain, owner, remarks, quantity, price, purchase date, place, apogee
// year, mark, format. The oneLine "sample" row maps each one to its column.
const QByteArray sample =
    "Rouge;France;Bordeaux;Pauillac;2005;Château X;Owner A;bon;6;12.5;15/03/2010;Caviste;"
    "2015;Bon;Bouteille;";

} // namespace

// Every function with a _data partner runs once per row, and each run builds its own Fixture, so
// no database state or side file carries over between rows.
class TestCellarImport : public QObject {
    Q_OBJECT
private slots:
    // The files of these cases are written as on a French system.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }
    void fieldReader_data();
    void fieldReader();
    void decodeText_data();
    void decodeText();
    void oneLine_data();
    void oneLine();
    void datesFollowTheSystemFormat_data();
    void datesFollowTheSystemFormat();
    void engineRefusalNamesTheLine();
    void fileImportedBeforeACrashIsAskedAbout_data();
    void fileImportedBeforeACrashIsAskedAbout();
    void unusableImportLogDoesNotBlockImports();
    void rejectedLinesKeepTheirOwnFile();
    void manyRejectionsCanBeSilenced();
    void importingASideFileKeepsIt_data();
    void importingASideFileKeepsIt();
    void unwritableErrorFileStopsAndKeepsWhatWasPosted();
    void notTextIsRefusedWhole();
    void characterOutsideLatin1RejectsTheLine_data();
    void characterOutsideLatin1RejectsTheLine();
    void dialogAndMissingFile();
};

// Each row gives a line, the fields read from it as text and 1-based character position, and the
// text shown when the line is refused.
void TestCellarImport::fieldReader_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields"); // "text@position", "-" when missing; the rest missing
    QTest::addColumn<QString>("refusal");

    // Positions count characters from 1: "Rouge;" fills 6 characters, so " France " starts at 7,
    // and its blanks are kept. The refusal shows the first field.
    QTest::newRow("two fields") << QStringLiteral("Rouge; France ;")
                                << QStringList{"Rouge@1", " France @7"} << QStringLiteral("Rouge");
    // A field exists only when a ';' ends it, so the trailing "x" is not read; with an empty first
    // field, the refusal text is empty.
    QTest::newRow("empty fields") << QStringLiteral(";;x") << QStringList{"@1", "@2"} << QString();
    // With no separator there is no field at all, and the refusal shows the whole line.
    QTest::newRow("no separator") << QStringLiteral("Rouge") << QStringList{}
                                  << QStringLiteral("Rouge");
    const QString field99(99, QLatin1Char('r'));
    // 1 + 6 gives 7 for the long field and 7 + 99 + 1 gives 107 for "6".
    QTest::newRow("99 characters fit")
        << QStringLiteral("Rouge;") + field99 + QStringLiteral(";6;")
        << QStringList{"Rouge@1", field99 + "@7", "6@107"} << QStringLiteral("Rouge");
    // A field of 100 characters is missing, and every later field is looked for inside it.
    const QString field100(100, QLatin1Char('r'));
    QTest::newRow("100 characters do not")
        << QStringLiteral("Rouge;") + field100 + QStringLiteral(";6;Bon;") << QStringList{"Rouge@1"}
        << QStringLiteral("Rouge");
    const QString noSeparator =
        QStringLiteral("Un texte sans point-virgule aucun dans ses cent premiers caractères, "
                       "assez long pour dépasser la fenêtre; oui");
    // Without any field, the refusal shows only the first 29 characters of the line;
    // rejectedLinesKeepTheirOwnFile shows the same cut.
    QTest::newRow("long first field") << noSeparator << QStringList{} << noSeparator.left(29);
}

// Checks all import_field_count slots, so the slots the row does not list must be empty; a read
// field prints as "text@position".
void TestCellarImport::fieldReader() {
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    QFETCH(QString, refusal);
    const ImportFields read = readImportFields(line);
    for (int i = 0; i < import_field_count; ++i) {
        const auto& f = read[static_cast<size_t>(i)];
        const QString got =
            f ? f->text + QLatin1Char('@') + QString::number(f->position) : QStringLiteral("-");
        QCOMPARE(got, i < fields.size() ? fields[i] : QStringLiteral("-"));
    }
    QCOMPARE(rejectedText(line), refusal);
}

// Each row gives raw bytes, whether they count as text, and the decoded lines.
void TestCellarImport::decodeText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("isText");
    QTest::addColumn<QStringList>("lines");

    // A leading UTF-8 byte order mark is dropped and the rest decoded as UTF-8.
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBFRos\xC3\xA9;\r\nBlanc;") << true
                                     << QStringList{"Rosé;", "Blanc;"};
    // Bytes that are not valid UTF-8 are read with a single-byte set; 0x8C and 0x80 become the
    // Windows-1252 characters Œ and €, which Latin-1 lacks.
    QTest::newRow("Latin-1") << QByteArray("Ros\xE9;\r\n") << true << QStringList{"Rosé;"};
    QTest::newRow("Windows-1252") << QByteArray("\x8C"
                                                "il;\x80;\r\n")
                                  << true << QStringList{"Œil;€;"};
    // CRLF, LF and lone CR each end a line, so "\r\n\n" gives one empty line; a final terminator
    // adds no empty line after "c".
    QTest::newRow("line ends") << QByteArray("a\r\n\nb\rc\n") << true
                               << QStringList{"a", "", "b", "c"};
    QTest::newRow("empty file") << QByteArray() << true << QStringList{};
    // The length is given explicitly because the literal holds NUL bytes, at which a plain char
    // pointer would stop; a NUL makes the bytes non-text and yields no lines.
    QTest::newRow("NUL byte") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) << false
                              << QStringList{};
}

// rawLines keeps each line's original bytes next to its decoded text, one entry per line; the
// refused-line file relies on them to keep the file's own encoding.
void TestCellarImport::decodeText() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, isText);
    QFETCH(QStringList, lines);
    const ImportText text = decodeImportText(bytes);
    QCOMPARE(text.isText, isText);
    QCOMPARE(text.lines, lines);
    // The cast makes both sides of QCOMPARE one type.
    QCOMPARE(text.rawLines.size(), static_cast<size_t>(lines.size()));
}

// Each row lists only the columns it checks; the rest of the stored row is not compared.
void TestCellarImport::oneLine_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<Values>("expected");

    QTest::newRow("sample") << sample
                            << Values{{"COULEUR", "Rouge"},
                                      {"PAYS", "France"},
                                      {"REGION", "Bordeaux"},
                                      {"APPELLATION", "Pauillac"},
                                      {"MILLESIME", "2005"},
                                      {"DOMAINE", "Château X"},
                                      {"PROPRIETAIRE", "Owner A"},
                                      {"REMARQUES", "bon"},
                                      {"QUANTITE", "6"},
                                      {"PRIX_ACHAT", "12.5"},
                                      {"DATE_ACHAT", "2010-03-15"},
                                      {"LIEU", "Caviste"},
                                      {"ANNEE_CONSO", "2015"},
                                      {"NOTE", "Bon"},
                                      {"VOLUME", "Bouteille"},
                                      {"PLACE", "<null>"},
                                      {"INDICE_ACHETE", "<null>"}};
    // The colour matches whatever its case and is stored as written.
    QTest::newRow("colour in capitals") << QByteArray("ROUGE;") << Values{{"COULEUR", "ROUGE"}};
    // Missing fields take defaults: "Autre" for country and region, "[Autre Appellation]",
    // quantity 1, mark "Aucune", and NULL for the others.
    QTest::newRow("colour alone") << QByteArray("Rouge;")
                                  << Values{{"PAYS", "Autre"},
                                            {"REGION", "Autre"},
                                            {"APPELLATION", "[Autre Appellation]"},
                                            {"MILLESIME", "<null>"},
                                            {"QUANTITE", "1"},
                                            {"PRIX_ACHAT", "<null>"},
                                            {"DATE_ACHAT", "<null>"},
                                            {"NOTE", "Aucune"},
                                            {"VOLUME", "<null>"}};
    // Field 14 holds "magnum ", which is not a known mark and becomes "Aucune", while field 15
    // accepts "magnum" once its blank is trimmed; the appellation is stored in the table's
    // spelling.
    QTest::newRow("blanks around names")
        << QByteArray(" Rouge ; France ;Bordeaux; pauillac ;;;;;;;;;;magnum ;magnum ;")
        << Values{{"COULEUR", "Rouge"},        {"PAYS", "France"}, {"REGION", "Bordeaux"},
                  {"APPELLATION", "Pauillac"}, {"NOTE", "Aucune"}, {"VOLUME", "magnum"}};
    // Names match in any case and are stored as the file writes them.
    QTest::newRow("names in other cases")
        << QByteArray("Rouge;france;BORDEAUX;Pauillac;")
        << Values{
               {"PAYS", "france"}, {"REGION", "BORDEAUX"}, {"APPELLATION", "[Autre Appellation]"}};
    // The appellation is looked for among those of exactly the colour stored.
    QTest::newRow("appellation of another colour")
        << QByteArray("Blanc;France;Bordeaux;Pauillac;")
        << Values{{"APPELLATION", "[Autre Appellation]"}};
    // Counted from the 13 separators after "Rouge", "Sublime" is field 14 and "Jeroboam" field 15;
    // neither is accepted.
    QTest::newRow("unknown mark and format") << QByteArray("Rouge;;;;;;;;;;;;;Sublime;Jeroboam;")
                                             << Values{{"NOTE", "Aucune"}, {"VOLUME", "<null>"}};
    // Zero and unreadable quantities become 1, while a negative quantity is stored as it is.
    QTest::newRow("quantity 0") << QByteArray("Rouge;;;;;;;;0;") << Values{{"QUANTITE", "1"}};
    QTest::newRow("quantity abc") << QByteArray("Rouge;;;;;;;;abc;") << Values{{"QUANTITE", "1"}};
    QTest::newRow("quantity -3") << QByteArray("Rouge;;;;;;;;-3;") << Values{{"QUANTITE", "-3"}};
    // The price is read with a dot even under the French locale this test sets, so the comma form
    // is not read.
    QTest::newRow("price 12.50") << QByteArray("Rouge;;;;;;;;;12.50;")
                                 << Values{{"PRIX_ACHAT", "12.5"}};
    QTest::newRow("price 12,50") << QByteArray("Rouge;;;;;;;;;12,50;")
                                 << Values{{"PRIX_ACHAT", "<null>"}};
    // The vintage must be four characters after trimming, so "05" is refused, while the apogee is
    // not trimmed, so " 2015" with its five characters is refused.
    QTest::newRow("vintage 05, apogee with a blank")
        << QByteArray("Rouge;;;;05;;;;;;;; 2015;")
        << Values{{"MILLESIME", "<null>"}, {"ANNEE_CONSO", "<null>"}};
    QTest::newRow("vintage of any 4 characters, trimmed")
        << QByteArray("Rouge;;;; ab12 ;;;;;;;;2o15;")
        << Values{{"MILLESIME", "ab12"}, {"ANNEE_CONSO", "2o15"}};
    // Domain, owner, remarks and place keep their blanks, unlike the names matched against the
    // appellation table.
    QTest::newRow("texts kept as they are")
        << QByteArray("Rouge;;;;;  Dom  ; Own ; rem ;;;; Cave ;")
        << Values{{"DOMAINE", "  Dom  "},
                  {"PROPRIETAIRE", " Own "},
                  {"REMARQUES", " rem "},
                  {"LIEU", " Cave "}};
    // Seven characters with a two-digit year: "10" is read as 2010.
    QTest::newRow("date 15/3/10") << QByteArray("Rouge;;;;;;;;;;15/3/10;")
                                  << Values{{"DATE_ACHAT", "2010-03-15"}};
    // A date of six characters is not read.
    QTest::newRow("date of 6 characters")
        << QByteArray("Rouge;;;;;;;;;;1/2/10;") << Values{{"DATE_ACHAT", "<null>"}};
    QTest::newRow("date that is none")
        << QByteArray("Rouge;;;;;;;;;;31/02/2010;") << Values{{"DATE_ACHAT", "<null>"}};
    // The earliest date these cases accept is stored unchanged.
    QTest::newRow("day zero") << QByteArray("Rouge;;;;;;;;;;30/12/1899;")
                              << Values{{"DATE_ACHAT", "1899-12-30"}};
    QTest::newRow("ISO 8601 date")
        << QByteArray("Rouge;;;;;;;;;;2010-04-03;") << Values{{"DATE_ACHAT", "2010-04-03"}};
    // Days and numbers the database cannot hold are unreadable values of their line; they
    // neither stop the import nor reach the table.
    QTest::newRow("negative year")
        << QByteArray("Rouge;;;;;;;;;;1/1/-0001;") << Values{{"DATE_ACHAT", "<null>"}};
    QTest::newRow("year 0") << QByteArray("Rouge;;;;;;;;;;1/1/0000;")
                            << Values{{"DATE_ACHAT", "<null>"}};
    // Largest single-precision value is about 3.4e38, so 3.5e38, 1e39 and infinity all become
    // NULL.
    QTest::newRow("price beyond single precision")
        << QByteArray("Rouge;;;;;;;;;1e39;") << Values{{"PRIX_ACHAT", "<null>"}};
    QTest::newRow("price just beyond single precision")
        << QByteArray("Rouge;;;;;;;;;3.5e38;") << Values{{"PRIX_ACHAT", "<null>"}};
    QTest::newRow("price inf") << QByteArray("Rouge;;;;;;;;;inf;")
                               << Values{{"PRIX_ACHAT", "<null>"}};
    // The remark field of 100 characters is not read and later fields are looked for inside it, so
    // every column from remarks on takes its default: quantity 1, mark "Aucune", NULL elsewhere.
    QTest::newRow("remark of 100 characters")
        << QByteArray("Rouge;France;Bordeaux;Pauillac;2005;Dom;Own;") + QByteArray(100, 'r') +
               QByteArray(";6;12.5;15/03/2010;Caviste;2015;Bon;Bouteille;")
        << Values{{"MILLESIME", "2005"}, {"PROPRIETAIRE", "Own"},   {"REMARQUES", "<null>"},
                  {"QUANTITE", "1"},     {"PRIX_ACHAT", "<null>"},  {"DATE_ACHAT", "<null>"},
                  {"LIEU", "<null>"},    {"ANNEE_CONSO", "<null>"}, {"NOTE", "Aucune"},
                  {"VOLUME", "<null>"}};
}

// Imports the row's line into a fresh database and expects exactly one stored wine and a single
// summary warning.
void TestCellarImport::oneLine() {
    QFETCH(QByteArray, line);
    QFETCH(Values, expected);
    Fixture fx;
    QVERIFY(fx.ready);
    const QString path = fx.write(QStringLiteral("cave.txt"), line + "\r\n");
    QVERIFY(fx.import(path));

    QCOMPARE(fx.env.sink.warnings.size(), size_t(1));
    QCOMPARE(fx.env.sink.lastWarning(), summary(1, 0));
    const auto rows = wines();
    QCOMPARE(rows.size(), 1);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(rows[0].value(it.key()), it.value());
    // The key comes from the cellar's generator.
    QCOMPARE(rows[0].value("CLE").toInt(),
             Datamodule1->scalar("SELECT GEN_ID(GEN_VTRO_CAVE_ID, 0) FROM RDB$DATABASE").toInt());
    // A successful import moves the source file away: it is gone, Import.sav holds its bytes, and
    // with no refused line no import.err is left.
    QVERIFY(!QFile::exists(path));
    QCOMPARE(contents(fx.file("Import.sav")), line + "\r\n");
    QVERIFY(!QFile::exists(fx.file("import.err")));
}

// The dates are read in the system's short date format, whatever order it gives day and month,
// as the export writes them; ISO 8601 dates are read everywhere.
void TestCellarImport::datesFollowTheSystemFormat_data() {
    // Each row gives a locale name, the date text and the expected date; an invalid QDate means
    // the text is refused.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");
    const QDate april3(2010, 4, 3);
    // In en_US "03/04/2010" is March 4, while the same text in fr_FR is April 3.
    QTest::newRow("month first") << "en_US"
                                 << "03/04/2010" << QDate(2010, 3, 4);
    QTest::newRow("day first") << "fr_FR"
                               << "03/04/2010" << april3;
    QTest::newRow("month first, one digit") << "en_US"
                                            << "4/3/2010" << april3;
    QTest::newRow("month first, two-digit year") << "en_US"
                                                 << "04/03/10" << april3;
    QTest::newRow("day first, two-digit year") << "fr_FR"
                                               << "03/04/10" << april3;
    QTest::newRow("dots") << "de_DE"
                          << "3.4.2010" << april3;
    QTest::newRow("dots, two-digit year") << "de_DE"
                                          << "03.04.10" << april3;
    QTest::newRow("year first") << "ja_JP"
                                << "2010/04/03" << april3;
    QTest::newRow("month by name") << "C"
                                   << "3 Apr 2010" << april3;
    QTest::newRow("ISO anywhere") << "en_US"
                                  << "2010-04-03" << april3;
    QTest::newRow("ISO in French") << "fr_FR"
                                   << "2010-04-03" << april3;
    QTest::newRow("day zero, month first") << "en_US"
                                           << "12/30/1899" << QDate(1899, 12, 30);
    // Rows from here on expect refusal: a day that does not exist, a month of 15 under month-first
    // order, negative years, and six characters even where the locale would read them.
    QTest::newRow("no such day") << "en_US"
                                 << "2/31/2010" << QDate();
    QTest::newRow("day first read month first") << "en_US"
                                                << "15/03/2010" << QDate();
    QTest::newRow("negative year") << "fr_FR"
                                   << "1/1/-0001" << QDate();
    QTest::newRow("ISO negative year") << "en_US"
                                       << "-0001-01-01" << QDate();
    QTest::newRow("six characters") << "en_US"
                                    << "4/3/10" << QDate();
}

// An empty optional becomes an invalid QDate so refused rows compare against QDate().
void TestCellarImport::datesFollowTheSystemFormat() {
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    const std::optional<QDate> read = importDate(text, QLocale(locale));
    QCOMPARE(read.value_or(QDate()), expected);
}

// The engine refusing one line stops the import as one action (nothing of it stays), and the
// user is told which line it was.
void TestCellarImport::engineRefusalNamesTheLine() {
    // The exception is created and committed before the trigger, since the trigger's body names
    // it.
    Fixture fx;
    QVERIFY(fx.ready);
    Datamodule1->execSql(
        QStringLiteral("CREATE EXCEPTION REFUSED 'refused by a rule of the file'"));
    Datamodule1->commitIfIdle();
    Datamodule1->execSql(
        QStringLiteral("CREATE TRIGGER REFUSE_ONE FOR VTRO_CAVE BEFORE INSERT AS BEGIN "
                       "IF (NEW.DOMAINE = 'Refusé') THEN EXCEPTION REFUSED; END"));
    Datamodule1->commitIfIdle();
    // The third line carries Latin-1 byte 0xE9, which decodes to "Refusé" and so matches the
    // trigger's condition.
    const QByteArray original = "Rouge;;;;;Un;\r\nRouge;;;;;Deux;\r\nRouge;;;;;Refus\xe9;\r\n";
    const QString path = fx.write(QStringLiteral("cave.txt"), original);

    // The import reports failure, no wine stays, and the source file is left untouched with its
    // name.
    QVERIFY(!fx.import(path));

    QCOMPARE(fx.env.sink.warnings.size(), size_t(1));
    const QString message = fx.env.sink.lastWarning();
    QVERIFY2(message.startsWith(QStringLiteral("Erreur ligne 3\n\n")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("refused by a rule of the file")),
             qPrintable(message));
    QVERIFY(message.endsWith(QStringLiteral("Rien n'a été importé.")));
    QCOMPARE(wines().size(), 0);
    QCOMPARE(contents(path), original);

    // Nothing of it was kept, so the next try imports it without a question.
    Datamodule1->execSql(QStringLiteral("DROP TRIGGER REFUSE_ONE"));
    Datamodule1->commitIfIdle();
    // Once the trigger is gone, the same file imports all three lines, and no already-imported
    // question is asked, since the failed attempt left no record.
    QVERIFY(fx.import(path));
    QVERIFY(fx.env.sink.questions.empty());
    QCOMPARE(wines().size(), 3);
}

// The program ended after the import's commit and before the file was renamed: the file is
// still there under its name, and the database knows its wines are in.
// The file's name is shown as it is, whatever it holds.
void TestCellarImport::fileImportedBeforeACrashIsAskedAbout_data() {
    // The question must show "%2" literally rather than any substituted value.
    QTest::addColumn<QString>("name");
    QTest::newRow("plain name") << "cave.txt";
    QTest::newRow("name holding %2") << "cave %2.txt";
}

// A first import records the file; removing Import.sav and writing the file back under its name
// recreates the state after such a crash.
void TestCellarImport::fileImportedBeforeACrashIsAskedAbout() {
    QFETCH(QString, name);
    Fixture fx;
    QVERIFY(fx.ready);
    const QByteArray original = sample + "\r\nBlanc;\r\n";
    const QString path = fx.write(name, original);
    QVERIFY(fx.import(path));
    QCOMPARE(wines().size(), 2);
    QVERIFY(fx.env.sink.questions.empty());
    QVERIFY(QFile::remove(fx.file(QStringLiteral("Import.sav"))));
    fx.write(name, original);

    // The scripted false answers the question with no: the import returns false, adds nothing,
    // keeps the file and makes no Import.sav.
    fx.env.sink.answers = {false};
    QVERIFY(!fx.import(path));
    QCOMPARE(fx.env.sink.questions.size(), size_t(1));
    const QString question = fx.env.sink.questions.front();
    // The question carries today's date in the locale's short format, the file name as given and
    // the count of wines the earlier import added.
    QVERIFY2(question.startsWith(QStringLiteral("Ce fichier a déjà été importé le ") +
                                 QLocale().toString(QDate::currentDate(), QLocale::ShortFormat) +
                                 QStringLiteral(" (") + name +
                                 QStringLiteral(", 2 vin(s) ajouté(s))")),
             qPrintable(question));
    QCOMPARE(wines().size(), 2);
    QCOMPARE(contents(path), original);
    QVERIFY(!QFile::exists(fx.file(QStringLiteral("Import.sav"))));

    // The user may still want the wines twice.
    fx.env.sink.answers = {true};
    QVERIFY(fx.import(path));
    // The sink keeps every question, so the second import brings the total to two and the wines to
    // four.
    QCOMPARE(fx.env.sink.questions.size(), size_t(2));
    QCOMPARE(wines().size(), 4);
}

// The record of imported files is made at the first import. A program killed while the engine
// made it can leave the file unable to make it again; the imports must go on without it (the
// killed one had posted nothing). A procedure holding the record's name stands for that here.
void TestCellarImport::unusableImportLogDoesNotBlockImports() {
    // Created and committed before the first import, so the record of imported files cannot be
    // made.
    Fixture fx;
    QVERIFY(fx.ready);
    Datamodule1->execSql(QStringLiteral("CREATE PROCEDURE VTRO_IMPORT AS BEGIN END"));
    Datamodule1->commitIfIdle();
    const QString path = fx.write(QStringLiteral("cave.txt"), sample + "\r\nBlanc;\r\n");

    // All lines are still imported, the usual summary is the only message, no question is asked
    // and the source file still becomes Import.sav.
    QVERIFY(fx.import(path));
    QCOMPARE(wines().size(), 2);
    QCOMPARE(fx.env.sink.warnings.size(), size_t(1));
    QCOMPARE(fx.env.sink.lastWarning(), summary(2, 0));
    QVERIFY(fx.env.sink.questions.empty());
    QVERIFY(QFile::exists(fx.file(QStringLiteral("Import.sav"))));
}

void TestCellarImport::rejectedLinesKeepTheirOwnFile() {
    Fixture fx;
    QVERIFY(fx.ready);
    const QByteArray unknown = "Vert;France;Bordeaux;";
    const QByteArray noSeparator = "Ceci n'a aucun point-virgule, donc pas de couleur";
    QList<QByteArray> lines;
    for (int i = 1; i <= 10; ++i)
        lines << (i == 3   ? unknown
                  : i == 7 ? noSeparator
                           : QByteArray("Rouge;France;;;;Domaine ") + QByteArray::number(i) + ";");
    const QByteArray original = lines.join("\r\n") + "\r\n";
    const QString path = fx.write(QStringLiteral("cave.txt"), original);
    // An Import.sav already present from an earlier import.
    fx.write(QStringLiteral("Import.sav"), "an earlier import\r\n");

    QVERIFY(fx.import(path));

    const auto& w = fx.env.sink.warnings;
    QCOMPARE(w.size(), size_t(3));
    QCOMPARE(w[0].title, QStringLiteral("Vintrelo"));
    // Each refused line gets its own warning with its number and the position of the refused
    // field, before the summary.
    QCOMPARE(w[0].text, QStringLiteral("Erreur ligne 3 position 1\n\nVert (Couleur incorrecte)"));
    QCOMPARE(
        w[1].text,
        QStringLiteral(
            "Erreur ligne 7 position 1\n\nCeci n'a aucun point-virgule, (Couleur incorrecte)"));
    QCOMPARE(w[2].text, summary(8, 2));
    QVERIFY(fx.env.sink.questions.empty());

    // The source file keeps only the refused lines, each ending in CRLF, while Import.sav now
    // holds the whole original rather than the earlier content.
    QCOMPARE(contents(path), unknown + "\r\n" + noSeparator + "\r\n");
    QCOMPARE(contents(fx.file("Import.sav")), original);
    QVERIFY(!QFile::exists(fx.file("import.err")));
    const auto rows = wines();
    QCOMPARE(rows.size(), 8);
    // The last row by key is the file's last line.
    QCOMPARE(rows.last().value("DOMAINE"), QStringLiteral("Domaine 10"));
}

void TestCellarImport::manyRejectionsCanBeSilenced() {
    Fixture fx;
    QVERIFY(fx.ready);
    // Turns the messages to English.
    anglais = 1;
    // Only the messages follow the language here; the fourth line is empty.
    const QByteArray original = "a;\r\nb;\r\nc;\r\n\r\ne;\r\nRouge;\r\n";
    const QString path = fx.write(QStringLiteral("cellar.txt"), original);
    fx.env.sink.answers = {true}; // the third box: stop showing them

    QVERIFY(fx.import(path));

    const auto& w = fx.env.sink.warnings;
    QCOMPARE(w.size(), size_t(3));
    // The first two refusals are shown as plain warnings; the third comes as a question offering
    // to stop showing them.
    QCOMPARE(w[0].text, QStringLiteral("Error line 1 position 1\n\na (Incorrect colour)"));
    QCOMPARE(w[1].text, QStringLiteral("Error line 2 position 1\n\nb (Incorrect colour)"));
    QCOMPARE(w[2].text, QStringLiteral("1 line(s) imported with success\n\n5 line(s) canceled"));
    QCOMPARE(fx.env.sink.questions.size(), size_t(1));
    QVERIFY(fx.env.sink.questions[0].startsWith(
        QStringLiteral("Error line 3 position 1\n\nc (Incorrect colour)\n\n")));
    // Silenced lines still go to the file of refused lines.
    QCOMPARE(contents(path), QByteArray("a;\r\nb;\r\nc;\r\n\r\ne;\r\n"));
}

// Each row picks the side file that is itself chosen for import.
void TestCellarImport::importingASideFileKeepsIt_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("Import.sav") << QStringLiteral("Import.sav");
    QTest::newRow("import.err") << QStringLiteral("import.err");
}

void TestCellarImport::importingASideFileKeepsIt() {
    QFETCH(QString, name);
    Fixture fx;
    QVERIFY(fx.ready);
    const QByteArray original = "Rouge;\r\nVert;\r\n";
    // One accepted line and one with the unknown colour "Vert".
    const QString path = fx.write(name, original);

    QVERIFY(fx.import(path));

    QCOMPARE(fx.env.sink.lastWarning(), summary(1, 1));
    QCOMPARE(wines().size(), 1);
    // Whichever side file was chosen, the user's lines end in Import.sav and the refused ones
    // in import.err.
    QCOMPARE(contents(fx.file("Import.sav")), original);
    QCOMPARE(contents(fx.file("import.err")), QByteArray("Vert;\r\n"));
    // Exactly two files remain, so no copy under the chosen name or other file is left.
    QCOMPARE(QDir(fx.folder).entryList(QDir::Files).size(), 2);
}

void TestCellarImport::unwritableErrorFileStopsAndKeepsWhatWasPosted() {
    Fixture fx;
    QVERIFY(fx.ready);
    // A directory named import.err means the refused lines cannot be written under that name.
    QVERIFY(QDir(fx.folder).mkdir(QStringLiteral("import.err")));
    const QByteArray original = "Rouge;\r\nVert;\r\nRouge;\r\n";
    const QString path = fx.write(QStringLiteral("cave.txt"), original);

    // The command still reports success, because the accepted lines were already posted.
    QVERIFY(fx.import(path));

    const auto& w = fx.env.sink.warnings;
    QCOMPARE(w.size(), size_t(2));
    QCOMPARE(w[0].text, QStringLiteral("Erreur ligne 2 position 1\n\nVert (Couleur incorrecte)"));
    // The last warning must hold some text, then a blank line, then the summary; the size check
    // fails if that leading text is empty.
    QVERIFY2(w[1].text.endsWith(QStringLiteral("\n\n") + summary(1, 1)) &&
                 w[1].text.size() > summary(1, 1).size() + 2,
             qPrintable(w[1].text));
    QCOMPARE(wines().size(), 1);
    // Stopped before the side files: the file keeps its name.
    QCOMPARE(contents(path), original);
    QVERIFY(!QFile::exists(fx.file("Import.sav")));
}

void TestCellarImport::notTextIsRefusedWhole() {
    Fixture fx;
    QVERIFY(fx.ready);
    // The length is given because of the NUL bytes; the valid first line "Rouge;" must not be
    // imported either.
    const QByteArray picture("Rouge;\r\n\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10", 28);
    const QString path = fx.write(QStringLiteral("photo.txt"), picture);

    QVERIFY(!fx.import(path));

    QCOMPARE(fx.env.sink.warnings.size(), size_t(1));
    QCOMPARE(fx.env.sink.lastWarning(),
             QStringLiteral(
                 "Le fichier « photo.txt » n'est pas un fichier texte : rien n'a été importé."));
    QVERIFY(wines().isEmpty());
    QCOMPARE(contents(path), picture);
    // No side file is made when the content is refused.
    QCOMPARE(QDir(fx.folder).entryList(QDir::Files), QStringList{"photo.txt"});
}

void TestCellarImport::characterOutsideLatin1RejectsTheLine_data() {
    QTest::addColumn<QByteArray>("domain");
    // Œ as UTF-8 bytes; in the other row as the Windows-1252 byte 0x8C.
    QTest::newRow("UTF-8") << QByteArray("\xC5\x92il de Perdrix");
    QTest::newRow("Windows-1252") << QByteArray("\x8Cil de Perdrix");
}

void TestCellarImport::characterOutsideLatin1RejectsTheLine() {
    QFETCH(QByteArray, domain);
    Fixture fx;
    QVERIFY(fx.ready);
    // Positions count characters, not bytes: "Rosé;Suisse;Neuchâtel;;2020;" takes 28 characters,
    // so the domain starts at 29.
    const QByteArray refused = "Rosé;Suisse;Neuchâtel;;2020;" + domain + ";;;6;";
    const QByteArray original = (refused + "\r\nRosé;Suisse;;;2021;Domaine;\r\n");
    // For the single-byte row the line is turned to Latin-1, where Œ has no byte and comes out as
    // '?', and that '?' is put back as 0x8C; no other '?' is in the text.
    const QByteArray encoded = domain.startsWith('\x8C')
                                   ? QString::fromUtf8(original).toLatin1().replace("?", "\x8C")
                                   : original;
    const QString path = fx.write(QStringLiteral("suisse.txt"), encoded);

    QVERIFY(fx.import(path));

    QCOMPARE(fx.env.sink.warnings.size(), size_t(2));
    QCOMPARE(
        fx.env.sink.warnings[0].text,
        QStringLiteral("Erreur ligne 1 position 29\n\nŒil de Perdrix (caractère « Œ » impossible à "
                       "enregistrer dans la base)"));
    QCOMPARE(fx.env.sink.lastWarning(), summary(1, 1));
    const auto rows = wines();
    QCOMPARE(rows.size(), 1);
    // The stored wine is the second line, with vintage 2021.
    QCOMPARE(rows[0].value("MILLESIME"), QStringLiteral("2021"));
    // The refused line is kept byte for byte, in the file's own character set.
    QCOMPARE(contents(path), encoded.left(encoded.indexOf("\r\n") + 2));
}

void TestCellarImport::dialogAndMissingFile() {
    Fixture fx;
    QVERIFY(fx.ready);
    // An empty answer is a cancelled dialog: the command returns false and warns of nothing.
    fx.chooser.answer.clear();
    QVERIFY(!livreImporter(nullptr));
    QCOMPARE(fx.chooser.title, QStringLiteral("Import d'un fichier dans la cave"));
    QCOMPARE(fx.chooser.filters, (QStringList{"Fichier Texte (*.txt)", "Tous (*)"}));
    QVERIFY(fx.env.sink.warnings.empty());

    anglais = 1;
    // The chooser keeps only this latest call, so the English title and filters are what it holds
    // now.
    QVERIFY(!fx.import(fx.file("nowhere.txt")));
    QCOMPARE(fx.chooser.title, QStringLiteral("Import cellar book"));
    QCOMPARE(fx.chooser.filters, (QStringList{"Text files (*.txt)", "All (*)"}));
    QCOMPARE(fx.env.sink.warnings.size(), size_t(1));
    QCOMPARE(fx.env.sink.lastWarning(), QStringLiteral("File not found"));
    // A missing file leaves the folder empty: no side files are made.
    QVERIFY(QDir(fx.folder).entryList(QDir::Files).isEmpty());
}

// QTEST_MAIN makes main run every slot of the class; the moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestCellarImport)
#include "tst_cellarimport.moc"
