// The cellar book on a real database: filters and display modes, the sort orders of a title
// click and of a reopened window, the saved layout, deleting and duplicating wines as single
// actions, the printed lists read back from PDF, and the place text of the detailed list.
#include <QButtonGroup>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>

#include "base/Uglobale.h"
#include "base/vocabulary.h"
#include "base/windowopeners.h"
#include "cellar/Ulivre.h"
#include "cellar/livreprint.h"
#include "database/Udata.h"
#include "database/database.h"
#include "platform/datagrid.h"
#include "platform/registry.h"
#include "records/Unouveau.h"
#include "records/Usortie.h"
#include "records/Uzoom.h"
#include "records/winefields.h"
#include "storage/placement.h"
#include "testcellar.h"
#include "testenv.h"

using placement::Cell;
using placement::CellMap;
using placement::CellState;

namespace {

// The registry key under which the book's grid saves its columns, widths and sort when the window
// closes.
const QString gridKey = QStringLiteral("Software\\Vintrelo\\Grid\\List_CellarBook");

// One case's world: settings, a fresh database and the data module.
struct Cellar : TestCellar {
    // Whether check_database succeeded; each case stops with QVERIFY(c.ok) before touching the
    // tables.
    bool ok = false;
    Cellar() {
        scale_ecran = false;
        ok = check_database();
    }
};

// The value addRow returns is used as the new wine's key by rowOfKey and locateKey.
int addWine(const QVariantMap& fields) {
    return addRow(Datamodule1->base_cave, fields);
}

// Builds a rows by cols by levels rack with every cell free, marks the taken cells as holding a
// bottle and stores the map's text with its dimensions under the cellar and rack names.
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
}

// Reads a rack back as a map, or an empty map when no row has that cellar and rack.
CellMap rackMap(const QString& cellar, const QString& rack) {
    FbTable& racks = Datamodule1->base_location;
    if (!racks.locate({QStringLiteral("CAVE"), QStringLiteral("CASIER")}, {cellar, rack}))
        return {};
    return CellMap::parse(racks.text(QStringLiteral("RANGEMENT")),
                          racks.value(QStringLiteral("LIGNE")).toInt(),
                          racks.value(QStringLiteral("COLONNE")).toInt(),
                          racks.value(QStringLiteral("PROFONDEUR")).toInt());
}

// The PLACE text of a wine whose bottles sit in the given cells of one rack; two racks are joined
// by adding two such texts.
QString places(const QString& cellar, const QString& rack, const QList<Cell>& cells) {
    QStringList lines;
    for (const Cell& c : cells)
        lines << placement::placeLine(cellar, rack, c);
    return placement::joinPlaces(lines);
}

// A field of every row the book shows, in its order.
QStringList shown(const QString& field) {
    const FbQuery& q = Datamodule1->query_livre;
    QStringList values;
    for (int r = 0; r < q.recordCount(); ++r)
        values << q.valueAt(r, field).toString().trimmed();
    return values;
}

QStringList items(const QComboBox* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

// Columns are found by the field name kept in UserRole of the header, not by their title or
// position, and the click lands in the middle of the section in viewport coordinates.
void clickTitle(TForm_livre& w, const QString& field) {
    QHeaderView* header = w.liste_vins->view()->horizontalHeader();
    for (int c = 0; c < header->count(); ++c) {
        if (header->model()->headerData(c, Qt::Horizontal, Qt::UserRole).toString() != field)
            continue;
        const int x = header->sectionViewportPosition(c) + header->sectionSize(c) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        return;
    }
    // Reached only when no header section carries that field.
    QFAIL(qPrintable(QStringLiteral("no column %1").arg(field)));
}

// Keeps the SQL from "order by" on, so the tests can compare the sort without the select part.
QString orderOf(const QString& sql) {
    return sql.mid(sql.indexOf(QLatin1String("order by")));
}

// Whole rows are selected through their first column after clearing, and the current row is left
// where it was.
void markRows(TForm_livre& w, const QList<int>& rows) {
    QItemSelectionModel* selection = w.liste_vins->view()->selectionModel();
    selection->clearSelection();
    for (const int row : rows)
        selection->select(w.liste_vins->model()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// The grid row of a wine, as the user would click it.
int rowOfKey(int key) {
    const QStringList keys = shown(QStringLiteral("CLE"));
    return int(keys.indexOf(QString::number(key)));
}

// Without blanks or line breaks: where a cell wraps is the layout's business, not the content's.
QString squeezed(QString text) {
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

// pdftotext writes the text to standard output ("-"), and the result is squeezed like the expected
// pieces so that line wraps in the PDF do not matter.
QString pdfText(const QString& path) {
    // Compatibility forms turn the printed ligatures ("ﬀ") back into letters.
    return squeezed(toolOutput(QStringLiteral("pdftotext"), {path, QStringLiteral("-")})
                        .normalized(QString::NormalizationForm_KC));
}

} // namespace

class TestLivre : public QObject {
    Q_OBJECT
private slots:
    void filtersNarrowTheList();
    void cellarListFollowsPlaceMode_data();
    void cellarListFollowsPlaceMode();
    void displayModes_data();
    void displayModes();
    void regionTitleClickedThreeTimes();
    void reopenedWindowKeepsSortAndWidths_data();
    void reopenedWindowKeepsSortAndWidths();
    void savedLayoutIsReadBackAsWritten();
    void deletingMarkedWinesFreesTheirSlots();
    void failedDeleteChangesNothing();
    void oneMarkedWineIsTheOneDeleted();
    void printedValueAddsWholeCents();
    void duplicateAddsWineAndPurchase();
    void failedDuplicateAddsNothing();
    void emptyListAsksForAWine_data();
    void emptyListAsksForAWine();
    void placeText_data();
    void placeText();
    void printsBothLists_data();
    void printsBothLists();
    void recordWindowsOpenFromTheList();
    void statisticsOpenOverTheCurrentWine();
    void connectionLostWhileARecordWindowIsOpen_data();
    void connectionLostWhileARecordWindowIsOpen();
    void typingNarrowsLikeAFullPass();
    void pictureButtonsSayWhatTheyDo_data();
    void pictureButtonsSayWhatTheyDo();
    void pricesFollowTheLocale_data();
    void pricesFollowTheLocale();
};

// Three wines with 6, 2 and 3 bottles, 11 in all; the white one has places in two cellars, and the
// Chinon has none but a remark.
void TestLivre::filtersNarrowTheList() {
    Cellar c;
    QVERIFY(c.ok);
    addWine({{"COULEUR", "Rouge"},
             {"REGION", "Bordeaux"},
             {"APPELLATION", "Pauillac"},
             {"QUANTITE", 6},
             {"PLACE", places("Cave du Bas", "Mur", {{1, 1, 1}})}});
    addWine({{"COULEUR", "Blanc"},
             {"REGION", "Alsace"},
             {"APPELLATION", "Riesling"},
             {"QUANTITE", 2},
             {"PLACE", places("Cave Principale", "A", {{1, 1, 1}}) +
                           places("Cave du Bas", "Mur", {{1, 2, 1}})}});
    addWine({{"COULEUR", "Rouge"},
             {"REGION", "Loire"},
             {"APPELLATION", "Chinon"},
             {"QUANTITE", 3},
             {"REMARQUES", "pour le gigot"}});

    TForm_livre w;
    const QString all = lib_toutes[0];
    // The "all" entry comes first, then each colour and appellation once, in alphabetical order.
    QCOMPARE(items(w.liste_coul), (QStringList{all, "Blanc", "Rouge"}));
    QCOMPARE(items(w.liste_appellation), (QStringList{all, "Chinon", "Pauillac", "Riesling"}));
    // Cellars in order of first appearance, each once.
    QCOMPARE(items(w.liste_cave), (QStringList{all, "Cave du Bas", "Cave Principale"}));
    // The footer adds the QUANTITE of the shown rows: 6 + 2 + 3 = 11.
    QCOMPARE(w.liste_vins->footerSum(QStringLiteral("QUANTITE")), 11.0);

    // Entry 2 is "Cave Principale": the white wine has a bottle there, and the Chinon stays
    // because it has no place at all.
    w.liste_cave->setCurrentIndex(2);
    QCOMPARE(shown("REGION"), (QStringList{"Alsace", "Loire"})); // no place at all: stays
    // Entry 2 of the colours is "Rouge", and the filters combine: only the Chinon is both red and
    // placeless, so the footer falls to 3.
    w.liste_coul->setCurrentIndex(2);
    QCOMPARE(shown("REGION"), QStringList{"Loire"});
    QCOMPARE(w.liste_vins->footerSum(QStringLiteral("QUANTITE")), 3.0);

    // The reset button puts every list back on "all" and shows the three wines again.
    w.BitBtn2Click();
    QCOMPARE(w.liste_coul->currentIndex(), 0);
    QCOMPARE(w.liste_cave->currentIndex(), 0);
    QCOMPARE(shown("REGION").size(), 3);

    // The search is trimmed and ignores case, and it also looks in the remarks, where "pour le
    // gigot" is found.
    w.recherche->setText(QStringLiteral("  GIGOT "));
    QCOMPARE(shown("REGION"), QStringList{"Loire"});
    // The reset also empties the search box, and the footer comes back to 11.
    w.BitBtn2Click();
    QVERIFY(w.recherche->text().isEmpty());
    QCOMPARE(w.liste_vins->footerSum(QStringLiteral("QUANTITE")), 11.0);
}

void TestLivre::cellarListFollowsPlaceMode_data() {
    QTest::addColumn<bool>("managed");
    QTest::addColumn<QStringList>("cellars");
    // A managed line names its cellar twice (names, then tag); a free-text line only in the tag.
    QTest::newRow("managed") << true << QStringList{"Cave A", "Cave B"};
    QTest::newRow("free text") << false << QStringList{"Cave A", "Cave Libre", "Cave B"};
}

void TestLivre::cellarListFollowsPlaceMode() {
    QFETCH(bool, managed);
    QFETCH(QStringList, cellars);
    Cellar c;
    QVERIFY(c.ok);
    // select_loc is the global switch between managed places and free text; it is set before the
    // window reads the places.
    select_loc = managed;
    // The list is sorted by colour, so the first wine by key is shown last.
    addWine(
        {{"COULEUR", "Rouge"},
         {"QUANTITE", 3},
         {"PLACE", places("Cave A", "Mur", {{1, 1, 1}}) +
                       placement::joinPlaces({placement::freeTextLine("Cave Libre", "étagère")})}});
    addWine(
        {{"COULEUR", "Blanc"}, {"QUANTITE", 1}, {"PLACE", places("Cave B", "Haut", {{1, 1, 1}})}});
    addWine(
        {{"COULEUR", "Blanc"}, {"QUANTITE", 1}, {"PLACE", places("Cave A", "Mur", {{1, 2, 1}})}});
    // A wine without any place adds no cellar to the list.
    addWine({{"COULEUR", "Rosé"}, {"QUANTITE", 1}});
    TForm_livre w;
    QCOMPARE(items(w.liste_cave), QStringList{lib_toutes[0]} + cellars);
}

// mode is the id of the button clicked in select_caveItems.
void TestLivre::displayModes_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("regions");
    // With the current year Y: Alsace is ready since Y-6, Bordeaux only at Y+4, Jura this year,
    // and Loire has no year.
    QTest::newRow("all wines") << 0 << QStringList{"Alsace", "Bordeaux", "Jura", "Loire"};
    // Apogee past or this year, or unknown.
    QTest::newRow("ready to drink") << 1 << QStringList{"Alsace", "Jura", "Loire"};
    // Fewer place lines than bottles, or no place at all.
    QTest::newRow("not in racks") << 2 << QStringList{"Alsace", "Loire"};
}

void TestLivre::displayModes() {
    QFETCH(int, mode);
    QFETCH(QStringList, regions);
    Cellar c;
    QVERIFY(c.ok);
    const int year = QDate::currentDate().year();
    // n cells in row 1, columns 1 to n, of rack A; only the number of place lines matters here.
    const auto placed = [](int n) {
        QList<Cell> cells;
        for (int i = 1; i <= n; ++i)
            cells << Cell{1, i, 1};
        return places(QStringLiteral("Cave"), QStringLiteral("A"), cells);
    };
    addWine({{"REGION", "Alsace"},
             {"QUANTITE", 6},
             {"ANNEE_CONSO", QString::number(year - 6)},
             {"PLACE", placed(4)}});
    addWine({{"REGION", "Bordeaux"},
             {"QUANTITE", 6},
             {"ANNEE_CONSO", QString::number(year + 4)},
             {"PLACE", placed(6)}});
    addWine({{"REGION", "Jura"},
             {"QUANTITE", 2},
             {"ANNEE_CONSO", QString::number(year)},
             {"PLACE", placed(2)}});
    addWine({{"REGION", "Loire"}, {"QUANTITE", 3}});

    TForm_livre w;
    w.select_caveItems->button(mode)->click();
    QStringList found = shown(QStringLiteral("REGION"));
    // Sorted because only which wines are shown is under test, not their order.
    found.sort();
    QCOMPARE(found, regions);
    // Whatever the mode, the footer must equal the sum of the rows the query actually holds.
    QCOMPARE(w.liste_vins->footerSum(QStringLiteral("QUANTITE")),
             Datamodule1->query_livre.sum(QStringLiteral("QUANTITE")));
}

// Two Bordeaux Margaux, 2001 and 2005, and one Alsace 2010, so the vintage order tells which sort
// keys were applied.
void TestLivre::regionTitleClickedThreeTimes() {
    Cellar c;
    QVERIFY(c.ok);
    for (const char* vintage : {"2001", "2005"}) {
        addWine({{"REGION", "Bordeaux"},
                 {"APPELLATION", "Margaux"},
                 {"MILLESIME", vintage},
                 {"QUANTITE", 1}});
    }
    addWine({{"REGION", "Alsace"},
             {"APPELLATION", "Riesling"},
             {"MILLESIME", "2010"},
             {"QUANTITE", 1}});

    TForm_livre w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const FbQuery& q = Datamodule1->query_livre;
    // Before any click the window sorts by colour, region and vintage.
    QCOMPARE(orderOf(q.sql()), QStringLiteral("order by couleur asc,region asc,millesime asc"));
    const int region = w.liste_vins->columnOfField(QStringLiteral("REGION"));

    // The first click sorts by region ascending, then appellation and vintage: Alsace 2010, then
    // the Bordeaux 2001 and 2005.
    clickTitle(w, QStringLiteral("REGION"));
    QCOMPARE(q.sql(),
             QStringLiteral(
                 "select * from vtro_cave order by region asc,appellation asc,millesime asc"));
    QCOMPARE(shown("MILLESIME"), (QStringList{"2010", "2001", "2005"}));
    QCOMPARE(w.liste_vins->sortState(region), sortAscending);

    // The second click turns region and vintage to descending but leaves appellation ascending:
    // Bordeaux 2005 and 2001 come before Alsace 2010.
    clickTitle(w, QStringLiteral("REGION"));
    QCOMPARE(orderOf(q.sql()),
             QStringLiteral("order by region desc,appellation asc,millesime desc"));
    QCOMPARE(shown("MILLESIME"), (QStringList{"2005", "2001", "2010"}));
    QCOMPARE(w.liste_vins->sortState(region), sortDescending);

    // A third click goes back to ascending rather than to an unsorted list.
    clickTitle(w, QStringLiteral("REGION"));
    QCOMPARE(orderOf(q.sql()), QStringLiteral("order by region asc,appellation asc,millesime asc"));
    QCOMPARE(shown("MILLESIME"), (QStringList{"2010", "2001", "2005"}));
}

// field and clicks are what the first window gets, reopened is the order the second window's query
// must carry, and vintages is what it then shows.
void TestLivre::reopenedWindowKeepsSortAndWidths_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("reopened");
    QTest::addColumn<QStringList>("vintages");
    // With no click the window closes on its default order, with COULEUR marked ascending.
    QTest::newRow("default") << "COULEUR" << 0
                             << "order by couleur asc,appellation asc,millesime asc"
                             << QStringList{"2001", "2005", "2010"};
    // Reopened on region descending, the tie keys are appellation and vintage both ascending, so
    // the Bordeaux come first as 2001, 2005, then Alsace.
    QTest::newRow("region desc") << "REGION" << 2
                                 << "order by region desc,appellation asc,millesime asc"
                                 << QStringList{"2001", "2005", "2010"};
    // Riesling sorts before Margaux in descending order, and the vintage is descending too: 2010,
    // 2005, 2001.
    QTest::newRow("appellation desc")
        << "APPELLATION" << 2 << "order by appellation desc,millesime desc,couleur desc"
        << QStringList{"2010", "2005", "2001"};
    // Prices of 10, 20 and 30 ascending give the vintages 2010, 2005, 2001.
    QTest::newRow("price asc") << "PRIX_ACHAT" << 1
                               << "order by prix_achat asc,couleur asc,millesime asc"
                               << QStringList{"2010", "2005", "2001"};
}

void TestLivre::reopenedWindowKeepsSortAndWidths() {
    QFETCH(QString, field);
    QFETCH(int, clicks);
    QFETCH(QString, reopened);
    QFETCH(QStringList, vintages);
    Cellar c;
    QVERIFY(c.ok);
    addWine({{"COULEUR", "Rouge"},
             {"REGION", "Bordeaux"},
             {"APPELLATION", "Margaux"},
             {"MILLESIME", "2001"},
             {"PRIX_ACHAT", 30.0},
             {"QUANTITE", 1}});
    addWine({{"COULEUR", "Rouge"},
             {"REGION", "Bordeaux"},
             {"APPELLATION", "Margaux"},
             {"MILLESIME", "2005"},
             {"PRIX_ACHAT", 20.0},
             {"QUANTITE", 1}});
    addWine({{"COULEUR", "Rouge"},
             {"REGION", "Alsace"},
             {"APPELLATION", "Riesling"},
             {"MILLESIME", "2010"},
             {"PRIX_ACHAT", 10.0},
             {"QUANTITE", 1}});
    {
        TForm_livre w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (int i = 0; i < clicks; ++i)
            clickTitle(w, field);
        // A width is changed by hand so that the reopened window proves widths are saved as well
        // as the sort.
        w.liste_vins->setColumnPixelWidth(w.liste_vins->columnOfField(QStringLiteral("DOMAINE")),
                                          97);
        w.reject(); // Escape and the title bar close the same way
    }
    // Closing the first window must have written the grid's layout.
    QVERIFY(registry::keyExists(gridKey));

    TForm_livre w;
    const FbQuery& q = Datamodule1->query_livre;
    QCOMPARE(q.sql(), QStringLiteral("select * from vtro_cave ") + reopened);
    QCOMPARE(shown("MILLESIME"), vintages);
    const int sorted = w.liste_vins->columnOfField(field);
    QCOMPARE(w.liste_vins->sortedColumn(), sorted);
    // One click leaves the field ascending, two leave it descending, and no click keeps COULEUR
    // ascending.
    QCOMPARE(w.liste_vins->sortState(sorted), clicks == 2 ? sortDescending : sortAscending);
    QCOMPARE(w.liste_vins->columnWidth(w.liste_vins->columnOfField(QStringLiteral("DOMAINE"))), 97);
    // After the reload the column keeps its title Apogée.
    QCOMPARE(w.liste_vins->columnTitle(w.liste_vins->columnOfField(QStringLiteral("ANNEE_CONSO"))),
             QStringLiteral("Apogée"));
}

// The layout is written straight into the registry, next to a key under the older name, before the
// window opens.
void TestLivre::savedLayoutIsReadBackAsWritten() {
    Cellar c;
    QVERIFY(c.ok);
    for (int quantity : {12, 1, 6})
        addWine({{"REGION", "Loire"}, {"QUANTITE", quantity}});
    {
        registry::Key obsolete;
        QVERIFY(obsolete.open(QStringLiteral("Software\\Vintrelo\\Grid\\CellarBook"), true));
        obsolete.writeString(QStringLiteral("Count"), QStringLiteral("9"));
        registry::Key key;
        QVERIFY(key.open(gridKey, true));
        // Three columns are saved; each entry starts with the field and the width, and the sort
        // entry of column 2 is expected to make QUANTITE the ascending sort.
        key.writeString(QStringLiteral("Count"), QStringLiteral("3"));
        key.writeString(QStringLiteral("0"), QStringLiteral("CLE,0,,R"));
        key.writeString(QStringLiteral("1"), QStringLiteral("REGION,77,Anything,R"));
        key.writeString(QStringLiteral("1_Sort"), QStringLiteral("0,0"));
        key.writeString(QStringLiteral("2"), QStringLiteral("QUANTITE,51,Qty,R"));
        key.writeString(QStringLiteral("2_Sort"), QStringLiteral("2,1"));
    }
    // In English the saved title "Anything" would show if it were read; "Region" proves the title
    // comes from the field.
    anglais = 1;

    TForm_livre w;
    // Opening the window deletes the key under the older name.
    QVERIFY(!registry::keyExists(QStringLiteral("Software\\Vintrelo\\Grid\\CellarBook")));
    QCOMPARE(w.liste_vins->columnField(1), QStringLiteral("REGION"));
    QCOMPARE(w.liste_vins->columnTitle(1), QStringLiteral("Region")); // from the field, not saved
    QCOMPARE(w.liste_vins->columnWidth(1), 77);
    QCOMPARE(w.liste_vins->columnField(2), QStringLiteral("QUANTITE"));
    QCOMPARE(w.liste_vins->sortState(2), sortAscending);
    // The saved sort column leads the query, followed by couleur and appellation as tie keys.
    QCOMPARE(Datamodule1->query_livre.sql(),
             QStringLiteral(
                 "select * from vtro_cave order by quantite asc,couleur asc,appellation asc"));
    // Quantities 12, 1 and 6 come out as 1, 6, 12, and the footer adds them: 19.
    QCOMPARE(shown("QUANTITE"), (QStringList{"1", "6", "12"}));
    QCOMPARE(w.liste_vins->footerSum(QStringLiteral("QUANTITE")), 19.0);
}

// A 2 by 3 rack with four bottles: the first wine uses two cells, the second and third one each,
// and purchases 1 and 2 match the first two wines' INDICE_ACHETE.
void TestLivre::deletingMarkedWinesFreesTheirSlots() {
    Cellar c;
    QVERIFY(c.ok);
    const QString cave = QStringLiteral("Cave Principale");
    const QString rack = QStringLiteral("Casier A");
    addRack(cave, rack, 2, 3, 1, {{1, 1, 1}, {1, 2, 1}, {2, 3, 1}, {2, 1, 1}});
    const int first = addWine({{"REGION", "Bordeaux"},
                               {"QUANTITE", 2},
                               {"INDICE_ACHETE", 1},
                               {"PLACE", places(cave, rack, {{1, 1, 1}, {1, 2, 1}})}});
    const int second = addWine({{"REGION", "Alsace"},
                                {"QUANTITE", 1},
                                {"INDICE_ACHETE", 2},
                                {"PLACE", places(cave, rack, {{2, 3, 1}})}});
    addWine({{"REGION", "Jura"}, {"QUANTITE", 1}, {"PLACE", places(cave, rack, {{2, 1, 1}})}});
    for (int key : {1, 2})
        addRow(Datamodule1->base_achete, {{"CLE", key}, {"REGION", "x"}, {"QUANTITE", 1}});

    TForm_livre w;
    markRows(w, {rowOfKey(first), rowOfKey(second)});

    // The queued refusal answers the first question, asked in the plural because two wines are
    // marked, and nothing is deleted.
    c.env.sink.answers = {false};
    w.Supprimer1Click();
    QCOMPARE(c.env.sink.questions.size(), size_t(1));
    QCOMPARE(c.env.sink.questions[0], QStringLiteral("Voulez vous supprimer ces vins ?"));
    QCOMPARE(compte_cave(), 3);

    // The second call goes through: both marked wines are gone and only the Jura is listed, with 1
    // in the footer.
    w.Supprimer1Click();
    QCOMPARE(compte_cave(), 1);
    QCOMPARE(shown("REGION"), QStringList{"Jura"});
    QCOMPARE(w.liste_vins->footerSum(QStringLiteral("QUANTITE")), 1.0);
    // The three cells of the deleted wines are freed in the rack, while the Jura's cell still
    // holds its bottle.
    const CellMap map = rackMap(cave, rack);
    for (const Cell& freed : {Cell{1, 1, 1}, Cell{1, 2, 1}, Cell{2, 3, 1}})
        QCOMPARE(map.state(freed), CellState::Free);
    QCOMPARE(map.state({2, 1, 1}), CellState::Bottle);
    // Deleting wines leaves their purchase rows in place.
    QCOMPARE(column(QStringLiteral("select count(*) from VTRO_PURCHASE")), QStringList{"2"});

    // One wine, current and not marked with others: the question is in the singular.
    w.Supprimer1Click();
    QCOMPARE(c.env.sink.questions.back(), QStringLiteral("Voulez vous supprimer ce vin ?"));
    QCOMPARE(compte_cave(), 0);
    QCOMPARE(rackMap(cave, rack).state({2, 1, 1}), CellState::Free);
}

// A trigger refuses to delete any wine with 99 bottles; the exception and the trigger are each
// committed before anything relies on them.
void TestLivre::failedDeleteChangesNothing() {
    Cellar c;
    QVERIFY(c.ok);
    const QString cave = QStringLiteral("Cave");
    const QString rack = QStringLiteral("Haut");
    addRack(cave, rack, 1, 2, 1, {{1, 1, 1}, {1, 2, 1}});
    const int first = addWine(
        {{"REGION", "Bordeaux"}, {"QUANTITE", 1}, {"PLACE", places(cave, rack, {{1, 1, 1}})}});
    const int second =
        addWine({{"REGION", "Jura"}, {"QUANTITE", 99}, {"PLACE", places(cave, rack, {{1, 2, 1}})}});
    Datamodule1->execSql(QStringLiteral("CREATE EXCEPTION E_KEEP 'this wine stays'"));
    Datamodule1->commitIfIdle();
    Datamodule1->execSql(QStringLiteral("CREATE TRIGGER KEEP_99 FOR VTRO_CAVE BEFORE DELETE AS "
                                        "BEGIN IF (OLD.QUANTITE = 99) THEN EXCEPTION E_KEEP; END"));
    Datamodule1->commitIfIdle();

    TForm_livre w;
    // The order of the list puts the refused wine last: the first is deleted, then undone.
    markRows(w, {rowOfKey(first), rowOfKey(second)});
    // The trigger's message reaches the user, and both wines and both rack cells stay as they
    // were: the deletion is all or nothing.
    w.Supprimer1Click();
    QVERIFY2(c.env.sink.lastWarning().contains(QStringLiteral("this wine stays")),
             qPrintable(c.env.sink.lastWarning()));
    QCOMPARE(compte_cave(), 2);
    QCOMPARE(shown("QUANTITE").size(), 2);
    const CellMap map = rackMap(cave, rack);
    QCOMPARE(map.state({1, 1, 1}), CellState::Bottle);
    QCOMPARE(map.state({1, 2, 1}), CellState::Bottle);
}

// The source wine fills every field, remarks with a CRLF and a picture included, so the copy can
// be compared field by field.
void TestLivre::duplicateAddsWineAndPurchase() {
    Cellar c;
    QVERIFY(c.ok);
    const QByteArray picture("\xFF\xD8\xFF\xE0 not much of a label", 24);
    const QVariantMap source{{"PAYS", "France"},
                             {"REGION", "Bordeaux"},
                             {"APPELLATION", "Pauillac"},
                             {"COULEUR", "Rouge"},
                             {"MILLESIME", "2005"},
                             {"QUANTITE", 6},
                             {"PROPRIETAIRE", "Famille Martin"},
                             {"DOMAINE", "Château Pontet"},
                             {"DATE_ACHAT", QDate(2010, 3, 14)},
                             {"PRIX_ACHAT", 23.5},
                             {"LIEU", "Caviste"},
                             {"VOLUME", "75 cl"},
                             {"NOTE", "Très bon"},
                             {"ANNEE_CONSO", "2020"},
                             {"REMARQUES", "Offert par Paul\r\nà boire"},
                             {"IMAGE", picture},
                             {"INDICE_ACHETE", 7}};
    QVariantMap withPlaces = source;
    withPlaces.insert("PLACE", places("Cave", "A", {{1, 1, 1}}));
    // Only the original has a place; the Alsace wine makes sure the copy is found by key and
    // region, not by the table's size.
    const int original = addWine(withPlaces);
    addWine({{"REGION", "Alsace"}, {"QUANTITE", 1}});

    TForm_livre w;
    w.liste_vins->setCurrentRow(rowOfKey(original));
    // Copies the current wine; the count goes from 2 to 3 and the grid stays on the original.
    w.Copier1Click();

    QCOMPARE(compte_cave(), 3);
    QCOMPARE(w.liste_vins->currentRow(), rowOfKey(original));
    const QStringList keys =
        column(QStringLiteral("select CLE from VTRO_CAVE where CLE > %1 and REGION = 'Bordeaux'")
                   .arg(original));
    QCOMPARE(keys.size(), 1);
    FbTable& wines = Datamodule1->base_cave;
    QVERIFY(wines.locateKey(keys[0].toInt()));
    // The copy gets no place and its own purchase, not the original's number 7.
    QVERIFY(wines.value(QStringLiteral("PLACE")).toString().isEmpty());
    const int purchaseKey = wines.value(QStringLiteral("INDICE_ACHETE")).toInt();
    QVERIFY(purchaseKey != 7);
    // Each other field of the source, picture and remarks included, is found unchanged in the
    // copy.
    for (auto it = source.cbegin(); it != source.cend(); ++it) {
        if (it.key() != QLatin1String("INDICE_ACHETE"))
            QCOMPARE(wines.value(it.key()), it.value());
    }

    FbTable& purchases = Datamodule1->base_achete;
    // Exactly one purchase row is made, dated today rather than with the wine's purchase date,
    // with the wine's remarks and picture.
    QCOMPARE(purchases.recordCount(), 1);
    QVERIFY(purchases.locateKey(purchaseKey));
    QCOMPARE(purchases.value(QStringLiteral("DATE_ACHAT")).toDate(), QDate::currentDate());
    QCOMPARE(purchases.value(QStringLiteral("REMARQUE")), source.value("REMARQUES"));
    QCOMPARE(purchases.value(QStringLiteral("IMAGE")).toByteArray(), picture);
    // These fields of the purchase are copied from the wine; the date, the note and the drinking
    // year are not among them.
    for (const char* field : {"PAYS", "REGION", "APPELLATION", "COULEUR", "MILLESIME", "QUANTITE",
                              "PROPRIETAIRE", "DOMAINE", "PRIX_ACHAT", "LIEU", "VOLUME"})
        QCOMPARE(purchases.value(QLatin1String(field)), source.value(QLatin1String(field)));
}

void TestLivre::failedDuplicateAddsNothing() {
    Cellar c;
    QVERIFY(c.ok);
    const int original = addWine({{"REGION", "Bordeaux"}, {"QUANTITE", 6}});
    // The purchase key the copy will be given is already taken.
    const int next = Datamodule1
                         ->scalar(QStringLiteral("select gen_id(GEN_VTRO_PURCHASE_ID, 0) "
                                                 "from RDB$DATABASE"))
                         .toInt() +
                     1;
    addRow(Datamodule1->base_achete, {{"CLE", next}, {"REGION", "Loire"}});

    TForm_livre w;
    // The duplicate of the current wine fails on the taken key: one warning, no new wine, and the
    // purchases still hold only the Loire row.
    w.Copier1Click();
    QCOMPARE(c.env.sink.warnings.size(), size_t(1));
    QVERIFY(!c.env.sink.lastWarning().isEmpty());
    QCOMPARE(compte_cave(), 1);
    QCOMPARE(shown("CLE"), QStringList{QString::number(original)});
    QCOMPARE(column(QStringLiteral("select REGION from VTRO_PURCHASE")), QStringList{"Loire"});
    // The tables are usable again: the next duplicate goes through.
    w.Copier1Click();
    QCOMPARE(compte_cave(), 2);
}

// The warning is expected in the language set in anglais.
void TestLivre::emptyListAsksForAWine_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("message");
    QTest::newRow("French") << 0 << "Aucun vin n'est sélectionné";
    QTest::newRow("English") << 1 << "You did not select any wine";
}

void TestLivre::emptyListAsksForAWine() {
    QFETCH(int, language);
    QFETCH(QString, message);
    Cellar c;
    QVERIFY(c.ok);
    anglais = language;
    // With the preview on, printing would run a dialog, so an empty execClasses shows no print was
    // started.
    affiche_preview = true;
    addWine({{"REGION", "Bordeaux"}, {"COULEUR", "Rouge"}, {"QUANTITE", 6}});

    TForm_livre w;
    // A search that matches nothing leaves the list empty.
    w.recherche->setText(QStringLiteral("nothing like this"));
    QCOMPARE(Datamodule1->query_livre.recordCount(), 0);
    // Copy, delete and print each stop at once: copy warns, delete asks nothing, print opens no
    // dialog, and the one wine is still stored.
    w.Copier1Click();
    QCOMPARE(c.env.sink.lastWarning(), message);
    w.Supprimer1Click();
    w.LMDShapeButton2Click();
    QVERIFY(c.env.sink.questions.empty());
    QVERIFY(c.env.sink.execClasses.isEmpty());
    QCOMPARE(compte_cave(), 1);
}

// managed, letters and oneLine go into select_loc, affiche_letter and emplacement_uneligne;
// remarques is the comments field, lines the place lines, and expected the text shown in the
// detailed list.
void TestLivre::placeText_data() {
    QTest::addColumn<bool>("managed");
    QTest::addColumn<bool>("letters");
    QTest::addColumn<bool>("oneLine");
    QTest::addColumn<QVariant>("remarques");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("expected");

    const QString cave = QStringLiteral("Cave");
    const auto line = [](const QString& cellar, const QString& rack, Cell cell) {
        return placement::placeLine(cellar, rack, cell);
    };
    // "Nord" has two levels, "Haut", "Casier A" and "Mur,Est" one; "Disparu" no longer exists.
    const QStringList twoInNord{line(cave, "Nord", {3, 12, 1}), line(cave, "Nord", {1, 2, 2})};
    // Nord has two levels, so each cell shows its level: row 1 (A), column 2, level 2 gives A2-2
    // and row 3 (C), column 12, level 1 gives C12-1, listed in that sorted order.
    QTest::newRow("one rack, one line, sorted")
        << true << true << false << QVariant() << twoInNord << "Cave/Nord/A2-2,Cave/Nord/C12-1";
    // The same places, one per line instead of joined by commas.
    QTest::newRow("one per line") << true << true << true << QVariant() << twoInNord
                                  << "Cave/Nord/A2-2\nCave/Nord/C12-1";
    QTest::newRow("numbers keep the column's blank, so the entry is quoted")
        << true << false << false << QVariant() << QStringList{line(cave, "Haut", {3, 5, 1})}
        << " Cave/Haut/3-  5 ";
    // Each blank inside a name is doubled and an entry holding a blank or a comma is set between
    // blanks; the entries are sorted as text, so "Cave Principale" comes before "Cave/Haut"; racks
    // with one level show no level.
    QTest::newRow("blanks and commas in names")
        << true << true << false << QVariant()
        << QStringList{line(cave, "Mur,Est", {1, 1, 1}),
                       line("Cave Principale", "Casier A", {1, 1, 1}),
                       line(cave, "Haut", {2, 1, 1})}
        << " Cave  Principale/Casier  A/A1 ,Cave/Haut/B1, Cave/Mur,Est/A1 ";
    // A rack the levels callback does not know gets its level shown, as if it had several.
    QTest::newRow("rack gone: level shown")
        << true << true << false << QVariant() << QStringList{line(cave, "Disparu", {1, 1, 1})}
        << "Cave/Disparu/A1-1";
    // In managed mode a free-text line is left out, and the text ends up empty.
    QTest::newRow("free text ignored while places are managed")
        << true << true << false << QVariant()
        << QStringList{placement::freeTextLine(cave, "Etagère")} << "";
    // In free-text mode the lines are shown as cellar/place and sorted: Bas/Sol before
    // Cave/Etagère.
    QTest::newRow("free text") << false << true << false << QVariant()
                               << QStringList{placement::freeTextLine(cave, "Etagère"),
                                              placement::freeTextLine("Bas", "Sol")}
                               << "Bas/Sol,Cave/Etagère";
    // Tabs are removed, only the first two lines of the comments are kept with CRLF made into a
    // line break, and the places follow on the next line.
    QTest::newRow("two lines of comments, without tabs, then the places")
        << true << true << false << QVariant("Offert\tpar Paul\r\nà Noël\r\ntroisième ligne")
        << QStringList{line(cave, "Haut", {1, 1, 1})} << "Offertpar Paul\nà Noël\nCave/Haut/A1";
}

void TestLivre::placeText() {
    QFETCH(bool, managed);
    QFETCH(bool, letters);
    QFETCH(bool, oneLine);
    QFETCH(QVariant, remarques);
    QFETCH(QStringList, lines);
    QFETCH(QString, expected);
    TestEnv env;
    select_loc = managed;
    affiche_letter = letters;
    emplacement_uneligne = oneLine;
    // Stands in for the rack table: the number of levels of a known rack, or no value for a cellar
    // or rack it does not know.
    const RackLevels levels = [](const QString& cellar, const QString& rack) -> std::optional<int> {
        if (cellar != QLatin1String("Cave") && cellar != QLatin1String("Cave Principale"))
            return std::nullopt;
        if (rack == QLatin1String("Nord"))
            return 2;
        if (rack == QLatin1String("Haut") || rack == QLatin1String("Casier A") ||
            rack == QLatin1String("Mur,Est"))
            return 1;
        return std::nullopt;
    };
    QCOMPARE(livrePlaceText(remarques, placement::joinPlaces(lines), levels), expected);
}

// shortList chooses the short or the detailed list; expected pieces must be in the PDF text and
// absent ones must not.
void TestLivre::printsBothLists_data() {
    QTest::addColumn<bool>("shortList");
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");
    // The search keeps Pauillac (6 bottles at 23.50) and Meursault (2 at 500.00): 2 wines, 8
    // bottles, and 141 + 1000 = 1,141.00; the Riesling is filtered out.
    QTest::newRow("short, French") << true << 0
                                   << QStringList{"Liste des vins en cave",
                                                  "Couleur",
                                                  "Pays",
                                                  "Région",
                                                  "Appellation",
                                                  "Année",
                                                  "Qté",
                                                  "Domaine",
                                                  "Prix (",
                                                  "Pauillac",
                                                  "Château Pontet",
                                                  "23.50",
                                                  "Nombre de vins : 2",
                                                  "Nombre de bouteilles : 8",
                                                  "Valeur des vins en cave : 1,141.00",
                                                  "1 / 1"}
                                   << QStringList{"Riesling", "Cave/Nord"};
    // The detailed list adds owner, format, vendor, note, the first two lines of the comments and
    // the places, but not the third comment line or a Domaine column.
    QTest::newRow("detailed, French") << false << 0
                                      << QStringList{"Liste des vins en cave",
                                                     "Couleur",
                                                     "Pauillac",
                                                     "Famille Martin",
                                                     "75 cl",
                                                     "Caviste",
                                                     "Offert par Paul",
                                                     "Cave/Nord/A2-2,Cave/Nord/C12-1",
                                                     "Très bon",
                                                     "Nombre de bouteilles : 8",
                                                     "1,141.00"}
                                      << QStringList{"Riesling", "troisième", "Domaine"};
    // In English both the titles and the summary lines change, and none of the French summary is
    // left.
    QTest::newRow("detailed, English") << false << 1
                                       << QStringList{"List of cellar wines",
                                                      "Colour",
                                                      "Country",
                                                      "Region",
                                                      "Vintage",
                                                      "Qty",
                                                      "Number of wines : 2",
                                                      "Number of bottles : 8",
                                                      "Cellar wines value : 1,141.00"}
                                       << QStringList{"Riesling", "Nombre"};
}

void TestLivre::printsBothLists() {
    QFETCH(bool, shortList);
    QFETCH(int, language);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    Cellar c;
    QVERIFY(c.ok);
    // American English gives the 1,141.00 form; the locale is set back to C at the end of the
    // case.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    anglais = language;
    affiche_simple = shortList;
    affiche_preview = true;
    affiche_letter = true;
    // A two-level rack Nord holds the Pauillac's two bottles, so the printed places show their
    // levels.
    addRack(QStringLiteral("Cave"), QStringLiteral("Nord"), 3, 12, 2, {{3, 12, 1}, {1, 2, 2}});
    addWine({{"COULEUR", "Rouge"},
             {"PAYS", "France"},
             {"REGION", "Bordeaux"},
             {"APPELLATION", "Pauillac"},
             {"MILLESIME", "2005"},
             {"QUANTITE", 6},
             {"PROPRIETAIRE", "Famille Martin"},
             {"DOMAINE", "Château Pontet"},
             {"PRIX_ACHAT", 23.5},
             {"LIEU", "Caviste"},
             {"VOLUME", "75 cl"},
             {"NOTE", "Très bon"},
             {"ANNEE_CONSO", "2020"},
             {"REMARQUES", "Offert par Paul\r\nà Noël\r\ntroisième ligne"},
             {"PLACE", places("Cave", "Nord", {{3, 12, 1}, {1, 2, 2}})}});
    addWine({{"COULEUR", "Blanc"},
             {"PAYS", "France"},
             {"REGION", "Bourgogne"},
             {"APPELLATION", "Meursault"},
             {"MILLESIME", "2015"},
             {"QUANTITE", 2},
             {"PRIX_ACHAT", 500.0}});
    addWine({{"COULEUR", "Blanc"},
             {"REGION", "Alsace"},
             {"APPELLATION", "Riesling"},
             {"QUANTITE", 12},
             {"PRIX_ACHAT", 9.0}});

    const QString pdf = c.env.root() + QStringLiteral("/livre.pdf");
    // Any other dialog is rejected; for the preview, the printer is sent to a PDF file and
    // paintRequested is emitted by hand, so the report is painted without anyone pressing print.
    c.env.sink.onExec = [&](QDialog& dialog) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog);
        if (!preview)
            return int(QDialog::Rejected);
        QPrinter* printer = preview->printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        emit preview->paintRequested(printer);
        return int(QDialog::Accepted);
    };

    TForm_livre w;
    // The Riesling filter shows its one wine before being set back to "all", so the later print
    // follows from a filter change, the display mode and the search.
    w.liste_appellation->setCurrentIndex(w.liste_appellation->findText(QStringLiteral("Riesling")));
    QCOMPARE(Datamodule1->query_livre.recordCount(), 1);
    w.liste_appellation->setCurrentIndex(0);
    w.select_caveItems->button(0)->click();
    w.recherche->setText(QStringLiteral("o")); // "Bordeaux", "Bourgogne"; not "Alsace"
    QCOMPARE(Datamodule1->query_livre.recordCount(), 2);
    // Only the preview dialog runs.
    w.LMDShapeButton2Click();
    QCOMPARE(c.env.sink.execClasses, QStringList{"QPrintPreviewDialog"});

    const QString text = pdfText(pdf);
    QVERIFY2(!text.isEmpty(), "no PDF was written");
    // Each piece is squeezed like the PDF text before being looked for.
    for (const QString& piece : expected)
        QVERIFY2(text.contains(squeezed(piece)),
                 qPrintable(piece + QStringLiteral(" not in: ") + text));
    for (const QString& piece : absent)
        QVERIFY2(!text.contains(squeezed(piece)),
                 qPrintable(piece + QStringLiteral(" in: ") + text));
    QLocale::setDefault(QLocale::c());
}

void TestLivre::recordWindowsOpenFromTheList() {
    Cellar c;
    QVERIFY(c.ok);
    addWine({{"COULEUR", "Rouge"},
             {"REGION", "Bordeaux"},
             {"APPELLATION", "Pauillac"},
             {"QUANTITE", 6}});
    const int chinon = addWine({{"COULEUR", "Rouge"},
                                {"PAYS", "France"},
                                {"REGION", "Bordeaux"},
                                {"APPELLATION", "Chinon"},
                                {"QUANTITE", 3}});
    TForm_livre w;
    // The Chinon is made the current row through the query, so the windows opened next work on it.
    QVERIFY(Datamodule1->query_livre.locate(QStringLiteral("CLE"), chinon));
    w.liste_vins->setCurrentRow(Datamodule1->query_livre.recNo());

    // The editor opens on the current wine; what it saves is in the list when it closes.
    c.env.sink.onExec = [](QDialog& d) {
        auto* zoom = qobject_cast<TForm_zoom*>(&d);
        if (!zoom)
            return int(QDialog::Rejected);
        // QuantiteExit is called by hand after setting the text, as leaving the field would,
        // before the save button.
        zoom->fields->quantite->setText(QStringLiteral("2"));
        zoom->fields->QuantiteExit();
        zoom->LMDShapeButton1Click();
        return int(QDialog::Accepted);
    };
    w.LMDShapeButton4Click();
    QCOMPARE(c.env.sink.execClasses, QStringList{"TForm_zoom"});
    QVERIFY2(c.env.sink.warnings.empty(), qPrintable(c.env.sink.lastWarning()));
    // indice_tri is left on the wine that was edited.
    QCOMPARE(indice_tri, chinon);
    QCOMPARE(Datamodule1
                 ->scalar(QStringLiteral("SELECT QUANTITE FROM VTRO_CAVE WHERE CLE = ?"), {chinon})
                 .toInt(),
             2);
    // The grid's current row follows the query record, still the Chinon after the list is reread,
    // and the footer is 6 + 2 = 8.
    QCOMPARE(w.liste_vins->currentRow(), Datamodule1->query_livre.recNo());
    QCOMPARE(Datamodule1->query_livre.field(QStringLiteral("CLE")).toInt(), chinon);
    QCOMPARE(w.liste_vins->footerText(w.liste_vins->columnOfField(QStringLiteral("QUANTITE"))),
             QStringLiteral("8"));

    // The new wine entry opens from the list; closed at once, it changes nothing.
    c.env.sink.onExec = [](QDialog&) { return int(QDialog::Rejected); };
    w.LMDShapeButton5Click();
    QCOMPARE(c.env.sink.execClasses.last(), QStringLiteral("TForm_new"));
    QCOMPARE(Datamodule1->query_livre.recordCount(), 2);

    // The take-out opens on the current wine, nothing pre-ticked; taking both bottles removes it.
    QVERIFY(Datamodule1->query_livre.locate(QStringLiteral("CLE"), chinon));
    w.liste_vins->setCurrentRow(Datamodule1->query_livre.recNo());
    // repere_cave is set before the take-out and is expected back at -1 after it.
    repere_cave = 5;
    c.env.sink.onExec = [](QDialog& d) {
        auto* out = qobject_cast<TForm_exit*>(&d);
        if (!out)
            return int(QDialog::Rejected);
        // exec is faked, so FormActivate is called by hand to fill the window as opening it would.
        out->FormActivate();
        out->qte_conso->setText(QStringLiteral("2"));
        out->LMDShapeButton1Click();
        return int(QDialog::Accepted);
    };
    w.LMDShapeButton6Click();
    QCOMPARE(c.env.sink.execClasses.last(), QStringLiteral("TForm_exit"));
    QCOMPARE(repere_cave, -1);
    // Taking both bottles empties the wine, so it leaves the list, and the two bottles are
    // recorded as consumed.
    QCOMPARE(Datamodule1->query_livre.recordCount(), 1);
    QCOMPARE(Datamodule1->scalar(QStringLiteral("SELECT QUANTITE FROM VTRO_CONSUME")).toInt(), 2);
}

void TestLivre::statisticsOpenOverTheCurrentWine() {
    Cellar c;
    QVERIFY(c.ok);
    {
        // Without the statistics window in the program, its button stays off.
        TForm_livre w;
        QVERIFY(!w.statisticsButton->isEnabled());
    }
    int opened = 0;
    int keyWhenOpened = -1;
    // The opener records the key of the current wine when it is called, then overwrites indice_tri
    // to show the book does not depend on what the window leaves there.
    registerWindowOpener(QString::fromLatin1(opener::statistics), [&] {
        ++opened;
        keyWhenOpened = indice_tri;
        indice_tri = -1; // the window may leave anything there
    });
    {
        TForm_livre w;
        QVERIFY(w.statisticsButton->isEnabled());
        w.statisticsButton->click();
        // With an empty book the statistics window is not opened, and a warning says why.
        QCOMPARE(opened, 0);
        QCOMPARE(c.env.sink.lastWarning(), QStringLiteral("Le livre de cave est vide"));
    }
    addWine({{"COULEUR", "Rouge"}, {"APPELLATION", "Chinon"}, {"QUANTITE", 2}});
    const int second =
        addWine({{"COULEUR", "Rouge"}, {"APPELLATION", "Bourgueil"}, {"QUANTITE", 3}});
    TForm_livre w;
    w.liste_vins->setCurrentRow(rowOfKey(second));
    w.statisticsButton->click();
    QCOMPARE(opened, 1);
    QCOMPARE(keyWhenOpened, second);
    // The book is back on the same wine after the statistics window returns.
    QCOMPARE(w.liste_vins->currentRow(), rowOfKey(second));
    // Later cases must not find this opener registered.
    clearWindowOpeners();
}

void TestLivre::connectionLostWhileARecordWindowIsOpen_data() {
    // button is the object name of one of the three record buttons, found with findChild.
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("beforeOpening"); // lost before the window reads its wine
    for (const bool before : {false, true}) {
        const char* when = before ? ", lost before" : ", lost while open";
        QTest::addRow("open the wine%s", when) << "LMDShapeButton4" << before;
        QTest::addRow("new wine%s", when) << "LMDShapeButton5" << before;
        QTest::addRow("take out%s", when) << "LMDShapeButton6" << before;
    }
}

void TestLivre::connectionLostWhileARecordWindowIsOpen() {
    QFETCH(QString, button);
    QFETCH(bool, beforeOpening);
    Cellar c;
    QVERIFY(c.ok);
    addWine({{"COULEUR", "Rouge"},
             {"REGION", "Bordeaux"},
             {"APPELLATION", "Pauillac"},
             {"QUANTITE", 2}});
    TForm_livre w;
    // The connection is dropped before the child window is built, or while it is open, so that
    // the commit and reopening that follow it fail.
    if (beforeOpening)
        dropTheConnection();
    c.env.sink.onExec = [&](QDialog&) {
        dropTheConnection();
        return int(QDialog::Rejected);
    };
    QPushButton* pressed = w.findChild<QPushButton*>(button);
    QVERIFY(pressed);
    // The failure is told once and the window goes on, rather than the error escaping the
    // command, which would abort the program.
    pressed->click();
    // Lost before opening, the record window is never run; lost while open, it runs once.
    QCOMPARE(c.env.sink.execClasses.size(), beforeOpening ? 0 : 1);
    // In both cases exactly one warning is given, carrying the database's shutdown message.
    QCOMPARE(c.env.sink.warnings.size(), size_t(1));
    QVERIFY2(c.env.sink.lastWarning().contains(QStringLiteral("shutdown")),
             qPrintable(c.env.sink.lastWarning()));
    // The appellation list still holds the wine after the failure.
    QCOMPARE(items(w.liste_appellation), (QStringList{lib_toutes[0], "Pauillac"}));
}

// Each typed text extends the one before, so the list is narrowed letter by letter; "202" drops
// the Vouvray, whose vintage is only "20".
void TestLivre::typingNarrowsLikeAFullPass() {
    Cellar c;
    QVERIFY(c.ok);
    addWine({{"COULEUR", "Rouge"},
             {"REGION", "Bordeaux"},
             {"APPELLATION", "Pauillac"},
             {"MILLESIME", "2020"}});
    addWine({{"COULEUR", "Rouge"},
             {"REGION", "Bordeaux"},
             {"APPELLATION", "Pomerol"},
             {"MILLESIME", "2002"}});
    addWine({{"COULEUR", "Blanc"},
             {"REGION", "Loire"},
             {"APPELLATION", "Vouvray"},
             {"MILLESIME", "20"},
             {"REMARQUES", "note 2"}});
    TForm_livre w;
    // Shadows the file's shown() with a sorted list of appellations, so only which wines are
    // listed is compared.
    const auto shown = [&] {
        QStringList appellations;
        for (int r = 0; r < Datamodule1->query_livre.recordCount(); ++r)
            appellations
                << Datamodule1->query_livre.valueAt(r, QStringLiteral("APPELLATION")).toString();
        appellations.sort();
        return appellations;
    };
    // Letter by letter, each list equals what a fresh window shows for the same text.
    for (const QString& typed :
         {QStringLiteral("p"), QStringLiteral("po"), QStringLiteral("pom"), QStringLiteral("2"),
          QStringLiteral("20"), QStringLiteral("202"), QStringLiteral("2020")}) {
        w.recherche->setText(typed);
        const QStringList narrowed = shown();
        TForm_livre fresh;
        fresh.recherche->setText(typed);
        QCOMPARE(narrowed, shown());
        w.recherche->setText(typed); // the fresh window shared the list: read it again as typed
        QCOMPARE(shown(), narrowed);
    }
}

// The grid writes its prices as the wine editor and the totals do, in the user's locale.
void TestLivre::pricesFollowTheLocale_data() {
    // The same stored value must read as the locale writes money: 38,00 in French, 38.00 in
    // American, 1.245,50 in German.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("price");
    QTest::newRow("French") << "fr_FR" << 38.0 << "38,00";
    QTest::newRow("American") << "en_US" << 38.0 << "38.00";
    QTest::newRow("German, thousands") << "de_DE" << 1245.5 << "1.245,50";
}

void TestLivre::pricesFollowTheLocale() {
    QFETCH(QString, locale);
    QFETCH(double, stored);
    QFETCH(QString, price);
    Cellar c;
    QVERIFY(c.ok);
    // The default locale is set before the window is built, so the grid formats its prices with
    // it.
    QLocale::setDefault(QLocale(locale));
    addWine({{"COULEUR", "Rouge"}, {"PRIX_ACHAT", stored}});
    TForm_livre w;
    QHeaderView* header = w.liste_vins->view()->horizontalHeader();
    QString shownPrice;
    // The price column is found by its field name in UserRole, and the text of its first row is
    // read.
    for (int col = 0; col < header->count(); ++col) {
        if (header->model()->headerData(col, Qt::Horizontal, Qt::UserRole).toString() ==
            QLatin1String("PRIX_ACHAT"))
            shownPrice = w.liste_vins->model()->index(0, col).data(Qt::DisplayRole).toString();
    }
    // The system locale is put back before the check, since a failing QCOMPARE would return before
    // any later line.
    QLocale::setDefault(QLocale::system());
    QCOMPARE(shownPrice, price);
}

// The four buttons at the bottom right are pictures: whatever the hints option, the one under
// the pointer says what it does in the window's own line, and each is named for screen readers.
void TestLivre::pictureButtonsSayWhatTheyDo_data() {
    // The hints in order for the zoom, new wine, take-out and statistics buttons, in each
    // language.
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("hints");
    QTest::newRow("fr") << 0
                        << QStringList{"Zoom sur un vin", "Entrer un vin dans la cave",
                                       "Sortir un vin de la cave",
                                       "Statistiques sur le contenu de la cave"};
    QTest::newRow("en") << 1
                        << QStringList{"Zoom this wine", "New wine", "Exit a wine",
                                       "Statistics on cellar content"};
}

void TestLivre::pictureButtonsSayWhatTheyDo() {
    QFETCH(int, language);
    QFETCH(QStringList, hints);
    Cellar c;
    QVERIFY(c.ok);
    anglais = language;
    // The hints option is off, yet each button must still show its hint in the hint line.
    affiche_aide = false;
    QLocale::setDefault(QLocale(language ? QStringLiteral("en_GB") : QStringLiteral("fr_FR")));
    // A failing check leaves the case at once: the later cases still find the system's locale.
    const auto systemLocale = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });
    addWine({{"COULEUR", "Rouge"},
             {"REGION", "Bordeaux"},
             {"APPELLATION", "Pauillac"},
             {"DOMAINE", "Château Pontet"},
             {"MILLESIME", "2015"},
             {"QUANTITE", 6},
             {"PRIX_ACHAT", 23.5}});
    TForm_livre w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The buttons are listed in the order of the hints.
    const QList<QPushButton*> buttons{w.openWineButton, w.newWineButton, w.takeOutButton,
                                      w.statisticsButton};
    for (int i = 0; i < buttons.size(); ++i) {
        QCOMPARE(buttons[i]->accessibleName(), hints[i]);
        // The enter event is sent straight to the button, as the pointer arriving over it would.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(buttons[i], &enter);
        QCOMPARE(w.hintLine->text(), hints[i]);
        // One picture of the window per language is saved, with the first hint showing.
        if (i == 0)
            saveShot(w, language ? QStringLiteral("cellar-book-en")
                                 : QStringLiteral("cellar-book-fr"));
        // Leaving the button empties the hint line.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(buttons[i], &leave);
        QCOMPARE(w.hintLine->text(), QString());
    }
}

// The current row moves without marking (Ctrl and an arrow key): the wine deleted is the one
// marked, not the one under the cursor.
void TestLivre::oneMarkedWineIsTheOneDeleted() {
    Cellar c;
    QVERIFY(c.ok);
    const int marked = addWine({{"REGION", "Alsace"}, {"QUANTITE", 1}});
    const int current = addWine({{"REGION", "Bordeaux"}, {"QUANTITE", 2}});
    TForm_livre w;
    markRows(w, {rowOfKey(marked)});
    // NoUpdate moves the current row to the Bordeaux without changing which row is marked.
    w.liste_vins->view()->selectionModel()->setCurrentIndex(
        w.liste_vins->model()->index(rowOfKey(current), 1), QItemSelectionModel::NoUpdate);
    QCOMPARE(w.liste_vins->currentRow(), rowOfKey(current));

    w.Supprimer1Click();
    // The question is in the singular, and only the Bordeaux, the current row, remains.
    QCOMPARE(c.env.sink.questions, std::vector<QString>{"Voulez vous supprimer ce vin ?"});
    QCOMPARE(column(QStringLiteral("SELECT CLE FROM VTRO_CAVE")),
             QStringList{QString::number(current)});
}

// Prices are single precision: 19.99 reads back as 19.9899997..., and 120,000 bottles of it
// must still print as 2,398,800.00.
void TestLivre::printedValueAddsWholeCents() {
    Cellar c;
    QVERIFY(c.ok);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // 120,000 bottles at 19.99 must add up to exactly 2,398,800.00.
    addWine({{"REGION", "Bordeaux"}, {"QUANTITE", 120000}, {"PRIX_ACHAT", 19.99}});
    TForm_livre w;
    const Report report = livreReport(Datamodule1->query_livre, true, {});
    QVERIFY2(report.summary.join(QLatin1Char('\n')).contains(QStringLiteral("2,398,800.00")),
             qPrintable(report.summary.join(QLatin1Char('\n'))));
    // The C locale is set back for the cases that follow.
    QLocale::setDefault(QLocale::c());
}

QTEST_MAIN(TestLivre)
#include "tst_livre.moc"
