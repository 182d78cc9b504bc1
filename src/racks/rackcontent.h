#pragma once
// What the rack view shows, read from the database once per display: the wine in each cell of
// the rack shown (every level at once), the cells disabled, the bottles still to store and the
// picture of each wine. One pass over the wines' place lists builds it all; nothing is looked
// up per cell afterwards.

#include <QHash>
#include <QString>
#include <QVariant>
#include <vector>

#include "storage/placement.h"

class TDatamodule1;

namespace racks {

// The pictures of the view: a bottle of red (or other) wine, of rosé, of white wine, a disabled
// cell; None is an empty cell.
enum class Picture : quint8 { None, Red, Rose, White, Disabled };

// In the rack, a colour that holds "rosé" or "rose" is a rosé, one that holds "blanc" or
// "white" a white (which wins); in the column of bottles to store the colour must be one of
// these words. Both compare the colour trimmed and in lower case.
Picture rackPicture(const QString& colour);
Picture columnPicture(const QString& colour);

struct WinePictures {
    Picture inRack = Picture::Red;
    Picture inColumn = Picture::Red;
};

struct CellarContent {
    // The rack shown; all zero when there is none.
    int rows = 0;
    int cols = 0;
    int levels = 0;
    // Per cell, in map order (indiceloc): the wine whose place line names it, 0 when none.
    std::vector<int> wineAt;
    // Per cell: disabled in the map.
    std::vector<bool> disabled;
    // The wines still to store, one key per bottle, in table order.
    std::vector<int> toStore;
    // The pictures of every wine shown in the rack or in the column.
    QHash<int, WinePictures> pictures;

    int cellIndex(placement::Cell cell) const {
        return indiceloc(cell.row, cell.col, cell.level, rows, cols, levels);
    }
    bool contains(placement::Cell cell) const {
        return cell.row >= 1 && cell.row <= rows && cell.col >= 1 && cell.col <= cols &&
               cell.level >= 1 && cell.level <= levels;
    }
};

// Reads every wine (key, quantity, colour, places) and the rack (cellar, rack), which may not
// exist.
CellarContent readCellarContent(TDatamodule1& dm, const QString& cellar, const QString& rack);

// The hint of a bottle: its vintage, colour, appellation and domain, one a line. In the rack
// only the values that are set are given; in the column of bottles to store all four lines are.
struct WineHint {
    bool found = false;
    QVariant vintage;
    QVariant colour;
    QVariant appellation;
    QVariant domain;
    QString rackText() const;
    QString columnText() const;
};
WineHint readWineHint(TDatamodule1& dm, int key);

} // namespace racks
