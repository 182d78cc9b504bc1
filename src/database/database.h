#pragma once

#include <QString>
// Creation, check and opening of the cellar database file, the seed of empty reference lists,
// and the translation of the stored reference words between French and English.

// Creates the file with the full schema when it is missing, connects, opens the twelve tables
// and fills the empty reference lists. On failure the user is told once, with the folder and the
// engine's words, and false is returned. Only a failed creation (there was no cellar in the
// folder) resets "Path_Database" to the per-user folder; a file that exists but cannot be opened
// keeps its setting.
bool check_database();
// The database file this run works on: the one it opened last, else the file of the database
// folder. A folder named in the options that holds no database file changes the setting for the
// next start, not this file.
QString working_database_file();
// The folder of that file, where the work files of a backup or a restore go beside it.
QString working_database_folder();
// Connects the file this run works on and opens the twelve tables.
void ouvre_database();
// The same on another file, which this run then keeps working on.
void ouvre_database(const QString& file);
// Closes the twelve tables and disconnects (committing what is pending).
void ferme_database();
// Closes and reopens the whole database.
void post_database();
// Number of wines in the cellar.
int compte_cave();

// Fills each of the five simple reference tables with its built-in list when it is empty.
void rempli_base_vide();

// Translates the stored reference words of every table; direction 1 = to English, 0 = to French.
void fr2gb(int direction);
// The translation of one PLACE memo (cellar names in the two name fields of each line).
QString translatePlaces(const QString& places, int direction);
