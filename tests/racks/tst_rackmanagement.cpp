// Rack management on a real database: racks created, resized, renamed and removed, the bottles
// of a shrunk or removed rack going back to store, the checks and their messages, names holding
// a "|", a rename that would merge two racks, and an OK that fails writing nothing.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "base/Uglobale.h"
#include "database/database.h"
#include "platform/headerlist.h"
#include "rackcellar.h"
#include "racks/Ulocation.h"
#include "racks/rackplan.h"
#include "userhand.h"

using namespace rackcellar;
using placement::Cell;
using placement::CellMap;
using placement::CellState;

namespace {

// Fills the form's inputs as a user would, without pressing any button.
void type(TForm_location& form, const QString& cave, const QString& name, int rows, int cols,
          int levels) {
    form.liste_cave->setEditText(cave);
    form.nom_emplacement->setText(name);
    form.nb_rang->setValue(rows);
    form.nb_col->setValue(cols);
    form.nb_haut->setValue(levels);
}

// Picks the first list line whose second column, the rack name, equals name. It marks that line
// current and selected, then runs the click handler that loads the rack's cellar and name into the
// inputs. Fails the test when no line matches.
void select(TForm_location& form, const QString& name) {
    for (int i = 0; i < form.liste_emplacement->lineCount(); ++i) {
        if (form.liste_emplacement->cellText(i, 1) == name) {
            form.liste_emplacement->setCurrentLine(i);
            form.liste_emplacement->topLevelItem(i)->setSelected(true);
            form.liste_emplacementClick();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no rack %1 in the list").arg(name)));
}

// Each list line as its six columns joined by " ; ": cellar, rack, rows, columns, levels and free
// cells. For example, "Cave Principale ; Casier A ; 2 ; 2 ; 1 ; 3" is a 2 × 2 × 1 rack holding one
// bottle.
QStringList listed(const TForm_location& form) {
    QStringList lines;
    for (int i = 0; i < form.liste_emplacement->lineCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < 6; ++c)
            cells << form.liste_emplacement->cellText(i, c);
        lines << cells.join(QStringLiteral(" ; "));
    }
    return lines;
}

// The stored racks in key order, each as "cellar|rack|rows|cols|levels".
QStringList storedRacks() {
    return rows(QStringLiteral(
        "SELECT CAVE, CASIER, LIGNE, COLONNE, PROFONDEUR FROM VTRO_LOCATION ORDER BY CLE"));
}

} // namespace

// Each test builds its own TestCellar and checks the database before it adds racks, wines or
// forms.
class TestRackManagement : public QObject {
    Q_OBJECT
private slots:
    void addCreatesBlankMap();
    void byHand();
    void addAgainRedefinesAndResizeKeepsStates();
    void shrinkSendsBottlesBackToStore();
    void growToTheLargestRack();
    void removeAtOkOnly_data();
    void removeAtOkOnly();
    void renameIsWrittenAtOnce();
    void renameRefused_data();
    void renameRefused();
    void missingInput_data();
    void missingInput();
    void barInNamesIsJustACharacter();
    void failedOkWritesNothing();
    void damagedMapShowsUnknownFreeCount();
    void cellarNameHoldsFiftyCharacters();
    void captionsInBothLanguages_data();
    void captionsInBothLanguages();
};

// The name typed with spaces around it is listed trimmed, with 4 × 6 × 2 = 48 free cells. It is
// written only at OK, LMDShapeButton1Click, which accepts the dialog. The map has one line per
// cell, from [ 1][ 1][ 1] to [ 4][ 6][ 2], each ending in - for a free cell.
void TestRackManagement::addCreatesBlankMap() {
    TestCellar w;
    QVERIFY(check_database());
    {
        TForm_location form;
        // No rack yet: the main cellar is offered.
        QCOMPARE(form.liste_cave->currentText(), QStringLiteral("Cave Principale"));
        type(form, cellar, QStringLiteral(" Casier A "), 4, 6, 2);
        form.bt_ajouteClick();
        QCOMPARE(listed(form), QStringList{"Cave Principale ; Casier A ; 4 ; 6 ; 2 ; 48"});
        // The inputs are ready for the next rack.
        QCOMPARE(form.nom_emplacement->text(), QString());
        QCOMPARE(form.nb_col->value(), 1);
        form.LMDShapeButton1Click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }
    QCOMPARE(storedRacks(), QStringList{"Cave Principale|Casier A|4|6|2"});
    const QStringList map =
        scalar(QStringLiteral("SELECT RANGEMENT FROM VTRO_LOCATION")).toString().split("\r\n");
    QCOMPARE(map.size(), 48);
    QCOMPARE(map.first(), QStringLiteral("[ 1][ 1][ 1]-"));
    QCOMPARE(map.last(), QStringLiteral("[ 4][ 6][ 2]-"));

    // A form opened afresh reads the same rack back from the table.
    TForm_location again;
    QCOMPARE(listed(again), QStringList{"Cave Principale ; Casier A ; 4 ; 6 ; 2 ; 48"});
    QVERIFY(w.env.sink.warnings.empty());
}

// The main path with the mouse and keys alone: a rack typed and added, another one clicked in
// the list and removed, OK.
void TestRackManagement::byHand() {
    TestCellar w;
    QVERIFY(check_database());
    // Casier A holds the wine's one bottle. Casier B is in another cellar, so removing it must
    // leave Casier A and the wine alone.
    addRack(cellar, "Casier A", 2, 2, 1, {{{1, 1, 1}, CellState::Bottle}});
    const int wine = addWine(1, linesFor(cellar, "Casier A", {{1, 1, 1}}));
    addRack(QStringLiteral("Garage"), "Casier B", 3, 3, 1);
    TForm_location form;
    QVERIFY(userhand::showWindow(&form));
    QVERIFY(userhand::typeInto(form.liste_cave, QStringLiteral("Cave du bas")));
    QVERIFY(userhand::typeInto(form.nom_emplacement, QStringLiteral("Casier C")));
    QVERIFY(userhand::typeInto(form.nb_rang, QStringLiteral("4")));
    QVERIFY(userhand::typeInto(form.nb_col, QStringLiteral("5")));
    QVERIFY(userhand::typeInto(form.nb_haut, QStringLiteral("2")));
    QVERIFY(userhand::click(userhand::buttonShowing(&form, QStringLiteral("Ajoute"))));
    // Three lines: the two stored racks and the one just added.
    QCOMPARE(form.liste_emplacement->lineCount(), 3);
    // Clicking the rack name loads Casier B's cellar and name into the inputs, and Supprime then
    // acts on that rack.
    QVERIFY(userhand::clickRowShowing(form.liste_emplacement, QStringLiteral("Casier B"), 1));
    QCOMPARE(form.liste_cave->currentText(), QStringLiteral("Garage"));
    QCOMPARE(form.nom_emplacement->text(), QStringLiteral("Casier B"));
    QVERIFY(userhand::click(userhand::buttonShowing(&form, QStringLiteral("Supprime"))));
    // Casier A shows 3 free cells of its 4, since one holds the bottle.
    QCOMPARE(listed(form), (QStringList{"Cave du bas ; Casier C ; 4 ; 5 ; 2 ; 40",
                                        "Cave Principale ; Casier A ; 2 ; 2 ; 1 ; 3"}));
    QVERIFY(userhand::click(userhand::buttonShowing(&form, QStringLiteral("OK"))));
    QVERIFY(!form.isVisible());
    // Casier A keeps its older key and comes first. Casier C has 4 × 5 × 2 = 40 map lines.
    QCOMPARE(storedRacks(),
             (QStringList{"Cave Principale|Casier A|2|2|1", "Cave du bas|Casier C|4|5|2"}));
    QCOMPARE(storedRackMap("Casier C").text().split(QStringLiteral("\r\n")).size(), 40);
    QCOMPARE(placeLines(wine).size(), 1);
    QCOMPARE(mapsAndPlacesDisagree(), QString());
}

// Adding a rack under the names of one already stored redefines it instead of adding a second
// line. Growing 2 × 3 × 1 to 3 × 4 × 2 keeps the disabled and bottle cells at their coordinates,
// and the map comes out complete.
void TestRackManagement::addAgainRedefinesAndResizeKeepsStates() {
    TestCellar w;
    QVERIFY(check_database());
    addRack(cellar, "Casier A", 2, 3, 1,
            {{{1, 2, 1}, CellState::Disabled}, {{2, 3, 1}, CellState::Bottle}});
    const int wine = addWine(1, linesFor(cellar, "Casier A", {{2, 3, 1}}));
    {
        TForm_location form;
        type(form, cellar, "Casier A", 3, 4, 2);
        form.bt_ajouteClick();
        QCOMPARE(listed(form), QStringList{"Cave Principale ; Casier A ; 3 ; 4 ; 2 ; 24"});
        form.LMDShapeButton1Click();
    }
    QCOMPARE(storedRacks(), QStringList{"Cave Principale|Casier A|3|4|2"});
    const CellMap map = mapOf(cellar, "Casier A");
    QVERIFY(map.complete());
    QCOMPARE(cellsIn(map, CellState::Disabled), (QList<Cell>{{1, 2, 1}}));
    QCOMPARE(cellsIn(map, CellState::Bottle), (QList<Cell>{{2, 3, 1}}));
    QCOMPARE(placeLines(wine).size(), 1);
    QCOMPARE(mapsAndPlacesDisagree(), QString());
}

// Narrowing Casier A from 6 columns to 4 drops the cells of columns 5 and 6, along with the wine's
// place lines naming them. The line in column 1 and the line in Casier B stay.
void TestRackManagement::shrinkSendsBottlesBackToStore() {
    TestCellar w;
    QVERIFY(check_database());
    const QList<Cell> placed{{1, 1, 1}, {1, 5, 1}, {2, 6, 1}};
    addRack(cellar, "Casier A", 2, 6, 1,
            {{{1, 2, 1}, CellState::Disabled},
             {{1, 1, 1}, CellState::Bottle},
             {{1, 5, 1}, CellState::Bottle},
             {{2, 6, 1}, CellState::Bottle}});
    // Another rack's bottle in column 6 stays where it is.
    addRack(cellar, "Casier B", 2, 6, 1, {{{2, 6, 1}, CellState::Bottle}});
    const QStringList otherRack = linesFor(cellar, "Casier B", {{2, 6, 1}});
    const int wine = addWine(4, linesFor(cellar, "Casier A", placed) + otherRack);
    {
        TForm_location form;
        type(form, cellar, "Casier A", 2, 4, 1);
        form.bt_ajouteClick();
        form.LMDShapeButton1Click();
    }
    const CellMap map = mapOf(cellar, "Casier A");
    // 2 rows × 4 columns × 1 level give 8 map lines.
    QCOMPARE(map.lineCount(), 8);
    QCOMPARE(cellsIn(map, CellState::Disabled), (QList<Cell>{{1, 2, 1}}));
    QCOMPARE(cellsIn(map, CellState::Bottle), (QList<Cell>{{1, 1, 1}}));
    // The bottles of columns 5 and 6 are bottles to store again.
    QCOMPARE(placeLines(wine), linesFor(cellar, "Casier A", {{1, 1, 1}}) + otherRack);
    QCOMPARE(mapsAndPlacesDisagree(), QString());
}

// Works through the rack plan directly: the stored entry is set to 99 in each dimension and
// applied. The map then holds 99³ = 970299 lines, all free but the bottle and the disabled cell.
// It ends with CR LF and the 13-character last line, 15 characters in all.
void TestRackManagement::growToTheLargestRack() {
    TestCellar w;
    QVERIFY(check_database());
    addRack(cellar, "Casier A", 2, 2, 1,
            {{{2, 2, 1}, CellState::Bottle}, {{1, 2, 1}, CellState::Disabled}});
    addWine(1, linesFor(cellar, "Casier A", {{2, 2, 1}}));
    std::vector<racks::RackEntry> entries = racks::storedEntries(*Datamodule1);
    entries[0].rows = entries[0].cols = entries[0].levels = 99;
    const racks::PlanOutcome outcome = racks::applyEntries(*Datamodule1, entries);
    QCOMPARE(outcome.resized, 1);
    const placement::MapText map(
        scalar(QStringLiteral("SELECT RANGEMENT FROM VTRO_LOCATION")).toString(), 99, 99, 99);
    QCOMPARE(map.lineCount(), 99 * 99 * 99);
    QCOMPARE(map.state({2, 2, 1}), CellState::Bottle);
    QCOMPARE(map.state({1, 2, 1}), CellState::Disabled);
    QCOMPARE(map.freeLineCount(), 99 * 99 * 99 - 2);
    QCOMPARE(map.text().right(15), QStringLiteral("\r\n[99][99][99]-"));
}

void TestRackManagement::removeAtOkOnly_data() {
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK removes the rack and its places") << true;
    QTest::newRow("Cancel keeps both") << false;
}

// Two racks are named Casier A in different cellars, and one wine has a bottle in each. Removing
// one changes only the list. OK drops that rack and the place line naming it, leaving the Garage
// line. Cancel, LMDShapeButton2Click, writes nothing.
void TestRackManagement::removeAtOkOnly() {
    QFETCH(bool, ok);
    TestCellar w;
    QVERIFY(check_database());
    addRack(cellar, "Casier A", 2, 2, 1, {{{1, 1, 1}, CellState::Bottle}});
    addRack(QStringLiteral("Garage"), "Casier A", 2, 2, 1, {{{2, 2, 1}, CellState::Bottle}});
    const QStringList garage = linesFor("Garage", "Casier A", {{2, 2, 1}});
    const int wine = addWine(3, linesFor(cellar, "Casier A", {{1, 1, 1}}) + garage);
    {
        TForm_location form;
        QCOMPARE(form.liste_emplacement->lineCount(), 2);
        select(form, "Casier A"); // the main cellar's, listed first
        QCOMPARE(form.liste_cave->currentText(), cellar);
        form.bt_supprimeClick();
        QCOMPARE(listed(form), QStringList{"Garage ; Casier A ; 2 ; 2 ; 1 ; 3"});
        // Nothing is written before OK.
        QCOMPARE(count("VTRO_LOCATION"), 2);
        if (ok)
            form.LMDShapeButton1Click();
        else
            form.LMDShapeButton2Click();
    }
    if (ok) {
        QCOMPARE(storedRacks(), QStringList{"Garage|Casier A|2|2|1"});
        QCOMPARE(placeLines(wine), garage);
    } else {
        QCOMPARE(count("VTRO_LOCATION"), 2);
        QCOMPARE(placeLines(wine).size(), 2);
    }
    QCOMPARE(mapsAndPlacesDisagree(), QString());
}

// A rename is written when its button is pressed, not at OK. The wine's line, stored in the rack
// view's form, is rewritten with both names padded to 50 characters and the cell as " 3 2 1". It
// then ends with the cellar again and the editor's tag "Mur Nord-R3-C2-H1".
void TestRackManagement::renameIsWrittenAtOnce() {
    TestCellar w;
    QVERIFY(check_database());
    addRack(cellar, "Casier A", 3, 3, 1, {{{3, 2, 1}, CellState::Bottle}});
    const QString rackView =
        placement::placeLine(cellar, "Casier A", {3, 2, 1}, placement::TagForm::RackView);
    const int wine = addWine(1, {rackView});
    // This line names a Casier A in the Garage cellar, which has no rack. It keeps its names,
    // since only the main cellar's Casier A is renamed.
    const int other = addWine(1, linesFor("Garage", "Casier A", {{1, 1, 1}}));
    {
        TForm_location form;
        select(form, "Casier A");
        form.liste_cave->setEditText(QStringLiteral("Cave du Bas"));
        form.nom_emplacement->setText(QStringLiteral("Mur Nord"));
        form.bt_renommeClick();
        QVERIFY(w.env.sink.warnings.empty());
        QCOMPARE(listed(form), QStringList{"Cave du Bas ; Mur Nord ; 3 ; 3 ; 1 ; 9"});
        // The cancel that follows does not undo it.
        form.LMDShapeButton2Click();
    }
    QCOMPARE(storedRacks(), QStringList{"Cave du Bas|Mur Nord|3|3|1"});
    // The line takes the new names and the editor's tag; its cell's six characters stay as the
    // rack view wrote them.
    QCOMPARE(placeLines(wine),
             QStringList{QStringLiteral("Cave du Bas").leftJustified(50) +
                         QStringLiteral("Mur Nord").leftJustified(50) + " 3 2 1" +
                         QStringLiteral("Cave du Bas").leftJustified(50) + "Mur Nord-R3-C2-H1"});
    QCOMPARE(placeLines(other), linesFor("Garage", "Casier A", {{1, 1, 1}}));
    QCOMPARE(mapOf("Cave du Bas", "Mur Nord").state({3, 2, 1}), CellState::Bottle);
}

void TestRackManagement::renameRefused_data() {
    QTest::addColumn<QString>("newName");
    QTest::addColumn<bool>("removeOtherFirst");
    QTest::newRow("to its own names") << "Casier A" << false;
    QTest::newRow("to another rack of the list") << "Casier B" << false;
    // Still stored until OK: taking its names would merge the two racks' bottles.
    QTest::newRow("to a rack removed from the list") << "Casier B" << true;
}

// Each refused rename leaves the warning as the last one, and both racks and both wines' lines
// stay as stored. form.entries() shows whether Casier B was taken out of the list first.
void TestRackManagement::renameRefused() {
    QFETCH(QString, newName);
    QFETCH(bool, removeOtherFirst);
    TestCellar w;
    QVERIFY(check_database());
    addRack(cellar, "Casier A", 2, 2, 1, {{{1, 1, 1}, CellState::Bottle}});
    addRack(cellar, "Casier B", 2, 2, 1, {{{1, 1, 1}, CellState::Bottle}});
    const int a = addWine(1, linesFor(cellar, "Casier A", {{1, 1, 1}}));
    const int b = addWine(1, linesFor(cellar, "Casier B", {{1, 1, 1}}));
    TForm_location form;
    if (removeOtherFirst) {
        select(form, "Casier B");
        form.bt_supprimeClick();
    }
    select(form, "Casier A");
    form.nom_emplacement->setText(newName);
    form.bt_renommeClick();
    QCOMPARE(w.env.sink.lastWarning(), QStringLiteral("Ce casier existe déjà"));
    QCOMPARE(storedRacks(),
             (QStringList{"Cave Principale|Casier A|2|2|1", "Cave Principale|Casier B|2|2|1"}));
    QCOMPARE(placeLines(a), linesFor(cellar, "Casier A", {{1, 1, 1}}));
    QCOMPARE(placeLines(b), linesFor(cellar, "Casier B", {{1, 1, 1}}));
    QCOMPARE(form.entries().size(), size_t(removeOtherFirst ? 1 : 2));
}

// Each row gives the button pressed, the cellar and name typed, whether Casier A is selected
// first, and the warning expected. A name of spaces alone counts as missing.
void TestRackManagement::missingInput_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("cave");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("message");
    QTest::newRow("add, no cellar") << "add"
                                    << "  "
                                    << "Casier C" << false << "Le nom de la cave n'est pas précisé";
    QTest::newRow("add, no rack") << "add" << cellar << " " << false
                                  << "Le nom du casier n'est pas précisé";
    QTest::newRow("add, a character the database cannot hold")
        << "add" << cellar << "Casier €" << false
        << "Le caractère « € » ne peut pas être enregistré dans la base de données. "
           "Remplacez-le dans : Casier €";
    QTest::newRow("rename, nothing selected")
        << "rename" << cellar << "Casier C" << false << "Aucun casier n'est sélectionné";
    QTest::newRow("rename, no rack")
        << "rename" << cellar << "" << true << "Le nom du casier n'est pas précisé";
    QTest::newRow("remove, nothing selected")
        << "remove" << cellar << "" << false << "Aucun casier n'est sélectionné";
}

// Exactly one warning appears, and neither the list nor the table changes.
void TestRackManagement::missingInput() {
    QFETCH(QString, button);
    QFETCH(QString, cave);
    QFETCH(QString, name);
    QFETCH(bool, selected);
    QFETCH(QString, message);
    TestCellar w;
    QVERIFY(check_database());
    addRack(cellar, "Casier A", 2, 2, 1);
    TForm_location form;
    if (selected)
        select(form, "Casier A");
    type(form, cave, name, 2, 2, 1);
    if (button == "add")
        form.bt_ajouteClick();
    else if (button == "rename")
        form.bt_renommeClick();
    else
        form.bt_supprimeClick();
    QCOMPARE(w.env.sink.warnings.size(), size_t(1));
    QCOMPARE(w.env.sink.lastWarning(), message);
    QCOMPARE(listed(form), QStringList{"Cave Principale ; Casier A ; 2 ; 2 ; 1 ; 4"});
    QCOMPARE(storedRacks(), QStringList{"Cave Principale|Casier A|2|2|1"});
}

// A "|" in a cellar or rack name is kept as written. storedRacks joins columns with the same
// character, so "Cave|Nord|A|B|3|2|3|1" is cellar Cave|Nord, rack A|B|3, 2 × 3 × 1.
void TestRackManagement::barInNamesIsJustACharacter() {
    TestCellar w;
    QVERIFY(check_database());
    addRack(cellar, "Casier A", 2, 2, 1, {{{1, 1, 1}, CellState::Bottle}});
    const int wine = addWine(1, linesFor(cellar, "Casier A", {{1, 1, 1}}));
    {
        TForm_location form;
        type(form, QStringLiteral("Cave|Nord"), QStringLiteral("A|B|3"), 2, 3, 1);
        form.bt_ajouteClick();
        QVERIFY(listed(form).contains("Cave|Nord ; A|B|3 ; 2 ; 3 ; 1 ; 6"));
        form.LMDShapeButton1Click();
    }
    QCOMPARE(storedRacks(),
             (QStringList{"Cave Principale|Casier A|2|2|1", "Cave|Nord|A|B|3|2|3|1"}));
    // mapOf finds the rack by both names whole, with 2 × 3 × 1 = 6 lines.
    QCOMPARE(mapOf("Cave|Nord", "A|B|3").lineCount(), 6);
    // The rack already there and its bottle are untouched.
    QCOMPARE(placeLines(wine), linesFor(cellar, "Casier A", {{1, 1, 1}}));

    // Renamed and reopened, the names stay whole.
    {
        TForm_location form;
        select(form, "A|B|3");
        form.nom_emplacement->setText(QStringLiteral("C|D"));
        form.bt_renommeClick();
        form.LMDShapeButton1Click();
    }
    QCOMPARE(storedRacks(), (QStringList{"Cave Principale|Casier A|2|2|1", "Cave|Nord|C|D|2|3|1"}));
    QVERIFY(w.env.sink.warnings.empty());
}

// Works through the rack plan, not the form. Casier B is erased from the entries and Casier A is
// cut to one column. A new Casier C is added, then a Casier D whose 60-character cellar the table
// refuses. applyEntries throws fb::Error, and the table, the two place lines and the match between
// maps and lines are left as before.
void TestRackManagement::failedOkWritesNothing() {
    TestCellar w;
    QVERIFY(check_database());
    addRack(cellar, "Casier A", 2, 2, 1, {{{1, 1, 1}, CellState::Bottle}});
    addRack(cellar, "Casier B", 2, 2, 1, {{{2, 2, 1}, CellState::Bottle}});
    const int wine = addWine(2, linesFor(cellar, "Casier A", {{1, 1, 1}}) +
                                    linesFor(cellar, "Casier B", {{2, 2, 1}}));
    // Casier A shrinks, Casier B goes, a new rack comes; the last entry is one the table cannot
    // hold (its cellar is 60 characters long), which the engine refuses after the others were
    // written in the same transaction.
    std::vector<racks::RackEntry> entries = racks::storedEntries(*Datamodule1);
    entries.erase(entries.begin() + 1);
    entries[0].cols = 1;
    entries.push_back({cellar, QStringLiteral("Casier C"), 1, 1, 1, std::nullopt});
    entries.push_back(
        {QString(60, QLatin1Char('x')), QStringLiteral("Casier D"), 1, 1, 1, std::nullopt});
    QVERIFY_THROWS_EXCEPTION(fb::Error, racks::applyEntries(*Datamodule1, entries));
    QCOMPARE(storedRacks(),
             (QStringList{"Cave Principale|Casier A|2|2|1", "Cave Principale|Casier B|2|2|1"}));
    QCOMPARE(placeLines(wine).size(), 2);
    QCOMPARE(mapsAndPlacesDisagree(), QString());
}

// The stored map keeps only two of the four lines of the 2 × 2 × 1 rack. The free count is
// therefore shown as " ?". commitIfIdle runs before the form lists the racks.
void TestRackManagement::damagedMapShowsUnknownFreeCount() {
    TestCellar w;
    QVERIFY(check_database());
    addRack(cellar, "Casier A", 2, 2, 1, {{{1, 1, 1}, CellState::Bottle}});
    Datamodule1->execSql(QStringLiteral("UPDATE VTRO_LOCATION SET RANGEMENT = ?"),
                         {QStringLiteral("[ 1][ 1][ 1]*\r\n[ 1][ 2][ 1]-")});
    Datamodule1->commitIfIdle();
    TForm_location form;
    QCOMPARE(listed(form), QStringList{"Cave Principale ; Casier A ; 2 ; 2 ; 1 ;  ?"});
}

void TestRackManagement::cellarNameHoldsFiftyCharacters() {
    // CAVE holds 50 characters: a longer name typed stops there, and the rack is written.
    TestCellar w;
    QVERIFY(check_database());
    {
        TForm_location form;
        form.liste_cave->lineEdit()->clear();
        // The cellar input keeps 50 of the 55 characters typed, and the rack input 20 of its 25.
        // The untouched spin boxes give 1 × 1 × 1.
        QTest::keyClicks(form.liste_cave->lineEdit(), QString(55, QLatin1Char('c')));
        QTest::keyClicks(form.nom_emplacement, QString(25, QLatin1Char('r')));
        form.bt_ajouteClick();
        form.LMDShapeButton1Click();
    }
    QVERIFY(w.env.sink.warnings.empty());
    QCOMPARE(storedRacks(), QStringList{QString(50, QLatin1Char('c')) + "|" +
                                        QString(20, QLatin1Char('r')) + "|1|1|1"});
}

void TestRackManagement::captionsInBothLanguages_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("captions"); // window, buttons, list titles
    QTest::newRow("fr")
        << 0 << QStringList{"Gestion des Emplacements", "A&joute", "Re&nomme", "&Supprime", "Cave",
                            "Bt/emplacement",           "Libres"};
    QTest::newRow("en")
        << 1 << QStringList{"Bottles Rack management", "&Add",      "&Re&name", "&Remove", "Cellar",
                            "Bottles/space",           "Free cells"};
}

// anglais picks the language before the database check and the form are made: 0 for the French
// captions, 1 for the English. The captions compared are the window title, three button texts and
// the headers of list columns 0, 4 and 5. Three racks in two cellars give two cellars to choose
// from.
void TestRackManagement::captionsInBothLanguages() {
    QFETCH(int, language);
    QFETCH(QStringList, captions);
    TestCellar w;
    anglais = language;
    QVERIFY(check_database());
    addRack(cellar, "Casier A", 8, 12, 2, {{{1, 1, 1}, CellState::Bottle}});
    addRack(cellar, "Casier B", 4, 6, 1);
    addRack(QStringLiteral("Cave du Bas"), "Mur Nord", 10, 20, 3);
    TForm_location form;
    select(form, "Casier A");
    QStringList shown{form.windowTitle(), form.addButton->text(), form.renameButton->text(),
                      form.removeButton->text()};
    for (int c : {0, 4, 5})
        shown << form.liste_emplacement->headerItem()->text(c);
    QCOMPARE(shown, captions);
    QCOMPARE(form.liste_cave->count(), 2);
    // saveShot keeps a picture of the form under a name ending in the language.
    saveShot(form, QStringLiteral("rackmanagement-") + (language ? "en" : "fr"));
}

QTEST_MAIN(TestRackManagement)
#include "tst_rackmanagement.moc"
