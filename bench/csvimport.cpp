/*
 * Times the CSV paths on a generated cellar, each against a raw baseline. The export of the whole
 * cellar is measured against a raw fetch of its columns. The import window's preview, redone after
 * a field change, is measured against a 200 ms budget in both wall time and processor time. The
 * full read, plan and write import is measured against inserting the same rows through one
 * prepared statement. Import runs add rows under new keys, and every row above the key seen at the
 * start is deleted at the end.
 */
#include "csvimport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <cstdio>
#include <ctime>

#include "base/Uglobale.h"
#include "cellar/Uimportcave.h"
#include "cellar/cellarexport.h"
#include "cellar/importrun.h"
#include "cellar/importsource.h"
#include "database/Udata.h"
#include "database/database.h"
#include "figures.h"
#include "rawfetch.h"

namespace {

// The export's columns in order. The raw fetch, the read-back of imported rows and the raw insert
// all use this one list, so their values line up by position.
const QStringList columns{"COULEUR",    "PAYS",       "REGION",   "APPELLATION", "MILLESIME",
                          "DOMAINE",    "PROPRIETAIRE", "REMARQUES", "QUANTITE",  "PRIX_ACHAT",
                          "DATE_ACHAT", "LIEU",       "ANNEE_CONSO", "NOTE",      "VOLUME",
                          "PLACE"};

// Builds figure names such as export_csv_20k.
QByteArray name(const char* what, const QString& size) {
    return (QLatin1String(what) + QLatin1Char('_') + size).toLatin1();
}

} // namespace

bool runCsvBench(const QString& path, const QString& folder, int wines, const QString& size) {
    TDatamodule1& module = *Datamodule1;
    const QString base = QDir(folder).filePath(QStringLiteral("cave"));
    const QString csv = base + QStringLiteral(".csv");

    const QString rawSql = QStringLiteral("select ") + columns.join(QLatin1Char(',')) +
                           QStringLiteral(" from VTRO_CAVE order by CLE");
    int rawRows = 0;
    const double raw = bestOf(3, [&] {
        rawRows = rawFetch(path, database_user, database_password, rawSql).rows;
    });
    const double exported = bestOf(3, [&] { exportfile(cellarExport(), base, 4); });
    // rawRows checks that the fetch saw every wine, and the existence check confirms the export
    // wrote cave.csv. If either fails, the bench ends.
    if (rawRows != wines || !QFile::exists(csv)) {
        std::fprintf(stderr, "the CSV export wrote nothing\n");
        return false;
    }
    report(name("export_csv", size).constData(), exported, exported / raw,
           "raw_object_api_fetch");

    {
        // The window open on the file; each run gives a column another field and back, and
        // the preview of every line is worked out and shown again.
        TForm_importcave window(nullptr, csv);
        // The combo box in row 5, column 2 of the mapping table. It must exist, and the plan must
        // count every wine, before anything is timed.
        auto* list = qobject_cast<QComboBox*>(window.mappingTable->cellWidget(5, 2));
        if (!list || window.plan().wineCount != wines) {
            std::fprintf(stderr, "the import window planned %d wines\n", window.plan().wineCount);
            return false;
        }
        const int index = list->currentIndex();
        // Each run moves the combo box to an index other than the current one and then back, which
        // makes two previews; hence the halving.
        const double preview = bestOf(5, [&] {
            list->setCurrentIndex(index == 1 ? 0 : 1);
            list->setCurrentIndex(index);
        }) / 2.0;
        report(name("import_preview", size).constData(), preview, preview / 200.0, "budget_200ms");
        // The same in processor time: on a machine shared with other work the wall time above
        // counts the others' turns too.
        double cpu = 1e300;
        // std::clock counts processor time. Ticks are turned into milliseconds, halved for the two
        // changes, and the lowest of 5 runs is kept.
        for (int run = 0; run < 5; ++run) {
            const std::clock_t start = std::clock();
            list->setCurrentIndex(index == 1 ? 0 : 1);
            list->setCurrentIndex(index);
            cpu = std::min(cpu, (std::clock() - start) * 1000.0 / CLOCKS_PER_SEC / 2.0);
        }
        report(name("import_preview_cpu", size).constData(), cpu, cpu / 200.0, "budget_200ms");
    }

    // Every key above this one is deleted after the runs.
    const int lastKey = module.scalar(QStringLiteral("select max(CLE) from VTRO_CAVE")).toInt();
    const QString insertSql = QStringLiteral("insert into VTRO_CAVE (CLE,") +
                              columns.join(QLatin1Char(',')) +
                              QStringLiteral(") values (GEN_ID(GEN_VTRO_CAVE_ID, 1)") +
                              QStringLiteral(",?").repeated(columns.size()) + QLatin1Char(')');
    std::vector<QVariantList> rows;
    double imported = 1e300;
    double rawInsert = 1e300;
    for (int run = 0; run < 3; ++run) {
        // before marks where this run's imported rows start, used when reading them back.
        const int before = module.scalar(QStringLiteral("select max(CLE) from VTRO_CAVE")).toInt();
        module.commitIfIdle();
        ImportRunResult result;
        // Each run is timed once, so the read-back and the raw insert sit between runs, and the
        // outer min keeps the best of 3. The timing covers reading the file, loading references,
        // planning with guessed columns and writing.
        imported = std::min(imported, bestOf(1, [&] {
                                const SourceFile file = readImportFile(csv);
                                const ImportReferences refs =
                                    loadImportReferences(module, select_loc);
                                const ImportPlan plan = planImport(
                                    file.source, guessColumns(file.source.headers).fields, refs);
                                result = runImport(module, plan, refs, QStringLiteral("cave.csv"),
                                                   file.digest);
                            }));
        if (result.outcome != ImportRunResult::Outcome::Written || result.wines != wines) {
            std::fprintf(stderr, "the CSV import wrote %d wines\n", result.wines);
            return false;
        }
        // Only the first import's rows are read back. Every raw insert writes these same rows
        // under fresh generator keys.
        if (rows.empty()) {
            fb::Statement st(module.transaction(),
                             QStringLiteral("select ") + columns.join(QLatin1Char(',')) +
                                 QStringLiteral(" from VTRO_CAVE where CLE > ? order by CLE"));
            st.bind(0, before);
            while (st.fetch())
                rows.push_back(st.row());
        }
        module.commitIfIdle();
        // The raw insert uses its own transaction on the attachment and commits inside the timing.
        rawInsert = std::min(rawInsert, bestOf(1, [&] {
                                 fb::Transaction tr(module.attachment());
                                 fb::Statement st(tr, insertSql);
                                 for (const QVariantList& row : rows) {
                                     st.bindAll(row);
                                     st.execute();
                                 }
                                 tr.commit();
                             }));
    }
    // Removes every row the imports and raw inserts added, so later sections see the cellar as
    // generated.
    module.execSql(QStringLiteral("delete from VTRO_CAVE where CLE > ?"), {lastKey});
    module.commitIfIdle();
    report(name("import_csv", size).constData(), imported, imported / rawInsert,
           "raw_prepared_insert");
    return true;
}
