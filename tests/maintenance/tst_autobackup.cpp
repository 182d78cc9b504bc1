// The automatic backup over several closes: the rotation of the kept sets (with the number
// lowered between runs), both kinds side by side, what a killed run leaves, a link named like
// the temporary set, and a failed backup, which rotates nothing.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include "base/vocabulary.h"
#include "cellarfixture.h"
#include "maintenance/Usaveauto.h"
#include "maintenance/autobackup.h"
#include "maintenance/restorejob.h"
#include "platform/ziparchive.h"

using namespace fixture;

namespace {

// A cellar whose automatic backup is switched on and aimed at an empty folder "auto" under the
// case's root. The member initializers run first, so `ready` holds the check of the database
// before the constructor body makes the folder and sets the globals the window reads. Each case
// verifies `ready` before going on.
struct Cellar : TestCellar {
    bool ready = check_database();
    QString folder = QDir(env.root()).filePath(QStringLiteral("auto"));
    Cellar() {
        QDir().mkpath(folder);
        path_saveauto = folder;
        select_saveauto = true;
    }
};

// A kept set made by hand, dated `daysAgo`.
void keptSet(const QString& folder, int number, bool archives, int daysAgo) {
    // An archive set is a single file holding "set N". A folder set is a directory holding a
    // Vintrelo.id, and for that kind it is this inner file, not the directory, that gets dated.
    const QString path = QDir(folder).filePath(autobackup::keptName(number, archives));
    QString dated = path;
    if (archives) {
        writeAll(path, "set " + QByteArray::number(number));
    } else {
        QDir().mkpath(path);
        dated = path + "/Vintrelo.id";
        writeAll(dated, "[Save]\r\n");
    }
    // The file is opened because setFileTime works on an open file. Its modification time goes
    // back `daysAgo` days from now; for example, 3 gives a set three days old.
    QFile f(dated);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addDays(-daysAgo),
                          QFileDevice::FileModificationTime));
}

// The run of the window, as the program closes.
void closeTheProgram() {
    // Runs sauvegardeauto once, the way a close does. The window lives only for this call.
    TForm_saveauto window;
    window.sauvegardeauto();
}

} // namespace

class tst_autobackup : public QObject {
    Q_OBJECT

private slots:
    // Every row runs for both kinds. In "all present, oldest is 3", numbers 1 to 5 are aged 5, 4,
    // 9, 2 and 1 days, so number 3 at 9 days is replaced. A missing number within n is taken
    // first: with 1, 2 and 4 present it is 3. With 2 and 3 both 7 days old, the lower number, 2,
    // wins. With n lowered to 2, sets 3 and 4 are older at 8 and 9 days, but only 1 and 2 compete,
    // and 2 (3 days) is older than 1 (1 day).
    void rotationTarget_data() {
        QTest::addColumn<bool>("archives");
        QTest::addColumn<int>("n");
        QTest::addColumn<QList<int>>(
            "present"); // numbers, dated 10 - i days ago unless listed in ages
        QTest::addColumn<QList<int>>("ages");
        QTest::addColumn<int>("target");
        for (bool archives : {true, false}) {
            const char* kind = archives ? "archives" : "folders";
            QTest::addRow("%s: 1, 2 and 4 of 5 present", kind)
                << archives << 5 << QList<int>{1, 2, 4} << QList<int>{} << 3;
            QTest::addRow("%s: 1 to 4 of 5 present", kind)
                << archives << 5 << QList<int>{1, 2, 3, 4} << QList<int>{} << 5;
            QTest::addRow("%s: all present, oldest is 3", kind)
                << archives << 5 << QList<int>{1, 2, 3, 4, 5} << QList<int>{5, 4, 9, 2, 1} << 3;
            QTest::addRow("%s: equal ages, lowest number", kind)
                << archives << 3 << QList<int>{1, 2, 3} << QList<int>{2, 7, 7} << 2;
            QTest::addRow("%s: one kept set", kind)
                << archives << 1 << QList<int>{1} << QList<int>{} << 1;
            QTest::addRow("%s: none yet", kind)
                << archives << 3 << QList<int>{} << QList<int>{} << 1;
            QTest::addRow("%s: number lowered under the sets there", kind)
                << archives << 2 << QList<int>{1, 2, 3, 4} << QList<int>{1, 3, 8, 9} << 2;
        }
    }
    void rotationTarget() {
        QFETCH(bool, archives);
        QFETCH(int, n);
        QFETCH(QList<int>, present);
        QFETCH(QList<int>, ages);
        QFETCH(int, target);
        QTemporaryDir dir;
        // Without listed ages a set is 10 minus its number days old, so higher numbers are newer;
        // numbers 1, 2 and 4 get 9, 8 and 6 days.
        for (qsizetype i = 0; i < present.size(); ++i)
            keptSet(dir.path(), present[i], archives, ages.isEmpty() ? 10 - present[i] : ages[i]);
        QCOMPARE(autobackup::rotationTarget(dir.path(), n, archives), target);
    }

    // Set 1 is the older at 20 days, but its Vintrelo.id is removed so it has no date. The
    // expected target 2 shows that an undatable folder is never picked as the oldest.
    void folderThatCannotBeDatedDoesNotCount() {
        QTemporaryDir dir;
        keptSet(dir.path(), 1, false, 20);
        keptSet(dir.path(), 2, false, 5);
        QVERIFY(QFile::remove(dir.path() + "/auto_bck1/Vintrelo.id"));
        QCOMPARE(autobackup::rotationTarget(dir.path(), 2, false), 2);
    }

    // Several closes, the number lowered in between; each kept set is a whole set.
    void severalCloses_data() {
        QTest::addColumn<bool>("archives");
        QTest::newRow("archives") << true;
        QTest::newRow("folders") << false;
    }
    // With three kept sets, runs one to three fill numbers 1 to 3 and the fourth run replaces the
    // oldest, number 1. After n is lowered to 2, only 1 and 2 compete; 2 is now the older, so it
    // is rewritten while 3 stays on the disk.
    void severalCloses() {
        QFETCH(bool, archives);
        Cellar c;
        QVERIFY(c.ready);
        fillCellar(2);
        zip_backup = archives;
        select_saveautonb = 3;
        for (int run = 0; run < 4; ++run) {
            closeTheProgram();
            // The file system dates the sets to the second: one per second keeps them apart.
            QTest::qWait(1100);
        }
        // No run may warn; on failure the last warning is printed.
        QVERIFY2(c.env.sink.warnings.empty(), qPrintable(c.env.sink.lastWarning()));
        const QStringList three =
            archives ? QStringList{"auto_bck1.zip", "auto_bck2.zip", "auto_bck3.zip"}
                     : QStringList{"auto_bck1", "auto_bck2", "auto_bck3"};
        QCOMPARE(entries(c.folder), three);
        // The fourth run replaced the oldest, the first.
        const auto dateOf = [&](int i) {
            return QFileInfo(c.folder + "/" + autobackup::keptName(i, archives) +
                             (archives ? "" : "/Vintrelo.id"))
                .lastModified();
        };
        QVERIFY(dateOf(1) > dateOf(3));
        QVERIFY(dateOf(2) < dateOf(3));

        select_saveautonb = 2;
        closeTheProgram();
        QCOMPARE(entries(c.folder), three);
        QVERIFY(dateOf(2) > dateOf(1));

        // Each kept set holds the database.
        for (int i = 1; i <= 3; ++i) {
            const QString set = c.folder + "/" + autobackup::keptName(i, archives);
            if (archives) {
                // Each member is extracted with a size limit of its own, 1 GiB for the database
                // and 4096 bytes for the identification file. The identification file names the
                // kept set it belongs to.
                ziparchive::Extraction e = ziparchive::extract(
                    set, {{"vintrelo.fdb", 1 << 30}, {"Vintrelo.id", 4096}}, c.env.root());
                QVERIFY(e.ok() && e.contains("Vintrelo.id"));
                QCOMPARE(checkCellarDatabase(e.path("vintrelo.fdb")), QString());
                QVERIFY(readAll(e.path("Vintrelo.id")).contains("file=auto_bck"));
            } else {
                QCOMPARE(entries(set), (QStringList{"Vintrelo.id", "vintrelo.fdb"}));
            }
        }
        // No manual backup was recorded, nothing was left beside the database.
        QCOMPARE(entries(database_path), QStringList{"vintrelo.fdb"});
        // The database is connected again after every backup.
        QVERIFY(Datamodule1->connected());
    }

    // Archives and folders rotate their numbers apart. Two archive runs make auto_bck1.zip and
    // auto_bck2.zip, and the two folder runs in between make auto_bck1 and auto_bck2.
    void bothKindsSideBySide() {
        Cellar c;
        QVERIFY(c.ready);
        select_saveautonb = 2;
        zip_backup = true;
        closeTheProgram();
        zip_backup = false;
        closeTheProgram();
        closeTheProgram();
        zip_backup = true;
        closeTheProgram();
        QCOMPARE(entries(c.folder),
                 (QStringList{"auto_bck1", "auto_bck1.zip", "auto_bck2", "auto_bck2.zip"}));
    }

    // What a killed run left is removed; a link named like the temporary set is removed itself,
    // never what it points to.
    void leftoversOfAKilledRun() {
        // The folder holds a link named auto_bck pointing at a folder of the case's own, a
        // half-written auto_bck.zip, a part file left by the zip library, and an archive set 1. A
        // folder run must remove the three leftovers, create auto_bck1 as a real directory and
        // leave the file behind the link as it was.
        Cellar c;
        QVERIFY(c.ready);
        zip_backup = false;
        const QString precious = c.env.root() + "/precious";
        QDir().mkpath(precious + "/inner");
        writeAll(precious + "/inner/keep.txt", "mine");
        QVERIFY(QFile::link(precious, c.folder + "/auto_bck"));
        writeAll(c.folder + "/auto_bck.zip", "half an archive");
        writeAll(c.folder + "/auto_bck.zip.part.Xy12Ab", "libzip's own");
        keptSet(c.folder, 1, true, 3);
        closeTheProgram();
        QCOMPARE(entries(c.folder), (QStringList{"auto_bck1", "auto_bck1.zip"}));
        QCOMPARE(readAll(precious + "/inner/keep.txt"), QByteArray("mine"));
        QVERIFY(QFileInfo(c.folder + "/auto_bck1").isDir());
        QVERIFY(!QFileInfo(c.folder + "/auto_bck1").isSymLink());
    }

    // With one kept set, auto_bck1 is a link to a folder that looks like a set because it holds a
    // Vintrelo.id. The run must put a real directory in its place and leave the linked folder with
    // its two files.
    void linkAmongTheKeptSetsIsReplacedNotFollowed() {
        Cellar c;
        QVERIFY(c.ready);
        zip_backup = false;
        select_saveautonb = 1;
        const QString precious = c.env.root() + "/precious";
        QDir().mkpath(precious);
        writeAll(precious + "/Vintrelo.id", "[Save]\r\n");
        writeAll(precious + "/keep.txt", "mine");
        QVERIFY(QFile::link(precious, c.folder + "/auto_bck1"));
        closeTheProgram();
        QVERIFY(!QFileInfo(c.folder + "/auto_bck1").isSymLink());
        QCOMPARE(entries(c.folder + "/auto_bck1"), (QStringList{"Vintrelo.id", "vintrelo.fdb"}));
        QCOMPARE(entries(precious), (QStringList{"Vintrelo.id", "keep.txt"}));
    }

    // A backup that fails rotates nothing: every kept set, the oldest too, stays.
    void failedBackupKeepsEverySet_data() {
        QTest::addColumn<bool>("archives");
        QTest::newRow("archives") << true;
        QTest::newRow("folders") << false;
    }
    // Sets 1 and 2 are 9 and 1 days old, so set 1 is the one a rotation would replace. The
    // database is closed and its file moved away so that the backup fails.
    void failedBackupKeepsEverySet() {
        QFETCH(bool, archives);
        Cellar c;
        QVERIFY(c.ready);
        zip_backup = archives;
        select_saveautonb = 2;
        keptSet(c.folder, 1, archives, 9);
        keptSet(c.folder, 2, archives, 1);
        const QStringList before = entries(c.folder);
        ferme_database();
        QFile::rename(database_file_path(), database_file_path() + ".away");
        // Without its database file the backup cannot be made either way.
        closeTheProgram();
        // The file is put back before any check, because a failing QCOMPARE returns from the case
        // and would otherwise leave the cellar without its database.
        QFile::rename(database_file_path() + ".away", database_file_path());
        QCOMPARE(c.env.sink.warnings.size(), size_t(1));
        QVERIFY(
            c.env.sink.lastWarning().startsWith("Impossible de sauvegarder la base de données"));
        QCOMPARE(entries(c.folder), before);
        // The oldest set still holds exactly what keptSet wrote.
        QCOMPARE(readAll(c.folder + "/auto_bck1" + (archives ? ".zip" : "/Vintrelo.id")),
                 archives ? QByteArray("set 1") : QByteArray("[Save]\r\n"));
    }

    // The messages are loadchaine numbers. "None" stands for no folder, `<db>` for the database
    // folder with a trailing separator, and `<missing>` for a folder that is never created.
    void checksEndTheBackupOnly_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("message");
        QTest::newRow("no folder") << "None" << 54;
        QTest::newRow("database folder") << "<db>" << 55;
        QTest::newRow("missing folder") << "<missing>" << 69;
    }
    void checksEndTheBackupOnly() {
        QFETCH(QString, folder);
        QFETCH(int, message);
        Cellar c;
        QVERIFY(c.ready);
        // replace works on `folder` in place, so both markers are substituted before the
        // assignment.
        path_saveauto = folder.replace("<db>", database_path + "/")
                            .replace("<missing>", c.env.root() + "/gone");
        closeTheProgram();
        QCOMPARE(c.env.sink.warnings.size(), size_t(1));
        QCOMPARE(c.env.sink.lastWarning(), loadchaine(message, QString()));
        // A failed check leaves nothing beside the database and writes no set.
        QCOMPARE(entries(database_path), QStringList{"vintrelo.fdb"});
        QCOMPARE(entries(c.folder), QStringList{});
    }

    void keptSetsWithinOneAndNinetyNine_data() {
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("kept");
        QTest::newRow("zero") << 0 << 1;
        QTest::newRow("negative") << -4 << 1;
        QTest::newRow("five") << 5 << 5;
        QTest::newRow("too many") << 500 << 99;
    }
    // keptSets keeps the option within 1 to 99: 0 and -4 give 1, 5 stays 5, and 500 gives 99. A
    // bare TestEnv is enough because no database is used.
    void keptSetsWithinOneAndNinetyNine() {
        QFETCH(int, option);
        QFETCH(int, kept);
        TestEnv env;
        select_saveautonb = option;
        QCOMPARE(autobackup::keptSets(), kept);
    }

    void windowInBothLanguages_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("done");
        QTest::newRow("French") << 0 << "Sauvegarde Vintrelo"
                                << "Sauvegarde en cours...\nInformations de configuration";
        QTest::newRow("English") << 1 << "Backup Vintrelo"
                                 << "Backup in progress...\nConfiguration data";
    }
    void windowInBothLanguages() {
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(QString, done);
        Cellar c;
        QVERIFY(c.ready);
        anglais = language;
        zip_backup = true;
        TForm_saveauto window;
        QCOMPARE(window.windowTitle(), title);
        QCOMPARE(window.LMDLabelFill1->text(), QStringLiteral("Vintrelo"));
        QVERIFY(window.Label1->text().isEmpty());
        // After the run, Label1 shows two lines and the progress bar stands at 2.
        window.sauvegardeauto();
        QCOMPARE(window.Label1->text(), done);
        QCOMPARE(window.avance->value(), 2);
        saveShot(window, language ? "TForm_saveauto-en" : "TForm_saveauto-fr");
    }
};

QTEST_MAIN(tst_autobackup)
#include "tst_autobackup.moc"
