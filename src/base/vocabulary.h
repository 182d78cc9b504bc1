#pragma once
// The two-language vocabulary: the numbered message catalogue, the fixed labels, the word pairs
// used to translate stored reference words, and the region-to-country lookup.

#include <QString>
#include <array>

// Catalogue message n in the language of `anglais` (entry n + 1000 * anglais), or `fallback`
// when that entry is empty or missing.
QString loadchaine(int n, const QString& fallback);

// Fixed labels, indexed by anglais (0 French, 1 English).
extern const std::array<QString, 2> lib_autre_appel;
extern const std::array<QString, 2> lib_autre;
extern const std::array<QString, 2> lib_aucune;
extern const std::array<QString, 2> lib_toutes;
extern const std::array<QString, 2> lib_tous;
extern const std::array<QString, 2> lib_cave_principale;

// Picks the French or English text by `anglais`.
QString byLanguage(const QString& french, const QString& english);
// The same for the UTF-8 literals of the windows' caption tables (only the text shown is built).
QString byLanguage(const char* french, const char* english);

// Translates a whole text through the word-pair table; direction 1 = French to English, any
// other value English to French. Exact and case-sensitive; unknown texts come back unchanged.
QString traduct(const QString& text, int direction);

// Country of a region in the language in force; "Autre"/"Other" when the region is unknown.
QString cherche_region(const QString& region);
