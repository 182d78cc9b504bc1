/*
 * Times merging a generated reference database into the open cellar, against a hand-written read
 * plus update of the same rows. makeReference creates a separate database file holding count
 * complete appellations. Before every timed run, resetUserRows replaces the cellar's synthetic
 * appellations with incomplete copies, so the raw path and the merge always start from the same
 * state. benchReferenceMerge keeps the best of three runs for each path. It then merges once more,
 * untimed, and fails if that second merge still adds or completes anything or if the timed merge
 * did not complete every row.
 */
#include "refmerge.h"

#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

#include "base/Uglobale.h"
#include "database/Udata.h"
#include "database/schema.h"
#include "maintenance/referencemerge.h"
#include "rawfetch.h"

namespace {

// The four-digit padding makes text order match numeric order: "Appellation 0009" sorts before
// "Appellation 0010". resetUserRows relies on this to return keys in appellation order, which
// holds up to 9,999 appellations.
QString name(int i) {
    return QStringLiteral("Appellation %1").arg(i, 4, 10, QLatin1Char('0'));
}

QString region(int i) {
    return QStringLiteral("Région %1").arg(i % 40);
}

// Lines run from the newest year down, with a two-digit rating. vintages(1990, 2000, 4) starts
// with "2000,14" because (2000 + 4) % 10 is 4.
QString vintages(int from, int to, int seed) {
    QString memo;
    for (int y = to; y >= from; --y)
        memo +=
            QStringLiteral("%1,%2\r\n").arg(y).arg(10 + (y + seed) % 10, 2, 10, QLatin1Char('0'));
    return memo;
}

QString dishes(int i, bool english) {
    return english ? QStringLiteral("Courses:Dish %1\r\nCheeses:Cheese %2\r\n").arg(i).arg(i % 7)
                   : QStringLiteral("Plats  :Plat %1\r\nFromage:Fromage %2\r\n").arg(i).arg(i % 7);
}

// The reference database as the maker publishes it.
QString makeReference(const QString& folder, int count) {
    const QString path = QDir(folder).filePath(QStringLiteral("vintrelo_ref.fdb"));
    fb::ConnectionParams p;
    p.path = path;
    p.user = database_user;
    p.password = database_password;
    // The schema statements are committed in a transaction of their own before the insert is
    // prepared against the new table.
    p.charset.clear();
    fb::Attachment a = fb::Attachment::create(p);
    {
        fb::Transaction tr(a);
        for (const QString& s : creationStatements())
            fb::executeImmediate(tr, s);
        tr.commit();
    }
    fb::Transaction tr(a);
    fb::Statement st(
        tr,
        QStringLiteral("INSERT INTO VTRO_APPELLATION (CLE, PAYS, REGION, APPELLATION, COULEUR, "
                       "TEMPERATURE_FR, GARDE_FR, TEMPERATURE_US, GARDE_US, MILLESIME, METS_FR, "
                       "METS_US) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"));
    // Keys are set explicitly to 1 through count, in the same order as the names.
    for (int i = 1; i <= count; ++i) {
        st.bindAll({i, "France", region(i), name(i), i % 2 ? "Rouge" : "Blanc", "16 °C", "10 ans",
                    "61 °F", "10 years", vintages(1990, 2022, i), dishes(i, false),
                    dishes(i, true)});
        st.execute();
    }
    tr.commit();
    return path;
}

// The user's rows: the same appellations, with no keeping time and older vintages only. Returns
// their keys, in the order of the appellations.
std::vector<int> resetUserRows(TDatamodule1& module, int count) {
    // Every row whose name starts with "Appellation " is deleted, whichever code inserted it. This
    // includes rows written by the reference window bench, which share the prefix.
    ActionScope action(module);
    fb::Transaction& tr = module.transaction();
    fb::executeImmediate(tr, QStringLiteral("DELETE FROM VTRO_APPELLATION WHERE APPELLATION "
                                            "STARTING WITH 'Appellation '"));
    fb::Statement st(
        tr, QStringLiteral("INSERT INTO VTRO_APPELLATION (PAYS, REGION, APPELLATION, COULEUR, "
                           "TEMPERATURE_FR, MILLESIME, METS_FR) VALUES (?,?,?,?,?,?,?)"));
    for (int i = 1; i <= count; ++i) {
        // The user rows lack GARDE_FR, TEMPERATURE_US, GARDE_US and METS_US, and have only
        // 1990–2000 vintages with ratings seeded by i + 3. This gives the merge advice to complete
        // on every row.
        st.bindAll({"France", region(i), name(i), i % 2 ? "Rouge" : "Blanc", "15 °C",
                    vintages(1990, 2000, i + 3), QStringLiteral("Plats  :Plat %1\r\n").arg(i)});
        st.execute();
    }
    std::vector<int> keys;
    // The keys are read back by name order, so keys[i - 1] is the row of name(i), which is what
    // rawUpdate indexes.
    fb::Statement read(tr, QStringLiteral("SELECT CLE FROM VTRO_APPELLATION WHERE APPELLATION "
                                          "STARTING WITH 'Appellation ' ORDER BY APPELLATION"));
    while (read.fetch())
        keys.push_back(read.value(0).toInt());
    action.commit();
    return keys;
}

// before() runs outside the timer on every run; the result is the fastest work() in milliseconds.
double bestOf3(const std::function<void()>& before, const std::function<void()>& work) {
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        before();
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

bool benchReferenceMerge(TDatamodule1& module, const QString& folder, int appellations) {
    const QString reference = makeReference(folder, appellations);
    const QString refSql = QStringLiteral(
        "SELECT PAYS, REGION, APPELLATION, COULEUR, TEMPERATURE_FR, GARDE_FR, TEMPERATURE_US, "
        "GARDE_US, MILLESIME, METS_FR, METS_US FROM VTRO_APPELLATION ORDER BY CLE");

    std::vector<int> keys;
    // The reference: read the reference rows, then write the same rows' advice in one
    // transaction, as a program that knew the result beforehand would.
    const auto rawRead = [&] { rawFetch(reference, database_user, database_password, refSql); };
    // Writes the advice columns the user rows lack, addressing rows by key. It uses the keys from
    // the most recent reset, which bestOf3 always runs first.
    const auto rawUpdate = [&] {
        fb::Transaction tr(module.attachment());
        fb::Statement st(
            tr, QStringLiteral("UPDATE VTRO_APPELLATION SET GARDE_FR = ?, TEMPERATURE_US = ?, "
                               "GARDE_US = ?, MILLESIME = ?, METS_FR = ?, METS_US = ? WHERE "
                               "CLE = ?"));
        for (int i = 1; i <= appellations; ++i) {
            st.bindAll({"10 ans", "61 °F", "10 years", vintages(1990, 2022, i), dishes(i, false),
                        dishes(i, true), keys[size_t(i - 1)]});
            st.execute();
        }
        tr.commit();
    };
    const auto reset = [&] { keys = resetUserRows(module, appellations); };
    const double raw = bestOf3(reset, [&] {
        rawRead();
        rawUpdate();
    });

    int completed = 0;
    // completed is overwritten on each run, so the check below sees the count from the last timed
    // merge.
    const double merge = bestOf3(reset, [&] {
        const ReferenceMergeSummary s =
            mergeReferenceData(module, readReferenceDatabase(reference));
        completed = s.appellationsCompleted;
    });
    // This merge runs on rows that were just merged, so a correct merge has nothing left to add or
    // complete.
    const ReferenceMergeSummary again =
        mergeReferenceData(module, readReferenceDatabase(reference));
    if (completed != appellations || again.appellationsCompleted != 0 ||
        again.appellationsAdded != 0 || again.listEntriesAdded != 0) {
        std::fprintf(stderr, "the merge completed %d rows, then %d on a second run\n", completed,
                     again.appellationsCompleted);
        return false;
    }
    // Example: a 300 ms merge against a 120 ms raw read and update prints ratio=2.500.
    std::printf("bench refmerge_%d ms=%.2f ratio=%.3f ref=raw_read_plus_update\n", appellations,
                merge, merge / raw);
    std::fflush(stdout);
    return true;
}
