// The restore window over real sets: both kinds, sets made by the gbak command, the questions
// and messages; failures injected (damaged archives and streams, a file that is not a database,
// a full disk, hostile member names), after which the live database is whole and open.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

#include "base/vocabulary.h"
#include "cellarfixture.h"
#include "maintenance/Urestore.h"
#include "maintenance/backupjob.h"
#include "maintenance/maintenancecommon.h"
#include "maintenance/pathfield.h"
#include "maintenance/restorejob.h"
#include "platform/filechooser.h"
#include "platform/inifile.h"
#include "platform/registry.h"
#include "platform/ziparchive.h"
#include "userhand.h"

using namespace fixture;

namespace {

using Cellar = SetsCellar;

// Presses OK on a restore window with that file chosen; true when the window closed on a
// completed restore.
bool restoreFrom(const QString& chosen) {
    // The window is a local, so every call starts from a fresh form and it is destroyed on return.
    // Its result is read only after the click and the background removals have both finished.
    TForm_restore form;
    // The path is set straight into the field, so the browse button is not used here;
    // restoreByHand goes through that path.
    form.repertoire->setText(chosen);
    // The result is read right after this click. The tests therefore rely on the whole restore,
    // including any question to the sink and any warning, finishing inside the click.
    form.okButton->click();
    // The live file that was set aside goes in the background.
    waitForBackgroundRemovals();
    // Anything but Accepted counts as not restored. That covers a refusal with a warning and a No
    // answer to the question, as answeringNoChangesNothing expects.
    return form.result() == QDialog::Accepted;
}

// Changes enough of the cellar that a restore that did nothing would be seen.
void changeTheCellar() {
    // Rows are deleted, changed and added. everyRow only matches the backed-up state again if a
    // restore brings back removed rows, old values and drops new rows.
    Datamodule1->execSql("DELETE FROM VTRO_CAVE WHERE CLE > 2");
    Datamodule1->execSql("UPDATE VTRO_PURCHASE SET REMARQUE = 'changed'");
    // Committed so the changes are in the live file before the restore replaces it, rather than
    // held in an open transaction.
    Datamodule1->commitIfIdle();
    // The added row carries a picture, so picture data differs too, not just plain columns.
    addRow(Datamodule1->base_cave, {{"PAYS", "Chili"}, {"IMAGE", labelPicture(99)}});
}

// Each triple is section, key, value. A QVERIFY failure here returns from this helper only; the
// calling test goes on, and QTest still records the failure.
void writeId(const QString& path, const QList<std::array<QString, 3>>& values) {
    IniFile id;
    for (const auto& v : values)
        id.setValue(v[0], v[1], v[2]);
    QVERIFY(id.save(path));
}

} // namespace

// Each slot builds its own Cellar and checks c.ready first. It then works on the shared globals
// (database_path, Datamodule1, the language and option flags) and on the sink's warnings,
// questions and answers.
class tst_restore : public QObject {
    Q_OBJECT

private slots:
    // There is no plain row that chooses an archive, because a plain set has no archive to choose.
    void setsComeBackWhole_data() {
        QTest::addColumn<bool>("compressed");
        QTest::addColumn<bool>("chooseArchive");
        QTest::newRow("plain, identification file") << false << false;
        QTest::newRow("compressed, archive") << true << true;
        QTest::newRow("compressed, identification file") << true << false;
    }
    void setsComeBackWhole() {
        QFETCH(bool, compressed);
        QFETCH(bool, chooseArchive);
        Cellar c;
        QVERIFY(c.ready);
        fillCellar(9);
        const QStringList before = everyRow();
        // The name "backup" is what gives the archive its name, backup.zip, which the compressed
        // rows choose below.
        const BackupResult made = makeBackupSet(c.target, compressed, "backup");
        QVERIFY2(made.ok, qPrintable(made.error));
        // A compressed set chosen by its identification file needs that file beside the archive,
        // with the set's date and Compress=Yes. Without it, the compressed-identification row
        // would have nothing to choose.
        if (compressed && !chooseArchive) {
            // The identification file beside the archive, as an automatic or earlier set has it.
            writeId(c.target + "/Vintrelo.id",
                    {{{"Save", "Idsave", made.idsave}}, {{"Options", "Compress", "Yes"}}});
        }
        changeTheCellar();
        // This guards the test itself: if the changes had no effect, the final comparison with
        // before would prove nothing.
        QVERIFY(everyRow() != before);

        // The rows map as follows: compressed and chooseArchive picks backup.zip; the two others
        // pick Vintrelo.id.
        QVERIFY(restoreFrom(c.target + (chooseArchive ? "/backup.zip" : "/Vintrelo.id")));
        QVERIFY2(c.env.sink.warnings.empty(), qPrintable(c.env.sink.lastWarning()));
        // Choosing an identification file asks first, with the set's date; an archive does not.
        if (chooseArchive) {
            QCOMPARE(c.env.sink.questions.size(), size_t(0));
        } else {
            QCOMPARE(c.env.sink.questions.size(), size_t(1));
            QCOMPARE(c.env.sink.questions[0],
                     "La restauration du " + made.idsave + " va écrasez les bases actuelles ?");
        }
        // The restore must leave the connection open again, not just a good file on disk.
        QVERIFY(Datamodule1->connected());
        QCOMPARE(everyRow(), before);
        // Nothing left beside the database: no identification file, no copy, no extraction.
        QCOMPARE(entries(database_path), QStringList{"vintrelo.fdb"});
    }

    // What a killed backup or restore left beside the database goes at the next one; a file
    // kept aside before a restore stays, as it may be the only copy of the cellar.
    void leftoversOfAKilledRestore() {
        Cellar c;
        QVERIFY(c.ready);
        fillCellar(2);
        QVERIFY(makeBackupSet(c.target, true, "backup").ok);
        // A nested folder under the extraction name, so the cleanup must remove a folder with
        // contents, not just files.
        QDir(database_path).mkpath(".vintrelo-extract-AbC123/inner");
        writeAll(database_path + "/.vintrelo-extract-AbC123/inner/vintrelo.fdb", "half");
        writeAll(database_path + "/.vintrelo-restore-0001.fdb", "half");
        writeAll(database_path + "/.vintrelo-copy-0002.fdb", "half");
        // This name is the one file of the four that must survive the restore.
        writeAll(database_path + "/.vintrelo-before-restore-0003.fdb", "kept");
        QVERIFY(restoreFrom(c.target + "/backup.zip"));
        // Only the kept file and the restored live file remain; the three other leftovers are
        // gone.
        QCOMPARE(entries(database_path),
                 (QStringList{".vintrelo-before-restore-0003.fdb", "vintrelo.fdb"}));
    }

    // A folder named in the options that holds no database file takes effect at the next
    // start: until then backups and restores act on the file this run works on, and a backup is
    // refused in either folder.
    void newDatabaseFolderWaitsForTheNextStart_data() {
        QTest::addColumn<bool>("compressed");
        QTest::newRow("plain") << false;
        QTest::newRow("compressed") << true;
    }
    void newDatabaseFolderWaitsForTheNextStart() {
        QFETCH(bool, compressed);
        Cellar c;
        QVERIFY(c.ready);
        fillCellar(4);
        const QStringList before = everyRow();
        // Captured before database_path is changed, to show later that the restore still worked on
        // this file.
        const QString working = Datamodule1->databaseName();
        const QString home = database_path;
        // What the options window leaves when the folder it is given has no database file.
        const QString elsewhere = QDir(c.env.root()).filePath("elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        // From here on the options name a folder with no database file, while Datamodule1 is still
        // on the file in home.
        database_path = elsewhere;

        const BackupResult made = makeBackupSet(c.target, compressed, "backup");
        QVERIFY2(made.ok, qPrintable(made.error));
        // Only a plain set's identification file can be read from the target folder, since a
        // compressed set keeps its own inside the archive. It records home, the folder actually in
        // use.
        if (!compressed) {
            IniFile id;
            QVERIFY(id.load(c.target + "/Vintrelo.id"));
            QCOMPARE(id.value("Save", "DatabasePath"), home);
        }
        changeTheCellar();
        QVERIFY(restoreFrom(c.target + (compressed ? "/backup.zip" : "/Vintrelo.id")));
        QVERIFY2(c.env.sink.warnings.empty(), qPrintable(c.env.sink.lastWarning()));
        QVERIFY(Datamodule1->connected());
        // Same file name as before the restore, so nothing was moved into elsewhere.
        QCOMPARE(Datamodule1->databaseName(), working);
        QCOMPARE(everyRow(), before);
        QCOMPARE(entries(home), QStringList{"vintrelo.fdb"});
        // The new folder stays empty: neither a restored copy nor a leftover was written there.
        QCOMPARE(entries(elsewhere), QStringList());

        // Both folders are refused with message 55 under these conditions, one warning each.
        for (const QString& folder : {home, elsewhere}) {
            QVERIFY(!checkBackupFolder(folder, 55));
            QCOMPARE(c.env.sink.lastWarning(), loadchaine(55, QString()));
        }
        // Two warnings in all, exactly the two refusals above, which proves the restore itself
        // warned of nothing.
        QCOMPARE(c.env.sink.warnings.size(), size_t(2));
    }

    void answeringNoChangesNothing() {
        Cellar c;
        QVERIFY(c.ready);
        fillCellar(2);
        QVERIFY(makeBackupSet(c.target, false, "backup").ok);
        changeTheCellar();
        const QStringList changed = everyRow();
        // The one question asked is answered No. With no restore, the rows stay as changed.
        c.env.sink.answers = {false};
        QVERIFY(!restoreFrom(c.target + "/Vintrelo.id"));
        QCOMPARE(everyRow(), changed);
    }

    void setMadeByTheGbakCommand() {
        Cellar c;
        QVERIFY(c.ready);
        fillCellar(5);
        const QStringList before = everyRow();
        ferme_database();
        QProcess gbak;
        // gbak -b writes its backup as vintrelo.fdb in the target folder, where a plain set keeps
        // its stream.
        gbak.start("gbak", {"-b", "-user", database_user, "-password", database_password,
                            database_file_path(), c.target + "/vintrelo.fdb"});
        // gbak gets up to 60 seconds; a hang fails the test instead of blocking it.
        QVERIFY(gbak.waitForFinished(60000));
        QVERIFY2(gbak.exitCode() == 0, gbak.readAllStandardError().constData());
        ouvre_database();
        // The identification file has a date and a version but no Options section. It is therefore
        // read as a plain set whose stream came from gbak, not from the program's own backup.
        writeId(c.target + "/Vintrelo.id",
                {{{"Save", "Idsave", "01/02/2024 10:00"}}, {{"Save", "Version", "7.30"}}});
        changeTheCellar();
        QVERIFY(restoreFrom(c.target + "/Vintrelo.id"));
        QVERIFY2(c.env.sink.warnings.empty(), qPrintable(c.env.sink.lastWarning()));
        QCOMPARE(everyRow(), before);
    }

    // Each failure leaves the live database as it was, open, and nothing beside it.
    void failuresLeaveTheLiveDatabase_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("expected");
        // An empty expected text matches any warning, since every string contains the empty
        // string. Those rows only check that exactly one warning came.
        QTest::newRow("archive cut short") << "cut archive"
                                           << "archive";
        QTest::newRow("stream cut short")
            << "cut stream" << QString::fromUtf8("s'est arrêté avant la fin");
        QTest::newRow("database twice at the root")
            << "twice member" << QString::fromUtf8("plus d'une fois");
        QTest::newRow("archive member not a database") << "junk member"
                                                       << "";
        QTest::newRow("stream not a database") << "junk stream"
                                               << "";
        QTest::newRow("database of another program") << "other database"
                                                     << "";
        // A plain set holds a backup stream: a database file copied there by hand is refused by
        // the restore service, as any other file that is not a stream.
        QTest::newRow("plain set holding a database file") << "database file"
                                                           << "backup description";
    }
    void failuresLeaveTheLiveDatabase() {
        QFETCH(QString, damage);
        QFETCH(QString, expected);
        Cellar c;
        QVERIFY(c.ready);
        fillCellar(30);
        // Rows whose damage names "archive" or "member" make a compressed set; for example, "twice
        // member" gives true and "cut stream" gives false. The plain rows (cut stream, junk
        // stream, database file, other database) damage the stream.
        const bool compressed = damage.contains("archive") || damage.contains("member");
        QVERIFY(makeBackupSet(c.target, compressed, "backup").ok);
        const QString stream = c.target + "/vintrelo.fdb";
        const QString archive = c.target + "/backup.zip";
        // 300000 bytes from a generator seeded with 3, so every run gets the same junk.
        QByteArray junk(300000, Qt::Uninitialized);
        QRandomGenerator random(3);
        for (auto& b : junk)
            b = char(random.bounded(256));
        if (damage == "cut archive") {
            const QByteArray whole = readAll(archive);
            // The first half of the archive is kept and the rest dropped.
            writeAll(archive, whole.left(whole.size() / 2));
        } else if (damage == "cut stream") {
            const QByteArray whole = readAll(stream);
            writeAll(stream, whole.left(whole.size() / 2));
        } else if (damage == "junk member") {
            QFile::remove(archive);
            ziparchive::Writer w(archive);
            // The database member is junk, but a readable identification file sits beside it, so
            // the failure comes from the member, not from a missing date.
            w.addData("vintrelo.fdb", junk);
            w.addData("Vintrelo.id", "[Save]\r\nIdsave=01/01/2020 10:00\r\n");
            QVERIFY(w.close());
        } else if (damage == "twice member") {
            ferme_database();
            QFile::remove(archive);
            ziparchive::Writer w(archive);
            w.addFile("vintrelo.fdb", database_file_path());
            // The same file under a second name differing only in case. Both count as the root
            // database, hence the "plus d'une fois" message.
            w.addFile("VINTRELO.FDB", database_file_path());
            w.addData("Vintrelo.id", "[Save]\r\nIdsave=01/01/2020 10:00\r\n");
            QVERIFY(w.close());
            ouvre_database();
        } else if (damage == "junk stream") {
            writeAll(stream, junk);
        } else if (damage == "database file") {
            ferme_database();
            QFile::remove(stream);
            QVERIFY(QFile::copy(database_file_path(), stream));
            ouvre_database();
        } else if (damage == "other database") {
            // A new database is created at the stream's path. It is a real database, but holds
            // only a VTRO_CAVE table with a single CLE column.
            fb::ConnectionParams p{stream, database_user, database_password};
            QFile::remove(stream);
            fb::Attachment other = fb::Attachment::create(p);
            fb::Transaction tr(other);
            fb::executeImmediate(tr, "CREATE TABLE VTRO_CAVE (CLE INTEGER)");
            tr.commit();
            other.detach();
        }
        changeTheCellar();
        const QStringList live = everyRow();

        // Plain sets are chosen by their identification file, compressed ones by the archive.
        QVERIFY(!restoreFrom(compressed ? archive : c.target + "/Vintrelo.id"));
        QCOMPARE(c.env.sink.warnings.size(), size_t(1));
        QVERIFY2(c.env.sink.lastWarning().contains(expected), qPrintable(c.env.sink.lastWarning()));
        QVERIFY(Datamodule1->connected());
        QCOMPARE(everyRow(), live);
        // After any failure, nothing but the live file is left in the database folder.
        QCOMPARE(entries(database_path), QStringList{"vintrelo.fdb"});
    }

    void fullDiskLeavesTheLiveDatabase_data() {
        QTest::addColumn<bool>("compressed");
        QTest::newRow("plain") << false;
        QTest::newRow("compressed") << true;
    }
    void fullDiskLeavesTheLiveDatabase() {
        QFETCH(bool, compressed);
        Cellar c;
        QVERIFY(c.ready);
        fillCellar(3);
        // A set larger than the room left on the small disk: pictures that do not compress.
        QByteArray noise(3 << 20, Qt::Uninitialized);
        QRandomGenerator random(5);
        for (auto& b : noise)
            b = char(random.bounded(256));
        // Every row gets the same picture, so the set grows by about 3 MiB for each row.
        Datamodule1->execSql("UPDATE VTRO_CAVE SET IMAGE = ?", {noise});
        Datamodule1->commitIfIdle();
        QVERIFY(makeBackupSet(c.target, compressed, "backup").ok);
        // Closed before database_path points at the small disk, since the following check opens
        // the database there.
        ferme_database();

        const QString disk = c.env.root() + "/small";
        // The small disk holds half the current file size plus 2 MiB, in KiB. For an 8 MiB file: 4
        // MiB plus 2 MiB gives 6 MiB, so 6144 KiB.
        const qint64 emptyDatabase = QFileInfo(database_file_path()).size() / 2;
        SmallDisk small(disk, int((emptyDatabase + (2 << 20)) / 1024));
        // Where no small file system can be mounted, the test is skipped rather than failed.
        if (!small.mounted())
            QSKIP("a small file system cannot be mounted here");
        database_path = disk;
        QVERIFY(check_database());
        fillCellar(1);
        const QStringList live = everyRow();
        QVERIFY(!restoreFrom(c.target + (compressed ? "/backup.zip" : "/Vintrelo.id")));
        QCOMPARE(c.env.sink.warnings.size(), size_t(1));
        // The warning carries the system's own text for a full device.
        QVERIFY2(c.env.sink.lastWarning().contains("No space left on device"),
                 qPrintable(c.env.sink.lastWarning()));
        QVERIFY(Datamodule1->connected());
        QCOMPARE(everyRow(), live);
        // No partial copy or extraction is left on the full disk, only the live file.
        QCOMPARE(entries(disk), QStringList{"vintrelo.fdb"});
        // Closed before small leaves scope at the end of the test.
        ferme_database();
    }

    void hostileMemberNames() {
        Cellar c;
        QVERIFY(c.ready);
        fillCellar(3);
        const QStringList before = everyRow();
        ferme_database();
        QDir(c.target).mkpath("deep/inside");
        const QString archive = c.target + "/deep/inside/set.zip";
        {
            ziparchive::Writer w(archive);
            // Members that climb out of the extraction folder, one and three levels up.
            w.addData("../x", "outside");
            w.addData("../../../y", "outside");
            // The real database is at the root, so the restore succeeds; the hostile members only
            // must not land anywhere.
            w.addFile("vintrelo.fdb", database_file_path());
            w.addData("Vintrelo.id", "[Save]\r\nIdsave=01/01/2020 10:00\r\nVersion=7.30\r\n");
            QVERIFY(w.close());
        }
        ouvre_database();
        changeTheCellar();
        QVERIFY(restoreFrom(archive));
        QCOMPARE(everyRow(), before);
        // The archive's folder and its parent hold only what the test put there: neither x nor y
        // was written beside them.
        QCOMPARE(entries(c.target + "/deep/inside"), QStringList{"set.zip"});
        QCOMPARE(entries(c.target + "/deep"), QStringList{"inside"});
        QCOMPARE(entries(database_path), QStringList{"vintrelo.fdb"});
        // The folder above the database folder has no x either.
        QVERIFY(!QFileInfo::exists(QFileInfo(database_path).path() + "/x"));

        // An expected name with a path that leaves the folder is not at the root: never read.
        {
            ziparchive::Writer w(archive);
            w.addData("Vintrelo.id", "[Save]\r\nIdsave=01/01/2020 10:00\r\n");
            // The database exists only under a name that leaves the folder. The archive thus has
            // no root database, and the warning names vintrelo.fdb.
            w.addFile("../vintrelo.fdb", database_file_path());
            QVERIFY(w.close());
        }
        changeTheCellar();
        const QStringList live = everyRow();
        QVERIFY(!restoreFrom(archive));
        QVERIFY2(c.env.sink.lastWarning().contains("vintrelo.fdb"),
                 qPrintable(c.env.sink.lastWarning()));
        QCOMPARE(everyRow(), live);
        QCOMPARE(entries(database_path), QStringList{"vintrelo.fdb"});
    }

    // Only the members at the root of an archive count: a copy in a folder is never read, so a
    // database or options the user did not back up never become live.
    void onlyRootMembersCount_data() {
        QTest::addColumn<QStringList>("members"); // name=what: "set", "other", "id", "otherid"
        QTest::addColumn<QString>("outcome");     // "restored", a message number, or "archive"
        // The identification file is only inside a folder, so the archive counts as having none
        // and message 82 is expected.
        QTest::newRow("identification only in a folder")
            << QStringList{"set/Vintrelo.id=otherid", "vintrelo.fdb=other"} << "82";
        // With the database only in a folder, the warning names vintrelo.fdb; that is what the
        // "archive" outcome checks.
        QTest::newRow("database only in a folder")
            << QStringList{"Vintrelo.id=id", "Backup/VINTRELO.FDB=other"} << "archive";
        QTest::newRow("root members beside folder copies")
            << QStringList{"old/Vintrelo.id=otherid", "old/vintrelo.fdb=other", "Vintrelo.id=id",
                           "vintrelo.fdb=set", "x/y/VINTRELO.ID=otherid"}
            << "restored";
    }
    void onlyRootMembersCount() {
        QFETCH(QStringList, members);
        QFETCH(QString, outcome);
        Cellar c;
        QVERIFY(c.ready);
        fillCellar(4);
        const QStringList backedUp = everyRow();
        ferme_database();
        // set holds the cellar as first filled, the state the "set" member restores.
        const QString set = c.env.root() + "/set.fdb";
        QVERIFY(QFile::copy(database_file_path(), set));
        ouvre_database();
        changeTheCellar();
        ferme_database();
        // other is taken after one change, so restoring it could be told apart from both backedUp
        // and live.
        const QString other = c.env.root() + "/other.fdb";
        QVERIFY(QFile::copy(database_file_path(), other));
        ouvre_database();
        changeTheCellar();
        const QStringList live = everyRow();
        affiche_preview = false;

        const QString archive = c.target + "/backup.zip";
        {
            ziparchive::Writer w(archive);
            for (const QString& member : members) {
                // The name is the text before the first '=' and what is everything after it. For
                // example, "set/Vintrelo.id=otherid" gives "set/Vintrelo.id" and "otherid".
                const QString name = member.section('=', 0, 0);
                const QString what = member.section('=', 1);
                if (what == "id")
                    w.addData(name, "[Save]\r\nIdsave=01/01/2020 10:00\r\nVersion=7.30\r\n");
                else if (what == "otherid")
                    w.addData(name, "[Save]\r\nIdsave=02/02/2022 10:00\r\nVersion=7.30\r\n"
                                    "[Options]\r\nPreview=Yes\r\n");
                else
                    w.addFile(name, what == "set" ? set : other);
            }
            QVERIFY2(w.close(), qPrintable(w.errorText()));
        }
        const bool restored = restoreFrom(archive);
        QCOMPARE(restored, outcome == "restored");
        if (restored) {
            QVERIFY2(c.env.sink.warnings.empty(), qPrintable(c.env.sink.lastWarning()));
            QCOMPARE(everyRow(), backedUp);
        } else {
            QCOMPARE(c.env.sink.warnings.size(), size_t(1));
            if (outcome == "82")
                QCOMPARE(c.env.sink.lastWarning(), loadchaine(82, QString()));
            else
                QVERIFY2(c.env.sink.lastWarning().contains("vintrelo.fdb"),
                         qPrintable(c.env.sink.lastWarning()));
            QCOMPARE(everyRow(), live);
        }
        // Preview stays off in every row, so no identification file in a folder was read, not even
        // when the restore succeeded.
        QVERIFY(!affiche_preview);
        QVERIFY(Datamodule1->connected());
        QCOMPARE(entries(database_path), QStringList{"vintrelo.fdb"});
    }

    void checksAndMessages_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("message");
        QTest::addColumn<int>("questions");
        // An empty choice stays empty after the placeholder replacement below.
        QTest::newRow("nothing chosen") << "" << 54 << 0;
        QTest::newRow("in the database folder") << "<db>/Vintrelo.id" << 56 << 0;
        QTest::newRow("no backup date") << "<sets>/empty.id" << 57 << 0;
        // compressed.id announces a compressed set with no archive beside it. The question is
        // asked first, then message 75.
        QTest::newRow("archive missing") << "<sets>/compressed.id" << 75 << 1;
        // elsewhere.id names its archive through a path leaving the set's folder. It gets the same
        // message as a missing archive, after the question.
        QTest::newRow("archive outside the set") << "<sets>/elsewhere.id" << 75 << 1;
        QTest::newRow("archive without member") << "<sets>/none.zip" << 82 << 0;
        QTest::newRow("archive without identification") << "<sets>/noid.zip" << 82 << 0;
    }
    void checksAndMessages() {
        QFETCH(QString, chosen);
        QFETCH(int, message);
        QFETCH(int, questions);
        Cellar c;
        QVERIFY(c.ready);
        fillCellar(1);
        const QStringList before = everyRow();
        writeId(c.target + "/empty.id", {{{"Save", "Version", "7.30"}}});
        writeId(c.target + "/compressed.id",
                {{{"Save", "Idsave", "01/01/2020 10:00"}}, {{"Options", "Compress", "Yes"}}});
        writeId(c.target + "/elsewhere.id", {{{"Save", "Idsave", "01/01/2020 10:00"}},
                                             {{"Save", "File", "../other"}},
                                             {{"Options", "Compress", "Yes"}}});
        // A real compressed set named "other" is made in the fixture root, outside the target
        // folder.
        QVERIFY(makeBackupSet(c.env.root(), true, "other").ok);
        // An archive with no members at all.
        writeAll(c.target + "/none.zip", QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
        {
            ziparchive::Writer w(c.target + "/noid.zip");
            w.addData("readme.txt", "x");
            QVERIFY(w.close());
        }
        // Placeholders are replaced with the fixture's folders: <db> with database_path, <sets>
        // with the target folder.
        chosen.replace("<db>", database_path).replace("<sets>", c.target);
        // Each row must be refused before anything changes, with exactly one warning whose text is
        // the expected message.
        QVERIFY(!restoreFrom(chosen));
        QCOMPARE(c.env.sink.warnings.size(), size_t(1));
        QCOMPARE(c.env.sink.lastWarning(), loadchaine(message, QString()));
        QCOMPARE(int(c.env.sink.questions.size()), questions);
        QCOMPARE(everyRow(), before);
        QCOMPARE(entries(database_path), QStringList{"vintrelo.fdb"});
    }

    void optionsComeWithTheSet_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("anglaisAfter");
        QTest::newRow("English") << "English" << 1;
        QTest::newRow("no language: French") << "" << 0;
        // An unknown language leaves anglais at its preset value of 1.
        QTest::newRow("unknown language: unchanged") << "Deutsch" << 1;
    }
    void optionsComeWithTheSet() {
        QFETCH(QString, language);
        QFETCH(int, anglaisAfter);
        Cellar c;
        QVERIFY(c.ready);
        fillCellar(1);
        QVERIFY(makeBackupSet(c.target, false, "backup").ok);
        IniFile id;
        QVERIFY(id.load(c.target + "/Vintrelo.id"));
        IniFile edited;
        edited.setValue("Save", "Idsave", id.value("Save", "Idsave"));
        if (!language.isEmpty())
            edited.setValue("Options", "Language", language);
        edited.setValue("Options", "Preview", "Yes");
        edited.setValue("Options", "Location", "Yes");
        // Not a yes or no value. scale_ecran keeps its preset true, and Scale is not kept among
        // the options afterwards.
        edited.setValue("Options", "Scale", "Perhaps");
        QVERIFY(edited.save(c.target + "/Vintrelo.id"));
        // Both preset to values that differ from a French, unscaled start, so "unchanged" can be
        // told apart.
        anglais = 1;
        scale_ecran = true;
        QVERIFY(restoreFrom(c.target + "/Vintrelo.id"));
        QCOMPARE(anglais, anglaisAfter);
        QVERIFY(affiche_preview);
        QVERIFY(select_loc);
        QVERIFY(scale_ecran);
        QCOMPARE(option("Preview"), QStringLiteral("Yes"));
        QCOMPARE(option("Scale"), QString());
    }

    // By hand: a path typed that holds no set, Enter; then the set chosen with the browse button,
    // OK clicked, the question answered; the window closes on the cellar as it was backed up.
    void restoreByHand() {
        Cellar c;
        QVERIFY(c.ready);
        fillCellar(6);
        const QStringList before = everyRow();
        const BackupResult made = makeBackupSet(c.target, false, "backup");
        QVERIFY2(made.ok, qPrintable(made.error));
        changeTheCellar();
        const QStringList changed = everyRow();

        // The picker returns path from openFile and records the filters it was offered. A save is
        // never expected here, so saveFile returns an empty choice.
        struct PickFile : FileChooser {
            QString path;
            QStringList filters;
            QString openFile(QWidget*, const QString&, const QStringList& offered) override {
                filters = offered;
                return path;
            }
            SaveChoice saveFile(QWidget*, const QString&, const QStringList&,
                                const QString&) override {
                return {};
            }
        } picker;
        picker.path = c.target + "/Vintrelo.id";
        setFileChooser(&picker);
        // The guard clears the global chooser even when a QVERIFY returns early.
        const auto noChooser = qScopeGuard([] { setFileChooser(nullptr); });

        TForm_restore form;
        QVERIFY(userhand::showWindow(&form));
        // No set exists at this path.
        QVERIFY(userhand::typeInto(form.repertoire->edit(), c.target + "/nothing.id"));
        QVERIFY(userhand::press(&form, Qt::Key_Return));
        // Enter tries the typed path: message 57, the window stays open, and the rows are
        // untouched.
        QCOMPARE(c.env.sink.lastWarning(), loadchaine(57, QString()));
        QVERIFY(form.isVisible());
        QCOMPARE(everyRow(), changed);

        QVERIFY(userhand::click(form.repertoire->findChild<QToolButton*>("browseButton")));
        QCOMPARE(picker.filters.value(0), QStringLiteral("Sauvegarde non compressée (*.id)"));
        // The field shows the chosen path with native separators.
        QCOMPARE(form.repertoire->text(), QDir::toNativeSeparators(picker.path));
        // One Yes answer for the question the identification file raises.
        c.env.sink.answers = {true};
        QVERIFY(userhand::click(form.okButton));
        waitForBackgroundRemovals();
        QCOMPARE(c.env.sink.questions, std::vector<QString>{"La restauration du " + made.idsave +
                                                            " va écrasez les bases actuelles ?"});
        // The one warning is the earlier one from Enter; the restore itself added none.
        QCOMPARE(c.env.sink.warnings.size(), size_t(1));
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(!form.isVisible());
        // The progress bar stands at 2 when the window closes.
        QCOMPARE(form.avance->value(), 2);
        QCOMPARE(everyRow(), before);
    }

    void windowInBothLanguages_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("zip");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("firstFilter");
        QTest::newRow("French") << 0 << true << "Restauration des bases"
                                << "Sauvegarde compressée (*.zip)";
        QTest::newRow("English") << 1 << false << "Databases Restoration"
                                 << "Normal backup (*.id)";
    }
    void windowInBothLanguages() {
        QFETCH(int, language);
        QFETCH(bool, zip);
        QFETCH(QString, title);
        QFETCH(QString, firstFilter);
        Cellar c;
        QVERIFY(c.ready);
        // Set before the window is built, since the title, filters and labels are checked right
        // after construction.
        anglais = language;
        // zip_backup decides which filter comes first: the compressed one when true, the plain one
        // otherwise.
        zip_backup = zip;
        TForm_restore form;
        QCOMPARE(form.windowTitle(), title);
        QCOMPARE(form.repertoire->filters.value(0), firstFilter);
        QCOMPARE(form.Last_save->text(),
                 language ? QStringLiteral("None") : QStringLiteral("Aucune"));
        // A picture of the window is saved for each language, under its own name.
        saveShot(form, language ? "TForm_restore-en" : "TForm_restore-fr");
    }
};

// QTEST_MAIN creates the application object that the windows above need, then runs every slot.
QTEST_MAIN(tst_restore)
#include "tst_restore.moc"
