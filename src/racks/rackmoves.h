#pragma once
// What a drop in the rack view writes, each as one action. The view may be stale (drawn before
// another window changed places), so every move reads the wine's place list and the rack's map
// again inside its transaction and checks them before it writes: a move that no longer holds
// writes nothing, and the view is drawn again from the database.

#include <QString>

#include "storage/placement.h"

class TDatamodule1;

namespace racks {

struct RackName {
    QString cellar;
    QString rack;
};

enum class MoveOutcome {
    Done,
    // Nothing written: the wine, the rack, the bottle or the free cell is not where the view
    // showed it.
    Stale,
};

// A bottle still to store of wine `key` into the free cell `to`.
MoveOutcome storeBottle(TDatamodule1& dm, const RackName& rack, int key, placement::Cell to);
// The bottle of wine `key` in cell `from` into the free cell `to` of the same rack.
MoveOutcome moveBottle(TDatamodule1& dm, const RackName& rack, int key, placement::Cell from,
                       placement::Cell to);
// The bottle of wine `key` in cell `from` back to the bottles to store.
MoveOutcome unstoreBottle(TDatamodule1& dm, const RackName& rack, int key, placement::Cell from);
// A free cell becomes disabled, a disabled one free; a cell holding a bottle is Stale.
MoveOutcome toggleCell(TDatamodule1& dm, const RackName& rack, placement::Cell cell);

} // namespace racks
