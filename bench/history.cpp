/*
 * Times the purchase and consumption lists. It measures opening each list against a raw fetch of
 * the same columns and order, the slowest keystroke of a search, and opening one purchase view.
 * The consumption table is then grown to 100,000 rows and the database file copied while
 * disconnected. A child run of this same program, entered through historyMemoryProbe, opens the
 * copy and prints its resident memory before and with the list, which the parent parses and
 * reports.
 */
#include "history.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "base/Uglobale.h"
#include "database/Udata.h"
#include "database/database.h"
#include "figures.h"
#include "history/Uachat.h"
#include "history/Uconso.h"
#include "history/Uzoomachat.h"
#include "platform/datagrid.h"
#include "platform/headerlist.h"
#include "platform/registry.h"
#include "rawfetch.h"

namespace {

// The process's resident memory, in megabytes.
double residentMegabytes() {
    // Reads VmRSS in kB from the Linux proc status and converts it: 204800 kB gives 200.0 MB.
    // Returns -1 when the file cannot be opened or has no such line.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// Every column the lists keep (all but the picture), in the lists' default order.
const QString purchaseColumns = QStringLiteral(
    "CLE,PAYS,REGION,APPELLATION,COULEUR,MILLESIME,QUANTITE,DOMAINE,PROPRIETAIRE,DATE_ACHAT,"
    "PRIX_ACHAT,LIEU,VOLUME,REMARQUE");
// The first four characters, CLE and its comma, are dropped where rows are copied.
const QString consumptionColumns = QStringLiteral(
    "CLE,PAYS,REGION,APPELLATION,COULEUR,MILLESIME,QUANTITE,PROPRIETAIRE,DOMAINE,DATE_ACHAT,"
    "PRIX_ACHAT,LIEU,VOLUME,INVITE,NOTE,DATE_CONSO,REMARQUE_ACHAT,REMARQUE_CONSO,INDICE_ACHETE");
// Shared by both raw fetches so that they sort as the lists do by default.
const QString defaultOrder = QStringLiteral(" order by couleur asc,appellation asc,millesime asc");

// The list window created, shown and painted with every row.
template <class List> double openList(int& rows) {
    // rows is set from the last run's query, for checking against the raw count.
    return bestOf(3, [&] {
        List list;
        list.show();
        list.liste_vins->repaint();
        QApplication::processEvents();
        rows = list.query().recordCount();
        list.close();
    });
}

} // namespace

bool runHistoryBench(const QString& path, int wines) {
    TDatamodule1& dm = *Datamodule1;
    int raw = 0;
    int rows = 0;

    const double purchaseRaw = bestOf(3, [&] {
        raw = rawFetch(path, database_user, database_password,
                       QStringLiteral("select ") + purchaseColumns +
                           QStringLiteral(" from VTRO_PURCHASE") + defaultOrder)
                  .rows;
    });
    const double purchaseOpen = openList<TForm_achat>(rows);
    // The generator writes one purchase per wine, so fewer rows than wines also fails.
    if (rows != raw || rows < wines) {
        std::fprintf(stderr, "the purchases list shows %d rows of %d\n", rows, raw);
        return false;
    }
    report("achat_open", purchaseOpen, purchaseOpen / purchaseRaw, "raw_object_api_fetch");

    const double consumptionRaw = bestOf(3, [&] {
        raw = rawFetch(path, database_user, database_password,
                       QStringLiteral("select ") + consumptionColumns +
                           QStringLiteral(" from VTRO_CONSUME") + defaultOrder)
                  .rows;
    });
    const double consumptionOpen = openList<TForm_conso>(rows);
    if (rows != raw) {
        std::fprintf(stderr, "the consumption list shows %d rows of %d\n", rows, raw);
        return false;
    }
    report("conso_open", consumptionOpen, consumptionOpen / consumptionRaw, "raw_object_api_fetch");

    // history_keystroke: the slowest of the letters typed one by one in the search text, each
    // filtering the list again and repainting it.
    double keystroke = 0;
    // The figure is the slowest of 18 keystrokes: 6 prefixes of pauill in each of 3 fresh windows.
    for (int run = 0; run < 3; ++run) {
        TForm_conso list;
        list.show();
        list.liste_vins->repaint();
        QApplication::processEvents();
        const QString typed = QStringLiteral("pauill");
        for (int i = 1; i <= typed.size(); ++i) {
            QElapsedTimer key;
            key.start();
            list.recherche->setText(typed.left(i));
            list.liste_vins->repaint();
            keystroke = std::max(keystroke, key.nsecsElapsed() / 1e6);
        }
        list.close();
    }
    report("history_keystroke", keystroke, keystroke / 16.0, "frame_16ms");

    // history_record_open: a purchase of the middle of the list, shown with its history and
    // its previous and next buttons.
    {
        TForm_achat list;
        list.show();
        // The middle row should have a neighbour on both sides. Its CLE reaches the view through
        // indice_tri, which is set before each view is built.
        const int middle = list.query().recordCount() / 2;
        const int key = list.query().valueAt(middle, QStringLiteral("CLE")).toInt();
        const double open = bestOf(5, [&] {
            indice_tri = key;
            TForm_Zoomachat view(&list);
            view.show();
            QApplication::processEvents();
            // A missing neighbour or history is only printed; the run still counts.
            if (!view.buttons.previousButton->isVisible() || view.liste_history->lineCount() < 2)
                std::fprintf(stderr, "the purchase view shows no neighbours or no history\n");
            view.LMDShapeButton2Click();
        });
        list.close();
        report("history_record_open", open, open / 50.0, "budget_50ms");
    }

    // The resident memory of the program with 100,000 consumptions listed, measured in a
    // process of its own (this one holds the generated cellar and every figure's leftovers), on
    // a copy of the cellar: the embedded engine keeps its file to one process.
    const int target = 100000;
    const QString copied = consumptionColumns.mid(4); // every column but the key
    // Each pass at most doubles the table by copying its first rows, ordered by CLE, without CLE
    // itself. 20000 becomes 40000, then 80000, and then 20000 more reach exactly 100000.
    while (dm.scalar(QStringLiteral("select count(*) from VTRO_CONSUME")).toInt() < target) {
        const int have = dm.scalar(QStringLiteral("select count(*) from VTRO_CONSUME")).toInt();
        dm.execSql(QStringLiteral("insert into VTRO_CONSUME (") + copied +
                   QStringLiteral(") select first %1 ").arg(std::min(have, target - have)) +
                   copied + QStringLiteral(" from VTRO_CONSUME order by CLE"));
        dm.commitIfIdle();
    }
    // The file is copied only while disconnected. Reconnecting and reopening every table happen
    // whether or not the copy worked.
    dm.disconnect();
    QTemporaryDir copy;
    const QString copyPath = copy.filePath(QStringLiteral("vintrelo.fdb"));
    const bool copiedFile = QFile::copy(path, copyPath);
    dm.connect(path);
    for (FbTable* table : dm.tables())
        table->open();
    if (!copiedFile)
        return false;
    QProcess probe;
    // main sends --history-memory with a path to historyMemoryProbe.
    probe.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--history-memory"), copyPath});
    // Waits up to 300000 ms. A timeout or a non-zero exit fails the section and prints the child's
    // error output.
    if (!probe.waitForFinished(300000) || probe.exitCode() != 0) {
        std::fprintf(stderr, "the memory probe failed: %s\n",
                     probe.readAllStandardError().constData());
        return false;
    }
    // Missing figures read as 0 through value().
    const QList<QByteArray> figures = probe.readAllStandardOutput().trimmed().split(' ');
    const double started = figures.value(0).toDouble();
    const double listed = figures.value(1).toDouble();
    std::printf("bench conso_rss_100k mb=%.1f ratio=%.3f ref=200MB (%.1f MB before the list)\n",
                listed, listed / 200.0, started);
    std::fflush(stdout);
    return true;
}

int historyMemoryProbe(const QString& path) {
    QTemporaryDir home;
    // The settings file, netdirpath and the module are the child's own, in a temporary folder, so
    // it does not use the parent's.
    registry::setSettingsFile(home.filePath(QStringLiteral("Vintrelo.ini")));
    netdirpath = home.path();
    database_path = QFileInfo(path).absolutePath();
    TDatamodule1 module;
    Datamodule1 = &module;
    try {
        // An fb::Error while opening exits with 1 and prints its text.
        ouvre_database();
    } catch (const fb::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    // started is taken with the database open and no list shown; listed is taken while the list is
    // shown and painted.
    const double started = residentMegabytes();
    int rows = 0;
    double listed = 0;
    {
        TForm_conso list;
        list.show();
        list.liste_vins->repaint();
        QApplication::processEvents();
        listed = residentMegabytes();
        rows = list.query().recordCount();
        list.close();
    }
    // The global is cleared before module leaves scope, so Datamodule1 does not point at a
    // destroyed module.
    ferme_database();
    Datamodule1 = nullptr;
    // Exactly 100000 rows, the count the parent built, are required.
    if (rows != 100000) {
        std::fprintf(stderr, "the consumption list shows %d rows\n", rows);
        return 1;
    }
    // Prints the two figures, which the parent splits on a space.
    std::printf("%.1f %.1f\n", started, listed);
    return 0;
}
