#pragma once

#include <QString>
// Creation, check and opening of the cellar database file, the seed of empty reference lists,
// and the translation of the stored reference words between French and English.

// Creates the file with the full schema when it is missing, connects, opens the twelve tables
// and fills the empty reference lists. On failure the user is told once, "Path_Database" is
// reset to the per-user folder, and false is returned.
bool check_database();
// Connects and opens the twelve tables.
void ouvre_database();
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
