#pragma once
// Making a backup set, for the backup window and the automatic backup alike. A set is written
// whole under a temporary name, checked, and only then renamed over the set it replaces; the
// identification file comes last. Whatever fails, the previous set is left as it was and the
// database is open again as it was before.

#include <QString>
#include <functional>

// What long work reports while it runs.
struct JobProgress {
    // Each line the engine's backup or restore service reports.
    std::function<void(const QString& line)> serviceLine;
    // The share done of a long copy, compression or extraction, from 0 to 1.
    std::function<void(double done)> fraction;
};

struct BackupResult {
    bool ok = false;
    // Why it failed, in the system's or the engine's words.
    QString error;
    QString idsave; // the time written in the identification file
    // Compressed sets: how long the database was closed, and how long the copy took of it.
    double closedMs = 0;
    double copyMs = 0;
};

// Writes a set of the database in force into `folder`:
// - compressed: "<baseName>.zip" holding "vintrelo.fdb" (a copy of the database file, taken
//   while the database is closed, which is only as long as the copy) and "Vintrelo.id";
// - plain: "vintrelo.fdb" (the engine's backup stream) and "Vintrelo.id", whose other keys
//   are kept when it exists.
BackupResult makeBackupSet(const QString& folder, bool compressed, const QString& baseName,
                           const JobProgress& progress = {});

// The archive a compressed set of that base name is written to.
QString archivePath(const QString& folder, const QString& baseName);

// The temporary names a run of makeBackupSet may leave when it is killed, in `folder`.
void removeLeftovers(const QString& folder, const QString& baseName);
