#pragma once
// The choices of the cellar book's drop-down lists, taken from the wines of the cellar.

#include <QString>
#include <QStringList>

// The cellar names found in the place lists, in order of first appearance, each once. With
// places managed a line gives the cellar of its rack (a free-text line gives none); without,
// the cellar part of the free text.
QStringList livreCellarNames(const QStringList& placeMemos, bool placesManaged);
// The same from the cellar book's place slices (see livrePlaceSlice): sets of slices, each
// slice on its own line, in order of first appearance.
QStringList livreCellarNamesOfSlices(const QStringList& sliceSets);
