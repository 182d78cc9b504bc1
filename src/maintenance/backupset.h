#pragma once
// The backup set: the database (a backup stream, or a copy of the file in an archive) and the
// identification file "Vintrelo.id" that says when, by which generation of the program and with
// which options the set was made. Shared by the backup, the automatic backup and the restore.

#include <QDateTime>
#include <QString>

class IniFile;

namespace backupset {

inline constexpr const char* databaseMember = "vintrelo.fdb";
inline constexpr const char* idName = "Vintrelo.id";
inline constexpr const char* manualBase = "backup";
inline constexpr const char* automaticBase = "auto_bck";

// "05/03/2009 21:40": day, month, year, hour, minute, local time.
QString idsaveText(const QDateTime& when);

// Writes the identification values into `ini` in their order, keys that are already there
// updated where they stand: base name of the set, time, version, database folder, system, then
// the options from the process-wide flags.
void writeIdentity(IniFile& ini, const QString& baseName, const QDateTime& when);

// What the restore reads from an identification file, with the defaults of a missing key.
struct Identity {
    QString idsave = QStringLiteral("None");
    QString file = QStringLiteral("None");
    QString compress = QStringLiteral("None");
    QString version = QStringLiteral("N"); // its first character only
};
Identity readIdentity(const IniFile& ini);

// The archive an identification file points to: its `File` value followed by ".zip", "backup"
// standing for "None". Empty when the value is anything but a bare file name (a path, "..", a
// drive) so that a set cannot point outside its own folder.
QString archiveNameOf(const Identity& identity);

// The configuration step of a restore: each option of section Options with a recognised value
// sets its flag and its setting; a missing Language counts as "Francais".
void applyOptions(const IniFile& ini);

// The generation that wrote a set, from the first character of its Version: true for the two
// earlier generations, whose sets hold tables to migrate.
bool isEarlierGeneration(const Identity& identity);

} // namespace backupset
