/*
 * Returns the list's saved layout only if it has exactly count columns and each column after the
 * hidden key column 0 names one of fields; otherwise deletes its stored key.
 */
#include "savedlayout.h"

#include "registry.h"

std::optional<SavedGridLayout> usableSavedLayout(const QString& listName, int count,
                                                 const QStringList& fields) {
    std::optional<SavedGridLayout> saved = DataGrid::readSavedLayout(listName);
    if (!saved)
        return std::nullopt;
    bool usable = saved->count == count;
    for (int i = 1; usable && i < saved->count; ++i)
        usable = fields.contains(saved->columns[i].field, Qt::CaseInsensitive);
    if (usable)
        return saved;
    registry::deleteKey(DataGrid::layoutKey(listName));
    return std::nullopt;
}
