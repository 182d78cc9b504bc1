// The backup window over a real cellar: both kinds of set, the checks of the folder, the
// question before replacing a set, the settings it keeps; and failures injected while the set
// is written, after which the previous set is still whole.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

#include "base/vocabulary.h"
#include "cellarfixture.h"
#include "maintenance/Usave.h"
#include "maintenance/backupjob.h"
#include "maintenance/pathfield.h"
#include "maintenance/restorejob.h"
#include "platform/inifile.h"
#include "platform/registry.h"
#include "platform/ziparchive.h"

using namespace fixture;

namespace {

using Cellar = SetsCellar;

// Reads a value under the Software key; the result is empty when the key cannot be opened.
QString software(const QString& name) {
    registry::Key key;
    return key.open(QStringLiteral("Software\\Vintrelo\\Software"), false) ? key.readString(name)
                                                                           : QString();
}

// Presses OK on a backup window aimed at `folder`.
void backUp(const QString& folder, bool compressed) {
    // Fills the folder field and the compression box, then clicks OK. Any question asked on the
    // way is answered from the sink's queued answers, and the window is destroyed on return.
    TForm_save form;
    form.repertoire->setText(folder);
    form.select_compress->setChecked(compressed);
    form.okButton->click();
}

// The listing's error text is ignored; the names come out in the archive's own order.
QStringList memberNames(const QString& archive) {
    QList<ziparchive::Member> members;
    QString error;
    ziparchive::listMembers(archive, members, error);
    QStringList names;
    for (const auto& m : members)
        names << m.name;
    return names;
}

} // namespace

class tst_backup : public QObject {
    Q_OBJECT

private slots:
    void setsHoldTheDatabaseAndTheOptions_data() {
        QTest::addColumn<bool>("compressed");
        QTest::newRow("plain") << false;
        QTest::newRow("compressed") << true;
    }
    // The globals set here show up in the identification file: anglais 1 gives Language=English,
    // select_loc gives Location=Yes, and version "7" with release "30" gives Version=7.30. The
    // folder is passed with a trailing "/" so that Lastsavepath can be shown stored without it.
    void setsHoldTheDatabaseAndTheOptions() {
        QFETCH(bool, compressed);
        Cellar c;
        QVERIFY(c.ready);
        fillCellar(6);
        anglais = 1;
        select_loc = true;
        version_num = "7";
        release_num = "30";
        backUp(c.target + QStringLiteral("/"), compressed);
        QVERIFY2(c.env.sink.warnings.empty(), qPrintable(c.env.sink.lastWarning()));
        QCOMPARE(c.env.sink.questions.size(), 0); // nothing to replace yet

        QByteArray idBytes;
        if (compressed) {
            QCOMPARE(entries(c.target), QStringList{"backup.zip"});
            // The database comes first in the archive, then the identification file.
            QCOMPARE(memberNames(c.target + "/backup.zip"),
                     (QStringList{"vintrelo.fdb", "Vintrelo.id"}));
            ziparchive::Extraction e =
                ziparchive::extract(c.target + "/backup.zip",
                                    {{"vintrelo.fdb", 1 << 30}, {"Vintrelo.id", 4096}}, c.target);
            QVERIFY(e.ok());
            // A copy of the database file itself, taken while it was closed.
            QCOMPARE(checkCellarDatabase(e.path("vintrelo.fdb")), QString());
            idBytes = readAll(e.path("Vintrelo.id"));
        } else {
            QCOMPARE(entries(c.target), (QStringList{"Vintrelo.id", "vintrelo.fdb"}));
            idBytes = readAll(c.target + "/Vintrelo.id");
        }
        // Nothing left beside the database: no identification file, no copy.
        QCOMPARE(entries(database_path), QStringList{"vintrelo.fdb"});
        QVERIFY(Datamodule1->connected());
        QCOMPARE(count("VTRO_CAVE"), 6);

        // The identification file, keys in their order, lines ended by CR LF.
        const QList<QByteArray> lines = idBytes.split('\n');
        QStringList keys;
        for (const QByteArray& l : lines) {
            QVERIFY(l.isEmpty() || l.endsWith('\r'));
            keys << QString::fromLatin1(l.trimmed()).section(u'=', 0, 0);
        }
        keys.removeAll(QString());
        QCOMPARE(keys,
                 (QStringList{"[Save]", "file", "Idsave", "Version", "DatabasePath", "Windows",
                              "[Options]", "Language", "Welcome", "Preview", "Scale", "Select",
                              "Location", "Simple", "Help", "Letter", "Compress"}));
        const IniFile id = IniFile::fromBytes(idBytes);
        QCOMPARE(id.value("Save", "File"), QStringLiteral("backup"));
        QCOMPARE(id.value("Save", "Version"), QStringLiteral("7.30"));
        QCOMPARE(id.value("Save", "DatabasePath"), database_path);
        QCOMPARE(id.value("Options", "Language"), QStringLiteral("English"));
        QCOMPARE(id.value("Options", "Location"), QStringLiteral("Yes"));
        QCOMPARE(id.value("Options", "Compress"),
                 compressed ? QStringLiteral("Yes") : QStringLiteral("No"));
        // Idsave is written as day/month/year hour:minute.
        QVERIFY(QDateTime::fromString(id.value("Save", "Idsave"), "dd/MM/yyyy hh:mm").isValid());

        // The last backup is remembered, without the folder's trailing separator.
        QCOMPARE(software("Lastsave"), id.value("Save", "Idsave"));
        QCOMPARE(software("Lastsavepath"), c.target);
        // Written only when the box was changed (it starts as the option is).
        QCOMPARE(option("Compress"), compressed ? QStringLiteral("Yes") : QString());
        // A fresh window shows the remembered date and folder.
        TForm_save again;
        QCOMPARE(again.Last_save->text(), id.value("Save", "Idsave"));
        QCOMPARE(again.repertoire->text(), c.target);
    }

    void folderChecks_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("message");
        QTest::newRow("no folder") << "" << 54;
        QTest::newRow("blanks only") << "   " << 54;
        QTest::newRow("database folder in other case") << "<db-upper>" << 55;
        QTest::newRow("database folder through a link") << "<db-link>" << 55;
        QTest::newRow("database folder with ..") << "<db-dots>" << 55;
        QTest::newRow("missing folder") << "<missing>" << 69;
    }
    // A link to the database folder is made under the root. Each marker names the database folder
    // another way: in upper case, through the link with a trailing separator, or by a path through
    // ".." that the row expects to lead back to it. Every one must still be refused with message
    // 55.
    void folderChecks() {
        QFETCH(QString, folder);
        QFETCH(int, message);
        Cellar c;
        QVERIFY(c.ready);
        QVERIFY(QFile::link(database_path, c.env.root() + "/link"));
        folder.replace("<db-upper>", database_path.toUpper())
            .replace("<db-link>", c.env.root() + "/link/")
            .replace("<db-dots>", database_path + "/../Vintrelo")
            .replace("<missing>", c.env.root() + "/nowhere");
        // The compression box changed: kept even though the check fails.
        TForm_save form;
        form.repertoire->setText(folder);
        form.select_compress->setChecked(true);
        form.okButton->click();
        QCOMPARE(c.env.sink.warnings.size(), size_t(1));
        QCOMPARE(c.env.sink.lastWarning(), loadchaine(message, QString()));
        // Ticking the box set zip_backup and stored the option, but no backup date is recorded.
        // The window stays open with its field shown and ends rejected.
        QVERIFY(zip_backup);
        QCOMPARE(option("Compress"), QStringLiteral("Yes"));
        QCOMPARE(software("Lastsave"), QString());
        QVERIFY(!form.repertoire->isHidden());
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }

    void replacingASetAsksFirst_data() {
        QTest::addColumn<bool>("compressed");
        QTest::newRow("plain") << false;
        QTest::newRow("compressed") << true;
    }
    void replacingASetAsksFirst() {
        QFETCH(bool, compressed);
        Cellar c;
        QVERIFY(c.ready);
        fillCellar(2);
        backUp(c.target, compressed);
        // The first set's date and bytes, kept so the refused replacement can be shown to change
        // nothing.
        const QString first = software("Lastsave");
        const QByteArray before =
            compressed ? readAll(c.target + "/backup.zip") : readAll(c.target + "/vintrelo.fdb");
        // The earlier set's time: its Idsave, or the archive's own time in local time.
        const QString shown = compressed
                                  ? QLocale::system().toString(
                                        QFileInfo(c.target + "/backup.zip").lastModified().date(),
                                        QLocale::ShortFormat)
                                  : first;
        // One more wine makes the next set differ from the first.
        fillCellar(1);
        // The queued answer is consumed by the question: false refuses the replacement, so the set
        // must keep its bytes.
        c.env.sink.answers = {false};
        backUp(c.target, compressed);
        QCOMPARE(c.env.sink.questions.size(), size_t(1));
        QVERIFY2(
            c.env.sink.questions[0].startsWith("Voulez vous écraser la sauvegarde du " + shown),
            qPrintable(c.env.sink.questions[0]));
        QVERIFY(c.env.sink.questions[0].endsWith(" ?"));
        QCOMPARE(compressed ? readAll(c.target + "/backup.zip")
                            : readAll(c.target + "/vintrelo.fdb"),
                 before);

        // This time the answer is yes, so a second question is asked and the set's bytes change.
        c.env.sink.answers = {true};
        backUp(c.target, compressed);
        QCOMPARE(c.env.sink.questions.size(), size_t(2));
        QVERIFY(compressed ? readAll(c.target + "/backup.zip") != before
                           : readAll(c.target + "/vintrelo.fdb") != before);
    }

    // The new set is written aside and checked; when that fails, the set already in the folder
    // is whole, no setting is written, and the window is as before OK.
    void failureLeavesThePreviousSet_data() {
        QTest::addColumn<bool>("compressed");
        QTest::addColumn<QString>("blocker");
        QTest::newRow("plain, stream cannot be written") << false << "vintrelo.fdb.part";
        QTest::newRow("compressed, archive cannot be written") << true << "backup.zip.part";
    }
    // A first backup makes a whole set. A directory is then made under the name of the new set's
    // temporary file, so the second backup cannot write it. The checks expect one warning, the
    // earlier stream and identification file byte for byte, the blocker as the only new entry, no
    // new Lastsave, the window's label, field and progress bar as before, and the database still
    // connected with its two wines.
    void failureLeavesThePreviousSet() {
        QFETCH(bool, compressed);
        QFETCH(QString, blocker);
        Cellar c;
        QVERIFY(c.ready);
        fillCellar(2);
        backUp(c.target, compressed);
        const QStringList setBefore = entries(c.target);
        const QByteArray streamBefore =
            readAll(c.target + (compressed ? "/backup.zip" : "/vintrelo.fdb"));
        const QByteArray idBefore = readAll(c.target + "/Vintrelo.id");
        const QString lastBefore = software("Lastsave");
        // A folder where the new set's temporary file has to go.
        QVERIFY(QDir(c.target).mkdir(blocker));

        TForm_save form;
        const QString label = form.Label1->text();
        form.repertoire->setText(c.target);
        form.select_compress->setChecked(compressed);
        form.okButton->click();
        QCOMPARE(c.env.sink.warnings.size(), size_t(1));
        QVERIFY(
            c.env.sink.lastWarning().startsWith("Impossible de sauvegarder la base de données"));
        QCOMPARE(readAll(c.target + (compressed ? "/backup.zip" : "/vintrelo.fdb")), streamBefore);
        QCOMPARE(readAll(c.target + "/Vintrelo.id"), idBefore);
        QStringList expected = setBefore;
        expected << blocker;
        expected.sort();
        QCOMPARE(entries(c.target), expected);
        QCOMPARE(software("Lastsave"), lastBefore);
        QCOMPARE(form.Label1->text(), label);
        QVERIFY(!form.repertoire->isHidden());
        QCOMPARE(form.avance->value(), 0);
        QCOMPARE(entries(database_path), QStringList{"vintrelo.fdb"});
        QVERIFY(Datamodule1->connected());
        QCOMPARE(count("VTRO_CAVE"), 2);
    }

    // A disk too small for the new archive: the old one stays whole.
    void fullDiskLeavesThePreviousSet() {
        Cellar c;
        QVERIFY(c.ready);
        fillCellar(3);
        // A picture that does not compress, larger than the small disk.
        QByteArray noise(400 * 1024, Qt::Uninitialized);
        // A fixed seed makes the random bytes the same on every run. Each of the three wines gets
        // 400 KiB that will not compress, well over the 256 KiB disk.
        QRandomGenerator random(7);
        for (qsizetype i = 0; i < noise.size(); ++i)
            noise[i] = char(random.bounded(256));
        Datamodule1->execSql("UPDATE VTRO_CAVE SET IMAGE = ?", {noise});
        Datamodule1->commitIfIdle();
        const QString disk = c.env.root() + "/small";
        // The disk is mounted after the database is filled. Without mounting rights the case
        // skips, and the destructor unmounts the disk when the case ends.
        SmallDisk small(disk, 256);
        if (!small.mounted())
            QSKIP("a small file system cannot be mounted here");
        const QByteArray old("an earlier archive");
        writeAll(disk + "/backup.zip", old);
        // makeBackupSet is called directly with the base name "backup". It must fail with an error
        // text, leave the earlier archive untouched and leave no partial file; the plain kind must
        // fail the same way after it.
        const BackupResult r = makeBackupSet(disk, true, "backup");
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
        QCOMPARE(readAll(disk + "/backup.zip"), old);
        QCOMPARE(entries(disk), QStringList{"backup.zip"});
        QVERIFY(Datamodule1->connected());
        const BackupResult plain = makeBackupSet(disk, false, "backup");
        QVERIFY(!plain.ok);
        QCOMPARE(entries(disk), QStringList{"backup.zip"});
    }

    // A backup taken while the database is closed succeeds and leaves it closed. The base name
    // "auto_bck" gives auto_bck.zip.
    void closedDatabaseStaysClosed() {
        Cellar c;
        QVERIFY(c.ready);
        fillCellar(1);
        ferme_database();
        const BackupResult r = makeBackupSet(c.target, true, "auto_bck");
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(!Datamodule1->connected());
        QCOMPARE(entries(c.target), QStringList{"auto_bck.zip"});
    }

    void windowInBothLanguages_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("label");
        QTest::newRow("French") << 0 << "Sauvegarde des bases"
                                << "Sélectionnez le répertoire de sauvegarde puis pressez OK";
        QTest::newRow("English") << 1 << "Databases Backup"
                                 << "Select the backup directory and press OK";
    }
    // With no earlier backup, Last_save reads "None" or "Aucune". The box follows zip_backup, and
    // the folder field starts at path_cur.
    void windowInBothLanguages() {
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(QString, label);
        Cellar c;
        QVERIFY(c.ready);
        anglais = language;
        zip_backup = true;
        TForm_save form;
        QCOMPARE(form.windowTitle(), title);
        QCOMPARE(form.Label1->text(), label);
        QCOMPARE(form.Last_save->text(),
                 language ? QStringLiteral("None") : QStringLiteral("Aucune"));
        QVERIFY(form.select_compress->isChecked());
        QCOMPARE(form.repertoire->text(), path_cur);
        saveShot(form, language ? "TForm_save-en" : "TForm_save-fr");
    }

    // The folder chooser is the toolkit's own window: the window's white captions stay out of it.
    void browseKeepsTheChooserLook() {
        Cellar c;
        QVERIFY(c.ready);
        TForm_save form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QStringList captionColours;
        c.env.sink.onExec = [&](QDialog& dialog) {
            dialog.show();
            for (QLabel* label : dialog.findChildren<QLabel*>()) {
                label->ensurePolished();
                if (!label->text().isEmpty())
                    captionColours << label->palette().color(label->foregroundRole()).name();
            }
            return int(QDialog::Rejected);
        };
        form.repertoire->browse();
        QCOMPARE(c.env.sink.execClasses, QStringList{"QFileDialog"});
        QVERIFY(!captionColours.isEmpty());
        QVERIFY2(!captionColours.contains(QStringLiteral("#ffffff")),
                 qPrintable(captionColours.join(u' ')));
    }
};

QTEST_MAIN(tst_backup)
#include "tst_backup.moc"
