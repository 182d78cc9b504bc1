#pragma once
// File operations the backup and the restore need beyond QFile: a fast whole-file copy, a flush
// to the disk, and a rename that replaces its target in one step.

#include <QString>

namespace fileops {

// Copies a file to a new file (which must not exist): a clone of the data where the file system
// can share it, else a copy made by the kernel. False, with the reason, on failure; nothing is
// left at `to` then.
bool copyFile(const QString& from, const QString& to, QString* error = nullptr);
// Writes what the system still holds of the file to the disk.
bool syncToDisk(const QString& path);
// Renames `from` to `to`, replacing `to` when it exists, in one step (same file system).
bool renameOver(const QString& from, const QString& to, QString* error = nullptr);
// A second name for a file (a hard link); false where the file system has none (the caller
// then renames).
bool link(const QString& existing, const QString& newName);

} // namespace fileops
