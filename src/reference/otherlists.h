#pragma once
// The five simple reference lists of the other-lists window: which table and column each one
// keeps, how a region entry is shown with its country, and the storing of a whole list in the
// order the user chose.

#include <QList>
#include <QString>

class TDatamodule1;

// The lists in the order of the window's choice: colours, countries, regions, marks, formats.
inline constexpr int otherListCount = 5;
inline constexpr int otherRegions = 2;

QString otherListTable(int list);
QString otherListColumn(int list);

// One entry of a list. A region keeps its country beside it: the shown text is never parsed
// back, so a region whose name holds brackets is stored as it was entered.
struct OtherEntry {
    QString value;
    QString country; // regions only
    QString display(int list) const;
    friend bool operator==(const OtherEntry&, const OtherEntry&) = default;
};

// The entries of a list in stored order (by key).
QList<OtherEntry> readOtherList(TDatamodule1& module, int list);
// Rewrites the table with the entries in list order, trimmed, as one action: a failure keeps
// the table as it was. Then the empty lists are filled with their built-in entries (after the
// rewrite is committed, so a list that could not be stored is never replaced by them).
// Throws fb::Error.
void storeOtherList(TDatamodule1& module, int list, const QList<OtherEntry>& entries);
