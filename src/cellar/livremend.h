#pragma once
// The two changes the cellar book makes itself: deleting wines and duplicating one. Each is one
// action: on a database failure it throws fb::Error and nothing of it is kept.

#include <QDate>
#include <QList>

class TDatamodule1;

// Deletes the wines of these keys. With places managed, the rack cell of each of their place
// lines is freed first. Purchases and consumptions are kept: they are the cellar's history.
void livreDeleteWines(TDatamodule1& module, const QList<int>& keys, bool placesManaged);

// Adds a copy of the wine without its places, with a purchase row of the same data dated
// `today` whose key is the copy's INDICE_ACHETE. Returns the copy's key, or -1 when the wine
// does not exist.
int livreDuplicateWine(TDatamodule1& module, int key, const QDate& today);
