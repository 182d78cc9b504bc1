// Bringing a cellar from another program into a real database: files written the way other
// programs write them, the lines that cannot be read, the lists and racks, one transaction with
// Cancel, Undo, the round trip through the CSV export, the bad files, and the import window and
// the empty cellar book driven by the user's hand, in both languages.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "base/Uglobale.h"
#include "base/windowopeners.h"
#include "cellar/Ulivre.h"
#include "cellar/Uimportcave.h"
#include "cellar/cellarexchange.h"
#include "cellar/cellarexport.h"
#include "cellar/importrun.h"
#include "cellar/importsource.h"
#include "cellar/livremend.h"
#include "cellar/livrewelcome.h"
#include "database/database.h"
#include "database/importlog.h"
#include "platform/datagrid.h"
#include "platform/filechooser.h"
#include "platform/workbook.h"
#include "platform/ziparchive.h"
#include "testcellar.h"
#include "userhand.h"

using placement::Cell;
using placement::CellMap;
using placement::CellState;

namespace {

// A FileChooser stub that never shows a dialog. It returns whatever the test last put in `open` or
// `save`, and it ignores the parent, the title, the filters and the suggested name. Cellar
// installs it, so every file choice made by code under test lands here.
struct Chooser : FileChooser {
    QString open;
    SaveChoice save;
    QString openFile(QWidget*, const QString&, const QStringList&) override { return open; }
    SaveChoice saveFile(QWidget*, const QString&, const QStringList&, const QString&) override {
        return save;
    }
};

// The per-test fixture. It turns off scale_ecran and records in `ok` whether check_database
// succeeded; every test checks `ok` before touching the data. It then installs its own chooser as
// the program-wide file chooser.
struct Cellar : TestCellar {
    bool ok = false;
    Chooser chooser;
    Cellar() {
        scale_ecran = false;
        ok = check_database();
        setFileChooser(&chooser);
    }
    // Clears the chooser it installed before its own member is destroyed, so the global setting is
    // not left on this fixture's object.
    ~Cellar() { setFileChooser(nullptr); }
    // Writes the bytes under the environment's root and returns the path even when the file could
    // not be opened. A failed write therefore shows up later as a read or import error, not here.
    QString write(const QString& name, const QByteArray& bytes) const {
        const QString path = env.root() + QLatin1Char('/') + name;
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return path;
    }
};

// Stores a rack of rows × cols × levels cells in base_location, with every cell free except those
// in `taken`, which are marked as holding a bottle. For example, listsAndRacks passes 2, 3, 1 with
// {1, 1, 1}, so five of the six cells stay free.
void addRack(const QString& cellar, const QString& rack, int rows, int cols, int levels,
             const QList<Cell>& taken) {
    CellMap map = CellMap::blank(rows, cols, levels);
    for (const Cell& c : taken)
        map.setState(c, CellState::Bottle);
    addRow(Datamodule1->base_location, {{"CAVE", cellar},
                                        {"CASIER", rack},
                                        {"LIGNE", rows},
                                        {"COLONNE", cols},
                                        {"PROFONDEUR", levels},
                                        {"RANGEMENT", map.text()}});
    // Committed at once so that loadImportReferences, which reads the database, sees the rack when
    // a later import matches places against it.
    Datamodule1->commitIfIdle();
}

// Reads, guesses (or takes `fields`), plans and writes, as the window does.
struct Imported {
    // `file` holds the read error and the digest. When the error is not empty, importPath returns
    // early and `plan` and `result` keep their default values.
    SourceFile file;
    ImportPlan plan;
    ImportRunResult result;
};
// Runs the same chain as the import window: read the file, take `fields` or guess them from the
// headers, load the references, plan, then write. The references depend on the global select_loc,
// so a test must set it before calling. The run is recorded under the file's base name and digest,
// which is what findImport and lastImport look up afterwards.
Imported importPath(const QString& path, QList<WineField> fields = {},
                    const ImportProgress& progress = {}) {
    Imported i;
    i.file = readImportFile(path);
    if (!i.file.error.isEmpty())
        return i;
    if (fields.isEmpty())
        fields = guessColumns(i.file.source.headers).fields;
    const ImportReferences refs = loadImportReferences(*Datamodule1, select_loc);
    i.plan = planImport(i.file.source, fields, refs);
    i.result = runImport(*Datamodule1, i.plan, refs, QFileInfo(path).fileName(), i.file.digest,
                         progress);
    return i;
}

// The columns compared by wines(), in this order. Price is the ninth column (index 8) and the
// purchase date the tenth (index 9); filesOfOtherPrograms relies on these two positions.
const QString wineColumns = QStringLiteral(
    "COULEUR, PAYS, REGION, APPELLATION, MILLESIME, QUANTITE, DOMAINE, PROPRIETAIRE, "
    "PRIX_ACHAT, DATE_ACHAT, LIEU, VOLUME, NOTE, ANNEE_CONSO");

// Each wine as one text row with its columns joined by '|' (as the expected strings show). The
// rows are ordered by key, the order in which the expectations list them.
QStringList wines() {
    return rows(QStringLiteral("SELECT ") + wineColumns +
                QStringLiteral(" FROM VTRO_CAVE ORDER BY CLE"));
}

// Encodes the text as UTF-16 little-endian behind its FF FE mark, writing each code unit low byte
// first. For example, 'R' (0x0052) becomes the bytes 52 00.
QByteArray utf16le(const QString& text) {
    QByteArray bytes("\xFF\xFE");
    for (const QChar c : text)
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return bytes;
}

// Writes one byte per character: the euro sign becomes 0x80 and every other character keeps the
// low byte of its code. For the ASCII and accented Latin letters used here, the byte equals the
// character's code; for example, é (U+00E9) becomes E9.
QByteArray windows1252(const QString& text) {
    QByteArray bytes;
    for (const QChar c : text)
        bytes.append(c == QChar(0x20AC) ? char(0x80) : char(c.unicode()));
    return bytes;
}

// The places of the wines in key order, as stored (blanks kept).
QStringList placeMemos() {
    QStringList memos;
    {
        // The statement lives in its own block so it is closed before commitIfIdle runs.
        fb::Statement st(Datamodule1->transaction(),
                         QStringLiteral("SELECT PLACE FROM VTRO_CAVE ORDER BY CLE"));
        while (st.fetch())
            memos << st.value(0).toString();
    }
    Datamodule1->commitIfIdle();
    return memos;
}

QTableWidget* mappingOf(TForm_importcave& w) {
    return w.mappingTable;
}

// The mapping table has one row per column of the file, with that column's field chooser as the
// widget of the third cell. The `column` argument is therefore used as a row index. The result is
// null when that cell holds no combo box.
QComboBox* fieldList(TForm_importcave& w, int column) {
    return qobject_cast<QComboBox*>(mappingOf(w)->cellWidget(column, 2));
}

} // namespace

class TestImportCave : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function. It resets the global language (0 French, 1 English, as the
    // data rows use it), rack-managed places and the registered window openers, so that a setting
    // made by one test does not carry into the next.
    void init() {
        anglais = 0;
        select_loc = false;
        clearWindowOpeners();
    }
    void filesOfOtherPrograms_data();
    void filesOfOtherPrograms();
    void unreadableLinesAreListed();
    void listsAndRacks();
    void oneTransaction();
    void undoWhileUnchanged();
    void roundTripThroughTheCsvExport_data();
    void roundTripThroughTheCsvExport();
    void badFiles_data();
    void badFiles();
    void workbookSheetChosenByHand();
    void windowByHand_data();
    void windowByHand();
    void emptyBookSaysHowToBegin_data();
    void emptyBookSaysHowToBegin();
};

// Each row gives a file name, the file's raw bytes, and the rows wines() should return afterwards,
// with the normalisation done in the test applied. The expectations also show the size words being
// mapped: "750ml" and "75 cl" become "Bouteille", "1.5L" becomes "Magnum", and "375 ml" becomes
// "1/2 Bout.".
void TestImportCave::filesOfOtherPrograms_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");

    // A web cellar service's export: UTF-8, commas, quoted values, US dates.
    QTest::newRow("web cellar service")
        << "export.csv"
        << QByteArray(
               "iWine,Type,Color,Category,Size,Currency,Value,Price,TotalQuantity,Quantity,"
               "Vintage,Wine,Locale,Producer,Varietal,Country,Region,SubRegion,Appellation,"
               "BeginConsume,EndConsume,PurchaseDate,Location,Bin\r\n"
               "1234567,Red,Red,Dry,750ml,EUR,52,39.5,6,6,2015,\"Château Lynch-Bages, "
               "Pauillac\",\"France, Bordeaux, Médoc, Pauillac\",Château Lynch-Bages,"
               "Cabernet Sauvignon,France,Bordeaux,Médoc,Pauillac,2023,2040,3/15/2019,"
               "Cellar,A3\r\n"
               "2345678,White,White,Dry,1.5L,EUR,0,28,1,1,2020,Domaine Leflaive Puligny,"
               "\"France, Burgundy\",Domaine Leflaive,Chardonnay,France,Burgundy,Côte de "
               "Beaune,Puligny-Montrachet,2024,2030,4/2/2021,,\r\n")
        << QStringList{"Rouge|France|Bordeaux|Pauillac|2015|6|Château Lynch-Bages||39.5|"
                       "2019-03-15||Bouteille||2023",
                       "Blanc|France|Bourgogne|Puligny-Montrachet|2020|1|Domaine Leflaive||28|"
                       "2021-04-02||Magnum||2024"};
    // A label-scanning app: UTF-8 with a byte-order mark, 5-star ratings, wine types.
    QTest::newRow("label-scanning app")
        << "wines.csv"
        << QByteArray("\xEF\xBB\xBFWinery,Wine name,Vintage,Region,Country,Regional wine "
                      "style,Average rating,Scan date,Your rating,Personal Note,Wine type,Link "
                      "to wine,User cellar count\n"
                      "Marqués de Murrieta,Reserva,2017,Rioja,Spain,Spanish Rioja Red,4.1,"
                      "2022-01-05 19:02:11,4.5,\"Très bon, \"\"à garder\"\"\",Red Wine,"
                      "https://example.org/w/1,3\n"
                      "Bollinger,Special Cuvée,N.V.,Champagne,France,Champagne,4.3,2022-02-01 "
                      "10:00:00,3.5,,Sparkling,https://example.org/w/2,2\n")
        << QStringList{"Rouge|Espagne|Rioja||2017|3|Marqués de Murrieta||||||Très Bon|",
                       "Sparkling|France|Champagne|||2|Bollinger||||||Bon|"};
    // A French spreadsheet saved as CSV: semicolons, decimal commas, the Windows page.
    QTest::newRow("French spreadsheet, Windows-1252")
        << "cave.csv"
        << windows1252(QStringLiteral(
               "Couleur;Pays;Région;Appellation;Millésime;Qté;Prix;Date d'achat;Domaine;"
               "Format\r\nRouge;France;Rhône;Côte-Rôtie;2012;12;45,90;03/11/2014;Domaine "
               "Jamet;75 cl\r\nrosé;France;Provence;Bandol;2021;6;18,00;15/06/2022;;0,75 l\r\n"))
        << QStringList{"Rouge|France|Rhône|Côte-Rôtie|2012|12|Domaine Jamet||45.9|2014-11-03||"
                       "Bouteille||",
                       "Rosé|France|Provence|Bandol|2021|6|||18|2022-06-15||Bouteille||"};
    // A spreadsheet's "Unicode text": UTF-16 with its mark, tabs.
    QTest::newRow("UTF-16 tab-separated")
        << "cave.txt"
        << utf16le(QStringLiteral("Color\tCountry\tVintage\tQty\tPrice\tBottle size\r\n"
                                  "Rosso\tItalia\t2016\t3\t12.00\t375 ml\r\n"))
        << QStringList{"Rouge|Italie|||2016|3|||12|||1/2 Bout.||"};
}

// Each file goes through the guessed mapping with no hand-made choices. A single line problem
// fails the row, and the failure message shows the first reason.
void TestImportCave::filesOfOtherPrograms() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    Cellar c;
    QVERIFY(c.ok);
    // The vintage column of the app's second line ("N.V.") is empty, not unreadable.
    const Imported i = importPath(c.write(name, bytes));
    QVERIFY2(i.file.error.isEmpty(), qPrintable(i.file.error));
    // The ternary keeps the message empty when there is no problem, so problems[0] is only read
    // when it exists.
    QVERIFY2(i.plan.problems.isEmpty(),
             qPrintable(i.plan.problems.isEmpty() ? QString() : i.plan.problems[0].reason));
    QCOMPARE(i.result.outcome, ImportRunResult::Outcome::Written);
    QStringList got = wines();
    // Dates as ISO for the comparison; the price as the single-precision column holds it.
    for (QString& row : got) {
        QStringList cells = row.split(QLatin1Char('|'));
        // The price is reread as a double and printed with seven significant digits. For example,
        // 45,90 stored in single precision reads back as 45.900001525878906, which prints as
        // "45.9"; 18,00 prints as "18".
        if (!cells[8].isEmpty())
            cells[8] = QString::number(cells[8].toDouble(), 'g', 7);
        if (!cells[9].isEmpty())
            cells[9] = QDate::fromString(cells[9], Qt::ISODate).toString(Qt::ISODate);
        row = cells.join(QLatin1Char('|'));
    }
    QCOMPARE(got, expected);
}

void TestImportCave::unreadableLinesAreListed() {
    Cellar c;
    QVERIFY(c.ok);
    const QString path = c.write(
        QStringLiteral("cave.csv"),
        "Couleur,Millésime,Quantité,Prix,Date d'achat,Domaine\r\n"
        "Rouge,2015,6,12.5,2020-01-02,A\r\n"  // line 2: fine
        ",2015,6,,,B\r\n"                     // line 3: no colour
        "Rouge,deux mille,1,,,C\r\n"          // line 4: vintage
        "Blanc,2018,beaucoup,,,D\r\n"         // line 5: quantity
        "Blanc,2018,2,cher,,E\r\n"            // line 6: price
        "Rosé,2019,\"1\",,31/02/2020,F\r\n"   // line 7: date
        "\r\n"                                // line 8: blank, no wine, no problem
        "Rouge,2016,0,,,G\r\n"                // line 9: no bottle
        "Rouge,2016,1,,,\"H\r\nsur deux lignes\",extra\r\n" // line 10: one field too many
        "Blanc,2017,,,,Ĳssel\r\n");           // line 12: a character the base cannot hold
    const Imported i = importPath(path);
    QVERIFY(i.file.error.isEmpty());
    QList<int> lines;
    QStringList reasons;
    for (const LineProblem& p : i.plan.problems) {
        lines << p.line;
        reasons << p.reason;
    }
    QCOMPARE(lines, (QList<int>{3, 4, 5, 6, 7, 9, 10, 12}));
    QCOMPARE(reasons[0], QStringLiteral("pas de couleur"));
    QVERIFY2(reasons[1].contains(QStringLiteral("millésime illisible")), qPrintable(reasons[1]));
    QVERIFY(reasons[2].contains(QStringLiteral("quantité illisible")));
    QVERIFY(reasons[3].contains(QStringLiteral("prix illisible")));
    QVERIFY(reasons[4].contains(QStringLiteral("date d'achat illisible : « 31/02/2020 »")));
    QVERIFY(reasons[5].contains(QStringLiteral("quantité 0")));
    QCOMPARE(reasons[6], QStringLiteral("7 champs alors que la ligne des noms en a 6"));
    QCOMPARE(reasons[7], QStringLiteral("Domaine : caractère « Ĳ » impossible à enregistrer "
                                        "dans la base"));
    // The summary counts what comes in; only the readable line is written.
    QCOMPARE(int(i.plan.wines.size()), 1);
    QCOMPARE(i.plan.bottles, 6);
    QCOMPARE(wines(), QStringList{"Rouge||||2015|6|A||12.5|2020-01-02||||"});
}

void TestImportCave::listsAndRacks() {
    Cellar c;
    QVERIFY(c.ok);
    // With racks managed, the references include the rack stored just below, so a cell name can
    // become a managed place.
    select_loc = true;
    addRack(QStringLiteral("Cave Principale"), QStringLiteral("Casier A"), 2, 3, 1, {{1, 1, 1}});
    const int colours = count(QStringLiteral("VTRO_COLOUR"));
    const QString path = c.write(
        QStringLiteral("cave.csv"),
        "Color,Country,Region,Appellation,Producer,Rating,Size,Rack,Cell,Quantity\r\n"
        // A free cell of an existing rack (row letters): the bottles go there.
        "Orange,Georgia,Kakheti,Rkatsiteli Qvevri,Pheasant's Tears,92,50cl,Casier A,B2,1\r\n"
        // The rack named with its cellar, a taken cell: kept as free text.
        "Red,France,Bordeaux,Margaux,Château Y,88,750ml,Cave Principale/Casier A,A1,1\r\n"
        // No such rack; two places, one per line of the cells.
        "Red,France,Bordeaux,Margaux,Château Y,,750ml,Garage,\"étagère 3\nétagère 4\",2\r\n");
    // Three lines give four bottles. Only the B2 bottle lands in a free rack cell; the taken A1
    // cell and the two Garage places stay free text, which makes 1 + 2 = 3.
    const Imported i = importPath(path);
    QCOMPARE(i.result.outcome, ImportRunResult::Outcome::Written);
    QCOMPARE(i.plan.placedBottles, 1);
    QCOMPARE(i.plan.freeTextPlaces, 3);

    // The new values joined their lists, each once, with what the wine says of them.
    QCOMPARE(count(QStringLiteral("VTRO_COLOUR")), colours + 1);
    QCOMPARE(column(QStringLiteral("SELECT COULEUR FROM VTRO_COLOUR WHERE COULEUR = 'Orange'")),
             QStringList{"Orange"});
    QCOMPARE(column(QStringLiteral("SELECT PAYS FROM VTRO_COUNTRY WHERE PAYS = 'Georgia'")),
             QStringList{"Georgia"});
    QCOMPARE(rows(QStringLiteral("SELECT REGION, PAYS FROM VTRO_REGION WHERE REGION = "
                                 "'Kakheti'")),
             QStringList{"Kakheti|Georgia"});
    QCOMPARE(rows(QStringLiteral("SELECT APPELLATION, COULEUR, PAYS, REGION FROM "
                                 "VTRO_APPELLATION ORDER BY CLE")),
             (QStringList{"Rkatsiteli Qvevri|Orange|Georgia|Kakheti",
                          "Margaux|Rouge|France|Bordeaux"}));
    QCOMPARE(rows(QStringLiteral("SELECT DOMAINE, APPELLATION FROM VTRO_DOMAINE ORDER BY CLE")),
             (QStringList{"Pheasant's Tears|Rkatsiteli Qvevri", "Château Y|Margaux"}));
    QCOMPARE(column(QStringLiteral("SELECT FORMAT FROM VTRO_FORMAT WHERE FORMAT = '50cl'")),
             QStringList{"50cl"});
    // The ratings 92 and 88 become the words "Très Bon" and "Bon"; the line with no rating gets an
    // empty note.
    QCOMPARE(column(QStringLiteral("SELECT NOTE FROM VTRO_CAVE ORDER BY CLE")),
             (QStringList{"Très Bon", "Bon", ""}));

    // The bottle in a rack is a managed place line, its cell taken; the others free text.
    const QStringList places = placeMemos();
    const placement::PlaceLine placed = placement::readPlaceLine(places[0]);
    QVERIFY(placed.managed);
    QCOMPARE(placed.rack, QStringLiteral("Casier A"));
    // "B2" is read as row letter B = 2, column 2, on the only level.
    QCOMPARE(placed.cell, (Cell{2, 2, 1}));
    QCOMPARE(storedRackMap(QStringLiteral("Casier A")).state({2, 2, 1}), CellState::Bottle);
    const placement::FreeTextPlace taken = placement::readFreeText(places[1]);
    QCOMPARE(taken.cellar, QStringLiteral("Cave Principale/Casier A"));
    QCOMPARE(taken.location, QStringLiteral("A1"));
    // The quoted cell with a line break yields two places, each filed under the rack column's text
    // "Garage".
    const QStringList garage = placement::splitPlaces(places[2]);
    QCOMPARE(garage.size(), 2);
    QCOMPARE(placement::readFreeText(garage[1]).location, QStringLiteral("étagère 4"));
    QCOMPARE(placement::readFreeText(garage[1]).cellar, QStringLiteral("Garage"));
}

void TestImportCave::oneTransaction() {
    Cellar c;
    QVERIFY(c.ok);
    const QByteArray file = "Color,Vintage,Quantity\r\nSparkling,2010,1\r\nRed,2011,2\r\n"
                            "Red,2012,3\r\n";
    const QString path = c.write(QStringLiteral("cave.csv"), file);
    const int colours = count(QStringLiteral("VTRO_COLOUR"));

    // Cancel, asked once the first wines are written: nothing stays, the new colour neither.
    int calls = 0;
    // The progress callback answers true on its first call and false on its second, so the run is
    // cancelled after it has started writing. `calls` is captured by reference and only lives as
    // long as this call.
    const Imported cancelled = importPath(path, {}, [&](int, int) { return ++calls < 2; });
    QCOMPARE(cancelled.result.outcome, ImportRunResult::Outcome::Cancelled);
    QCOMPARE(count(QStringLiteral("VTRO_CAVE")), 0);
    QCOMPARE(count(QStringLiteral("VTRO_COLOUR")), colours);
    // A cancelled run leaves no record of the file, so the same file can be imported again without
    // a duplicate question.
    QVERIFY(!findImport(*Datamodule1, cancelled.file.digest));

    // The engine refuses the last wine: the wines before it go too.
    Imported failing;
    failing.file = readImportFile(path);
    const ImportReferences refs = loadImportReferences(*Datamodule1, false);
    failing.plan = planImport(failing.file.source, guessColumns(failing.file.source.headers).fields,
                              refs);
    QCOMPARE(int(failing.plan.wines.size()), 3);
    failing.plan.wines.back().vintage = QStringLiteral("20123"); // five characters in a CHAR(4)
    const ImportRunResult failed =
        runImport(*Datamodule1, failing.plan, refs, QStringLiteral("cave.csv"), failing.file.digest);
    QCOMPARE(failed.outcome, ImportRunResult::Outcome::Failed);
    QVERIFY(!failed.error.isEmpty());
    QCOMPARE(count(QStringLiteral("VTRO_CAVE")), 0);
    QCOMPARE(count(QStringLiteral("VTRO_COLOUR")), colours);

    // And written whole, with the record of the file.
    const Imported written = importPath(path);
    QCOMPARE(written.result.outcome, ImportRunResult::Outcome::Written);
    QCOMPARE(count(QStringLiteral("VTRO_CAVE")), 3);
    const std::optional<ImportRecord> record = findImport(*Datamodule1, written.file.digest);
    QVERIFY(record);
    QCOMPARE(record->lines, 3);
}

void TestImportCave::undoWhileUnchanged() {
    Cellar c;
    QVERIFY(c.ok);
    select_loc = true;
    // A one-row rack with four cells, all free, and one wine already in the cellar before the
    // import.
    addRack(QStringLiteral("Cave"), QStringLiteral("Haut"), 1, 4, 1, {});
    addRow(Datamodule1->base_cave, {{"COULEUR", "Rouge"}, {"QUANTITE", 1}});
    Datamodule1->commitIfIdle();
    const QString path = c.write(QStringLiteral("cave.csv"),
                                 "Couleur,Quantité,Casier,Case\r\nRouge,1,Haut,1-2\r\n"
                                 "Blanc,2,Haut,1-3\r\n");
    // There is nothing to undo before the first import.
    QVERIFY(!lastImport(*Datamodule1));
    const Imported first = importPath(path);
    QCOMPARE(first.result.outcome, ImportRunResult::Outcome::Written);
    std::optional<UndoableImport> last = lastImport(*Datamodule1);
    QVERIFY(last);
    // `changed` counts imported wines edited since the import. Here it is 0, which is what lets
    // the undo below go through.
    QCOMPARE(last->wines, 2);
    QCOMPARE(last->changed, 0);
    QCOMPARE(last->fileName, QStringLiteral("cave.csv"));

    QCOMPARE(undoLastImport(*Datamodule1, true), UndoOutcome::Done);
    // The wine that was there before stays; the rack cells are free again; the file may come
    // in again without a question.
    QCOMPARE(count(QStringLiteral("VTRO_CAVE")), 1);
    // Both cells taken by the import, 1-2 and 1-3, are free again, so all four of the four cells
    // are free.
    QCOMPARE(storedRackMap(QStringLiteral("Haut")).freeCount(), 4);
    QVERIFY(!findImport(*Datamodule1, first.file.digest));
    QVERIFY(!lastImport(*Datamodule1));

    // Imported again, then one of its wines changed: Undo refuses and keeps everything.
    importPath(path);
    // Changes one wine of the second import directly in the database, outside the import code.
    Datamodule1->execSql(QStringLiteral("UPDATE VTRO_CAVE SET QUANTITE = 5 WHERE COULEUR = "
                                        "'Blanc'"));
    Datamodule1->commitIfIdle();
    last = lastImport(*Datamodule1);
    QVERIFY(last);
    QCOMPARE(last->changed, 1);
    QCOMPARE(undoLastImport(*Datamodule1, true), UndoOutcome::Changed);
    // Undo refused: the one older wine plus the two imported wines remain, and their two cells
    // stay taken.
    QCOMPARE(count(QStringLiteral("VTRO_CAVE")), 3);
    QCOMPARE(storedRackMap(QStringLiteral("Haut")).freeCount(), 2);
}

// French with rack places and English with free-text places, so both header languages and both
// kinds of place pass through the export.
void TestImportCave::roundTripThroughTheCsvExport_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("managed");
    QTest::newRow("French, racks") << 0 << true;
    QTest::newRow("English, free-text places") << 1 << false;
}

void TestImportCave::roundTripThroughTheCsvExport() {
    QFETCH(int, language);
    QFETCH(bool, managed);
    Cellar c;
    QVERIFY(c.ok);
    anglais = language;
    select_loc = managed;
    // A rack of 4 × 4 × 2 = 32 cells, all free, whose cellar and rack names hold guillemets and a
    // comma.
    addRack(QStringLiteral("Cave « Nord »"), QStringLiteral("Casier, A"), 4, 4, 2, {});
    // A generated cellar: accents, quotes, commas, semicolons and line breaks in the texts,
    // places of both kinds, values missing here and there.
    const QStringList colours{"Rouge", "Blanc", "Rosé", "Effervescent"};
    const QStringList regions{"Bordeaux", "Bourgogne", "Rhône", "Vallée \"d'Aoste\""};
    for (int n = 0; n < 40; ++n) {
        QStringList places;
        // Each of these wines has its own two cells, one behind the other.
        if (managed && n % 3 == 0) {
            const int k = n / 3;
            for (const int level : {1, 2})
                places << placement::placeLine(QStringLiteral("Cave « Nord »"),
                                               QStringLiteral("Casier, A"), {k / 4 + 1, k % 4 + 1, level});
        }
        // Wines 1, 6, 11 and so on also get a free-text shelf. With racks managed, some wines,
        // such as n = 6, hold places of both kinds.
        if (n % 5 == 1)
            places << placement::freeTextLine(QStringLiteral("Garage"), QStringLiteral("étagère ") +
                                                                            QString::number(n));
        QVariantMap wine{
            {"COULEUR", colours[n % 4]},
            {"PAYS", n % 2 ? QStringLiteral("France") : QStringLiteral("Italie")},
            {"REGION", regions[n % 4]},
            {"APPELLATION", QStringLiteral("Appellation n°%1, « grand »").arg(n)},
            {"MILLESIME", QString::number(1990 + n)},
            {"QUANTITE", n % 7 + 2},
            {"DOMAINE", QStringLiteral("Domaine; de l'Œil").replace(QChar(0x152), u'O')},
            {"PROPRIETAIRE", n % 3 ? QVariant(QStringLiteral("Famille \"Dupré\"")) : QVariant()},
            {"LIEU", QStringLiteral("Caviste, rue du Bac")},
            {"VOLUME", n % 2 ? QStringLiteral("Bouteille") : QStringLiteral("Magnum")},
            {"NOTE", n % 2 ? QStringLiteral("Bon") : QStringLiteral("Moyen")},
            {"ANNEE_CONSO", n % 4 ? QVariant(QString::number(2020 + n % 9)) : QVariant()},
            {"REMARQUES", n % 2 ? QVariant(QStringLiteral("Première ligne, \"citée\"\r\n"
                                                          "deuxième; ligne\r\n\r\nfin"))
                                : QVariant()},
        };
        // A price on three wines out of four. Wine 1 gets 12.5 + 1.1 = 13.6, which is the ",13.6,"
        // looked for in the export.
        if (n % 4)
            wine.insert(QStringLiteral("PRIX_ACHAT"), 12.5 + n * 1.1);
        // A purchase date on two wines out of three. Wine 1 gets 2000-01-01 plus 97 days, which is
        // 2000-04-07 (2000 is a leap year), the ",2000-04-07," looked for in the export.
        if (n % 3)
            wine.insert(QStringLiteral("DATE_ACHAT"), QDate(2000, 1, 1).addDays(n * 97));
        if (!places.isEmpty())
            wine.insert(QStringLiteral("PLACE"), placement::joinPlaces(places));
        addRow(Datamodule1->base_cave, wine);
    }
    Datamodule1->commitIfIdle();
    const QString all = QStringLiteral("SELECT ") + wineColumns +
                        QStringLiteral(", REMARQUES, PLACE FROM VTRO_CAVE ORDER BY CLE");
    // The snapshot also takes the remarks and places, so the round trip must bring back line
    // breaks and place lines exactly.
    const QStringList before = rows(all);

    // Exported through the cellar book's command, "CSV (UTF-8)" chosen.
    c.chooser.save = {c.env.root() + QStringLiteral("/cave"), 4};
    QString lastName = QStringLiteral("export");
    livreExporter(nullptr, lastName);
    const QString csv = c.env.root() + QStringLiteral("/cave.csv");
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // The export begins with the UTF-8 byte-order mark, so the header is checked only after the
    // first three bytes.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QString header = language ? QStringLiteral("Colour,Country,Region,Appellation,Vintage")
                                    : QStringLiteral("Couleur,Pays,Région,Appellation,Millésime");
    QVERIFY2(QString::fromUtf8(bytes.mid(3)).startsWith(header), bytes.left(80).constData());
    // ISO dates, a dot in the prices.
    QVERIFY(bytes.contains(",2000-04-07,"));
    QVERIFY(bytes.contains(",13.6,"));

    // The wines taken out (their cells freed), then the file brought back in.
    QList<int> keys;
    for (const QString& k : column(QStringLiteral("SELECT CLE FROM VTRO_CAVE")))
        keys << k.toInt();
    // The wines are removed through the cellar book's delete, with the managed flag, so their rack
    // cells are freed before the import has to take them again.
    livreDeleteWines(*Datamodule1, keys, managed);
    QCOMPARE(count(QStringLiteral("VTRO_CAVE")), 0);
    const Imported back = importPath(csv);
    QVERIFY2(back.file.error.isEmpty(), qPrintable(back.file.error));
    // The exported header is recognised as the program's own layout, so no column needs a
    // hand-made choice.
    QCOMPARE(guessColumns(back.file.source.headers).layout, KnownLayout::Vintrelo);
    QVERIFY(back.plan.problems.isEmpty());
    QCOMPARE(back.result.outcome, ImportRunResult::Outcome::Written);
    // The reimported wines compare equal to the snapshot, row for row in key order.
    QCOMPARE(rows(all), before);
    if (managed)
        QCOMPARE(storedRackMap(QStringLiteral("Casier, A")).freeCount(), 32 - 28);
}

void TestImportCave::badFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // When `size` is above zero, the written bytes are followed by growing the file to that size,
    // so no 100 MB buffer is built in memory.
    QTest::addColumn<qint64>("size"); // a file grown to this size (sparse) instead of bytes
    QTest::addColumn<QString>("message");

    QTest::newRow("empty") << "vide.csv" << QByteArray() << qint64(0)
                           << "Le fichier « vide.csv » est vide. Rien n'a été importé.";
    // The length 16 is given because the bytes hold zeros; without it, the QByteArray constructor
    // would stop at the first zero byte.
    QTest::newRow("binary") << "photo.csv" << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)
                            << qint64(0)
                            << "Le fichier « photo.csv » n'est ni un fichier texte ni un "
                               "classeur. Rien n'a été importé.";
    QTest::newRow("truncated in a quote")
        << "coupe.csv" << QByteArray("Couleur,Remarques\r\nRouge,bon\r\nRouge,\"à boire av")
        << qint64(0)
        << "Ligne 3 : un guillemet ouvert n'est jamais fermé ; le fichier semble tronqué. Rien "
           "n'a été importé.";
    // The file holds a short header and is then grown to 100 MB, above the 64 MB named in the
    // message.
    QTest::newRow("100 MB") << "gros.csv" << QByteArray("Couleur\r\n") << qint64(100) * 1024 * 1024
                            << "Le fichier « gros.csv » est trop gros (100 Mo ; 64 Mo au plus). "
                               "Rien n'a été importé.";
    QByteArray wide("Couleur\r\nRouge");
    for (int i = 1; i < 10000; ++i)
        wide += ",x";
    QTest::newRow("10,000 columns") << "large.csv" << wide << qint64(0)
                                    << "Ligne 2 : plus de 1000 colonnes. Rien n'a été importé.";
    // The value is 10 << 20 = 10,485,760 characters long, ten times the 1,048,576 allowed on one
    // line.
    QTest::newRow("a line of 10 MB")
        << "long.csv" << QByteArray("Couleur,Remarques\r\nRouge,") + QByteArray(10 << 20, 'z')
        << qint64(0)
        << "Ligne 2 : plus de 1048576 caractères sur une seule ligne. Rien n'a été importé.";
    QTest::newRow("mixed encodings")
        << "melange.csv" << QByteArray("Couleur,Domaine\r\nRouge,Ch\xE2teau\r\nRos\xC3\xA9,X\r\n")
        << qint64(0)
        << "Le fichier « melange.csv » mêle deux encodages (UTF-8 et Windows-1252, dès la ligne "
           "2) : choisissez celui dans lequel il doit être lu.";
}

void TestImportCave::badFiles() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, size);
    QFETCH(QString, message);
    Cellar c;
    QVERIFY(c.ok);
    const QString path = c.write(name, bytes);
    // Only the 100 MB row sets a size; every other row keeps exactly the bytes it wrote.
    if (size > 0) {
        QFile f(path);
        QVERIFY(f.resize(size));
    }
    // Through the window, as the user meets it: one clear message, nothing to import.
    TForm_importcave w(nullptr, path);
    QCOMPARE(c.env.sink.lastWarning(), message);
    QCOMPARE(int(c.env.sink.warnings.size()), 1);
    QVERIFY(!w.importButton->isEnabled());
    QCOMPARE(w.mappingTable->rowCount(), 0);
    QCOMPARE(count(QStringLiteral("VTRO_CAVE")), 0);
}

void TestImportCave::workbookSheetChosenByHand() {
    Cellar c;
    QVERIFY(c.ok);
    const QString path = c.env.root() + QStringLiteral("/cave.xlsx");
    {
        Workbook book(path);
        book.addSheet(QStringLiteral("Résumé"));
        book.writeText(0, 0, QStringLiteral("Ma cave, 2 vins"));
        book.addSheet(QStringLiteral("Vins"));
        book.writeTitles(0, {QStringLiteral("Color"), QStringLiteral("Vintage"),
                             QStringLiteral("Price"), QStringLiteral("Purchased"),
                             QStringLiteral("Varietal")});
        book.writeText(1, 0, QStringLiteral("White"));
        book.writeInteger(1, 1, 2018);
        book.writeDouble(1, 2, 14.5);
        book.writeDate(1, 3, QDate(2021, 6, 30));
        book.writeText(1, 4, QStringLiteral("Chenin"));
        QVERIFY(book.save());
    }
    TForm_importcave w(nullptr, path);
    QVERIFY(userhand::showWindow(&w));
    // A workbook shows the sheet list and hides the separator list, which only concerns text
    // files.
    QVERIFY(w.sheetList->isVisible());
    QVERIFY(!w.separatorList->isVisible());
    // The first sheet holds no wine: its one column names no field.
    QCOMPARE(w.mappingTable->rowCount(), 1);
    QVERIFY(userhand::choose(w.sheetList, QStringLiteral("Vins")));
    QCOMPARE(w.mappingTable->rowCount(), 5);
    // "Purchased" and "Varietal" mean nothing to the guess: the date by hand, the grape into
    // the remarks.
    QVERIFY(userhand::choose(fieldList(w, 3), QStringLiteral("Date d'achat")));
    QVERIFY(userhand::choose(fieldList(w, 4), QStringLiteral("(dans les remarques)")));
    // The plan is recomputed from the hand-made choices before the import is clicked.
    QCOMPARE(w.plan().wineCount, 1);
    QVERIFY(userhand::click(w.importButton));
    // The workbook's own number and date, as stored.
    QCOMPARE(wines(), QStringList{"Blanc||||2018|1|||14.5|2021-06-30||||"});
    // A column sent to the remarks is stored as its header name, a colon and the value.
    QCOMPARE(column(QStringLiteral("SELECT REMARQUES FROM VTRO_CAVE")),
             QStringList{"Varietal: Chenin"});
}

void TestImportCave::windowByHand_data() {
    QTest::addColumn<int>("language");
    QTest::newRow("French") << 0;
    QTest::newRow("English") << 1;
}

void TestImportCave::windowByHand() {
    QFETCH(int, language);
    Cellar c;
    QVERIFY(c.ok);
    anglais = language;
    // The lists are the French ones the database was made with: "Red" is their "Rouge".
    const QString red = QStringLiteral("Rouge");
    const QString path = c.write(QStringLiteral("ma cave.csv"),
                                 "Type;Cuvée;Année;Nb;Prix\r\nRouge;Les Clos;2015;6;12,50\r\n"
                                 "Red;La Côte;2016;2;9\r\nBlanc;Vieilles vignes;2017;x;\r\n");
    TForm_importcave w(nullptr, path);
    QVERIFY(userhand::showWindow(&w));
    // The separator is guessed from the file, and its name in the list follows the interface
    // language.
    QCOMPARE(w.separatorList->currentText(),
             language ? QStringLiteral("Semicolon ( ; )") : QStringLiteral("Point-virgule ( ; )"));
    // "Cuvée" means nothing to the guess: the user gives it the appellation.
    QCOMPARE(fieldList(w, 1)->currentData().toInt(), int(WineField::None));
    QVERIFY(userhand::choose(fieldList(w, 1), QStringLiteral("Appellation")));
    QCOMPARE(w.previewTable->rowCount(), 2);
    QCOMPARE(w.previewTable->item(0, 2)->text(), QStringLiteral("Les Clos"));
    QCOMPARE(w.problemList->count(), 1);
    QCOMPARE(w.problemList->item(0)->text(),
             language ? QStringLiteral("Line 4: quantity cannot be read: \"x\"")
                      : QStringLiteral("Ligne 4 : quantité illisible : « x »"));
    QCOMPARE(w.summaryLabel->text(),
             language ? QStringLiteral("2 wine(s) and 8 bottle(s) to import. 1 line(s) cannot be "
                                       "read and are left out. 2 new value(s) added to the lists.")
                      : QStringLiteral("2 vin(s) et 8 bouteille(s) à importer. 1 ligne(s) "
                                       "illisible(s), laissée(s) de côté. 2 valeur(s) "
                                       "nouvelle(s) ajoutée(s) aux listes."));
    saveShot(w, language ? QStringLiteral("import-en") : QStringLiteral("import-fr"));

    QVERIFY(userhand::click(w.importButton));
    // The end-of-import report reaches the sink as a warning, with the left-out count after a
    // blank line.
    QCOMPARE(c.env.sink.lastWarning(),
             language ? QStringLiteral("2 wine(s) and 8 bottle(s) imported.\n\n1 line(s) left out.")
                      : QStringLiteral("2 vin(s) et 8 bouteille(s) importé(s).\n\n1 ligne(s) "
                                       "laissée(s) de côté."));
    QCOMPARE(column(QStringLiteral("SELECT COULEUR || '/' || APPELLATION FROM VTRO_CAVE ORDER BY "
                                   "CLE")),
             (QStringList{red + QStringLiteral("/Les Clos"), red + QStringLiteral("/La Côte")}));
    // Tells the caller that the cellar was changed, so the book behind the window can reload.
    QVERIFY(w.changedCellar());

    // The same file again: the user is asked, says no, nothing is added.
    c.env.sink.answers = {false};
    QVERIFY(userhand::click(w.importButton));
    QCOMPARE(int(c.env.sink.questions.size()), 1);
    QVERIFY(c.env.sink.questions.back().contains(
        language ? QStringLiteral("already imported") : QStringLiteral("déjà été importé")));
    QCOMPARE(count(QStringLiteral("VTRO_CAVE")), 2);

    // The mapping made by hand is there for the next file with these columns.
    {
        // A second window on a file with the same headers starts with the choice made by hand. It
        // is closed at the end of the block, before the undo below.
        TForm_importcave again(nullptr, path);
        QCOMPARE(fieldList(again, 1)->currentData().toInt(), int(WineField::Appellation));
    }

    // Undo, from the same window.
    QVERIFY(w.undoButton->isEnabled());
    // True confirms the undo when the window asks.
    c.env.sink.answers = {true};
    QVERIFY(userhand::click(w.undoButton));
    QCOMPARE(count(QStringLiteral("VTRO_CAVE")), 0);
    // After the undo there is no import left to undo, so the button goes grey.
    QVERIFY(!w.undoButton->isEnabled());
    QVERIFY(userhand::click(w.closeButton));
}

void TestImportCave::emptyBookSaysHowToBegin_data() {
    QTest::addColumn<int>("language");
    QTest::newRow("French") << 0;
    QTest::newRow("English") << 1;
}

void TestImportCave::emptyBookSaysHowToBegin() {
    QFETCH(int, language);
    Cellar c;
    QVERIFY(c.ok);
    anglais = language;
    // Registers a do-nothing opener for the restore window, since init cleared all openers before
    // this test.
    registerWindowOpener(QString::fromLatin1(opener::restore), [] {});
    // The chooser returns this one-wine file when the book's import command asks for a file, so no
    // dialog opens.
    c.chooser.open = c.write(QStringLiteral("cave.csv"), "Colour,Vintage\r\nRed,2015\r\n");
    TForm_livre book;
    QVERIFY(userhand::showWindow(&book));
    // An empty cellar shows the welcome panel in place of the wine list.
    QVERIFY(book.welcome->isVisible());
    QVERIFY(!book.liste_vins->isVisible());
    QCOMPARE(book.welcome->title->text(),
             language ? QStringLiteral("Your cellar is empty: where to begin?")
                      : QStringLiteral("Votre cave est vide : par où commencer ?"));
    QVERIFY(book.welcome->restoreButton->isEnabled());
    QVERIFY(!book.welcome->racksButton->isEnabled()); // places are not managed
    saveShot(book, language ? QStringLiteral("empty-book-en") : QStringLiteral("empty-book-fr"));

    // "Bring a cellar from another program": the file chosen, the import window driven.
    c.env.sink.onExec = [](QDialog& d) {
        auto* w = qobject_cast<TForm_importcave*>(&d);
        if (!w || !userhand::showWindow(w) || !userhand::click(w->importButton))
            return int(QDialog::Rejected);
        userhand::click(w->closeButton);
        return int(QDialog::Accepted);
    };
    QVERIFY(userhand::click(book.welcome->importButton));
    // Only the import window was run as a modal dialog while the welcome panel's button was
    // handled.
    QCOMPARE(c.env.sink.execClasses, QStringList{"TForm_importcave"});
    QCOMPARE(count(QStringLiteral("VTRO_CAVE")), 1);
    // Gone with the first wine; the grid shows it.
    QVERIFY(!book.welcome->isVisible());
    QVERIFY(book.liste_vins->isVisible());
    // The book's query was reloaded after the import and now holds the one imported wine.
    QCOMPARE(Datamodule1->query_livre.recordCount(), 1);

    // A filter that hides every wine is not an empty cellar.
    QVERIFY(userhand::typeInto(book.recherche, QStringLiteral("zzz")));
    QCOMPARE(Datamodule1->query_livre.recordCount(), 0);
    QVERIFY(!book.welcome->isVisible());
    book.close();
}

QTEST_MAIN(TestImportCave)
#include "tst_importcave.moc"
