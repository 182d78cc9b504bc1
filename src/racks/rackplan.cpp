/*
 * Keeps the edited list of racks and makes the stored rack table match it. storedEntries reads the
 * table into RackEntry values, with a free-cell count only for complete maps. addEntry and
 * renameEntry change the list and keep it in natural name order; a rename is written at once,
 * together with every wine place line naming the rack. applyEntries then inserts, resizes and
 * deletes racks in one action, and drops the place lines that fall outside a shrunk or deleted
 * rack.
 */
#include "rackplan.h"

#include <QVariant>
#include <algorithm>

#include "database/Udata.h"
#include "platform/headerlist.h"
#include "rackstore.h"
#include "storage/placement.h"

namespace racks {

namespace {

// "Casier 2" before "Casier 10", as the rack view lists them.
int compareNames(const QString& a, const QString& b) {
    // When naturalCompare finds two names equal, the plain comparison decides, so only identical
    // names compare equal.
    const int c = naturalCompare(a, b);
    return c != 0 ? c : QString::compare(a, b);
}

RackEntry trimmed(RackEntry entry) {
    entry.cellar = entry.cellar.trimmed();
    entry.name = entry.name.trimmed();
    // A new or renamed entry shows all its cells as free, whatever a stored map holds.
    entry.freeCells = entry.cellCount();
    return entry;
}

struct Shrunk {
    QString cellar;
    QString name;
    int rows;
    int cols;
    int levels;
};

} // namespace

bool RackEntry::is(const QString& otherCellar, const QString& otherName) const {
    // Both sides are trimmed, so names padded in the table match typed ones.
    return cellar.trimmed() == otherCellar.trimmed() && name.trimmed() == otherName.trimmed();
}

QStringList RackEntry::cells() const {
    // An unknown free count, left by an incomplete map, shows as " ?".
    return {cellar,
            name,
            QString::number(rows),
            QString::number(cols),
            QString::number(levels),
            freeCells ? QString::number(*freeCells) : QStringLiteral(" ?")};
}

std::vector<RackEntry> storedEntries(TDatamodule1& dm) {
    std::vector<RackEntry> entries;
    fb::Statement st(dm.transaction(),
                     QStringLiteral("SELECT CAVE, CASIER, LIGNE, COLONNE, PROFONDEUR, RANGEMENT "
                                    "FROM VTRO_LOCATION ORDER BY CLE"));
    while (st.fetch()) {
        RackEntry entry;
        entry.cellar = st.value(0).toString().trimmed();
        entry.name = st.value(1).toString().trimmed();
        entry.rows = st.value(2).toInt();
        entry.cols = st.value(3).toInt();
        entry.levels = st.value(4).toInt();
        const placement::MapText map(st.value(5).toString(), entry.rows, entry.cols, entry.levels);
        // An incomplete map leaves freeCells unset rather than counting part of a map.
        if (map.complete())
            entry.freeCells = map.freeLineCount();
        entries.push_back(std::move(entry));
    }
    return entries;
}

void sortEntries(std::vector<RackEntry>& entries) {
    // stable_sort keeps entries with identical names in their previous order.
    std::stable_sort(entries.begin(), entries.end(), [](const RackEntry& a, const RackEntry& b) {
        const int c = compareNames(a.cellar, b.cellar);
        return c != 0 ? c < 0 : compareNames(a.name, b.name) < 0;
    });
}

namespace {

int indexOf(const std::vector<RackEntry>& entries, const QString& cellar, const QString& name) {
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].is(cellar, name))
            return static_cast<int>(i);
    return -1;
}

} // namespace

int addEntry(std::vector<RackEntry>& entries, RackEntry entry) {
    entry = trimmed(std::move(entry));
    const QString cellar = entry.cellar;
    const QString name = entry.name;
    const int existing = indexOf(entries, cellar, name);
    // An entry with the same trimmed names replaces the old one instead of adding a duplicate; the
    // index returned is its place after sorting.
    if (existing >= 0)
        entries[existing] = std::move(entry);
    else
        entries.push_back(std::move(entry));
    sortEntries(entries);
    return indexOf(entries, cellar, name);
}

RenameOutcome renameEntry(TDatamodule1& dm, std::vector<RackEntry>& entries, int index,
                          RackEntry renamed) {
    renamed = trimmed(std::move(renamed));
    // The new names are checked against the edited list first, and against the stored table below.
    if (indexOf(entries, renamed.cellar, renamed.name) >= 0)
        return RenameOutcome::AlreadyExists;
    const QString oldCellar = entries[index].cellar.trimmed();
    const QString oldName = entries[index].name.trimmed();

    ActionScope action(dm);
    // A rack taken out of the list is still stored until OK: taking its names would merge the
    // two racks' bottles into one.
    const std::vector<RackRow> stored = readRacks(dm);
    if (std::any_of(stored.begin(), stored.end(),
                    [&](const RackRow& r) { return r.is(renamed.cellar, renamed.name); }))
        return RenameOutcome::AlreadyExists;
    // Matching on TRIM finds the stored row even when its names carry padding.
    dm.execSql(QStringLiteral("UPDATE VTRO_LOCATION SET CAVE = ?, CASIER = ? WHERE TRIM(CAVE) = "
                              "? AND TRIM(CASIER) = ?"),
               {renamed.cellar, renamed.name, oldCellar, oldName});
    // Every wine's lines naming the old rack are renamed; the callback tells rewritePlaces whether
    // a list changed.
    rewritePlaces(dm, [&](QStringList& lines) {
        return placement::renameRack(lines, oldCellar, oldName, renamed.cellar, renamed.name) > 0;
    });
    action.commit();

    // The list changes only after the database has, so a refused rename leaves both as they were.
    entries[index] = std::move(renamed);
    sortEntries(entries);
    return RenameOutcome::Renamed;
}

PlanOutcome applyEntries(TDatamodule1& dm, const std::vector<RackEntry>& entries) {
    PlanOutcome outcome;
    ActionScope action(dm);
    const std::vector<RackRow> stored = readRacks(dm);
    std::vector<Shrunk> shrunk;
    for (const RackEntry& entry : entries) {
        const QString cellar = entry.cellar.trimmed();
        const QString name = entry.name.trimmed();
        const auto rack = std::find_if(stored.begin(), stored.end(),
                                       [&](const RackRow& r) { return r.is(cellar, name); });
        // A rack not yet stored is inserted with every cell of its map free.
        if (rack == stored.end()) {
            dm.execSql(QStringLiteral("INSERT INTO VTRO_LOCATION (CAVE, CASIER, LIGNE, COLONNE, "
                                      "PROFONDEUR, RANGEMENT) VALUES (?, ?, ?, ?, ?, ?)"),
                       {cellar, name, entry.rows, entry.cols, entry.levels,
                        placement::mapText(entry.rows, entry.cols, entry.levels,
                                           [](auto) { return placement::CellState::Free; })});
            ++outcome.created;
            continue;
        }
        // A rack with unchanged sizes needs no write.
        if (rack->rows == entry.rows && rack->cols == entry.cols && rack->levels == entry.levels)
            continue;
        // Cells keep their state by (row, column, level); a cell the old map lacks is free.
        const placement::MapText old = readMap(dm, *rack);
        const QString map =
            placement::mapText(entry.rows, entry.cols, entry.levels,
                               [&old](placement::Cell cell) { return old.state(cell); });
        dm.execSql(QStringLiteral("UPDATE VTRO_LOCATION SET LIGNE = ?, COLONNE = ?, PROFONDEUR "
                                  "= ?, RANGEMENT = ? WHERE CLE = ?"),
                   {entry.rows, entry.cols, entry.levels, map, rack->cle});
        // A rack counts as resized whether it grew or shrank. A 5 × 10 × 2 rack cut to 4 × 10 × 2
        // is also queued below to lose its row-5 places, while one grown to 6 rows keeps them all.
        ++outcome.resized;
        // Only a rack that lost rows, columns or levels has bottles outside it now.
        if (entry.rows < rack->rows || entry.cols < rack->cols || entry.levels < rack->levels)
            shrunk.push_back({cellar, name, entry.rows, entry.cols, entry.levels});
    }

    std::vector<RackRow> removed;
    // Each stored rack missing from the list is deleted; its row, read before the delete, is kept
    // to clear its places.
    for (const RackRow& rack : stored) {
        const bool listed = std::any_of(entries.begin(), entries.end(), [&](const RackEntry& e) {
            return e.is(rack.cellar, rack.name);
        });
        if (listed)
            continue;
        dm.execSql(QStringLiteral("DELETE FROM VTRO_LOCATION WHERE CLE = ?"), {rack.cle});
        removed.push_back(rack);
        ++outcome.removed;
    }

    // Place lines are rewritten only when some rack shrank or was removed. Each wine loses its
    // lines outside shrunk racks and inside removed ones, and winesChanged takes the result of
    // rewritePlaces.
    if (!shrunk.empty() || !removed.empty()) {
        outcome.winesChanged = rewritePlaces(dm, [&](QStringList& lines) {
            int dropped = 0;
            for (const Shrunk& s : shrunk)
                dropped +=
                    placement::removeOutside(lines, s.cellar, s.name, s.rows, s.cols, s.levels);
            for (const RackRow& r : removed)
                dropped += placement::removeRack(lines, r.cellar, r.name);
            return dropped > 0;
        });
    }
    action.commit();
    return outcome;
}

} // namespace racks
