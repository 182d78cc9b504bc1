#pragma once
#include <QString>
#include <functional>

// Sections "backup", "restore", "migrate" and "autobackup": a cellar of `wines` wines with
// pictures is made in `workFolder`; the data module is back on its own database afterwards.
// Non-zero when a timed step failed.
int runMaintenanceBench(const QString& workFolder, int wines,
                        const std::function<bool(const char*)>& wanted);
