/*
 * Tells the record windows whether the wine `cle` has a previous and a next wine in the open
 * query_livre list, and steps through that list. cellarBookNeighbours only compares keys at the
 * two ends, while stepInCellarBook moves the query's current row.
 */
#include "winenavigation.h"

#include <QString>

#include "base/Uglobale.h"
#include "database/Udata.h"

CellarBookNeighbours cellarBookNeighbours(int cle) {
    CellarBookNeighbours n;
    FbQuery& list = Datamodule1->query_livre;
    if (!list.active())
        return n;
    const int count = list.recordCount();
    const QString key = QStringLiteral("CLE");
    // With an empty list both flags stay true, because the count test fails.
    n.showPrevious = !(count > 0 && list.valueAt(0, key).toInt() == cle);
    n.showNext = !(count > 0 && list.valueAt(count - 1, key).toInt() == cle);
    return n;
}

int stepInCellarBook(int cle, int step) {
    FbQuery& list = Datamodule1->query_livre;
    if (!list.active() || !list.locate(QStringLiteral("CLE"), cle))
        return cle;
    // A wine not found, or a step past either end, returns `cle` unchanged.
    const int target = list.recNo() + step;
    if (target < 0 || target >= list.recordCount())
        return cle;
    list.moveTo(target);
    return list.field(QStringLiteral("CLE")).toInt();
}
