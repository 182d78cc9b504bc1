#pragma once
// The rack windows' figures on the benchmark's cellar: one 99 x 99 level painted, the rack view
// opened, one drop, a rack resized to 99 x 99 x 99 and the workbook of every rack.

#include <QString>

class TDatamodule1;

// Prints the figures; non-zero when a step did not do what it should.
int benchRacks(TDatamodule1& module, const QString& databasePath, const QString& folder);
