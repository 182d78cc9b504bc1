#pragma once
// The printed content of one rack: the title "cellar (rack)" between two pictures, then every
// bottle in the order of its cell (row, then column, then level), two lines each: its cell and
// its colour, country and appellation, then its domain, vintage and ready-to-drink year.

#include <QString>
#include <QStringList>

#include "platform/pageprint.h"

class TDatamodule1;

namespace racks {

// The two lines of each bottle of the rack, in cell order. The cell is written with the row's
// letters and the column ("A12(1)") when rows are shown as letters, as row and column
// ("1-12(1)") otherwise, and the level in brackets.
QStringList rackPrintLines(TDatamodule1& dm, const QString& cellar, const QString& rack);

PaintedDocument rackDocument(const QString& title, const QStringList& lines);

} // namespace racks
