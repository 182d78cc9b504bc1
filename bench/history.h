#pragma once
#include <QString>

// The histories' figures on the cellar at `path` (connected as Datamodule1): the purchase and
// consumption lists opened with every row, against the raw fetch of the same columns; a letter
// typed in a list's search; a purchase view opened; and the resident memory of the program with
// 100,000 consumptions listed (rows are added to reach that many), in a process of its own. `wines`
// is the cellar's size; false when a figure could not be taken.
bool runHistoryBench(const QString& path, int wines);

// The child process of that figure: opens the consumption list on the cellar at `path` and
// prints the resident memory (MB) before and with the list. Its exit code is the program's.
int historyMemoryProbe(const QString& path);
