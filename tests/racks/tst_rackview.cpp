// The rack view on a real database: bottles stored, moved and unstored, each drop checked
// against what the database holds, refused drops, cells disabled and enabled, the pictures by
// colour, the hints, the child windows over a view that stays open, the printed rack and the
// workbook of every rack read back.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "base/Uglobale.h"
#include "database/database.h"
#include "database/fbclient.h"
#include "platform/filechooser.h"
#include "platform/pageprint.h"
#include "rackcellar.h"
#include "racks/rackcontent.h"
#include "racks/rackgrid.h"
#include "racks/rackreport.h"
#include "racks/rackworkbook.h"
#include "racks/uemplacement.h"
#include "workbookreader.h"

using namespace rackcellar;
using placement::Cell;
using placement::CellMap;
using placement::CellState;
using racks::Picture;

namespace {

// Name of the rack that most tests create in the default cellar; the workbook and caption tests
// add other racks by name.
const QString rackName = QStringLiteral("Casier A");

// Everything a drop could change, to tell a drop that wrote nothing.
QStringList databaseState() {
    // Rows of both tables, each ordered by CLE, so two snapshots are equal only when no quantity,
    // place list, cellar, rack name or map has changed, which covers everything a drop can write.
    return rows("SELECT CLE, QUANTITE, PLACE FROM VTRO_CAVE ORDER BY CLE") +
           rows("SELECT CLE, CAVE, CASIER, RANGEMENT FROM VTRO_LOCATION ORDER BY CLE");
}

// Reads every row of the column of bottles to store, empty rows included, so a test can count a
// wine's entries or compare the whole column.
QStringList columnTexts(const TForm_zoomcasier& view) {
    QStringList texts;
    for (int r = 0; r < view.libreRows(); ++r)
        texts << view.libreText(r);
    return texts;
}

// The text a grid cell shows for a bottle of wine cle, as the checks below compare it: an opening
// parenthesis followed by the key, e.g. "(7" for key 7.
QString key(int cle) {
    return QStringLiteral("(%1").arg(cle);
}

// The picture a cell is drawn with, read as an int through the model's PictureRole and cast back;
// row and col are model indexes counted from 0.
Picture pictureAt(const racks::BottleGridView* grid, int row, int col) {
    return static_cast<Picture>(grid->model()->index(row, col).data(racks::PictureRole).toInt());
}

// Replaces the file dialogs: opening a file always yields nothing, and every save returns the
// choice the test set beforehand.
struct ScriptedChooser : FileChooser {
    SaveChoice answer;
    QString openFile(QWidget*, const QString&, const QStringList&) override { return {}; }
    SaveChoice saveFile(QWidget*, const QString&, const QStringList&, const QString&) override {
        return answer;
    }
};

} // namespace

// Each test slot builds its own TestCellar, sets select_loc and checks the database before it adds
// racks and wines.
class TestRackView : public QObject {
    Q_OBJECT
private slots:
    void storeMoveAndUnstore();
    void refusedDrops_data();
    void refusedDrops();
    void staleViewWritesNothing_data();
    void staleViewWritesNothing();
    void failedDropWritesNothing();
    void disableAndEnable();
    void picturesByColour_data();
    void picturesByColour();
    void columnOfBottlesToStore_data();
    void columnOfBottlesToStore();
    void hints();
    void childWindowsOverTheOpenView();
    void noRack();
    void rowLabelsAndPrintedRack_data();
    void rowLabelsAndPrintedRack();
    void workbookOfEveryRack();
    void exportQuestions_data();
    void exportQuestions();
    void captionsInBothLanguages_data();
    void captionsInBothLanguages();
};

// Walks one bottle through a rack of 4 rows and 6 columns. The view's handlers take the column
// first and then the row, so (3, 2) is the map's cell {2, 3, 1}: row 2, column 3, level 1.
void TestRackView::storeMoveAndUnstore() {
    TestCellar w;
    select_loc = true;
    QVERIFY(check_database());
    addRack(cellar, rackName, 4, 6, 1);
    const int wine = addWine(6);
    TForm_zoomcasier view;
    QCOMPARE(view.liste_cave->currentText(), cellar);
    QCOMPARE(view.liste_casier->currentText(), rackName);
    QCOMPARE(view.placeRows(), 4);
    QCOMPARE(view.placeCols(), 6);
    // Six bottles with no place give six entries of the wine in the column.
    QCOMPARE(columnTexts(view).count(key(wine)), 6);

    // Stored from the column into row 2, column 3.
    view.liste_libreMouseDown(0, Qt::LeftButton);
    // The drag-over check must accept the empty cell before the drop is made.
    QVERIFY(view.liste_placeDragOver(3, 2));
    view.liste_placeDragDrop(3, 2);
    QCOMPARE(view.placeText(3, 2), key(wine));
    // After the store, one bottle fewer waits in the column: 6 - 1 = 5.
    QCOMPARE(columnTexts(view).count(key(wine)), 5);
    QCOMPARE(placeLines(wine), QStringList{placement::placeLine(cellar, rackName, {2, 3, 1},
                                                                placement::TagForm::RackView)});
    // The rack's map must agree with the wine's place lines: exactly one cell holds a bottle.
    QCOMPARE(cellsIn(mapOf(cellar, rackName), CellState::Bottle), (QList<Cell>{{2, 3, 1}}));

    // Moved to row 4, column 1.
    view.liste_placeMouseDown(3, 2, Qt::LeftButton);
    // A drop from one rack cell onto another replaces the wine's place line instead of adding one,
    // and it frees the old cell.
    view.liste_placeDragDrop(1, 4);
    QCOMPARE(view.placeText(3, 2), QString());
    QCOMPARE(view.placeText(1, 4), key(wine));
    QCOMPARE(placeLines(wine), QStringList{placement::placeLine(cellar, rackName, {4, 1, 1},
                                                                placement::TagForm::RackView)});
    QCOMPARE(cellsIn(mapOf(cellar, rackName), CellState::Bottle), (QList<Cell>{{4, 1, 1}}));

    // Back to the column.
    view.liste_placeMouseDown(1, 4, Qt::LeftButton);
    // Row 9 of the column is empty; dropping there removes both the place line and the bottle in
    // the map.
    QVERIFY(view.liste_libreDragOver(9));
    view.liste_libreDragDrop(9);
    QCOMPARE(view.placeText(1, 4), QString());
    QCOMPARE(view.libreText(9), key(wine));
    QVERIFY(placeLines(wine).isEmpty());
    QVERIFY(cellsIn(mapOf(cellar, rackName), CellState::Bottle).isEmpty());

    // Reordering the column writes nothing.
    const QStringList before = databaseState();
    // A drag within the column changes only the order the view shows: the entry moves from row 9
    // to row 6 while both tables stay as captured.
    view.liste_libreMouseDown(9, Qt::LeftButton);
    view.liste_libreDragDrop(6);
    QCOMPARE(view.libreText(6), key(wine));
    QCOMPARE(view.libreText(9), QString());
    QCOMPARE(databaseState(), before);
    QVERIFY(w.env.sink.warnings.empty());
}

// Each row names where a drag starts and ends. For "rack" the column comes before the row, as the
// handlers take them, so "rack 2 1" is the disabled cell {1, 2, 1} and "rack 1 1" is the bottle at
// {1, 1, 1} set up below.
void TestRackView::refusedDrops_data() {
    QTest::addColumn<QString>("from"); // "rack c r" or "column r"
    QTest::addColumn<QString>("to");
    QTest::newRow("onto a disabled cell") << "column 0"
                                          << "rack 2 1";
    QTest::newRow("onto a bottle") << "column 0"
                                   << "rack 1 1";
    QTest::newRow("onto itself") << "rack 1 1"
                                 << "rack 1 1";
    QTest::newRow("from an empty cell") << "rack 3 1"
                                        << "rack 3 2";
    QTest::newRow("from a disabled cell") << "rack 2 1"
                                          << "rack 3 2";
    QTest::newRow("from an empty cell of the column") << "column 5"
                                                      << "rack 3 2";
    QTest::newRow("onto a bottle of the column") << "rack 1 1"
                                                 << "column 1";
}

// For every refused drag, the drag-over check must say no. A drop made anyway must leave both
// tables unchanged, along with the texts of the bottle cell, the disabled cell and the column's
// first row.
void TestRackView::refusedDrops() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    TestCellar w;
    select_loc = true;
    QVERIFY(check_database());
    addRack(cellar, rackName, 2, 3, 1,
            {{{1, 1, 1}, CellState::Bottle}, {{1, 2, 1}, CellState::Disabled}});
    // Three bottles with one placed at {1, 1, 1}, so the column's rows 0 and 1 hold the other two
    // and row 5 is empty.
    addWine(3, linesFor(cellar, rackName, {{1, 1, 1}}));
    TForm_zoomcasier view;
    const QStringList f = from.split(' ');
    const QStringList t = to.split(' ');
    if (f[0] == "rack")
        view.liste_placeMouseDown(f[1].toInt(), f[2].toInt(), Qt::LeftButton);
    else
        view.liste_libreMouseDown(f[1].toInt(), Qt::LeftButton);
    // The snapshot is taken after the press, so the comparison covers only what the drop writes.
    const QStringList before = databaseState();
    // Texts of the bottle cell, the disabled cell and the first column row, joined into one string
    // for a single comparison.
    const QString shownBefore = view.placeText(1, 1) + view.placeText(2, 1) + view.libreText(0);
    if (t[0] == "rack") {
        QVERIFY(!view.liste_placeDragOver(t[1].toInt(), t[2].toInt()));
        view.liste_placeDragDrop(t[1].toInt(), t[2].toInt());
    } else {
        QVERIFY(!view.liste_libreDragOver(t[1].toInt()));
        view.liste_libreDragDrop(t[1].toInt());
    }
    QCOMPARE(databaseState(), before);
    QCOMPARE(view.placeText(1, 1) + view.placeText(2, 1) + view.libreText(0), shownBefore);
}

// Each row pairs a kind of drop with a change made to the database after the view was drawn, so
// the view's picture of the rack is out of date when the drop arrives.
void TestRackView::staleViewWritesNothing_data() {
    QTest::addColumn<QString>("drop");   // store, move, unstore
    QTest::addColumn<QString>("change"); // what happened since the view was drawn
    QTest::newRow("store into a cell taken since") << "store"
                                                   << "target taken";
    QTest::newRow("store a bottle no longer to store") << "store"
                                                       << "stock placed";
    QTest::newRow("store a wine taken out since") << "store"
                                                  << "wine gone";
    QTest::newRow("store into a rack removed since") << "store"
                                                     << "rack gone";
    QTest::newRow("move into a cell taken since") << "move"
                                                  << "target taken";
    QTest::newRow("move a bottle taken out since") << "move"
                                                   << "bottle gone";
    QTest::newRow("unstore a bottle taken out since") << "unstore"
                                                      << "bottle gone";
    QTest::newRow("unstore from a rack removed since") << "unstore"
                                                       << "rack gone";
}

// A drop that the database no longer allows must write nothing, must keep the maps and place lines
// in agreement, and must redraw the view from what the database holds.
void TestRackView::staleViewWritesNothing() {
    QFETCH(QString, drop);
    QFETCH(QString, change);
    TestCellar w;
    select_loc = true;
    QVERIFY(check_database());
    addRack(cellar, rackName, 2, 3, 1, {{{1, 1, 1}, CellState::Bottle}});
    // wine has three bottles, one at {1, 1, 1} and two to store; other has one bottle to store.
    const int wine = addWine(3, linesFor(cellar, rackName, {{1, 1, 1}}));
    const int other = addWine(1);
    TForm_zoomcasier view;

    // Another window changes the database behind the view.
    TDatamodule1& dm = *Datamodule1;
    // Puts other's bottle into {2, 3, 1}, the cell that the store and move drops below aim at. The
    // UPDATE has no WHERE and reaches the only rack there is.
    if (change == "target taken") {
        CellMap map = mapOf(cellar, rackName);
        map.setState({2, 3, 1}, CellState::Bottle);
        dm.execSql("UPDATE VTRO_LOCATION SET RANGEMENT = ?", {map.text()});
        dm.execSql("UPDATE VTRO_CAVE SET PLACE = ? WHERE CLE = ?",
                   {placement::joinPlaces(linesFor(cellar, rackName, {{2, 3, 1}})), other});
    } else if (change == "stock placed") {
        // With one bottle and one place line, wine has nothing left to store, though the stale
        // column still shows two.
        dm.execSql("UPDATE VTRO_CAVE SET QUANTITE = 1 WHERE CLE = ?", {wine});
    } else if (change == "wine gone") {
        // The wine and its placed bottle disappear together, and the map is reset to a blank map
        // of 2 by 3 cells on one level.
        dm.execSql("DELETE FROM VTRO_CAVE WHERE CLE = ?", {wine});
        dm.execSql("UPDATE VTRO_LOCATION SET RANGEMENT = ?", {CellMap::blank(2, 3, 1).text()});
    } else if (change == "rack gone") {
        // As rack management removes it: its bottles go back to store.
        dm.execSql("DELETE FROM VTRO_LOCATION");
        dm.execSql("UPDATE VTRO_CAVE SET PLACE = NULL");
    } else if (change == "bottle gone") {
        // The placed bottle is taken out: the place list is cleared and the quantity drops from 3
        // to 2.
        dm.execSql("UPDATE VTRO_CAVE SET PLACE = NULL, QUANTITE = 2 WHERE CLE = ?", {wine});
        dm.execSql("UPDATE VTRO_LOCATION SET RANGEMENT = ?", {CellMap::blank(2, 3, 1).text()});
    }
    // The change is committed before the snapshot, so before holds what the other window left
    // behind.
    dm.commitIfIdle();
    const QStringList before = databaseState();

    if (drop == "store") {
        // The store starts from whichever column row still shows the wine in the stale view.
        const int row = columnTexts(view).indexOf(key(wine));
        QVERIFY(row >= 0);
        view.liste_libreMouseDown(row, Qt::LeftButton);
        view.liste_placeDragDrop(3, 2);
    } else if (drop == "move") {
        view.liste_placeMouseDown(1, 1, Qt::LeftButton);
        view.liste_placeDragDrop(3, 2);
    } else {
        view.liste_placeMouseDown(1, 1, Qt::LeftButton);
        // Row 8 of the column is empty in the stale view.
        view.liste_libreDragDrop(8);
    }
    QCOMPARE(databaseState(), before);
    QCOMPARE(mapsAndPlacesDisagree(), QString());
    // The view shows the database again.
    const bool targetTaken = change == "target taken";
    // Only the "target taken" change puts a bottle, other's, into {2, 3, 1}; in every other case
    // that cell stays empty after the redraw.
    QCOMPARE(view.placeText(3, 2), targetTaken ? key(other) : QString());
    // The bottle at {1, 1, 1} is still shown only when the change left it in the database.
    QCOMPARE(view.placeText(1, 1),
             change == "bottle gone" || change == "wine gone" || change == "rack gone" ? QString()
                                                                                       : key(wine));
    QVERIFY(w.env.sink.warnings.empty());
}

// A drop whose second write fails must leave nothing of its first write behind and must show one
// warning carrying the engine's message.
void TestRackView::failedDropWritesNothing() {
    TestCellar w;
    select_loc = true;
    QVERIFY(check_database());
    addRack(cellar, rackName, 2, 3, 1);
    const int wine = addWine(2);
    TForm_zoomcasier view;
    // The engine refuses the second write of the drop (the rack's map), after the wine's places
    // were written in the same transaction.
    fb::executeImmediate(Datamodule1->transaction(),
                         "CREATE EXCEPTION MAP_REFUSED 'the map cannot be written'");
    // The exception is committed before the trigger that raises it is created.
    Datamodule1->commitIfIdle();
    // The trigger makes every update of VTRO_LOCATION fail, and VTRO_LOCATION is the table where
    // the map is stored.
    fb::executeImmediate(Datamodule1->transaction(),
                         "CREATE TRIGGER REFUSE_MAP FOR VTRO_LOCATION BEFORE UPDATE AS BEGIN "
                         "EXCEPTION MAP_REFUSED; END");
    Datamodule1->commitIfIdle();
    const QStringList before = databaseState();
    view.liste_libreMouseDown(0, Qt::LeftButton);
    view.liste_placeDragDrop(1, 1);
    // Exactly one warning, and its text carries the exception's message.
    QCOMPARE(w.env.sink.warnings.size(), size_t(1));
    QVERIFY(w.env.sink.lastWarning().contains("the map cannot be written"));
    QCOMPARE(databaseState(), before);
    QVERIFY(placeLines(wine).isEmpty());
    // The view shows what the database holds: the bottle is still to store.
    QCOMPARE(view.placeText(1, 1), QString());
    // Both bottles are still in the column: 2, not 2 - 1.
    QCOMPARE(columnTexts(view).count(key(wine)), 2);
}

// Works on level 2 of a rack of 2 by 2 cells on two levels, whose only bottle is at {1, 1, 2}.
void TestRackView::disableAndEnable() {
    TestCellar w;
    select_loc = true;
    QVERIFY(check_database());
    addRack(cellar, rackName, 2, 2, 2, {{{1, 1, 2}, CellState::Bottle}});
    addWine(1, linesFor(cellar, rackName, {{1, 1, 2}}));
    TForm_zoomcasier view;
    // With more than one level the level list is shown; its index 1 is level 2.
    QVERIFY(!view.liste_indice->isHidden());
    view.liste_indice->setCurrentIndex(1);
    view.liste_indiceChange();
    QCOMPARE(view.shownLevel(), 2);

    // The press at column 1, row 2 picks the empty cell {2, 1, 2} for the disable entry of the
    // menu.
    view.liste_placeMouseDown(1, 2, Qt::LeftButton);
    view.Dsactiver1Click();
    CellMap map = mapOf(cellar, rackName);
    QCOMPARE(cellsIn(map, CellState::Disabled), (QList<Cell>{{2, 1, 2}}));
    // The map's text is split on CRLF, and one of its lines must be exactly the one given for the
    // disabled cell.
    QVERIFY(map.text().split("\r\n").contains("[ 2][ 1][ 2]0"));
    // The view shows level 1 again.
    QCOMPARE(view.shownLevel(), 1);

    // Back on level 2, the disabled cell shows "X", its hint says it is disabled, and the menu
    // offers Activer in place of Dsactiver1.
    view.liste_indice->setCurrentIndex(1);
    view.liste_indiceChange();
    QCOMPARE(view.placeText(1, 2), QStringLiteral("X"));
    QCOMPARE(view.liste_placeMouseMove(1, 2), QStringLiteral("Désactivé"));
    QVERIFY(view.Activer1->isVisible() && !view.Dsactiver1->isVisible());
    // The same Dsactiver1Click handler on a disabled cell enables it again, so the map has no
    // disabled cell left.
    view.liste_placeMouseDown(1, 2, Qt::LeftButton);
    view.Dsactiver1Click();
    QVERIFY(cellsIn(mapOf(cellar, rackName), CellState::Disabled).isEmpty());

    // A cell holding a bottle stays as it is.
    view.liste_indice->setCurrentIndex(1);
    view.liste_indiceChange();
    // This press lands on {1, 1, 2}, which holds a bottle.
    view.liste_placeMouseDown(1, 1, Qt::LeftButton);
    view.Dsactiver1Click();
    QCOMPARE(cellsIn(mapOf(cellar, rackName), CellState::Bottle), (QList<Cell>{{1, 1, 2}}));
    QCOMPARE(mapsAndPlacesDisagree(), QString());
}

// inRack and inColumn differ where the colour text is longer than a bare name. As the rows show,
// the rack goes by a word the text contains, with white taking precedence over rosé. The column
// goes by the trimmed whole text, and an unknown colour gives Red in both.
void TestRackView::picturesByColour_data() {
    QTest::addColumn<QString>("colour");
    QTest::addColumn<int>("inRack");
    QTest::addColumn<int>("inColumn");
    QTest::newRow("red") << "Rouge" << int(Picture::Red) << int(Picture::Red);
    QTest::newRow("rosé") << " Rosé " << int(Picture::Rose) << int(Picture::Rose);
    QTest::newRow("rosé with a qualifier")
        << "Rosé de saignée" << int(Picture::Rose) << int(Picture::Red);
    QTest::newRow("white") << "White" << int(Picture::White) << int(Picture::White);
    QTest::newRow("white wins over rosé")
        << "Rosé ou blanc" << int(Picture::White) << int(Picture::Red);
    QTest::newRow("other") << "Jaune" << int(Picture::Red) << int(Picture::Red);
}

// One rack of a single row with two cells: a bottle at {1, 1, 1} and a disabled cell at {1, 2, 1}.
// The wine's second bottle is left to store, so column row 0 carries the colour's picture and row
// 1 has none.
void TestRackView::picturesByColour() {
    QFETCH(QString, colour);
    QFETCH(int, inRack);
    QFETCH(int, inColumn);
    TestCellar w;
    select_loc = true;
    QVERIFY(check_database());
    addRack(cellar, rackName, 1, 2, 1,
            {{{1, 1, 1}, CellState::Bottle}, {{1, 2, 1}, CellState::Disabled}});
    addWine(2, linesFor(cellar, rackName, {{1, 1, 1}}), colour);
    TForm_zoomcasier view;
    QCOMPARE(int(pictureAt(view.liste_place, 0, 0)), inRack);
    QCOMPARE(int(pictureAt(view.liste_place, 0, 1)), int(Picture::Disabled));
    QCOMPARE(int(pictureAt(view.liste_libre, 0, 0)), inColumn);
    QCOMPARE(int(pictureAt(view.liste_libre, 1, 0)), int(Picture::None));
}

// Each wine has one bottle placed, so it leaves quantity - 1 to store. For example, 3 + 6 = 9
// gives ten rows and 9 + 3 = 12 gives 17. A wine of quantity 0 with a place line adds nothing.
void TestRackView::columnOfBottlesToStore_data() {
    QTest::addColumn<QList<int>>("quantities"); // per wine; each has one bottle placed
    QTest::addColumn<int>("rows");
    QTest::newRow("nine to store: ten rows") << QList<int>{4, 7} << 10;
    QTest::newRow("twelve to store: five spare rows") << QList<int>{10, 4} << 17;
    QTest::newRow("more lines than bottles") << QList<int>{1, 0} << 10;
}

// Each wine's placed bottle goes into the next column of row 1, so the five cells of the rack hold
// them all.
void TestRackView::columnOfBottlesToStore() {
    QFETCH(QList<int>, quantities);
    QFETCH(int, rows);
    TestCellar w;
    select_loc = true;
    QVERIFY(check_database());
    addRack(cellar, rackName, 1, 5, 1);
    QStringList expected;
    int col = 1;
    for (int quantity : quantities) {
        // Adds quantity - 1 keys, one for each bottle left to store; a quantity of 0 or 1 adds
        // none.
        const int cle = addWine(quantity, linesFor(cellar, rackName, {{1, col++, 1}}));
        for (int i = 1; i < quantity; ++i)
            expected << key(cle);
    }
    TForm_zoomcasier view;
    QCOMPARE(view.libreRows(), rows);
    // Bottles to store come first, in the order the wines were added, and every row after them is
    // empty.
    QCOMPARE(columnTexts(view).mid(0, expected.size()), expected);
    QCOMPARE(columnTexts(view).mid(expected.size()),
             QStringList(rows - expected.size(), QString()));
}

// full fills {1, 1, 1}. partial has no place, a white colour, a null domain and the vintage 2019,
// so its hints can be compared where they are shown.
void TestRackView::hints() {
    TestCellar w;
    select_loc = true;
    QVERIFY(check_database());
    addRack(cellar, rackName, 1, 2, 1, {{{1, 1, 1}, CellState::Bottle}});
    const int full = addWine(1, linesFor(cellar, rackName, {{1, 1, 1}}));
    const int partial = addWine(1, {}, "Blanc", {{"DOMAINE", QVariant()}, {"MILLESIME", "2019"}});
    TForm_zoomcasier view;
    QCOMPARE(view.liste_placeMouseMove(1, 1),
             QStringLiteral("2015\nRouge\nPauillac\nChâteau Latour"));
    // Hovering a bottle leaves the menu offering take-out and zoom but not a new wine.
    QVERIFY(view.Sortie1->isVisible() && view.Zoom1->isVisible() && !view.Nouveau1->isVisible());
    QCOMPARE(view.liste_placeMouseMove(2, 1), QString());
    // Hovering an empty cell gives no hint and offers disable and export.
    QVERIFY(view.Dsactiver1->isVisible() && view.Exporter1->isVisible());
    QCOMPARE(view.libreText(0), key(partial));
    // In the column every line is given, the empty domain too.
    QCOMPARE(view.liste_libreMouseMove(0), QStringLiteral("2019\nBlanc\nPauillac\n"));
    QCOMPARE(view.liste_libreMouseMove(1), QString());
    // An empty column row offers a new wine and no take-out.
    QVERIFY(view.Nouveau1->isVisible() && !view.Sortie1->isVisible());
    // In the rack a value that is not set gives no line.
    view.liste_libreMouseDown(0, Qt::LeftButton);
    // partial is stored in the empty cell {1, 2, 1} so that its rack hint can be compared with its
    // column hint.
    view.liste_placeDragDrop(2, 1);
    QCOMPARE(view.liste_placeMouseMove(2, 1), QStringLiteral("2019\nBlanc\nPauillac"));
    // The hint goes through the model as the tool-tip of the cell.
    QCOMPARE(view.liste_place->model()->index(0, 0).data(Qt::ToolTipRole).toString(),
             QStringLiteral("2015\nRouge\nPauillac\nChâteau Latour"));
    // full only serves to fill the cell.
    Q_UNUSED(full);
}

// Runs the view modally and opens three child windows from inside its loop. The sink's exec hook
// records each child's class and the values of indice_tri and repere_cave at that moment, then
// rejects the child.
void TestRackView::childWindowsOverTheOpenView() {
    TestCellar w;
    select_loc = true;
    QVERIFY(check_database());
    addRack(cellar, rackName, 2, 2, 1,
            {{{1, 1, 1}, CellState::Bottle}, {{1, 2, 1}, CellState::Bottle}});
    const int wine = addWine(3, linesFor(cellar, rackName, {{1, 2, 1}, {1, 1, 1}}));
    TForm_zoomcasier view;
    struct Seen {
        QString window;
        int wine;
        int line;
    };
    QList<Seen> seen;
    w.env.sink.onExec = [&](QDialog& child) {
        seen.append(
            {QString::fromLatin1(child.metaObject()->className()), indice_tri, repere_cave});
        child.reject();
        return int(QDialog::Rejected);
    };
    bool returned = false;
    bool stillOpen = false;
    // A zero timer fires only once view.exec() below runs its loop, so the handlers are called
    // under the view's modal loop.
    QTimer::singleShot(0, &view, [&] {
        // The take-out of the bottle in row 1, column 1: the wine's second line.
        view.liste_placeMouseDown(1, 1, Qt::RightButton);
        // Hides the popup menu the right press may have shown, so the take-out handler is called
        // directly.
        view.PopupMenu1->hide();
        view.Sortie1Click();
        view.liste_libreMouseDown(0, Qt::LeftButton);
        view.Zoom1Click();
        // Row 5 of the column is empty, the case where a new wine is offered.
        view.liste_libreMouseDown(5, Qt::LeftButton);
        view.Nouveau1Click();
        // Back in the view's own modal loop: the child windows must not have ended it.
        QTimer::singleShot(0, &view, [&] {
            // returned is still false only while exec has not come back, that is, when the
            // children left the view's loop running.
            stillOpen = !returned && view.isVisible();
            view.accept();
        });
    });
    // Blocks until the nested timer accepts the view.
    const int result = view.exec();
    returned = true;
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(stillOpen);
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen[0].window, QStringLiteral("TForm_exit"));
    QCOMPARE(seen[0].wine, wine);
    // repere_cave 1 is the second place line, the one for {1, 1, 1}.
    QCOMPARE(seen[0].line, 1);
    QCOMPARE(seen[1].window, QStringLiteral("TForm_zoom"));
    QCOMPARE(seen[1].wine, wine);
    QCOMPARE(seen[2].window, QStringLiteral("TForm_new"));
}

// With anglais = 1 the default cellar has its English name. Without a rack, both grids have no
// cells and the level list is hidden, while the column still lists the wine's two bottles.
void TestRackView::noRack() {
    TestCellar w;
    select_loc = true;
    anglais = 1;
    QVERIFY(check_database());
    const int wine = addWine(2);
    TForm_zoomcasier view;
    QCOMPARE(view.liste_cave->currentText(), QStringLiteral("Main Cellar"));
    QCOMPARE(view.liste_casier->count(), 0);
    QCOMPARE(view.placeRows(), 0);
    QCOMPARE(view.placeCols(), 0);
    QVERIFY(view.liste_indice->isHidden());
    QCOMPARE(columnTexts(view).mid(0, 3), (QStringList{key(wine), key(wine), QString()}));
    // Reordering still works; a print has nothing to print.
    view.liste_libreMouseDown(1, Qt::LeftButton);
    view.liste_libreDragDrop(4);
    QCOMPARE(view.libreText(4), key(wine));
    // The print button with nothing to print executes no dialog.
    view.LMDShapeButton2Click();
    QVERIFY(w.env.sink.execClasses.isEmpty());
}

// affiche_letter picks the row titles: letters padded to two characters, or two-digit numbers. The
// printed cell name follows the same choice, as A1 or 1-1, with the level in parentheses.
void TestRackView::rowLabelsAndPrintedRack_data() {
    QTest::addColumn<bool>("letters");
    QTest::addColumn<QStringList>("rowTitles");
    QTest::addColumn<QString>("firstCell");
    QTest::newRow("letters") << true << QStringList{"A ", "B ", "C "} << "A1(2)";
    QTest::newRow("numbers") << false << QStringList{"01", "02", "03"} << "1-1(2)";
}

void TestRackView::rowLabelsAndPrintedRack() {
    QFETCH(bool, letters);
    QFETCH(QStringList, rowTitles);
    QFETCH(QString, firstCell);
    TestCellar w;
    select_loc = true;
    // Set before the view is built.
    affiche_letter = letters;
    QVERIFY(check_database());
    // Three rows, twelve columns and two levels, with bottles in the first cell of level 2 and the
    // last cell of level 1.
    addRack(cellar, rackName, 3, 12, 2,
            {{{1, 1, 2}, CellState::Bottle}, {{3, 12, 1}, CellState::Bottle}});
    addWine(2, linesFor(cellar, rackName, {{3, 12, 1}, {1, 1, 2}}));
    TForm_zoomcasier view;
    QStringList titles;
    for (int r = 0; r < 3; ++r)
        titles << view.liste_place->model()->headerData(r, Qt::Vertical).toString();
    QCOMPARE(titles, rowTitles);
    // Column headers count from 1: model column 11 shows "12".
    QCOMPARE(view.liste_place->model()->headerData(11, Qt::Horizontal).toString(), "12");

    // Each placed bottle gives two print lines: the cell name padded by five spaces with its first
    // text, then a line indented by ten spaces. The level 2 bottle comes first.
    const QStringList lines = racks::rackPrintLines(*Datamodule1, cellar, rackName);
    const QString lastCell = letters ? QStringLiteral("C12(1)") : QStringLiteral("3-12(1)");
    QCOMPARE(lines, (QStringList{firstCell + "     Rouge France Pauillac",
                                 "          Château Latour 2015 2030",
                                 lastCell + "     Rouge France Pauillac",
                                 "          Château Latour 2015 2030"}));
    // The lines are laid out as a document, written to PDF and read back with pdftotext.
    // simplified folds the layout's runs of spaces, so a bottle's two lines read as one.
    const QString pdf = QDir(w.env.root()).filePath("rack.pdf");
    QVERIFY(renderDocumentToPdf(racks::rackDocument(cellar + " (" + rackName + ")", lines), pdf));
    const QString text = toolOutput("pdftotext", {"-layout", pdf, "-"}).simplified();
    QVERIFY(text.contains("Cave Principale (Casier A)"));
    QVERIFY(text.contains(firstCell + " Rouge France Pauillac Château Latour 2015 2030 " +
                          lastCell + " Rouge France Pauillac"));
    // The page footer, accepted with either spacing.
    QVERIFY(text.contains("1/1") || text.contains("1 / 1"));
}

void TestRackView::workbookOfEveryRack() {
    TestCellar w;
    select_loc = true;
    QVERIFY(check_database());
    // Two cellars with a rack of the same name, one of three levels; a rack of 30 columns; a
    // rack whose name no sheet may carry as it is.
    addRack(cellar, "Casier A", 2, 2, 3,
            {{{1, 1, 1}, CellState::Bottle}, {{2, 2, 3}, CellState::Bottle}});
    addRack("Garage", "Casier A", 1, 2, 1, {{{1, 2, 1}, CellState::Bottle}});
    addRack(cellar, "Mur", 1, 30, 1, {{{1, 30, 1}, CellState::Bottle}});
    addRack(cellar, "Haut/Bas:[1]", 1, 1, 1);
    addWine(2, linesFor(cellar, "Casier A", {{1, 1, 1}, {2, 2, 3}}), "Blanc",
            {{"APPELLATION", "Chablis"}, {"DOMAINE", "Domaine Laroche"}});
    addWine(1, linesFor("Garage", "Casier A", {{1, 2, 1}}), "Rosé");
    addWine(1, linesFor(cellar, "Mur", {{1, 30, 1}}));
    const QString path = QDir(w.env.root()).filePath("racks.xlsx");
    QString error;
    QCOMPARE(racks::writeRackWorkbook(*Datamodule1, path, error), racks::WorkbookOutcome::Written);
    // One sheet per level for the rack of three levels, suffixed (1) to (3). The one-level rack of
    // Garage keeps its plain name, and each of / : [ ] in the last name becomes an underscore.
    QCOMPARE(workbookSheetNames(path), (QStringList{"Casier A(1)", "Casier A(2)", "Casier A(3)",
                                                    "Casier A", "Mur", "Haut_Bas__1_"}));

    // Sheet 1 is level 1 of the first rack: a header of column numbers, then one line per row
    // titled by letter. The bottle counts per column sit at index 4 and the total follows them.
    const QList<QStringList> level1 = workbookSheet(path, 1);
    QCOMPARE(level1.value(0), (QStringList{"", "1", "2"}));
    QCOMPARE(level1.value(1), (QStringList{"A", "2015 Blanc Chablis Domaine Laroche", ""}));
    QCOMPARE(level1.value(2), (QStringList{"B", "", ""}));
    QCOMPARE(level1.value(4), (QStringList{"", "1", "0"}));
    QCOMPARE(level1.value(5), (QStringList{"", "Total =", "1"}));
    // Sheet 3 is level 3, whose only bottle is at row 2, column 2.
    QCOMPARE(workbookSheet(path, 3).value(2).value(2),
             QStringLiteral("2015 Blanc Chablis Domaine Laroche"));
    // Sheet 4 is the Garage rack, and its bottle at row 1, column 2 is the rosé.
    QCOMPARE(workbookSheet(path, 4).value(1).value(2),
             QStringLiteral("2015 Rosé Pauillac Château Latour"));
    const QList<QStringList> wide = workbookSheet(path, 5);
    // Index 30 of the first data line is rack column 30, since entry 0 is the row title.
    QCOMPARE(wide.value(1).value(30), QStringLiteral("2015 Rouge Pauillac Château Latour"));
    QCOMPARE(wide.value(4).mid(1, 2), (QStringList{"Total =", "1"}));
    // Spreadsheet column B holds rack column 1, so column 30 is AE. The total sums the counts line
    // in sheet row 4, and the count for column 30 covers its single data row.
    const QByteArray sheet = workbookMember(path, "xl/worksheets/sheet5.xml");
    QVERIFY(sheet.contains("SUM(B4:AE4)"));
    QVERIFY(sheet.contains("COUNTA(AE2:AE2)"));
    // White yellow, rosé orange, red red, written as the workbook's RGB.
    const QByteArray styles = workbookMember(path, "xl/styles.xml");
    for (const char* fill : {"FFFFFF00", "FFFF8040", "FFFF0000"})
        QVERIFY2(styles.contains(fill), fill);
}

// Each row gives the files already in the folder, the answers to the questions in the order they
// are asked, the files left afterwards and whether a new workbook was written. With both files
// present, the first answer concerns racks.xls and the second racks.xlsx, as the row names tell.
void TestRackView::exportQuestions_data() {
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<bool>("written");
    QTest::newRow("new file") << QStringList{} << QList<bool>{} << QStringList{"racks.xlsx"}
                              << true;
    QTest::newRow("xls kept, xlsx replaced")
        << QStringList{"racks.xls", "racks.xlsx"} << QList<bool>{false, true}
        << QStringList{"racks.xls", "racks.xlsx"} << true;
    QTest::newRow("xls erased, xlsx kept")
        << QStringList{"racks.xls", "racks.xlsx"} << QList<bool>{true, false}
        << QStringList{"racks.xlsx"} << false;
}

void TestRackView::exportQuestions() {
    QFETCH(QStringList, existing);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, after);
    QFETCH(bool, written);
    TestCellar w;
    select_loc = true;
    QVERIFY(check_database());
    addRack(cellar, rackName, 1, 1, 1, {{{1, 1, 1}, CellState::Bottle}});
    addWine(1, linesFor(cellar, rackName, {{1, 1, 1}}));
    const QString folder = QDir(w.env.root()).filePath("files");
    QDir().mkpath(folder);
    for (const QString& name : existing) {
        QFile f(QDir(folder).filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    ScriptedChooser chooser;
    chooser.answer.path = QDir(folder).filePath("racks.xlsx");
    setFileChooser(&chooser);
    // The sink answers the questions from this list, and the number of questions asked must equal
    // its length.
    w.env.sink.answers.assign(answers.begin(), answers.end());
    TForm_zoomcasier view;
    view.Exporter1Click();
    // The chooser is unset right after the export, before the stack object it points to goes away.
    setFileChooser(nullptr);
    QCOMPARE(w.env.sink.questions.size(), size_t(answers.size()));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), after);
    const QString xlsx = QDir(folder).filePath("racks.xlsx");
    // A file left from before holds "old" and has no sheets, so the sheet names equal the single
    // rack's name only when the export wrote the file.
    QCOMPARE(workbookSheetNames(xlsx) == QStringList{rackName}, written);
    QVERIFY(w.env.sink.warnings.empty());
}

// Captions in French (0) and in English (1): the window title, the rack label and the six menu
// entries in the order they are read below.
void TestRackView::captionsInBothLanguages_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("captions"); // window, rack label, menu items
    QTest::newRow("fr") << 0
                        << QStringList{"Emplacements des bouteilles",
                                       "Casier",
                                       "&Nouveau",
                                       "&Sortir",
                                       "&Modifier",
                                       "&Désactiver",
                                       "&Activer",
                                       "&Exporter"};
    QTest::newRow("en") << 1 << QStringList{"Bottles racks", "Rack :",   "New wine", "Exit wine",
                                            "Modify wine",   "&Disable", "&Enable",  "E&xport"};
}

void TestRackView::captionsInBothLanguages() {
    QFETCH(int, language);
    QFETCH(QStringList, captions);
    TestCellar w;
    select_loc = true;
    anglais = language;
    QVERIFY(check_database());
    // A rack of each cellar, bottles of the three colours, a disabled cell, bottles to store.
    addRack(cellar, "Casier A", 8, 12, 2,
            {{{2, 5, 1}, CellState::Disabled}, {{8, 12, 1}, CellState::Disabled}});
    addRack("Garage", "Mur Nord", 4, 6, 1);
    const QList<std::pair<QString, QList<Cell>>> wines{
        {"Rouge", {{1, 1, 1}, {1, 2, 1}, {1, 3, 1}, {3, 7, 1}, {4, 7, 1}, {5, 7, 1}}},
        {"Blanc", {{2, 1, 1}, {2, 2, 1}, {6, 10, 1}, {6, 11, 1}}},
        {"Rosé", {{4, 2, 1}, {4, 3, 1}, {7, 9, 1}}}};
    // For each colour, its bottles are first added to the stored map, then a wine with two more
    // bottles than cells, so every colour also has two bottles to store.
    for (const auto& [colour, cells] : wines) {
        CellMap map = mapOf(cellar, "Casier A");
        for (const Cell& c : cells)
            map.setState(c, CellState::Bottle);
        // The WHERE limits the map update to Casier A and leaves Mur Nord's map as it was.
        Datamodule1->execSql("UPDATE VTRO_LOCATION SET RANGEMENT = ? WHERE CASIER = 'Casier A'",
                             {map.text()});
        addWine(int(cells.size()) + 2, linesFor(cellar, "Casier A", cells), colour);
    }
    Datamodule1->commitIfIdle();
    // The maps and place lines set up by hand must agree before the view is opened.
    QCOMPARE(mapsAndPlacesDisagree(), QString());
    TForm_zoomcasier view;
    QStringList shown{view.windowTitle(), view.findChild<QLabel*>("Label2")->text()};
    for (QAction* a :
         {view.Nouveau1, view.Sortie1, view.Zoom1, view.Dsactiver1, view.Activer1, view.Exporter1})
        shown << a->text();
    QCOMPARE(shown, captions);
    QCOMPARE(view.liste_cave->count(), 2);
    QVERIFY(!view.liste_indice->isHidden());
    // Saves a picture of the view under a name that carries the language.
    saveShot(view, QStringLiteral("rackview-") + (language ? "en" : "fr"));
}

QTEST_MAIN(TestRackView)
#include "tst_rackview.moc"
