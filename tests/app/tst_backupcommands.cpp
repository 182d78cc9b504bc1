// The backup commands of the main window with the real windows plugged in: the ribbon opens
// them, and closing the program (by the user, or by a termination signal while a window is up)
// makes the automatic backup when the option is on.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <csignal>

#include "app/menuwindows.h"
#include "app/terminationsignals.h"
#include "app/umenu.h"
#include "base/Uglobale.h"
#include "database/database.h"
#include "maintenance/Urestore.h"
#include "maintenance/Usave.h"
#include "testcellar.h"

namespace {

// Entries are sorted so the comparison does not depend on the order the file system lists them in.
QStringList entries(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

} // namespace

class tst_backupcommands : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a ribbon action name with the class of the window it must open.
    void ribbonOpensTheWindows_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("window");
        QTest::newRow("backup") << "outilssauvegarde"
                                << "TForm_save";
        QTest::newRow("restore") << "outilsrestauration"
                                 << "TForm_restore";
    }
    void ribbonOpensTheWindows() {
        QFETCH(QString, action);
        QFETCH(QString, window);
        TestCellar c;
        QVERIFY(check_database());
        TMainForm form;
        plugWindows(form);
        QVERIFY(form.action(action)->isEnabled());
        // Rejecting at once closes the window without running it; the test only checks which class
        // was shown.
        c.env.sink.onExec = [](QDialog&) { return int(QDialog::Rejected); };
        form.action(action)->trigger();
        QCOMPARE(c.env.sink.execClasses, QStringList{window});
    }

    void closingMakesTheAutomaticBackup_data() {
        QTest::addColumn<bool>("bySignal");
        QTest::newRow("closed by the user") << false;
        QTest::newRow("SIGTERM while the backup window is open") << true;
    }
    // Zipped automatic backup is turned on into an empty folder of the test root; closing must
    // leave exactly one archive there and the cellar's single row untouched.
    void closingMakesTheAutomaticBackup() {
        QFETCH(bool, bySignal);
        TestCellar c;
        QVERIFY(check_database());
        addRow(Datamodule1->base_cave, {{"PAYS", "France"}});
        const QString folder = c.env.root() + "/auto";
        QDir().mkpath(folder);
        select_saveauto = true;
        path_saveauto = folder;
        zip_backup = true;
        {
            TMainForm form;
            plugWindows(form);
            // The signal handler is parented to the form, so it is destroyed with it at the end of
            // the block.
            new TerminationSignals(&form);
            form.show();
            if (bySignal) {
                // The backup window is up, modal, when the signal comes.
                c.env.sink.onExec = [](QDialog& dialog) {
                    // A zero-delay timer raises SIGTERM only once the modal window's own event
                    // loop runs, so the program ends while that window is up.
                    QTimer::singleShot(0, [] { ::raise(SIGTERM); });
                    return dialog.exec();
                };
                form.action("outilssauvegarde")->trigger();
            } else {
                QVERIFY(form.close());
            }
            // Closing after the signal goes through the event loop, so the test waits for the form
            // to hide instead of checking at once.
            QTRY_VERIFY(!form.isVisible());
        }
        QVERIFY2(c.env.sink.warnings.empty(), qPrintable(c.env.sink.lastWarning()));
        QCOMPARE(entries(folder), QStringList{"auto_bck1.zip"});
        QCOMPARE(compte_cave(), 1);
    }
};

QTEST_MAIN(tst_backupcommands)
#include "tst_backupcommands.moc"
