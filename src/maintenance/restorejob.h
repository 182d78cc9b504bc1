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

// What a set holds under "vintrelo.fdb".
enum class SetDatabase {
    // A plain set's file: the engine's backup stream (ours, or one made by the gbak command). It
    // always goes through the restore service, which refuses anything else, a database file
    // copied there by hand included.
    BackupStream,
    // A compressed set's member, just extracted: a copy of a database file, moved into place. A
    // backup stream found there instead (told by its first bytes) goes through the service.
    ExtractedMember,
};

RestoreResult replaceDatabase(const QString& source, SetDatabase kind,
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
