// Vintrelo's benchmark: builds a synthetic cellar and times what a user waits for, each figure
// printed as "bench NAME ms=MILLISECONDS ratio=RATIO ref=REFERENCE".
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "base/Uglobale.h"
#include <QLineEdit>

#include "base/vocabulary.h"
#include "cellar/Ulivre.h"
#include "cellar/cellarexport.h"
#include "cellar/cellarimport.h"
#include "cellargen.h"
#include "csvimport.h"
#include "database/Udata.h"
#include "database/database.h"
#include "download.h"
#include "figures.h"
#include "history.h"
#include "maintenance.h"
#include "optimise.h"
#include "platform/datagrid.h"
#include "platform/registry.h"
#include "platform/uisink.h"
#include "racks.h"
#include "rawfetch.h"
#include "reference.h"
#include "refmerge.h"
#include "startup.h"

namespace {

// The import's boxes (one summary per run) answered by nobody.
class SilentSink final : public UiSink {
public:
    void warning(const QString&, const QString&) override {}
    bool question(const QString&, const QString&, const QString&, const QString&) override {
        return false;
    }
    int exec(QDialog&) override { return 0; }
};

const QString livreSql =
    QStringLiteral("select * from VTRO_CAVE order by couleur asc,region asc,millesime asc");
// The same columns as query_livre keeps (every column but the picture).
const QString rawLivreSql = QStringLiteral("select "
                                           "CLE,PAYS,REGION,APPELLATION,COULEUR,MILLESIME,QUANTITE,"
                                           "PROPRIETAIRE,DOMAINE,DATE_ACHAT,PRIX_ACHAT,"
                                           "LIEU,VOLUME,NOTE,ANNEE_CONSO,REMARQUES,PLACE,INDICE_"
                                           "ACHETE from VTRO_CAVE order by couleur asc,region "
                                           "asc,millesime asc");

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--history-memory") == 0)
        return historyMemoryProbe(QString::fromLocal8Bit(argv[2]));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("wines"), QStringLiteral("Wines in the synthetic cellar."),
                      QStringLiteral("N"), QStringLiteral("20000")});
    parser.addOption(
        {QStringLiteral("only"),
         QStringLiteral(
             "Comma-separated sections to run: query, export, import, csv, livre, stats, "
             "appellation, pairing, choixv, optimise, refmerge, download, racks, history, "
             "backup, restore, migrate, autobackup, "
             "startup."),
         QStringLiteral("SECTIONS")});
    parser.process(app);
    const int wines = std::max(1, parser.value(QStringLiteral("wines")).toInt());
    const QStringList only =
        parser.value(QStringLiteral("only")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const auto wanted = [&](const char* section) {
        return only.isEmpty() || only.contains(QLatin1String(section));
    };

    QTemporaryDir dir;
    registry::setSettingsFile(dir.filePath(QStringLiteral("Vintrelo.ini")));
    netdirpath = dir.path();
    TDatamodule1 module;
    Datamodule1 = &module;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("vintrelo.fdb"));
    QElapsedTimer timer;
    timer.start();
    generateCellar(path, {wines, 200});
    std::printf("bench generate_%d ms=%.0f ratio=1.000 ref=none\n", wines,
                timer.nsecsElapsed() / 1e6);
    ferme_database();
    ouvre_database();

    int rawRows = 0;
    FbQuery& livre = module.query_livre;
    livre.setSql(livreSql);
    if (wanted("query")) {
        // query_livre_open: the cellar book's query with every row, its places and remarks.
        const double raw = bestOf(3, [&] {
            rawRows = rawFetch(path, database_user, database_password, rawLivreSql).rows;
        });
        const double open = bestOf(3, [&] {
            livre.close();
            livre.open();
        });
        if (livre.recordCount() != rawRows || rawRows != wines) {
            std::fprintf(stderr, "row counts differ: %d %d %d\n", livre.recordCount(), rawRows,
                         wines);
            return 1;
        }
        report("query_livre_open", open, open / raw, "raw_object_api_fetch");

        // livre_filter_pass: one pass of the cellar book filter with a search text that matches
        // nothing.
        r_coul = r_appel = r_cave = lib_toutes[anglais];
        r_datec = 0;
        r_chaine = QStringLiteral("introuvable");
        livre.close();
        livre.open();
        const double firstPass = bestOf(1, [&] { livre.setFiltered(true); });
        const double pass = bestOf(5, [&] { livre.refilter(); });
        if (livre.recordCount() != 0) {
            std::fprintf(stderr, "the search text matched %d wines\n", livre.recordCount());
            return 1;
        }
        report("livre_filter_first_pass", firstPass, firstPass / 16.0, "frame_16ms");
        report("livre_filter_pass", pass, pass / 16.0, "frame_16ms");
    }

    // export_text / export_xlsx: the whole cellar written by the cellar book's export, against
    // the raw fetch of the columns it writes.
    SilentSink silent;
    setUiSink(&silent);
    const QString exportBase = QDir(dir.path()).filePath(QStringLiteral("export"));
    const QString exported = exportBase + QStringLiteral(".txt");
    // 20000 wines read "20k".
    const QString size =
        wines % 1000 == 0 ? QStringLiteral("%1k").arg(wines / 1000) : QString::number(wines);
    if (wanted("export")) {
        const QString rawExportSql = QStringLiteral(
            "select "
            "COULEUR,PAYS,REGION,APPELLATION,MILLESIME,DOMAINE,PROPRIETAIRE,REMARQUES,QUANTITE,"
            "PRIX_ACHAT,DATE_ACHAT,LIEU,ANNEE_CONSO,NOTE,VOLUME,PLACE from VTRO_CAVE order by CLE");
        const double rawExport = bestOf(3, [&] {
            rawRows = rawFetch(path, database_user, database_password, rawExportSql).rows;
        });
        const double exportText = bestOf(3, [&] { exportfile(cellarExport(), exportBase, 1); });
        const double exportXlsx = bestOf(3, [&] { exportfile(cellarExport(), exportBase, 2); });
        if (rawRows != wines || !QFile::exists(exported) ||
            !QFile::exists(exportBase + QStringLiteral(".xlsx"))) {
            std::fprintf(stderr, "the export wrote nothing\n");
            return 1;
        }
        const QByteArray name = QStringLiteral("export_text_%1").arg(size).toLatin1();
        report(name.constData(), exportText, exportText / rawExport, "raw_object_api_fetch");
        const QByteArray xlsxName = QStringLiteral("export_xlsx_%1").arg(size).toLatin1();
        report(xlsxName.constData(), exportXlsx, exportXlsx / rawExport, "raw_object_api_fetch");
    }

    if (wanted("import")) {
        if (!QFile::exists(exported))
            exportfile(cellarExport(), exportBase, 1);

        // import: the exported file read back into the cellar, against the same rows inserted by
        // one prepared statement in one transaction.
        const int lastKey = module.scalar(QStringLiteral("select max(CLE) from VTRO_CAVE")).toInt();
        // Each run adds its rows to the table rather than deleting the last ones, so that no run
        // pays for collecting another's deleted rows; the runs alternate, and the rows of the first
        // import are the ones the raw insert writes.
        const QString importPath = QDir(dir.path()).filePath(QStringLiteral("cave.txt"));
        const QStringList columns{"COULEUR",     "PAYS",       "REGION",       "APPELLATION",
                                  "MILLESIME",   "DOMAINE",    "PROPRIETAIRE", "REMARQUES",
                                  "QUANTITE",    "PRIX_ACHAT", "DATE_ACHAT",   "LIEU",
                                  "ANNEE_CONSO", "NOTE",       "VOLUME"};
        const QString insertSql = QStringLiteral("insert into VTRO_CAVE (CLE,") +
                                  columns.join(QLatin1Char(',')) +
                                  QStringLiteral(") values (GEN_ID(GEN_VTRO_CAVE_ID, 1)") +
                                  QStringLiteral(",?").repeated(columns.size()) + QLatin1Char(')');
        std::vector<QVariantList> rows;
        double import = 1e300;
        double rawInsert = 1e300;
        for (int run = 0; run < 3; ++run) {
            QFile::remove(importPath);
            QFile::copy(exported, importPath);
            const int before =
                module.scalar(QStringLiteral("select max(CLE) from VTRO_CAVE")).toInt();
            ImportSummary imported;
        import = std::min(import, bestOf(1, [&] { imported = importfile(importPath);
        }));
        if (imported.accepted != wines || imported.rejected != 0) {
            std::fprintf(stderr, "the import took %d lines and refused %d\n", imported.accepted,
                         imported.rejected);
            return 1;
        }
        if (rows.empty()) {
            fb::Statement st(module.transaction(),
                             QStringLiteral("select ") + columns.join(QLatin1Char(',')) +
                                 QStringLiteral(" from VTRO_CAVE where CLE > ? order by CLE"));
            st.bind(0, before);
            while (st.fetch())
                rows.push_back(st.row());
        }
        module.commitIfIdle();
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
    module.execSql(QStringLiteral("delete from VTRO_CAVE where CLE > ?"), {lastKey});
    module.commitIfIdle();
    const QByteArray importName = QStringLiteral("import_%1").arg(size).toLatin1();
    report(importName.constData(), import, import / rawInsert, "raw_prepared_insert");
}

if (wanted("livre")) {

    // livre_open: the cellar book window created and shown with every wine, against the raw
    // fetch of the same columns; livre_keystroke: one letter typed in its search text, the list
    // filtered again and the grid repainted.
    r_chaine.clear();
    const double bookRaw =
        bestOf(3, [&] { rawFetch(path, database_user, database_password, rawLivreSql); });
    double bookOpen = 1e300;
    double keystroke = 0; // the slowest keystroke
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        TForm_livre book;
        book.show();
        book.liste_vins->repaint();
        QApplication::processEvents();
        bookOpen = std::min(bookOpen, timer.nsecsElapsed() / 1e6);
        if (livre.recordCount() != wines) {
            std::fprintf(stderr, "the cellar book shows %d wines\n", livre.recordCount());
            return 1;
        }
        const QString typed = QStringLiteral("pauill");
        for (int i = 1; i <= typed.size(); ++i) {
            QElapsedTimer key;
            key.start();
            book.recherche->setText(typed.left(i));
            book.liste_vins->repaint();
            keystroke = std::max(keystroke, key.nsecsElapsed() / 1e6);
        }
        book.close();
    }
    report("livre_open", bookOpen, bookOpen / bookRaw, "raw_object_api_fetch");
    report("livre_keystroke", keystroke, keystroke / 16.0, "frame_16ms");
}

if (!runReferenceBench(module, path, wanted))
    return 1;
// These write to the cellar (repairs, 3,000 appellations, racks and bottles moved), so they come
// after the sections that time reading it.
if (wanted("optimise") && !benchOptimise(module, path, wines))
    return 1;
if (wanted("refmerge") && !benchReferenceMerge(module, dir.path(), 3000))
    return 1;
if (wanted("download") && !benchDownload(128))
    return 1;
if (wanted("racks") && benchRacks(module, path, dir.path()) != 0)
    return 1;
if (const int failed = runMaintenanceBench(dir.path(), wines, wanted))
    return failed;
if (wanted("csv") && !runCsvBench(path, dir.path(), wines, size))
    return 1;
// The histories' last figure adds consumptions up to 100,000: it comes last.
if (wanted("history") && !runHistoryBench(path, wines))
    return 1;

setUiSink(nullptr);
ferme_database();
Datamodule1 = nullptr;

if (!wanted("startup"))
    return 0;
// startup: the program's own start-up, from its process start to its main window shown,
// on a copy of this cellar.
const double startup = measureStartup(
    QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vintrelo_startup_probe")),
    path, 3);
if (startup < 0) {
    std::fprintf(stderr, "the program did not start\n");
    return 1;
}
report("startup", startup, startup / 1000.0, "one_second");
return 0;
}
