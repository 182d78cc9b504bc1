// The export shared by the cellar and the histories, on the cellar's description: the text
// line, the dialog flow and its questions, the workbook read back by a third-party reader, and
// a text export imported again.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <sys/stat.h>
#include <zip.h>

#include "base/Uglobale.h"
#include "cellar/cellarexchange.h"
#include "cellar/cellarexport.h"
#include "cellar/cellarimport.h"
#include "database/Udata.h"
#include "database/database.h"
#include "platform/filechooser.h"
#include "storage/placement.h"
#include "testcellar.h"
#include "testenv.h"

namespace {

// Answers the save dialog and remembers what it was asked.
struct ScriptedChooser : FileChooser {
    // Returned as is by saveFile. Tests set the full path and the 1-based index of the filter the
    // user picks: 1 text, 2 Excel, 3 all files.
    SaveChoice answer;
    // These members record what the export asked for, so the test can check the dialog's title,
    // filters and proposed name afterwards.
    QString title;
    QStringList filters;
    QString initialName;
    // Opening is not exercised by these tests, so an empty path is returned.
    QString openFile(QWidget*, const QString&, const QStringList&) override { return {}; }
    SaveChoice saveFile(QWidget*, const QString& t, const QStringList& f,
                        const QString& initial) override {
        title = t;
        filters = f;
        initialName = initial;
        return answer;
    }
};

// A place line in rack view form, for cellar "Cave Principale", rack "Casier A", position {3, 12,
// 1}. The text line renders it as "C12-1(Cave Principale/Casier A)." with row letters (3 becomes
// C), and as "312-1(...)" with row numbers.
const QString cellarPlace =
    placement::placeLine(QStringLiteral("Cave Principale"), QStringLiteral("Casier A"), {3, 12, 1},
                         placement::TagForm::RackView);

// Columns in the order of the cellar's description.
QVariantList fullWine() {
    // Each value is chosen to hit an export rule: blanks at the ends of texts, ";" inside texts,
    // CR LF inside the remarks, an int quantity, a price stored as a float and widened to double,
    // a real date, and a place field of two lines, the second in the default form.
    return {QStringLiteral("Rouge "),
            QStringLiteral(" France"),
            QStringLiteral("Bordeaux"),
            QStringLiteral("Pauillac"),
            QStringLiteral("2005"),
            QStringLiteral(" Château; X "),
            QStringLiteral("Owner;A"),
            QStringLiteral("bon;x\r\nfin\r\n"),
            6,
            static_cast<double>(12.5f),
            QDate(2010, 3, 15),
            QStringLiteral(" Cave;iste "),
            QStringLiteral("2015"),
            QStringLiteral("Bon"),
            QStringLiteral("Bouteille"),
            cellarPlace + QStringLiteral("\r\n") +
                placement::placeLine(QStringLiteral("Cave Principale"), QStringLiteral("Casier B"),
                                     {1, 2, 3})};
}

// The sixteen placeholders follow the order of the lists above, so a list index is its column: 9
// is PRIX_ACHAT, 10 is DATE_ACHAT and 15 is PLACE.
const QString insertWine =
    QStringLiteral("INSERT INTO VTRO_CAVE (COULEUR, PAYS, REGION, APPELLATION, MILLESIME, DOMAINE, "
                   "PROPRIETAIRE, REMARQUES, "
                   "QUANTITE, PRIX_ACHAT, DATE_ACHAT, LIEU, ANNEE_CONSO, NOTE, VOLUME, PLACE) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// A wine with no date, no price and no place.
QVariantList plainWine() {
    // The null QVariants are bound as SQL NULL. The workbook check expects them back as empty
    // cells, and the text check expects them back as empty fields or, for the date, as day zero.
    return {QStringLiteral("Blanc"),
            QStringLiteral("France"),
            QStringLiteral("Alsace"),
            QStringLiteral("Riesling"),
            QStringLiteral("2019"),
            QStringLiteral("Dom;aine"),
            QVariant(),
            QStringLiteral("sec"),
            2,
            QVariant(),
            QVariant(),
            QVariant(),
            QVariant(),
            QStringLiteral("Aucune"),
            QVariant(),
            QVariant()};
}

// Members are built in declaration order, so the environment exists before the database opens, and
// they are destroyed in reverse order. Every test asserts ready before doing anything else.
struct Fixture {
    TestEnv env;
    OpenDatabase db;
    ScriptedChooser chooser;
    QString folder;
    bool ready = false;

    Fixture() {
        // Installs the scripted chooser as the global one, so the export's save dialog calls land
        // in it.
        setFileChooser(&chooser);
        folder = env.root() + QStringLiteral("/files");
        QDir().mkpath(folder);
        ready = check_database();
    }
    // Removes the chooser before the member is destroyed, so nothing keeps pointing at it after
    // the fixture.
    ~Fixture() { setFileChooser(nullptr); }

    // Inserts the full wine and then the plain one, the order in which the workbook rows and the
    // import check read them back.
    void addWines() {
        Datamodule1->execSql(insertWine, fullWine());
        Datamodule1->execSql(insertWine, plainWine());
        Datamodule1->commitIfIdle();
    }
    QString file(const QString& name) const { return folder + QLatin1Char('/') + name; }
    // Hidden files are listed too, so a leftover temporary file would make the folder comparison
    // fail. Sorting by name keeps that comparison independent of directory order.
    QStringList files() const {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

QByteArray contents(const QString& path) {
    QFile file(path);
    // A missing file reads as "<missing>", so comparisons fail with a visible value rather than
    // with empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The sheet's XML, to tell a number cell from a text that looks like one.
QString sheetXml(const QString& path) {
    // The workbook is a zip archive. Its first worksheet is read whole in 4 KB chunks, and an
    // archive that cannot be opened, or that lacks that member, gives an empty string.
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    QByteArray xml;
    if (zip_file_t* member = zip_fopen(archive, "xl/worksheets/sheet1.xml", 0)) {
        char buffer[4096];
        zip_int64_t n = 0;
        // zip_fread returns 0 at the end and -1 on error, so the loop stops in both cases.
        while ((n = zip_fread(member, buffer, sizeof buffer)) > 0)
            xml.append(buffer, static_cast<qsizetype>(n));
        zip_fclose(member);
    }
    zip_close(archive);
    return QString::fromUtf8(xml);
}

} // namespace

// The French default locale is set once before the first test. datesFollowTheSystemFormat switches
// locales and puts French back, so the tests after it still write French dates.
class TestCellarExport : public QObject {
    Q_OBJECT
private slots:
    // The files of these cases are written as on a French system.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }
    void textLine_data();
    void textLine();
    void exportFlow_data();
    void exportFlow();
    void workbookReadsBack_data();
    void workbookReadsBack();
    void textExportImportsBack();
    void datesFollowTheSystemFormat_data();
    void datesFollowTheSystemFormat();
    void workbookKeepsTheUsersPermissions();
};

// Fields are separated by ";", so a ";" or a line end inside a text is written as ".", and the
// ends of each text are trimmed. The vendor column is only trimmed, which keeps its ";". The price
// keeps a decimal point even under the French locale.
void TestCellarExport::textLine_data() {
    QTest::addColumn<QVariantList>("wine");
    QTest::addColumn<bool>("placesManaged");
    QTest::addColumn<bool>("rowLetters");
    QTest::addColumn<QString>("line");

    QTest::newRow("full wine")
        << fullWine() << true << true
        << QStringLiteral("Rouge;France;Bordeaux;Pauillac;2005;Château. X;Owner.A;bon.x.fin.;6;"
                          "12.5;15/03/2010;Cave;iste;2015;Bon;Bouteille;"
                          "C12-1(Cave Principale/Casier A).A2-3(Cave Principale/Casier B).");
    // Reduces the place to its single rack view line and turns row letters off, so row 3 is
    // written as the digit 3, giving "312-1".
    QVariantList digits = fullWine();
    digits[15] = cellarPlace;
    QTest::newRow("row numbers")
        << digits << true << false
        << QStringLiteral("Rouge;France;Bordeaux;Pauillac;2005;Château. X;Owner.A;bon.x.fin.;"
                          "6;12.5;15/03/2010;Cave;iste;2015;Bon;Bouteille;312-1(Cave "
                          "Principale/Casier A).");
    // Sixteen null values and a free-text place followed by two blank lines. A null date is
    // written as day zero, 30/12/1899, and the blank lines add nothing to the place field.
    QVariantList freeText(16);
    freeText[15] =
        placement::freeTextLine(QStringLiteral("Cave du bas"), QStringLiteral("Etagère 2")) +
        QStringLiteral("\r\n\r\n");
    QTest::newRow("free-text places, empty values")
        << freeText << false << true
        << QStringLiteral(";;;;;;;;;;30/12/1899;;;;;Etagère 2(Cave du bas).");
    QVariantList single(16);
    // 19.99f widened to double carries extra digits. The row expects "19.99", so the price must be
    // written at single precision. The null place still ends the line with an empty sixteenth
    // field.
    single[9] = static_cast<double>(19.99f);
    single[10] = QDate(2024, 1, 5);
    QTest::newRow("single-precision price")
        << single << true << true << QStringLiteral(";;;;;;;;;19.99;05/01/2024;;;;;");
}

void TestCellarExport::textLine() {
    QFETCH(QVariantList, wine);
    QFETCH(bool, placesManaged);
    QFETCH(bool, rowLetters);
    QFETCH(QString, line);
    // exportText takes the rows from memory, so no database is opened. The wine is given twice, to
    // check that every line, the last one included, ends with CR LF.
    TestEnv env;
    // Both flags are globals read when the place field is rendered, so they are set before the
    // export.
    select_loc = placesManaged;
    affiche_letter = rowLetters;
    const QByteArray text = exportText(cellarExport(), {wine, wine});
    QCOMPARE(QString::fromUtf8(text),
             line + QStringLiteral("\r\n") + line + QStringLiteral("\r\n"));
}

// answers are the replies to the replace questions in the order they are asked, and asked lists
// the files those questions name. A workbook export asks first about an old .xls of the same name,
// then about the .xlsx. Refusing the .xlsx writes nothing, even after the .xls was deleted.
void TestCellarExport::exportFlow_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("existing"); // files there before, each holding "old"
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QStringList>("asked");      // the names the questions are about
    QTest::addColumn<QString>("written");        // the file written, or empty
    QTest::addColumn<QStringList>("afterwards"); // every file of the folder at the end

    using L = QStringList;
    QTest::newRow("text") << 1 << "export" << L{} << QList<bool>{} << false << L{} << "export.txt"
                          << L{"export.txt"};
    QTest::newRow("text, replace refused") << 1 << "export" << L{"export.txt"} << QList<bool>{false}
                                           << false << L{"export.txt"} << "" << L{"export.txt"};
    QTest::newRow("text, replace accepted")
        << 1 << "export" << L{"export.txt"} << QList<bool>{true} << false << L{"export.txt"}
        << "export.txt" << L{"export.txt"};
    // A chosen name that already ends in .txt is not given a second ending.
    QTest::newRow("name chosen with its ending") << 1 << "export.txt" << L{} << QList<bool>{}
                                                 << false << L{} << "export.txt" << L{"export.txt"};
    QTest::newRow("workbook, .xls kept")
        << 2 << "export" << L{"export.xls"} << QList<bool>{false} << false << L{"export.xls"}
        << "export.xlsx" << L{"export.xls", "export.xlsx"};
    QTest::newRow("workbook, .xls deleted")
        << 2 << "export" << L{"export.xls"} << QList<bool>{true} << false << L{"export.xls"}
        << "export.xlsx" << L{"export.xlsx"};
    QTest::newRow("workbook, .xlsx refused")
        << 2 << "export" << L{"export.xls", "export.xlsx"} << QList<bool>{true, false} << false
        << L{"export.xls", "export.xlsx"} << "" << L{"export.xlsx"};
    QTest::newRow("all files writes the workbook")
        << 3 << "export" << L{"export.xlsx"} << QList<bool>{true} << false << L{"export.xlsx"}
        << "export.xlsx" << L{"export.xlsx"};
    QTest::newRow("empty cellar, text")
        << 1 << "export" << L{} << QList<bool>{} << true << L{} << "" << L{};
    // With no wines, nothing is written, even after the user agreed to replace the file, so the
    // old contents stay.
    QTest::newRow("empty cellar keeps the file it may replace")
        << 2 << "export" << L{"export.xlsx"} << QList<bool>{true} << true << L{"export.xlsx"} << ""
        << L{"export.xlsx"};
}

void TestCellarExport::exportFlow() {
    QFETCH(int, entry);
    QFETCH(QString, chosen);
    QFETCH(QStringList, existing);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, empty);
    QFETCH(QStringList, asked);
    QFETCH(QString, written);
    QFETCH(QStringList, afterwards);
    Fixture fx;
    QVERIFY(fx.ready);
    if (!empty)
        fx.addWines();
    for (const QString& name : existing) {
        QFile file(fx.file(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    // Queues the yes/no replies for the environment's sink, which takes them in order as questions
    // come.
    fx.env.sink.answers.assign(answers.begin(), answers.end());
    fx.chooser.answer = {fx.file(chosen), entry};
    // Passed in and out: after the call it must hold the chosen path without its ending, even when
    // "export.txt" was picked.
    QString lastName = QStringLiteral("export");

    livreExporter(nullptr, lastName);

    QCOMPARE(fx.chooser.title, QStringLiteral("Export de la cave dans un fichier"));
    QCOMPARE(fx.chooser.filters,
             (QStringList{"Fichier Texte (*.txt)", "Fichier Excel (*.xls *.xlsx)", "Tous (*)",
                          "CSV (UTF-8) (*.csv)"}));
    QCOMPARE(fx.chooser.initialName, QStringLiteral("export"));
    // The dialog was offered the bare name "export", and the remembered name is the chosen path in
    // the folder.
    QCOMPARE(lastName, fx.file(QStringLiteral("export")));
    // The exact question expected for each file, in the order the questions should be asked.
    QStringList questions;
    for (const QString& name : asked)
        questions << QStringLiteral("Voulez vous remplacer ") + fx.file(name) +
                         QStringLiteral(" ?");
    QCOMPARE(QStringList(fx.env.sink.questions.begin(), fx.env.sink.questions.end()), questions);
    QVERIFY(fx.env.sink.warnings.empty());
    QCOMPARE(fx.files(), afterwards);
    // Every file other than the one written must still hold "old". A written text starts with the
    // first wine and holds exactly two CR LF, one per wine. A written workbook starts with the zip
    // signature "PK".
    for (const QString& name : afterwards) {
        const QByteArray bytes = contents(fx.file(name));
        if (name != written)
            QCOMPARE(bytes, QByteArray("old"));
        else if (name.endsWith(QLatin1String(".txt")))
            QVERIFY(bytes.startsWith("Rouge;France;") && bytes.count("\r\n") == 2);
        else
            QVERIFY(bytes.startsWith("PK"));
    }
}

// Each row gives the language flag, the sheet name the reader must ask for, and the header row
// expected in that language.
void TestCellarExport::workbookReadsBack_data() {
    QTest::addColumn<int>("english");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("French") << 0 << "Livre de cave"
                            << QStringList{
                                   "Couleur",   "Pays",         "Région",       "Appellation",
                                   "Millésime", "Domaine",      "Propriétaire", "Commentaires",
                                   "Quantité",  "Prix d'achat", "Date d'achat", "Lieu d'achat",
                                   "Apogée",    "Appéciation",  "Format",       "Rangements"};
    QTest::newRow("English")
        << 1 << "Cellar Book"
        << QStringList{"Colour",         "Country",         "Region",         "Appellation",
                       "Vintage",        "Domain",          "Producer",       "Comments",
                       "Quantity",       "Purchased price", "Purchased date", "Source/Vendor",
                       "Ready to drink", "Opinion",         "Bottle Format",  "Racks"};
}

void TestCellarExport::workbookReadsBack() {
    QFETCH(int, english);
    QFETCH(QString, sheet);
    QFETCH(QStringList, titles);
    Fixture fx;
    QVERIFY(fx.ready);
    fx.addWines();
    // Day zero, as an import of an empty date stores it: before the spreadsheet's first day.
    QVariantList dayZero(16);
    dayZero[0] = QStringLiteral("Rosé");
    dayZero[10] = QDate(1899, 12, 30);
    // A third wine with only a colour and the day-zero date, read back as row 3 of the sheet.
    Datamodule1->execSql(insertWine, dayZero);
    Datamodule1->commitIfIdle();
    anglais = english;
    select_loc = true;
    affiche_letter = true;
    // Entry 2 makes the export add the .xlsx ending. The folder check then proves nothing else was
    // left beside it.
    QVERIFY(exportfile(cellarExport(), fx.file(QStringLiteral("cave")), 2));
    const QString path = fx.file(QStringLiteral("cave.xlsx"));
    QCOMPARE(fx.files(), QStringList{"cave.xlsx"});

    // The workbook is read by an external converter, so the test checks the file format itself
    // rather than this program's own reader.
    QProcess reader;
    // A date cell comes out in the reader's own format; a text would come out as written.
    reader.start(QStringLiteral("xlsx2csv"), {"-f", "%Y-%m-%d", "-n", sheet, path});
    QVERIFY(reader.waitForFinished(30000));
    QCOMPARE(reader.exitCode(), 0);
    const QList<QStringList> rows = parseCsv(QString::fromUtf8(reader.readAllStandardOutput()));
    // The header row plus three wines.
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0], titles);
    // Cells hold the stored texts as they are: no trimming, no ";" replaced.
    QCOMPARE(rows[1],
             (QStringList{"Rouge ", " France", "Bordeaux", "Pauillac", "2005", " Château; X ",
                          "Owner;A", "bon;x.fin.", "6", "12.5", "2010-03-15", " Cave;iste ", "2015",
                          "Bon", "Bouteille",
                          "C12-1(Cave Principale/Casier A).A2-3(Cave Principale/Casier B)."}));
    QCOMPARE(rows[2], (QStringList{"Blanc", "France", "Alsace", "Riesling", "2019", "Dom;aine", "",
                                   "sec.", "2", "", "", "", "", "Aucune", "", ""}));
    QCOMPARE(rows[3].value(0), QStringLiteral("Rosé"));
    // It comes out in the French form rather than the reader's %Y-%m-%d, so day zero is stored as
    // text, not as a date cell.
    QCOMPARE(rows[3].value(10), QStringLiteral("30/12/1899"));
    // Quantity and price are number cells, not texts.
    const QString xml = sheetXml(path);
    QVERIFY(QRegularExpression(QStringLiteral("<c r=\"I2\"[^>]*><v>6</v>")).match(xml).hasMatch());
    QVERIFY(
        QRegularExpression(QStringLiteral("<c r=\"J2\"[^>]*><v>12.5</v>")).match(xml).hasMatch());
    QVERIFY(!QRegularExpression(QStringLiteral("<c r=\"[IJ]2\" t=")).match(xml).hasMatch());
}

void TestCellarExport::textExportImportsBack() {
    Fixture fx;
    QVERIFY(fx.ready);
    fx.addWines();
    // The appellations of both wines are registered before the file is imported back.
    Datamodule1->execSql(
        QStringLiteral("INSERT INTO VTRO_APPELLATION (PAYS, REGION, COULEUR, APPELLATION) VALUES "
                       "('France', 'Bordeaux', 'Rouge', 'Pauillac')"));
    Datamodule1->execSql(
        QStringLiteral("INSERT INTO VTRO_APPELLATION (PAYS, REGION, COULEUR, APPELLATION) VALUES "
                       "('France', 'Alsace', 'Blanc', 'Riesling')"));
    Datamodule1->commitIfIdle();
    QVERIFY(exportfile(cellarExport(), fx.file(QStringLiteral("cave")), 1));
    // Both lines must be accepted, leaving four rows ordered by key: the originals at indexes 0
    // and 1, and their copies at 2 and 3.
    QCOMPARE(importfile(fx.file(QStringLiteral("cave.txt"))).accepted, 2);

    FbQuery q(*Datamodule1);
    q.setSql(QStringLiteral("SELECT * FROM VTRO_CAVE ORDER BY CLE"));
    q.open();
    QCOMPARE(q.recordCount(), 4);
    const QStringList columns{"COULEUR",     "PAYS",       "REGION",       "APPELLATION",
                              "MILLESIME",   "DOMAINE",    "PROPRIETAIRE", "REMARQUES",
                              "QUANTITE",    "PRIX_ACHAT", "DATE_ACHAT",   "LIEU",
                              "ANNEE_CONSO", "NOTE",       "VOLUME",       "PLACE"};
    // What one trip through the text form changes, by design.
    const QList<QHash<QString, QVariant>> changes{
        {{"COULEUR", "Rouge"},
         {"PAYS", "France"},
         {"DOMAINE", "Château. X"},
         {"PROPRIETAIRE", "Owner.A"},
         {"REMARQUES", "bon.x.fin."},
         // The vendor's ";" is written as it is, so it ends the field and the rest moves by one.
         {"LIEU", "Cave"},
         {"ANNEE_CONSO", "iste"},
         {"NOTE", "Aucune"},
         {"VOLUME", QVariant()},
         {"PLACE", QVariant()}},
        {{"DOMAINE", "Dom.aine"}, {"REMARQUES", "sec."}, {"DATE_ACHAT", QDate(1899, 12, 30)}}};
    for (int r = 0; r < 2; ++r) {
        for (const QString& c : columns) {
            const QVariant expected =
                changes[r].contains(c) ? changes[r].value(c) : q.valueAt(r, c);
            const QVariant actual = q.valueAt(r + 2, c);
            // Nullness is compared as well as text, so an empty string cannot stand in for a NULL.
            // Dates and strings are compared through their text form.
            QVERIFY2(actual.isNull() == expected.isNull() &&
                         actual.toString() == expected.toString(),
                     qPrintable(QStringLiteral("wine %1, %2: %3 instead of %4")
                                    .arg(r + 1)
                                    .arg(c, actual.toString(), expected.toString())));
        }
    }
}

// Dates are written in the system's short date format with the year in full, and read back as
// the same day by the import on the same system.
void TestCellarExport::datesFollowTheSystemFormat_data() {
    // Columns: the locale, the expected text for 4 March 2010, the text written for a null date,
    // and the date format given to the workbook. For example, en_US writes "3/4/2010": month
    // first, no leading zeros, four-digit year.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("dayZero");
    QTest::addColumn<QString>("workbook");
    QTest::newRow("French") << "fr_FR"
                            << "04/03/2010"
                            << "30/12/1899"
                            << "dd/mm/yyyy";
    QTest::newRow("American") << "en_US"
                              << "3/4/2010"
                              << "12/30/1899"
                              << "m/d/yyyy";
    QTest::newRow("German") << "de_DE"
                            << "04.03.2010"
                            << "30.12.1899"
                            << "dd.mm.yyyy";
    QTest::newRow("Japanese") << "ja_JP"
                              << "2010/03/04"
                              << "1899/12/30"
                              << "yyyy/mm/dd";
}

void TestCellarExport::datesFollowTheSystemFormat() {
    QFETCH(QString, locale);
    QFETCH(QString, written);
    QFETCH(QString, dayZero);
    QFETCH(QString, workbook);
    // Every value is computed under the test locale, and French is restored before any comparison,
    // because a failing QCOMPARE returns at once and would leave the test locale in place for
    // later tests.
    QLocale::setDefault(QLocale(locale));
    const ExportColumn date{QStringLiteral("DATE_ACHAT"), ExportRule::Date, QString(), QString()};
    const QString march4 = exportField(date, QDate(2010, 3, 4));
    // A null date is written as day zero, the same date the import stores for an empty field.
    const QString none = exportField(date, QVariant());
    const QString sheetFormat = workbookDateFormat();
    // Reading back runs under the same locale that wrote the text, as an import on the same system
    // would.
    const std::optional<QDate> readBack = importDate(march4);
    const std::optional<QDate> zeroBack = importDate(none);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QCOMPARE(march4, written);
    QCOMPARE(none, dayZero);
    QCOMPARE(sheetFormat, workbook);
    QCOMPARE(readBack.value_or(QDate()), QDate(2010, 3, 4));
    QCOMPARE(zeroBack.value_or(QDate()), QDate(1899, 12, 30));
}

// Both forms of the export are made as any new file of the user is: with the permissions the
// user's umask leaves.
void TestCellarExport::workbookKeepsTheUsersPermissions() {
    Fixture fx;
    QVERIFY(fx.ready);
    fx.addWines();
    // umask 0027 takes write from the group and everything from others, so a new file gets read
    // and write for the owner and read for the group. umask returns the old mask, which is
    // restored before any check can return early.
    const mode_t mask = ::umask(0027);
    const bool workbook = exportfile(cellarExport(), fx.file(QStringLiteral("cave")), 2);
    const bool text = exportfile(cellarExport(), fx.file(QStringLiteral("cave")), 1);
    ::umask(mask);
    QVERIFY(workbook && text);
    const QFile::Permissions expected = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    // Qt sets the user bits to mirror the owner bits when the current user owns the file, so they
    // are masked out and the comparison covers owner, group and others only.
    const QFile::Permissions user = QFile::ReadUser | QFile::WriteUser;
    QCOMPARE(QFile::permissions(fx.file(QStringLiteral("cave.xlsx"))) & ~user, expected);
    QCOMPARE(QFile::permissions(fx.file(QStringLiteral("cave.txt"))) & ~user, expected);
}

// QTEST_MAIN supplies main and runs the private slots in the order they are declared, initTestCase
// first.
QTEST_MAIN(TestCellarExport)
#include "tst_cellarexport.moc"
