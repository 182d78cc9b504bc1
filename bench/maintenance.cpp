// Backup, restore and migration timed against the engine's own command-line tools doing the same
// work on the same files in the same run, and the delay the automatic backup adds to closing.
#include "maintenance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "../tests/support/paradoxwriter.h"
#include "base/Uglobale.h"
#include "base/helpers.h"
#include "cellargen.h"
#include "database/Udata.h"
#include "database/database.h"
#include "database/fbclient.h"
#include "database/schema.h"
#include "figures.h"
#include "maintenance/autobackup.h"
#include "maintenance/backupjob.h"
#include "maintenance/migration.h"
#include "maintenance/restorejob.h"
#include "platform/paradox.h"
#include "platform/ziparchive.h"
#include "storage/placement.h"

namespace {

// The processor time the process has used, in milliseconds: the work itself, without the
// waits for a disk the other users of the machine keep busy.
double processorMs() {
    // CLOCK_PROCESS_CPUTIME_ID counts the processor time of every thread of the process; the
    // return value of the call is not checked.
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    // 2 s and 500000000 ns give 2500 ms.
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Wall-clock time since t was started, from nanoseconds to milliseconds.
double since(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// The milliseconds a command takes; negative when it fails.
double timeCommand(const QString& program, const QStringList& arguments) {
    QElapsedTimer t;
    // The timer starts before the program is launched, so the start-up of the tool is part of its
    // time.
    t.start();
    QProcess p;
    p.start(program, arguments);
    // waitForFinished(-1) waits with no time limit; a crash or any non-zero exit code counts as a
    // failure.
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                     p.readAllStandardError().constData());
        return -1;
    }
    return since(t);
}

// The best of `runs` timings of each, the two taking turns so that a busy moment of the machine
// falls on both alike. False when either failed.
bool bestOfEach(int runs, const std::function<double()>& reference,
                const std::function<double()>& ours, double& referenceMs, double& oursMs) {
    // 1e300 lets the first timing of each side become its best.
    referenceMs = oursMs = 1e300;
    for (int i = 0; i < runs; ++i) {
        // In every round the reference runs first, then ours; a failure on either side stops at
        // once and leaves the outputs half filled.
        const double r = reference();
        const double o = ours();
        if (r < 0 || o < 0)
            return false;
        referenceMs = std::min(referenceMs, r);
        oursMs = std::min(oursMs, o);
    }
    return true;
}

// The lowest of `runs` timings, or -1 at the first one that fails.
double best(int runs, const std::function<double()>& once) {
    double b = 1e300;
    for (int i = 0; i < runs; ++i) {
        const double ms = once();
        if (ms < 0)
            return -1;
        b = std::min(b, ms);
    }
    return b;
}

// A digest of every row of every table (pictures byte for byte), to check that what a restore
// brought back is what was backed up.
QByteArray everyRowDigest() {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const TableDef& t : schemaTables()) {
        // ORDER BY CLE makes the digest follow the keys rather than the order rows are stored in;
        // each table of the schema must have a CLE column for the query to run.
        fb::Statement st(Datamodule1->transaction(),
                         QStringLiteral("SELECT ") + t.columnNames().join(u',') +
                             QStringLiteral(" FROM ") + t.name + QStringLiteral(" ORDER BY CLE"));
        while (st.fetch()) {
            for (int c = 0; c < st.columnCount(); ++c) {
                const QVariant v = st.value(c);
                // Byte arrays are hashed as they are and every other value by its text in UTF-8,
                // so the integer 12 and the string "12" add the same bytes.
                hash.addData(v.typeId() == QMetaType::QByteArray ? v.toByteArray()
                                                                 : v.toString().toUtf8());
                // The 0x1f separator after each value keeps ("ab", "c") apart from ("a", "bc").
                hash.addData("\x1f");
            }
        }
    }
    // Ends the read transaction opened for the digest.
    Datamodule1->commitIfIdle();
    return hash.result();
}

void clearFolder(const QString& folder) {
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
}

QStringList gbakCredentials() {
    // The database user and password are the globals the data module uses.
    return {QStringLiteral("-user"), database_user, QStringLiteral("-password"), database_password};
}

// ---------------------------------------------------------------- the earlier generation's set

// Writes the cellar of the open database as a set of the earlier generation: the same tables
// in Paradox format, places in the earlier layout.
bool writeEarlierSet(const QString& folder) {
    using namespace paradox;
    QDir().mkpath(folder);
    const QDir d(folder);
    // Reads every row of a query in the module's transaction into a list.
    const auto rowsOf = [](const QString& sql) {
        QList<QVariantList> rows;
        fb::Statement st(Datamodule1->transaction(), sql);
        while (st.fetch())
            rows << st.row();
        return rows;
    };
    // The column order here is the order of the cellar columns below; index 18 is PLACE.
    QList<QVariantList> wines = rowsOf(QStringLiteral(
        "SELECT CLE, PAYS, REGION, APPELLATION, COULEUR, MILLESIME, QUANTITE, PROPRIETAIRE, "
        "DOMAINE, "
        "DATE_ACHAT, PRIX_ACHAT, LIEU, VOLUME, NOTE, ANNEE_CONSO, REMARQUES, IMAGE, INDICE_ACHETE, "
        "PLACE FROM VTRO_CAVE ORDER BY CLE"));
    for (QVariantList& w : wines) {
        QStringList old;
        // Each place becomes one line of the earlier layout: longueur of the rack at 20, row and
        // column as two right-aligned two-digit fields (row 3, column 12 gives " 312"), six
        // spaces, then longueur of the cellar at 30.
        for (const QString& line : placement::splitPlaces(w[18].toString())) {
            const placement::PlaceLine p = placement::readPlaceLine(line);
            old << longueur(p.rack, 20) + QString::asprintf("%2d%2d", p.cell.row, p.cell.col) +
                       spaces(6) + longueur(p.cellar, 30);
        }
        // A wine's places are joined with CR LF into the single memo value.
        w[18] = old.join(QStringLiteral("\r\n"));
    }
    // Rows are written by position, so each list of columns must follow its SELECT: here IMAGE is
    // a Graphic column and PLACE a Memo.
    const QList<ParadoxColumn> cellar{
        {"cle", Long, 4},           {"pays", Alpha, 50},         {"region", Alpha, 50},
        {"appellation", Alpha, 50}, {"couleur", Alpha, 50},      {"millesime", Alpha, 4},
        {"quantite", Short, 2},     {"proprietaire", Alpha, 80}, {"domaine", Alpha, 80},
        {"date_achat", Date, 4},    {"prix_achat", Currency, 8}, {"lieu", Alpha, 60},
        {"volume", Alpha, 30},      {"note", Alpha, 30},         {"annee_conso", Alpha, 4},
        {"remarque", Memo, 60},     {"image", Graphic, 10},      {"indice_achete", Long, 4},
        {"place", Memo, 60}};
    // The first table that fails to be written stops the set; the files after it are not written.
    if (!writeParadoxTable(d.filePath("cellar.db"), cellar, wines))
        return false;
    // Unlike the cellar, purchase lists domaine before proprietaire, as its SELECT does.
    const QList<ParadoxColumn> purchase{
        {"cle", Long, 4},           {"pays", Alpha, 50},         {"region", Alpha, 50},
        {"appellation", Alpha, 50}, {"couleur", Alpha, 50},      {"millesime", Alpha, 4},
        {"quantite", Short, 2},     {"domaine", Alpha, 80},      {"proprietaire", Alpha, 80},
        {"date_achat", Date, 4},    {"prix_achat", Currency, 8}, {"lieu", Alpha, 60},
        {"volume", Alpha, 30},      {"remarque", Memo, 60}};
    if (!writeParadoxTable(
            d.filePath("purchase.db"), purchase,
            rowsOf(QStringLiteral(
                "SELECT CLE, PAYS, REGION, APPELLATION, COULEUR, MILLESIME, QUANTITE, "
                "DOMAINE, PROPRIETAIRE, DATE_ACHAT, PRIX_ACHAT, LIEU, VOLUME, REMARQUE "
                "FROM VTRO_PURCHASE ORDER BY CLE"))))
        return false;
    // INVITE is written to the column named invites.
    const QList<ParadoxColumn> consumed{
        {"cle", Long, 4},           {"pays", Alpha, 50},          {"region", Alpha, 50},
        {"appellation", Alpha, 50}, {"couleur", Alpha, 50},       {"millesime", Alpha, 4},
        {"quantite", Short, 2},     {"proprietaire", Alpha, 80},  {"domaine", Alpha, 80},
        {"date_achat", Date, 4},    {"prix_achat", Currency, 8},  {"lieu", Alpha, 60},
        {"volume", Alpha, 30},      {"invites", Alpha, 60},       {"note", Alpha, 30},
        {"date_conso", Date, 4},    {"remarque_achat", Memo, 60}, {"remarque_conso", Memo, 60},
        {"indice_achete", Long, 4}};
    if (!writeParadoxTable(
            d.filePath("consumed.db"), consumed,
            rowsOf(QStringLiteral(
                "SELECT CLE, PAYS, REGION, APPELLATION, COULEUR, MILLESIME, QUANTITE, "
                "PROPRIETAIRE, DOMAINE, DATE_ACHAT, PRIX_ACHAT, LIEU, VOLUME, INVITE, "
                "NOTE, DATE_CONSO, REMARQUE_ACHAT, REMARQUE_CONSO, INDICE_ACHETE "
                "FROM VTRO_CONSUME ORDER BY CLE"))))
        return false;
    // The read transaction is ended before the two text lists, which need no database.
    Datamodule1->commitIfIdle();
    return writeTextList(d.filePath("colour.dbf"), {"Rouge", "Blanc", "Rosé"}) &&
           writeTextList(d.filePath("volume.dbf"), {"Bouteille", "Magnum"});
}

// The reference for the migration: the same tables read through pxlib and their rows inserted
// as they are, with one prepared statement each, in one transaction.
double rawMigration(const QString& folder) {
    // The timing covers opening the Paradox files, the inserts and the commit.
    QElapsedTimer t;
    t.start();
    // A transaction of its own on the module's attachment, apart from the module's transaction.
    fb::Transaction tr(Datamodule1->attachment());
    // Each column list follows the order of the Paradox columns written by writeEarlierSet, since
    // values are bound by position.
    const struct {
        const char* file;
        const char* table;
        QStringList columns;
    } tables[] = {
        {"cellar.db",
         "VTRO_CAVE",
         {"CLE", "PAYS", "REGION", "APPELLATION", "COULEUR", "MILLESIME", "QUANTITE",
          "PROPRIETAIRE", "DOMAINE", "DATE_ACHAT", "PRIX_ACHAT", "LIEU", "VOLUME", "NOTE",
          "ANNEE_CONSO", "REMARQUES", "IMAGE", "INDICE_ACHETE", "PLACE"}},
        {"purchase.db",
         "VTRO_PURCHASE",
         {"CLE", "PAYS", "REGION", "APPELLATION", "COULEUR", "MILLESIME", "QUANTITE", "DOMAINE",
          "PROPRIETAIRE", "DATE_ACHAT", "PRIX_ACHAT", "LIEU", "VOLUME", "REMARQUE"}},
        {"consumed.db",
         "VTRO_CONSUME",
         {"CLE", "PAYS", "REGION", "APPELLATION", "COULEUR", "MILLESIME", "QUANTITE",
          "PROPRIETAIRE", "DOMAINE", "DATE_ACHAT", "PRIX_ACHAT", "LIEU", "VOLUME", "INVITE", "NOTE",
          "DATE_CONSO", "REMARQUE_ACHAT", "REMARQUE_CONSO", "INDICE_ACHETE"}},
    };
    for (const auto& t : tables) {
        // The table is emptied first, so the keys inserted by one timed run do not meet those of
        // the run before.
        fb::executeImmediate(tr, QStringLiteral("DELETE FROM ") + QString::fromLatin1(t.table));
        fb::Statement insert(
            tr, QStringLiteral("INSERT INTO ") + QString::fromLatin1(t.table) +
                    QStringLiteral(" (") + t.columns.join(u',') + QStringLiteral(") VALUES (") +
                    QStringLiteral("?,").repeated(t.columns.size()).chopped(1) + QLatin1Char(')'));
        paradox::Table table;
        // A file that does not open returns -1 with the transaction not committed.
        if (!table.open(QDir(folder).filePath(QString::fromLatin1(t.file))))
            return -1;
        while (table.next()) {
            QVariantList row;
            for (int i = 0; i < table.fields().size(); ++i)
                row << table.value(i);
            insert.bindAll(row);
            insert.execute();
        }
    }
    // The two text lists are read as the migration reads them; nothing is inserted from them.
    for (const char* list : {"colour.dbf", "volume.dbf"}) {
        QStringList values;
        paradox::readTextList(QDir(folder).filePath(QString::fromLatin1(list)), values);
    }
    // Committed, as the migration commits: the engine then writes what was inserted.
    tr.commit();
    return since(t);
}

} // namespace

int runMaintenanceBench(const QString& workFolder, int wines,
                        const std::function<bool(const char*)>& wanted) {
    // With no maintenance section wanted, nothing is touched and 0 is returned.
    const bool any =
        wanted("backup") || wanted("restore") || wanted("migrate") || wanted("autobackup");
    if (!any)
        return 0;
    // The data module's path is put back and reopened at the end of a run that completes.
    const QString saved = database_path;
    const QDir work(workFolder);
    const QString home = work.filePath(QStringLiteral("maintenance"));
    const QString sets = work.filePath(QStringLiteral("sets"));
    const QString scratch = work.filePath(QStringLiteral("scratch"));
    // All three folders start empty on every run of the bench.
    clearFolder(home);
    clearFolder(sets);
    clearFolder(scratch);
    // The module is closed before a new cellar file is generated.
    if (Datamodule1->connected())
        ferme_database();
    // A cellar with more pictures than the others use: one wine in twenty.
    QElapsedTimer made;
    made.start();
    // 20 is the one-in-twenty share of wines with a picture.
    generateCellar(QDir(home).filePath(QStringLiteral("vintrelo.fdb")), {wines, 20});
    // Closed and opened again before the digest is taken; live is then the file the module has
    // open.
    ferme_database();
    ouvre_database();
    const QString live = database_file_path();
    // The digest of the generated rows is what each restore must bring back.
    const QByteArray generated = everyRowDigest();
    report("maintenance_cellar", since(made), 1.0, "none");
    // 1048576 bytes to the MB.
    std::fprintf(stderr, "maintenance cellar: %.1f MB\n", QFileInfo(live).size() / 1048576.0);

    // 5000 wines give the label "5k", 2500 give "2500".
    const QString size =
        wines % 1000 == 0 ? QStringLiteral("%1k").arg(wines / 1000) : QString::number(wines);
    const QString stream = QDir(scratch).filePath(QStringLiteral("reference.fbk"));
    const QString plainSet = QDir(sets).filePath(QStringLiteral("plain"));
    const QString zipSet = QDir(sets).filePath(QStringLiteral("zip"));
    QDir().mkpath(plainSet);
    QDir().mkpath(zipSet);

    // The engine's command-line tools need the file to themselves.
    const auto withDatabaseClosed = [](const std::function<double()>& work) {
        ferme_database();
        const double ms = work();
        ouvre_database();
        return ms;
    };

    if (wanted("backup")) {
        double gbak = 0;
        double ours = 0;
        // Five rounds: gbak -b on the closed file against makeBackupSet writing the plain set.
        const bool timed = bestOfEach(
            5,
            [&] {
                return withDatabaseClosed([&] {
                    // The stream is removed before every run, so each gbak writes it from nothing.
                    QFile::remove(stream);
                    return timeCommand(QStringLiteral("gbak"), QStringList{QStringLiteral("-b")} +
                                                                   gbakCredentials() +
                                                                   QStringList{live, stream});
                });
            },
            [&] {
                QElapsedTimer t;
                t.start();
                const BackupResult r = makeBackupSet(plainSet, false, QStringLiteral("backup"));
                return r.ok ? since(t) : -1;
            },
            gbak, ours);
        if (!timed)
            return 1;
        // The ratio is ours over gbak: 400 ms against 500 ms gives 0.8.
        report("backup_plain", ours, ours / gbak, "gbak_b");

        // The reference archive holds the stream and the set's Vintrelo.id, two files as in the
        // compressed set.
        const QString idFile = QDir(plainSet).filePath(QStringLiteral("Vintrelo.id"));
        const QString refZip = QDir(scratch).filePath(QStringLiteral("reference.zip"));
        double closed = 0;
        double copy = 0;
        double gbakZip = 0;
        double oursZip = 0;
        const bool timedZip = bestOfEach(
            5,
            [&] {
                return withDatabaseClosed([&] {
                    QFile::remove(stream);
                    QFile::remove(refZip);
                    // The reference is gbak followed by zip at level 6, storing names without
                    // folders (-j) and quietly (-q).
                    const double b = timeCommand(QStringLiteral("gbak"),
                                                 QStringList{QStringLiteral("-b")} +
                                                     gbakCredentials() + QStringList{live, stream});
                    const double z = timeCommand(QStringLiteral("zip"),
                                                 {QStringLiteral("-6"), QStringLiteral("-j"),
                                                  QStringLiteral("-q"), refZip, stream, idFile});
                    // Both tools' times added, or -1 when either failed.
                    return b < 0 || z < 0 ? -1 : b + z;
                });
            },
            [&] {
                QElapsedTimer t;
                t.start();
                const BackupResult r = makeBackupSet(zipSet, true, QStringLiteral("backup"));
                const double ms = since(t);
                // closed and copy come from the run with the shortest closed time, which need not
                // be the run with the best total; closed == 0 marks that none is kept yet.
                if (r.ok && (closed == 0 || r.closedMs < closed)) {
                    closed = r.closedMs;
                    copy = r.copyMs;
                }
                return r.ok ? ms : -1;
            },
            gbakZip, oursZip);
        if (!timedZip)
            return 1;
        report("backup_zip", oursZip, oursZip / gbakZip, "gbak_b_plus_zip_6");
        // The database is closed for the copy of its file only.
        report("backup_zip_database_closed", closed, copy > 0 ? closed / copy : 0.0, "file_copy");
        // The ratio is in units of 100 ms: closed 180 ms and copy 150 ms give 30 ms and 0.3.
        report("backup_zip_closed_beyond_copy", closed - copy, (closed - copy) / 100.0, "100ms");
    }

    if (wanted("restore")) {
        // When the backup section did not run, both sets are made here; their results are not
        // checked.
        if (!QFileInfo::exists(QDir(plainSet).filePath(QStringLiteral("vintrelo.fdb"))))
            makeBackupSet(plainSet, false, QStringLiteral("backup"));
        if (!QFileInfo::exists(QDir(zipSet).filePath(QStringLiteral("backup.zip"))))
            makeBackupSet(zipSet, true, QStringLiteral("backup"));
        // The plain set's file is handed to gbak -c as a backup stream, and replaceDatabase is
        // told the same with SetDatabase::BackupStream.
        const QString setStream = QDir(plainSet).filePath(QStringLiteral("vintrelo.fdb"));
        const QString restored = QDir(scratch).filePath(QStringLiteral("restored.fdb"));
        double gbakC = 0;
        double ours = 0;
        const bool timed = bestOfEach(
            5,
            [&] {
                // The target is removed so every gbak -c creates it anew.
                QFile::remove(restored);
                return timeCommand(QStringLiteral("gbak"), QStringList{QStringLiteral("-c")} +
                                                               gbakCredentials() +
                                                               QStringList{setStream, restored});
            },
            [&] {
                QElapsedTimer t;
                t.start();
                const RestoreResult r = replaceDatabase(setStream, SetDatabase::BackupStream);
                const double ms = since(t);
                // The file set aside goes in the background; not over the next timing.
                waitForBackgroundRemovals();
                return r.ok ? ms : -1;
            },
            gbakC, ours);
        if (!timed)
            return 1;
        // Only the database left by the last of the five restores is compared with the generated
        // digest.
        if (everyRowDigest() != generated) {
            std::fprintf(stderr, "the plain set did not bring every row back\n");
            return 1;
        }
        report("restore_plain", ours, ours / gbakC, "gbak_c");

        const QString archive = QDir(zipSet).filePath(QStringLiteral("backup.zip"));
        const QString unzipped = QDir(scratch).filePath(QStringLiteral("unzipped"));
        double unzip = 0;
        double oursZip = 0;
        const bool timedZip = bestOfEach(
            5,
            [&] {
                // The folder is emptied so each unzip extracts every file again.
                clearFolder(unzipped);
                return timeCommand(QStringLiteral("unzip"),
                                   {QStringLiteral("-q"), archive, QStringLiteral("-d"), unzipped});
            },
            [&] {
                QElapsedTimer t;
                t.start();
                // Only the member vintrelo.fdb is asked for, paired with qint64(1) << 40, which is
                // 1099511627776.
                ziparchive::Extraction e = ziparchive::extract(
                    archive, {{QStringLiteral("vintrelo.fdb"), qint64(1) << 40}}, database_path);
                // -1.0 rather than -1, so both returns of the lambda are double.
                if (!e.ok())
                    return -1.0;
                const RestoreResult r = replaceDatabase(e.path(QStringLiteral("vintrelo.fdb")),
                                                        SetDatabase::ExtractedMember);
                const double ms = since(t);
                waitForBackgroundRemovals();
                return r.ok ? ms : -1;
            },
            unzip, oursZip);
        if (!timedZip)
            return 1;
        if (everyRowDigest() != generated) {
            std::fprintf(stderr, "the compressed set did not bring every row back\n");
            return 1;
        }
        // The archive holds the database file itself: no restore of a stream is needed after
        // the extraction. The reference is the tools' way to a database from a compressed set.
        report("restore_zip", oursZip, oursZip / (unzip + gbakC), "unzip_plus_gbak_c");
        report("restore_zip_vs_unzip_alone", oursZip, oursZip / unzip, "unzip");
    }

    if (wanted("migrate")) {
        const QString old = QDir(sets).filePath(QStringLiteral("earlier"));
        // The earlier set is written anew from the current database each time this section runs.
        clearFolder(old);
        if (!writeEarlierSet(old))
            return 1;
        double raw = 0;
        double ours = 0;
        // The best processor times are kept apart from the best wall times and may come from other
        // rounds.
        double rawProcessor = 1e300;
        double oursProcessor = 1e300;
        // Three rounds only; each side rewrites the three tables of the open database.
        const bool timed = bestOfEach(
            3,
            [&] {
                const double p = processorMs();
                const double ms = rawMigration(old);
                rawProcessor = std::min(rawProcessor, processorMs() - p);
                return ms;
            },
            [&] {
                QElapsedTimer t;
                t.start();
                const double p = processorMs();
                const MigrationResult m = migration5(old);
                oursProcessor = std::min(oursProcessor, processorMs() - p);
                if (!m.ok)
                    std::fprintf(stderr, "migration: %s\n", qPrintable(m.error));
                return m.ok ? since(t) : -1;
            },
            raw, ours);
        if (!timed)
            return 1;
        // A label such as "migrate_5k".
        const QByteArray name = QStringLiteral("migrate_%1").arg(size).toLatin1();
        report(name.constData(), ours, ours / raw, "pxlib_read_plus_one_transaction_insert");
        const QByteArray processorName =
            QStringLiteral("migrate_%1_processor").arg(size).toLatin1();
        report(processorName.constData(), oursProcessor, oursProcessor / rawProcessor,
               "pxlib_read_plus_one_transaction_insert_processor");
    }

    if (wanted("autobackup")) {
        // The automatic backup takes its folder, the count 3 and the choice of archives from these
        // globals.
        path_saveauto = QDir(sets).filePath(QStringLiteral("auto"));
        clearFolder(path_saveauto);
        select_saveautonb = 3;
        // The compressed form is timed first, then the plain one, each as the best of two runs.
        for (bool archives : {true, false}) {
            zip_backup = archives;
            const double delay = best(2, [&] {
                QElapsedTimer t;
                t.start();
                return autobackup::run().ok ? since(t) : -1;
            });
            if (delay < 0)
                return 1;
            // The ratio is in seconds: a delay of 1500 ms gives 1.5.
            report(archives ? "autobackup_close_delay_zip" : "autobackup_close_delay_plain", delay,
                   delay / 1000.0, "one_second");
        }
    }

    // The module is reopened on the database it had before the bench.
    ferme_database();
    database_path = saved;
    ouvre_database();
    return 0;
}
