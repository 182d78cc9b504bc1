#pragma once
// The racks as VTRO_LOCATION stores them, read and written for the rack windows, and the wines'
// place lists rewritten when racks change. A rack is identified by its cellar and its name, both
// compared without surrounding blanks. Everything here runs in the data module's transaction:
// the caller's ActionScope makes one action of it.

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "storage/placement.h"

class TDatamodule1;

namespace racks {

struct RackRow {
    int cle = 0;
    QString cellar; // trimmed
    QString name;   // trimmed
    int rows = 0;
    int cols = 0;
    int levels = 0;
    bool is(const QString& otherCellar, const QString& otherName) const {
        return cellar == otherCellar.trimmed() && name == otherName.trimmed();
    }
};

// Every rack in table order, without its map.
std::vector<RackRow> readRacks(TDatamodule1& dm);

struct StoredRack {
    RackRow row;
    placement::MapText map;
};
// The first rack (in table order) of that cellar and name, with its map.
std::optional<StoredRack> readRack(TDatamodule1& dm, const QString& cellar, const QString& name);
// The map of rack `cle`.
placement::MapText readMap(TDatamodule1& dm, const RackRow& rack);
void writeMap(TDatamodule1& dm, int cle, const QString& map);

// Every wine's place list passed through `change`, which edits the lines and returns whether it
// changed them; only the wines changed are written. Returns how many were.
int rewritePlaces(TDatamodule1& dm, const std::function<bool(QStringList& lines)>& change);

// The PLACE value of a list of lines: null when there is none, as the record windows store it.
QVariant placeValue(const QStringList& lines);

} // namespace racks
