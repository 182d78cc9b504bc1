/*
 * Reads and writes VTRO_LOCATION and VTRO_CAVE through the data module's transaction. Each rack
 * query selects CLE, CAVE, CASIER, LIGNE, COLONNE and PROFONDEUR first and in that order, because
 * rowOf reads them by position. rewritePlaces reads all place lists before writing any, so its
 * updates never run while its select statement is open.
 */
#include "rackstore.h"

#include <QVariant>

#include "database/Udata.h"

namespace racks {

namespace {

// Positions 0 to 5 are key, cellar, name, rows, columns and levels. The names are trimmed here so
// that RackRow::is can compare them with trimmed arguments.
RackRow rowOf(const fb::Statement& st) {
    return {st.value(0).toInt(),
            st.value(1).toString().trimmed(),
            st.value(2).toString().trimmed(),
            st.value(3).toInt(),
            st.value(4).toInt(),
            st.value(5).toInt()};
}

} // namespace

std::vector<RackRow> readRacks(TDatamodule1& dm) {
    std::vector<RackRow> racks;
    fb::Statement st(dm.transaction(),
                     QStringLiteral("SELECT CLE, CAVE, CASIER, LIGNE, COLONNE, PROFONDEUR FROM "
                                    "VTRO_LOCATION ORDER BY CLE"));
    while (st.fetch())
        racks.push_back(rowOf(st));
    return racks;
}

// Both sides are trimmed: the SQL trims the stored names and the bound values are trimmed too, so
// " Cave " finds "Cave". Only the row with the lowest CLE is read.
std::optional<StoredRack> readRack(TDatamodule1& dm, const QString& cellar, const QString& name) {
    fb::Statement st(dm.transaction(),
                     QStringLiteral("SELECT CLE, CAVE, CASIER, LIGNE, COLONNE, PROFONDEUR, "
                                    "RANGEMENT FROM VTRO_LOCATION WHERE TRIM(CAVE) = ? AND "
                                    "TRIM(CASIER) = ? ORDER BY CLE"));
    st.bindAll({cellar.trimmed(), name.trimmed()});
    if (!st.fetch())
        return std::nullopt;
    StoredRack rack{rowOf(st), {}};
    // The map text is read with the row's own dimensions.
    rack.map =
        placement::MapText(st.value(6).toString(), rack.row.rows, rack.row.cols, rack.row.levels);
    return rack;
}

// Looks the rack up by key only. A missing row gives an invalid QVariant, whose text is empty.
placement::MapText readMap(TDatamodule1& dm, const RackRow& rack) {
    const QVariant text =
        dm.scalar(QStringLiteral("SELECT RANGEMENT FROM VTRO_LOCATION WHERE CLE = ?"), {rack.cle});
    return placement::MapText(text.toString(), rack.rows, rack.cols, rack.levels);
}

void writeMap(TDatamodule1& dm, int cle, const QString& map) {
    dm.execSql(QStringLiteral("UPDATE VTRO_LOCATION SET RANGEMENT = ? WHERE CLE = ?"), {map, cle});
}

// Collects the changed lists first. The updates run only after the select statement's block has
// ended. When no wine's lines change, nothing is written and the result is 0.
int rewritePlaces(TDatamodule1& dm, const std::function<bool(QStringList& lines)>& change) {
    std::vector<std::pair<int, QVariant>> changed;
    {
        fb::Statement st(dm.transaction(),
                         QStringLiteral("SELECT CLE, PLACE FROM VTRO_CAVE WHERE PLACE IS NOT NULL "
                                        "ORDER BY CLE"));
        while (st.fetch()) {
            QStringList lines = placement::splitPlaces(st.value(1).toString());
            if (change(lines))
                changed.emplace_back(st.value(0).toInt(), placeValue(lines));
        }
    }
    if (changed.empty())
        return 0;
    fb::Statement update(dm.transaction(),
                         QStringLiteral("UPDATE VTRO_CAVE SET PLACE = ? WHERE CLE = ?"));
    for (const auto& [cle, place] : changed) {
        update.bindAll({place, cle});
        update.execute();
    }
    return static_cast<int>(changed.size());
}

// An empty list is stored as NULL, so the PLACE IS NOT NULL filter in rewritePlaces skips that
// wine afterwards.
QVariant placeValue(const QStringList& lines) {
    return lines.isEmpty() ? QVariant() : QVariant(placement::joinPlaces(lines));
}

} // namespace racks
