#pragma once
// The workbook of every rack of every cellar: one sheet per level of each rack, in table order,
// named after the rack (with "(level)" when it has several), its cells laid out as the rack's,
// each bottle written as vintage, colour, appellation and domain on the colour of its wine,
// with the count of bottles under each column and their total.

#include <QString>

class TDatamodule1;

namespace racks {

enum class WorkbookOutcome {
    Written,
    Nothing, // no wine or no rack: nothing is written
    Failed,  // see error; nothing is left under the name given
};

WorkbookOutcome writeRackWorkbook(TDatamodule1& dm, const QString& path, QString& error);

// The fill of a wine's cell by its colour, as the spreadsheet's automation interface numbers
// colours (blue, green, red): 65535 yellow for a white, 255 red for a red, 4227327 orange for a
// rosé; -1 for any other colour, which keeps no fill.
int bottleFillBgr(const QString& colour);

} // namespace racks
