/*
 * Writes a planned import into the cellar and can take the last one back. runImport first makes
 * sure the log and undo tables exist. It then opens one ActionScope and, inside it, adds the
 * missing list entries, inserts every wine, marks the rack cells the wines take, records the file,
 * and replaces the single undo row. That row holds the writing transaction's number and the new
 * wine keys as ranges. lastImport compares each wine's record version with that number to count
 * the wines changed since, and undoLastImport deletes the wines and both records only when that
 * count is zero.
 */
#include "importrun.h"

#include <QHash>
#include <map>

#include "database/Udata.h"
#include "database/importlog.h"
#include "livremend.h"

namespace {

// Not one of the cellar's twelve tables: what Undo needs of the last import of another
// program's file. CLE is the key of its record of imported files; VERSION the transaction that
// wrote its wines; VINS their keys as ranges ("12-40,45").
const QString undo_exists = QStringLiteral(
    "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'VTRO_IMPORT_UNDO'");
const QString undo_create = QStringLiteral(
    "CREATE TABLE VTRO_IMPORT_UNDO (CLE INTEGER NOT NULL, VERSION BIGINT, "
    "VINS BLOB SUB_TYPE TEXT, PRIMARY KEY(CLE))");

const QString wine_insert = QStringLiteral(
    "INSERT INTO VTRO_CAVE (CLE, COULEUR, PAYS, REGION, APPELLATION, MILLESIME, DOMAINE, "
    "PROPRIETAIRE, REMARQUES, QUANTITE, PRIX_ACHAT, DATE_ACHAT, LIEU, ANNEE_CONSO, NOTE, VOLUME, "
    "PLACE) VALUES (GEN_ID(GEN_VTRO_CAVE_ID, 1), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
    "RETURNING CLE");

// An empty text is stored as SQL NULL rather than as an empty string, so optional columns stay
// NULL when the file had nothing.
QVariant textOrNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Sorts the keys and joins each run of consecutive keys into "first-last". For example, {45, 12,
// 13, 14} gives "12-14,45", which keeps the undo row short for a large import.
QString keyRanges(std::vector<int> keys) {
    std::sort(keys.begin(), keys.end());
    QStringList parts;
    for (size_t i = 0; i < keys.size();) {
        size_t j = i;
        // Extends j while the next key is exactly one more, so i..j is one run.
        while (j + 1 < keys.size() && keys[j + 1] == keys[j] + 1)
            ++j;
        parts << (i == j ? QString::number(keys[i])
                         : QString::number(keys[i]) + QLatin1Char('-') + QString::number(keys[j]));
        i = j + 1;
    }
    return parts.join(QLatin1Char(','));
}

// Reads the text keyRanges writes back into inclusive pairs. For example, "12-40,45" gives (12,40)
// and (45,45). A part without a dash stands for a single key.
QList<std::pair<int, int>> parseRanges(const QString& text) {
    QList<std::pair<int, int>> ranges;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype dash = part.indexOf(QLatin1Char('-'));
        if (dash < 0)
            ranges << std::pair{part.toInt(), part.toInt()};
        else
            ranges << std::pair{part.left(dash).toInt(), part.mid(dash + 1).toInt()};
    }
    return ranges;
}

void addToLists(TDatamodule1& module, const QList<ListAddition>& additions) {
    using L = ListAddition::List;
    // One INSERT per list kind. Region, Appellation and Domain carry their parent names, and the
    // switch below binds exactly the parameters each of these statements has.
    const std::map<L, QString> sql{
        {L::Colour, QStringLiteral("INSERT INTO VTRO_COLOUR (COULEUR) VALUES (?)")},
        {L::Country, QStringLiteral("INSERT INTO VTRO_COUNTRY (PAYS) VALUES (?)")},
        {L::Region, QStringLiteral("INSERT INTO VTRO_REGION (REGION, PAYS) VALUES (?, ?)")},
        {L::Format, QStringLiteral("INSERT INTO VTRO_FORMAT (FORMAT) VALUES (?)")},
        {L::Mark, QStringLiteral("INSERT INTO VTRO_NOTE (NOTE) VALUES (?)")},
        {L::Appellation, QStringLiteral("INSERT INTO VTRO_APPELLATION (APPELLATION, COULEUR, "
                                        "PAYS, REGION) VALUES (?, ?, ?, ?)")},
        {L::Domain, QStringLiteral("INSERT INTO VTRO_DOMAINE (DOMAINE, PAYS, REGION, "
                                   "APPELLATION, PROPRIETAIRE) VALUES (?, ?, ?, ?, ?)")},
    };
    // Each statement is prepared the first time its list kind appears, then reused for every later
    // addition of that kind.
    std::map<L, std::unique_ptr<fb::Statement>> statements;
    for (const ListAddition& a : additions) {
        auto& st = statements[a.list];
        if (!st)
            st = std::make_unique<fb::Statement>(module.transaction(), sql.at(a.list));
        switch (a.list) {
        case L::Region:
            // Parent names that are empty are bound as NULL through textOrNull. The entry's own
            // name is bound as it is.
            st->bindAll({a.name, textOrNull(a.country)});
            break;
        case L::Appellation:
            st->bindAll({a.name, textOrNull(a.colour), textOrNull(a.country), textOrNull(a.region)});
            break;
        case L::Domain:
            st->bindAll({a.name, textOrNull(a.country), textOrNull(a.region),
                         textOrNull(a.appellation), textOrNull(a.owner)});
            break;
        default:
            st->bindAll({a.name});
            break;
        }
        st->execute();
    }
}

// Marks the cells the wines take, each rack read again inside the import's transaction.
void markCells(TDatamodule1& module, const ImportPlan& plan, const ImportReferences& refs) {
    // Groups the cells by rack, so each rack's layout text is read once and written once however
    // many wines go into it.
    QHash<int, QList<placement::Cell>> byRack;
    for (const PlacedCell& c : plan.cells)
        byRack[c.rack] << c.cell;
    for (auto it = byRack.cbegin(); it != byRack.cend(); ++it) {
        const ImportRack& rack = refs.racks[it.key()];
        QString text;
        {
            fb::Statement st(module.transaction(),
                             QStringLiteral("SELECT RANGEMENT FROM VTRO_LOCATION WHERE CLE = ?"));
            st.bind(0, rack.key);
            if (st.fetch())
                text = st.value(0).toString();
        }
        // The layout text is rebuilt with the rack's dimensions, and every planned cell is set to
        // hold a bottle before the whole text is written back.
        placement::MapText map(text, rack.rows, rack.cols, rack.levels);
        for (const placement::Cell& cell : it.value())
            map.setState(cell, placement::CellState::Bottle);
        module.execSql(QStringLiteral("UPDATE VTRO_LOCATION SET RANGEMENT = ? WHERE CLE = ?"),
                       {map.text(), rack.key});
    }
}

} // namespace

// Checks for the undo table through the engine's list of relations. If it is missing, the table is
// created in a DDL transaction of its own, which is committed at once. The table therefore exists
// before the import's own transaction starts using it.
void prepareImportTables(TDatamodule1& module) {
    prepareImportLog(module);
    const bool exists = module.scalar(undo_exists).toInt() > 0;
    // Ends the read before any early return or DDL, so the check does not keep a transaction open.
    module.commitIfIdle();
    if (exists)
        return;
    fb::Transaction ddl(module.attachment());
    fb::executeImmediate(ddl, undo_create);
    ddl.commit();
}

ImportRunResult runImport(TDatamodule1& module, const ImportPlan& plan,
                          const ImportReferences& references, const QString& fileName,
                          const QString& digest, const ImportProgress& progress) {
    ImportRunResult result;
    try {
        // This runs before the ActionScope opens, because creating the table commits in its own
        // transaction and must not be part of the import's.
        prepareImportTables(module);
        ActionScope action(module);
        addToLists(module, plan.additions);
        std::vector<int> keys;
        keys.reserve(plan.wines.size());
        const auto total = static_cast<int>(plan.wines.size());
        {
            // RETURNING CLE hands back the generator's new key after each execute. The keys are
            // collected for the undo row.
            fb::Statement insert(module.transaction(), wine_insert);
            QVariantList values;
            for (const PlannedWine& w : plan.wines) {
                // Progress is asked at keys.size() 0, 200, 400 and so on. The first call, with
                // done = 0, therefore comes before any wine is written, and a false answer stops
                // before the next batch.
                if (progress && keys.size() % 200 == 0 &&
                    !progress(static_cast<int>(keys.size()), total)) {
                    result.outcome = ImportRunResult::Outcome::Cancelled;
                    return result; // the action is rolled back on its way out
                }
                // The colour is bound as given. Every other optional field becomes NULL when it is
                // empty or absent, and the places are joined into one text.
                values = {w.colour,
                          textOrNull(w.country),
                          textOrNull(w.region),
                          textOrNull(w.appellation),
                          textOrNull(w.vintage),
                          textOrNull(w.domain),
                          textOrNull(w.owner),
                          textOrNull(w.remarks),
                          w.quantity,
                          w.price ? QVariant(*w.price) : QVariant(),
                          w.bought ? QVariant(*w.bought) : QVariant(),
                          textOrNull(w.vendor),
                          textOrNull(w.ready),
                          textOrNull(w.mark),
                          textOrNull(w.format),
                          w.places.isEmpty() ? QVariant() : QVariant(placement::joinPlaces(w.places))};
                insert.bindAll(values);
                insert.execute();
                keys.push_back(insert.value(0).toInt());
            }
        }
        markCells(module, plan, references);
        const int record =
            recordImport(module, digest, {fileName, QDate::currentDate(), total});
        // Only the last import can be taken back.
        module.execSql(QStringLiteral("DELETE FROM VTRO_IMPORT_UNDO"));
        // CURRENT_TRANSACTION stores the number of the transaction that is writing these wines. A
        // wine whose RDB$RECORD_VERSION still equals it has not been rewritten since.
        module.execSql(QStringLiteral("INSERT INTO VTRO_IMPORT_UNDO (CLE, VERSION, VINS) "
                                      "VALUES (?, CURRENT_TRANSACTION, ?)"),
                       {record, keyRanges(keys)});
        // A last chance to cancel after everything is written but before the commit. Cancelling
        // here still leaves the cellar untouched.
        if (progress && !progress(total, total)) {
            result.outcome = ImportRunResult::Outcome::Cancelled;
            return result;
        }
        action.commit();
        result.outcome = ImportRunResult::Outcome::Written;
        result.wines = total;
        result.bottles = plan.bottles;
    } catch (const fb::Error& e) {
        result.outcome = ImportRunResult::Outcome::Failed;
        result.error = databaseErrorText(e);
    }
    return result;
}

// Returns nothing when the undo table does not exist yet or holds no row. The result's key, file
// name and date come from the import record joined to the undo row.
std::optional<UndoableImport> lastImport(TDatamodule1& module) {
    std::optional<UndoableImport> found;
    if (module.scalar(undo_exists).toInt() == 0) {
        module.commitIfIdle();
        return found;
    }
    qint64 version = 0;
    QString ranges;
    {
        // ORDER BY CLE DESC with FIRST 1 picks the newest row if more than one is present.
        fb::Statement st(module.transaction(),
                         QStringLiteral("SELECT FIRST 1 u.CLE, i.FICHIER, i.DATE_IMPORT, "
                                        "u.VERSION, u.VINS FROM VTRO_IMPORT_UNDO u JOIN "
                                        "VTRO_IMPORT i ON i.CLE = u.CLE ORDER BY u.CLE DESC"));
        if (st.fetch()) {
            found = UndoableImport{st.value(0).toInt(), st.value(1).toString(),
                                   st.value(2).toDate(), 0, 0};
            version = st.value(3).toLongLong();
            ranges = st.value(4).toString();
        }
    }
    if (found) {
        int unchanged = 0;
        fb::Statement count(module.transaction(),
                            QStringLiteral("SELECT COUNT(*) FROM VTRO_CAVE WHERE CLE BETWEEN ? "
                                           "AND ? AND RDB$RECORD_VERSION = ?"));
        // For each key range, the range's size is added to wines, and the wines in it still
        // carrying the import's record version are counted. For example, with "12-14,45" and wine
        // 13 edited, the counts are 2 and 1, so wines = 4, unchanged = 3 and changed = 1. A
        // deleted wine is counted as changed too.
        for (const auto& [first, last] : parseRanges(ranges)) {
            found->wines += last - first + 1;
            count.bindAll({first, last, version});
            if (count.fetch())
                unchanged += count.value(0).toInt();
            // Closes the cursor so that the same prepared statement can be bound and fetched again
            // for the next range.
            count.closeCursor();
        }
        found->changed = found->wines - unchanged;
    }
    module.commitIfIdle();
    return found;
}

// Uses lastImport to decide. It returns Nothing when there is no import to take back and Changed
// when any of its wines differs, and in both cases nothing is deleted.
UndoOutcome undoLastImport(TDatamodule1& module, bool placesManaged) {
    const std::optional<UndoableImport> last = lastImport(module);
    if (!last)
        return UndoOutcome::Nothing;
    if (last->changed > 0)
        return UndoOutcome::Changed;
    QString ranges;
    {
        // The key ranges are read again here because UndoableImport does not carry them.
        fb::Statement st(module.transaction(),
                         QStringLiteral("SELECT VINS FROM VTRO_IMPORT_UNDO WHERE CLE = ?"));
        st.bind(0, last->key);
        if (st.fetch())
            ranges = st.value(0).toString();
    }
    QList<int> keys;
    // Expands every inclusive range into single keys for livreDeleteWines.
    for (const auto& [first, lastKey] : parseRanges(ranges)) {
        for (int k = first; k <= lastKey; ++k)
            keys << k;
    }
    // Deleting the wines, the undo row and the import record happens in one action, so either all
    // three go or none does.
    ActionScope action(module);
    livreDeleteWines(module, keys, placesManaged);
    module.execSql(QStringLiteral("DELETE FROM VTRO_IMPORT_UNDO WHERE CLE = ?"), {last->key});
    // The file may come in again without the question: its wines are no longer there.
    module.execSql(QStringLiteral("DELETE FROM VTRO_IMPORT WHERE CLE = ?"), {last->key});
    action.commit();
    return UndoOutcome::Done;
}
