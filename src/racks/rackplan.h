#pragma once
// The racks as rack management edits them: a list of entries held as values (a "|" in a name is
// a character like any other), changed by Add and Remove and written by OK as one action. A
// rename is written at once, as its own action.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class TDatamodule1;

namespace racks {

struct RackEntry {
    QString cellar;
    QString name;
    int rows = 1;
    int cols = 1;
    int levels = 1;
    // Free cells; none when the stored map does not have one line per cell (shown " ?").
    std::optional<int> freeCells;

    // Both names compared without surrounding blanks.
    bool is(const QString& otherCellar, const QString& otherName) const;
    int cellCount() const { return rows * cols * levels; }
    // The six texts the list shows: cellar, name, rows, columns, levels, free cells.
    QStringList cells() const;
};

// One entry per stored rack, in table order, with the free cells of its map.
std::vector<RackEntry> storedEntries(TDatamodule1& dm);

// By cellar, then name, as the list shows them; entries that compare equal keep their order.
void sortEntries(std::vector<RackEntry>& entries);

// Add: the entry (trimmed, all its cells counted free) replaces the one of the same cellar and
// name, or joins the list; the list is sorted again. Returns the entry's place in it.
int addEntry(std::vector<RackEntry>& entries, RackEntry entry);

enum class RenameOutcome {
    Renamed,
    // Message 89: an entry of the list, or a rack still stored, already has the new names.
    AlreadyExists,
};
// Rename, written at once as one action: entry `index` takes the names and dimensions of
// `renamed` (its cells counted free), the stored rack of its old names takes the new names
// (its dimensions wait for OK), and every place line of the old rack is rewritten with the new
// names. The list is sorted again. Throws fb::Error when the database refuses, with nothing
// changed, the list included.
RenameOutcome renameEntry(TDatamodule1& dm, std::vector<RackEntry>& entries, int index,
                          RackEntry renamed);

struct PlanOutcome {
    int created = 0;
    int resized = 0;
    int removed = 0;
    int winesChanged = 0; // wines whose bottles of a removed or shrunk rack went back to store
};
// OK: each entry's rack is created, or resized (each cell keeping its state; the bottles
// outside the new size go back to store), and every stored rack left out of the list is deleted
// with the place lines naming it. One action: throws fb::Error with nothing written.
PlanOutcome applyEntries(TDatamodule1& dm, const std::vector<RackEntry>& entries);

} // namespace racks
