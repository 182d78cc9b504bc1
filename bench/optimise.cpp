/*
 * Times the repair done by compact::optimiseDatabase against fetching the same columns with
 * rawFetch, and checks what the repair writes. An untimed first pass runs, then the pass is timed
 * on the unchanged cellar, where it must write no row. It is then timed three times on a cellar
 * that damage breaks afresh before each run, and the rows it reports written must equal the rows
 * snapshot sees changed. The progress callback splits each damaged run at the moment every row is
 * written, which separates the commit from the work before it. Results go to standard output as
 * bench lines.
 */
#include "optimise.h"

#include <QElapsedTimer>
#include <QHash>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "base/Uglobale.h"
#include "database/Udata.h"
#include "maintenance/compactrepair.h"
#include "rawfetch.h"
#include "storage/placement.h"

namespace {

// The columns the repair reads, table by table.
const QStringList rawSql{
    QStringLiteral("SELECT CLE, PAYS, REGION, APPELLATION, COULEUR, MILLESIME, PROPRIETAIRE, "
                   "DOMAINE, LIEU, PRIX_ACHAT, DATE_ACHAT, REMARQUE FROM VTRO_PURCHASE"),
    QStringLiteral("SELECT CLE, PAYS, REGION, APPELLATION, COULEUR, MILLESIME, PROPRIETAIRE, "
                   "DOMAINE, LIEU, PRIX_ACHAT, DATE_ACHAT, REMARQUES, INDICE_ACHETE, PLACE FROM "
                   "VTRO_CAVE"),
    QStringLiteral("SELECT CLE, PAYS, REGION, APPELLATION, COULEUR, MILLESIME, PROPRIETAIRE, "
                   "DOMAINE, LIEU, PRIX_ACHAT, DATE_ACHAT, REMARQUE_ACHAT, INDICE_ACHETE FROM "
                   "VTRO_CONSUME"),
    QStringLiteral("SELECT CLE, CAVE, CASIER, LIGNE, COLONNE, PROFONDEUR, RANGEMENT FROM "
                   "VTRO_LOCATION"),
};

// What the repair may change, row by row, to count the rows that differ after it.
QHash<QString, QString> snapshot(TDatamodule1& module) {
    // Keys join a table letter and CLE, values join two watched columns with '|': wine 42 with
    // link 7 and place "X" gives key "C42" and value "7|X". A constant '' fills the second column
    // for tables that have only one watched column.
    QHash<QString, QString> rows;
    const auto read = [&](const QString& table, const QString& sql) {
        fb::Statement st(module.transaction(), sql);
        while (st.fetch())
            rows.insert(table + st.value(0).toString(),
                        st.value(1).toString() + u'|' + st.value(2).toString());
    };
    read(QStringLiteral("C"), QStringLiteral("SELECT CLE, INDICE_ACHETE, PLACE FROM VTRO_CAVE"));
    read(QStringLiteral("S"), QStringLiteral("SELECT CLE, INDICE_ACHETE, '' FROM VTRO_CONSUME"));
    read(QStringLiteral("L"), QStringLiteral("SELECT CLE, RANGEMENT, '' FROM VTRO_LOCATION"));
    // Ends the read transaction, so the repair that follows does not run beside it.
    module.commitIfIdle();
    return rows;
}

// A key missing from after reads as an empty string, and every stored value holds at least '|', so
// a vanished row always counts; rows found only in after are not counted.
int differing(const QHash<QString, QString>& before, const QHash<QString, QString>& after) {
    int n = 0;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        n += after.value(it.key()) != it.value();
    return n;
}

// One wine in a hundred loses its purchase link, one consumption in a hundred too, one wine in
// two hundred lists again the first bottle of the wine before it, and one rack in eight gets a
// bottle in a cell that no wine names.
void damage(TDatamodule1& module, int wines) {
    ActionScope action(module);
    fb::Transaction& tr = module.transaction();
    fb::Statement cave(tr, QStringLiteral("UPDATE VTRO_CAVE SET INDICE_ACHETE = ? WHERE CLE = ?"));
    fb::Statement consume(
        tr, QStringLiteral("UPDATE VTRO_CONSUME SET INDICE_ACHETE = NULL WHERE CLE = ?"));
    // With 1000 wines, n runs 1, 101, …, 901: ten wines get INDICE_ACHETE = -n, and consumptions
    // 51, 151, …, 951 lose their link.
    for (int n = 1; n <= wines; n += 100) {
        cave.bindAll({-n, n});
        cave.execute();
        consume.bindAll({n + 50});
        consume.execute();
    }
    fb::Statement place(tr, QStringLiteral("SELECT PLACE FROM VTRO_CAVE WHERE CLE = ?"));
    fb::Statement setPlace(tr, QStringLiteral("UPDATE VTRO_CAVE SET PLACE = ? WHERE CLE = ?"));
    // n runs 7, 207, 407, …; each step reads wine n and wine n+1.
    for (int n = 7; n < wines; n += 200) {
        place.bind(0, n);
        QStringList first;
        // The loop keeps the places of the last row fetched.
        while (place.fetch())
            first = placement::splitPlaces(place.value(0).toString());
        place.bind(0, n + 1);
        QStringList second;
        while (place.fetch())
            second = placement::splitPlaces(place.value(0).toString());
        // A wine n without places leaves wine n+1 untouched; a wine n+1 without places ends with
        // just the copied one.
        if (first.isEmpty())
            continue;
        // The first place of wine n is added to the list of wine n+1, so two wines now name one
        // cell.
        second << first.first();
        setPlace.bindAll({placement::joinPlaces(second), n + 1});
        setPlace.execute();
    }
    fb::Statement racks(tr, QStringLiteral("SELECT CLE, LIGNE, COLONNE, PROFONDEUR, RANGEMENT "
                                           "FROM VTRO_LOCATION ORDER BY CLE"));
    std::vector<std::pair<int, QString>> stray;
    int index = 0;
    while (racks.fetch()) {
        // index counts every rack in CLE order, so racks 0, 8, 16, … are taken: one in eight.
        if (index++ % 8 != 0)
            continue;
        placement::CellMap map =
            placement::CellMap::parse(racks.value(4).toString(), racks.value(1).toInt(),
                                      racks.value(2).toInt(), racks.value(3).toInt());
        const QList<placement::Cell> free = map.freeCells();
        // A full rack has no cell left to mark and is skipped.
        if (free.isEmpty())
            continue;
        map.setState(free.last(), placement::CellState::Bottle);
        // The new maps are only collected here and written after the SELECT has read every rack.
        stray.emplace_back(racks.value(0).toInt(), map.text());
    }
    fb::Statement setMap(tr,
                         QStringLiteral("UPDATE VTRO_LOCATION SET RANGEMENT = ? WHERE CLE = ?"));
    for (const auto& [cle, map] : stray) {
        setMap.bindAll({map, cle});
        setMap.execute();
    }
    action.commit();
}

// Wall-clock milliseconds, the lowest of three runs; the work reports no failure.
double bestOf3(const std::function<void()>& work) {
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

bool benchOptimise(TDatamodule1& module, const QString& path, int wines) {
    // 5000 wines give "5k", 2500 give "2500".
    const QString size =
        wines % 1000 == 0 ? QStringLiteral("%1k").arg(wines / 1000) : QString::number(wines);
    // The first run also builds the link indexes an old file lacks; it is not timed.
    compact::optimiseDatabase(module, true);

    // Each run fetches all four queries of rawSql; their sum is the reference for every ratio
    // printed.
    const double raw = bestOf3([&] {
        for (const QString& sql : rawSql)
            rawFetch(path, database_user, database_password, sql);
    });

    // A sound cellar: everything read and checked, nothing to write.
    const double clean = bestOf3([&] {
        // On a sound cellar any row written means the repair changed something it should not have;
        // this prints a warning but the run goes on.
        if (compact::optimiseDatabase(module, true).rowsWritten != 0)
            std::fprintf(stderr, "the sound cellar was changed\n");
    });

    double best = 1e300;
    double bestUntilCommit = 0;
    for (int run = 0; run < 3; ++run) {
        // Each run damages the cellar again, since the run before repaired it.
        damage(module, wines);
        const QHash<QString, QString> before = snapshot(module);
        QElapsedTimer timer;
        timer.start();
        double untilCommit = 0;
        compact::Progress progress;
        // untilCommit is taken when the count of rows written reaches the total; if that never
        // happens it stays 0.
        progress.written = [&](int written, int total) {
            if (written == total)
                untilCommit = timer.nsecsElapsed() / 1e6;
        };
        const compact::Outcome outcome = compact::optimiseDatabase(module, true, progress);
        const double ms = timer.nsecsElapsed() / 1e6;
        // bestUntilCommit comes from the same run as the best total, so the two can be subtracted.
        if (ms < best) {
            best = ms;
            bestUntilCommit = untilCommit;
        }
        const int changed = differing(before, snapshot(module));
        // The run fails when the count the repair gives differs from the rows seen changed, or
        // when nothing changed.
        if (outcome.rowsWritten != changed || changed == 0) {
            std::fprintf(stderr, "the repair wrote %d rows, %d changed\n", outcome.rowsWritten,
                         changed);
            return false;
        }
        if (run == 0)
            std::printf("bench optimise_%s_rows written=%d changed=%d\n", qPrintable(size),
                        outcome.rowsWritten, changed);
    }
    std::printf("bench optimise_%s ms=%.2f ratio=%.3f ref=raw_object_api_fetch\n", qPrintable(size),
                best, best / raw);
    // The same run up to its commit (reading, deciding, writing), and the commit alone, which
    // waits for the disk to hold every page written.
    std::printf("bench optimise_%s_before_commit ms=%.2f ratio=%.3f ref=raw_object_api_fetch\n",
                qPrintable(size), bestUntilCommit, bestUntilCommit / raw);
    // The commit time is the best total minus the time up to the commit; its ratio is its share of
    // the total, e.g. 300 of 1200 ms gives 0.250.
    std::printf("bench optimise_%s_commit ms=%.2f ratio=%.3f ref=optimise_%s\n", qPrintable(size),
                best - bestUntilCommit, (best - bestUntilCommit) / best, qPrintable(size));
    std::printf("bench optimise_%s_sound ms=%.2f ratio=%.3f ref=raw_object_api_fetch\n",
                qPrintable(size), clean, clean / raw);
    // stdout is flushed so the lines are out before the caller goes on.
    std::fflush(stdout);
    return true;
}
