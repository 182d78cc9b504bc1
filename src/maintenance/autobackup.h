#pragma once
// The automatic backup made when the program closes: a set written under its temporary name
// ("auto_bck.zip", or the folder "auto_bck"), and, once it is complete and checked, moved into
// the rotation of the kept sets "auto_bck1" to "auto_bckN" (".zip" for archives). Each kind of
// set rotates among its own numbers.

#include <QString>

#include "backupjob.h"

namespace autobackup {

// The number of sets kept, from the option, within 1 to 99.
int keptSets();
// The temporary name of the set being written, and the name of kept set i.
QString temporaryName(bool archives);
QString keptName(int number, bool archives);

// Where the next set goes among `n` kept sets in `folder`: the first free number from 1 to n-1,
// else n when it is free, else the oldest set (the date of an archive, or of a folder's
// identification file; a folder that cannot be dated does not count; the lowest number among
// equals).
int rotationTarget(const QString& folder, int n, bool archives);
// Moves the temporary set into its place in the rotation, replacing the set there. False (with
// the reason) when it cannot; the kept sets are then as they were.
bool rotate(const QString& folder, int n, bool archives, QString* error = nullptr);

// Removes what a run that was killed left under the temporary names (both kinds). A link with
// such a name is removed itself, never what it points to.
void removeLeftovers(const QString& folder);

struct Outcome {
    bool ok = false;
    int messageNumber = 0; // 54, 55 or 69 when a check failed
    QString error;         // when the backup or the rotation failed
};

// The whole automatic backup into path_saveauto, without any message (the window shows them).
Outcome run(const JobProgress& progress = {});

} // namespace autobackup
