#pragma once
// The small cellars the rack tests build: racks with their maps, wines with their place lines,
// and what the database holds afterwards, read back as the program stores it.

#include <QStringList>
#include <QVariantMap>

#include "database/Udata.h"
#include "storage/placement.h"
#include "testcellar.h"

namespace rackcellar {

inline const QString cellar = QStringLiteral("Cave Principale");

// A rack whose cells are all free but those given.
inline int addRack(const QString& cave, const QString& name, int rows, int cols, int levels,
                   const QList<std::pair<placement::Cell, placement::CellState>>& states = {}) {
    placement::CellMap map = placement::CellMap::blank(rows, cols, levels);
    for (const auto& [cell, state] : states)
        map.setState(cell, state);
    return addRow(Datamodule1->base_location, {{"CAVE", cave},
                                               {"CASIER", name},
                                               {"LIGNE", rows},
                                               {"COLONNE", cols},
                                               {"PROFONDEUR", levels},
                                               {"RANGEMENT", map.text()}});
}

// A wine of `quantity` bottles whose places are `lines`.
inline int addWine(int quantity, const QStringList& lines = {},
                   const QString& colour = QStringLiteral("Rouge"), const QVariantMap& more = {}) {
    QVariantMap wine{{"COULEUR", colour},     {"PAYS", "France"},
                     {"REGION", "Bordeaux"},  {"APPELLATION", "Pauillac"},
                     {"MILLESIME", "2015"},   {"DOMAINE", "Château Latour"},
                     {"ANNEE_CONSO", "2030"}, {"QUANTITE", quantity}};
    if (!lines.isEmpty())
        wine.insert("PLACE", placement::joinPlaces(lines));
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        wine[it.key()] = it.value();
    return addRow(Datamodule1->base_cave, wine);
}

// Lines in the editor's form naming cells of one rack.
inline QStringList linesFor(const QString& cave, const QString& rack,
                            const QList<placement::Cell>& cells) {
    QStringList lines;
    for (const placement::Cell& c : cells)
        lines << placement::placeLine(cave, rack, c);
    return lines;
}

inline QStringList placeLines(int cle) {
    return placement::splitPlaces(
        scalar(QStringLiteral("SELECT PLACE FROM VTRO_CAVE WHERE CLE = ?"), {cle}).toString());
}

// The stored map of the rack (cave, name), with its stored dimensions.
inline placement::CellMap mapOf(const QString& cave, const QString& name) {
    FbQuery q(*Datamodule1);
    q.setSql(QStringLiteral("SELECT RANGEMENT, LIGNE, COLONNE, PROFONDEUR FROM VTRO_LOCATION "
                            "WHERE CAVE = ? AND CASIER = ?"));
    q.setParams({cave, name});
    q.open();
    if (q.recordCount() == 0)
        return {};
    return placement::CellMap::parse(q.valueAt(0, 0).toString(), q.valueAt(0, 1).toInt(),
                                     q.valueAt(0, 2).toInt(), q.valueAt(0, 3).toInt());
}

// The cells of a map in state `state`, in map order.
inline QList<placement::Cell> cellsIn(const placement::CellMap& map, placement::CellState state) {
    QList<placement::Cell> cells;
    for (int l = 1; l <= map.levels(); ++l)
        for (int r = 1; r <= map.rows(); ++r)
            for (int c = 1; c <= map.cols(); ++c)
                if (map.state({r, c, l}) == state)
                    cells << placement::Cell{r, c, l};
    return cells;
}

// Every managed place line of every wine, as "cellar|rack|row|col|level", sorted.
inline QStringList everyPlace() {
    QStringList places;
    for (const QString& memo : column(QStringLiteral("SELECT PLACE FROM VTRO_CAVE"))) {
        for (const QString& line : placement::splitPlaces(memo)) {
            const placement::PlaceLine p = placement::readPlaceLine(line);
            places << QStringLiteral("%1|%2|%3|%4|%5")
                          .arg(p.cellar, p.rack)
                          .arg(p.cell.row)
                          .arg(p.cell.col)
                          .arg(p.cell.level);
        }
    }
    places.sort();
    return places;
}

// The invariant every writer keeps: a cell is "*" exactly when one managed place line names it.
// Gives the first cell where the maps and the place lines disagree, empty when none does.
inline QString mapsAndPlacesDisagree() {
    QHash<QString, int> named;
    for (const QString& p : everyPlace())
        ++named[p];
    FbQuery racks(*Datamodule1);
    racks.setSql(QStringLiteral(
        "SELECT CAVE, CASIER, RANGEMENT, LIGNE, COLONNE, PROFONDEUR FROM VTRO_LOCATION"));
    racks.open();
    int stars = 0;
    for (int i = 0; i < racks.recordCount(); ++i) {
        const QString cave = racks.valueAt(i, 0).toString().trimmed();
        const QString name = racks.valueAt(i, 1).toString().trimmed();
        const placement::CellMap map =
            placement::CellMap::parse(racks.valueAt(i, 2).toString(), racks.valueAt(i, 3).toInt(),
                                      racks.valueAt(i, 4).toInt(), racks.valueAt(i, 5).toInt());
        for (const placement::Cell& c : cellsIn(map, placement::CellState::Bottle)) {
            const QString key =
                QStringLiteral("%1|%2|%3|%4|%5").arg(cave, name).arg(c.row).arg(c.col).arg(c.level);
            ++stars;
            if (named.value(key) != 1)
                return key + QStringLiteral(" is * but named %1 times").arg(named.value(key));
        }
    }
    int lines = 0;
    for (int n : named)
        lines += n;
    if (lines != stars)
        return QStringLiteral("%1 place lines for %2 occupied cells").arg(lines).arg(stars);
    return {};
}

} // namespace rackcellar
