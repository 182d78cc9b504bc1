/*
 * Maps each list number to its table and column, and moves whole lists between those tables and
 * OtherEntry values. The region list has two columns, REGION and PAYS, and every other list has
 * one. Reading orders rows by CLE, and storing deletes the table and inserts the entries in list
 * order.
 */
#include "otherlists.h"

#include <algorithm>

#include "database/Udata.h"
#include "database/database.h"

QString otherListTable(int list) {
    static const char* const tables[otherListCount] = {"VTRO_COLOUR", "VTRO_COUNTRY", "VTRO_REGION",
                                                       "VTRO_NOTE", "VTRO_FORMAT"};
    // A list number out of range is clamped, so -1 names the colours and 9 the formats.
    return QString::fromLatin1(tables[std::clamp(list, 0, otherListCount - 1)]);
}

QString otherListColumn(int list) {
    static const char* const columns[otherListCount] = {"COULEUR", "PAYS", "REGION", "NOTE",
                                                        "FORMAT"};
    return QString::fromLatin1(columns[std::clamp(list, 0, otherListCount - 1)]);
}

QString OtherEntry::display(int list) const {
    if (list != otherRegions)
        return value;
    // For example, region "Alsace" of country "France" is shown as "Alsace (France)".
    return value + QStringLiteral(" (") + country + u')';
}

QList<OtherEntry> readOtherList(TDatamodule1& module, int list) {
    FbQuery query(module);
    // "select PAYS,REGION" / "from VTRO_REGION", or the one column, in stored order.
    query.setSql(list == otherRegions
                     ? QStringLiteral("select PAYS,REGION from VTRO_REGION order by CLE")
                     : QStringLiteral("select %1 from %2 order by CLE")
                           .arg(otherListColumn(list), otherListTable(list)));
    query.open();
    QList<OtherEntry> entries;
    for (int r = 0; r < query.recordCount(); ++r) {
        // Region rows select PAYS first, so column 1 holds the region and column 0 its country.
        if (list == otherRegions)
            entries.append({query.valueAt(r, 1).toString().trimmed(),
                            query.valueAt(r, 0).toString().trimmed()});
        else
            entries.append({query.valueAt(r, 0).toString().trimmed(), QString()});
    }
    return entries;
}

void storeOtherList(TDatamodule1& module, int list, const QList<OtherEntry>& entries) {
    {
        ActionScope action(module);
        const QString table = otherListTable(list);
        // Every stored row is deleted, then the entries are inserted within the same action, so
        // the change takes effect only at commit.
        module.execSql(QStringLiteral("delete from ") + table);
        fb::Statement insert(
            module.transaction(),
            list == otherRegions
                ? QStringLiteral("insert into VTRO_REGION (REGION,PAYS) values (?,?)")
                : QStringLiteral("insert into %1 (%2) values (?)")
                      .arg(table, otherListColumn(list)));
        for (const OtherEntry& entry : entries) {
            if (list == otherRegions)
                insert.bindAll({entry.value.trimmed(), entry.country.trimmed()});
            else
                insert.bindAll({entry.value.trimmed()});
            insert.execute();
        }
        action.commit();
    }
    // Called after the action's scope has closed, so it runs only once the rewrite has been
    // committed.
    rempli_base_vide();
}
