#pragma once
// Putting the database of a backup set in place of the live one. The new database is built
// beside the live file under a temporary name and checked (it opens and holds the twelve tables
// with all their columns); only then is the live file set aside, the new one renamed into its
// place and opened. If anything fails the live file is put back and opened again, as it was.

#include <QString>

#include "backupjob.h"

struct RestoreResult {
    bool ok = false;
    QString error; // the engine's, the archive's or the system's words
};

// `source` is what a set holds under "vintrelo.fdb": the engine's backup stream (a plain set,
// or one made by the gbak command) or a copy of a database file (a compressed set). They are
// told apart by their first bytes. With `disposable`, the source may be moved instead of
// copied (a file just extracted from an archive).
RestoreResult replaceDatabase(const QString& source, bool disposable,
                              const JobProgress& progress = {});

// Whether the file at `path` opens as a cellar database: every table with every column, and
// every key generator. Empty when it does, else the reason.
QString checkCellarDatabase(const QString& path);

// The live file set aside by a restore is removed in the background once the new one has opened;
// this waits until every such removal is done.
void waitForBackgroundRemovals();

// Removes what a backup or restore that was killed left beside the database (copies, files being
// restored, extraction folders); never a file kept aside before a restore.
void removeWorkLeftovers();

// Whether the first bytes of a file are those of a database file (its header page).
bool looksLikeDatabaseFile(const QString& path);

// A new name for a work file beside the database this run works on, ".vintrelo-<what>-<id>.fdb";
// removeWorkLeftovers knows those of "copy" and "restore".
QString besideTheDatabase(const QString& what);

// Removes the file when the object goes, unless its path was cleared first.
struct TemporaryFile {
    QString path;
    TemporaryFile() = default;
    explicit TemporaryFile(const QString& file) : path(file) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();
};
