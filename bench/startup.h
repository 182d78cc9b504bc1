#pragma once
#include <QString>

// Milliseconds from starting the program's process to its main window being shown, on a copy
// of the database at `databaseFile`; the best of `runs`. Negative when the program failed.
double measureStartup(const QString& probe, const QString& databaseFile, int runs);
