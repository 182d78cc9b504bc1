#pragma once
// Previous / next wine over the cellar book's list (query_livre), for the record windows.

struct CellarBookNeighbours {
    bool showPrevious = false;
    bool showNext = false;
};

// With the list closed both buttons are hidden; otherwise previous is hidden on the list's first
// wine and next on its last.
CellarBookNeighbours cellarBookNeighbours(int cle);

// Moves the list to the wine `cle`, then `step` rows (-1 back, +1 forward); the key reached, or
// `cle` unchanged when there is no such row.
int stepInCellarBook(int cle, int step);
