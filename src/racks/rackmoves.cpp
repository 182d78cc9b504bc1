/*
 * Carries out the rack view's four changes, each as one action on the database. Each opens an
 * ActionScope and reads the rack's row and map, and for bottle moves the wine's quantity and place
 * lines, afresh. It then checks that the move still holds, writes the changed place list and map,
 * and commits. A failed check returns Stale before anything is written.
 */
#include "rackmoves.h"

#include <QVariant>
#include <optional>

#include "database/Udata.h"
#include "rackstore.h"

using placement::Cell;
using placement::CellState;

namespace racks {

namespace {

struct Wine {
    int quantity = 0;
    QStringList lines;
};

// A key with no row gives nullopt, which each move turns into Stale.
std::optional<Wine> readWine(TDatamodule1& dm, int key) {
    fb::Statement st(dm.transaction(),
                     QStringLiteral("SELECT QUANTITE, PLACE FROM VTRO_CAVE WHERE CLE = ?"));
    st.bind(0, key);
    if (!st.fetch())
        return std::nullopt;
    return Wine{st.value(0).toInt(), placement::splitPlaces(st.value(1).toString())};
}

void writeWine(TDatamodule1& dm, int key, const QStringList& lines) {
    dm.execSql(QStringLiteral("UPDATE VTRO_CAVE SET PLACE = ? WHERE CLE = ?"),
               {placeValue(lines), key});
}

// The target of a drop: inside the rack, free in the map, and named by none of the wine's lines.
bool freeTarget(const StoredRack& rack, const Wine& wine, const RackName& name, Cell to) {
    // The cell must lie within the rack's sizes, have a line in the map text (whose line count may
    // be below the number of cells) and be free, and the wine must not already name it.
    return rack.map.contains(to) &&
           indiceloc(to.row, to.col, to.level, rack.row.rows, rack.row.cols, rack.row.levels) <
               rack.map.lineCount() &&
           rack.map.state(to) == CellState::Free &&
           placement::indexOfCell(wine.lines, name.cellar, name.rack, to) < 0;
}

QString newLine(const RackName& rack, Cell to) {
    return placement::placeLine(rack.cellar, rack.rack, to, placement::TagForm::RackView);
}

} // namespace

MoveOutcome storeBottle(TDatamodule1& dm, const RackName& name, int key, Cell to) {
    ActionScope action(dm);
    std::optional<StoredRack> rack = readRack(dm, name.cellar, name.rack);
    std::optional<Wine> wine = readWine(dm, key);
    // A wine with as many place lines as bottles has none left to store: quantity 6 with six lines
    // is Stale.
    if (!rack || !wine || wine->lines.size() >= wine->quantity ||
        !freeTarget(*rack, *wine, name, to))
        return MoveOutcome::Stale;
    wine->lines << newLine(name, to);
    rack->map.setState(to, CellState::Bottle);
    writeWine(dm, key, wine->lines);
    writeMap(dm, rack->row.cle, rack->map.text());
    action.commit();
    return MoveOutcome::Done;
}

MoveOutcome moveBottle(TDatamodule1& dm, const RackName& name, int key, Cell from, Cell to) {
    ActionScope action(dm);
    std::optional<StoredRack> rack = readRack(dm, name.cellar, name.rack);
    std::optional<Wine> wine = readWine(dm, key);
    // Dropping a bottle on its own cell, or moving one the wine no longer names, writes nothing.
    if (!rack || !wine || from == to || !freeTarget(*rack, *wine, name, to) ||
        placement::indexOfCell(wine->lines, name.cellar, name.rack, from) < 0)
        return MoveOutcome::Stale;
    // The new place line goes at the end of the list, and the old one is then removed by its cell;
    // the two cells differ, so the removal cannot match the new line.
    wine->lines << newLine(name, to);
    placement::removeCell(wine->lines, name.cellar, name.rack, from);
    rack->map.setState(to, CellState::Bottle);
    rack->map.setState(from, CellState::Free);
    writeWine(dm, key, wine->lines);
    writeMap(dm, rack->row.cle, rack->map.text());
    action.commit();
    return MoveOutcome::Done;
}

MoveOutcome unstoreBottle(TDatamodule1& dm, const RackName& name, int key, Cell from) {
    ActionScope action(dm);
    std::optional<StoredRack> rack = readRack(dm, name.cellar, name.rack);
    std::optional<Wine> wine = readWine(dm, key);
    // removeCell reports whether the wine named the cell; if it did not, nothing is written.
    if (!rack || !wine || !placement::removeCell(wine->lines, name.cellar, name.rack, from))
        return MoveOutcome::Stale;
    rack->map.setState(from, CellState::Free);
    writeWine(dm, key, wine->lines);
    writeMap(dm, rack->row.cle, rack->map.text());
    action.commit();
    return MoveOutcome::Done;
}

MoveOutcome toggleCell(TDatamodule1& dm, const RackName& name, Cell cell) {
    ActionScope action(dm);
    std::optional<StoredRack> rack = readRack(dm, name.cellar, name.rack);
    // The same bounds checks as freeTarget, without a wine.
    if (!rack || !rack->map.contains(cell) ||
        indiceloc(cell.row, cell.col, cell.level, rack->row.rows, rack->row.cols,
                  rack->row.levels) >= rack->map.lineCount())
        return MoveOutcome::Stale;
    const CellState state = rack->map.state(cell);
    // A cell holding a bottle is never toggled. A free cell becomes disabled, and any other state
    // becomes free.
    if (state == CellState::Bottle)
        return MoveOutcome::Stale;
    rack->map.setState(cell, state == CellState::Free ? CellState::Disabled : CellState::Free);
    writeMap(dm, rack->row.cle, rack->map.text());
    action.commit();
    return MoveOutcome::Done;
}

} // namespace racks
