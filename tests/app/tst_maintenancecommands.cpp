// The main window's maintenance commands reach their windows: the optimisation, the update, and
// the weekly version check at the first showing of the main window when that option is on.
#include <QAction>
#include <QTest>

#include "app/menuwindows.h"
#include "app/umenu.h"
#include "base/Uglobale.h"
#include "testenv.h"

class TestMaintenanceCommands : public QObject {
    Q_OBJECT
private slots:
    void commandsOpenTheirWindows_data();
    void commandsOpenTheirWindows();
    void weeklyCheck_data();
    void weeklyCheck();
};

// Each row pairs the objectName of a command with the class of the one window its trigger must
// run.
void TestMaintenanceCommands::commandsOpenTheirWindows_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("window");
    QTest::newRow("optimisation") << "outilsoptimisation"
                                  << "TForm_compact";
    QTest::newRow("update") << "outilsmiseajour"
                            << "TForm_miseajour";
}

void TestMaintenanceCommands::commandsOpenTheirWindows() {
    QFETCH(QString, action);
    QFETCH(QString, window);
    TestEnv env;
    TMainForm form;
    plugWindows(form);
    // The action is found by its objectName and must be enabled once plugWindows has attached the
    // windows.
    QAction* command = form.action(action);
    QVERIFY(command->isEnabled());
    command->trigger();
    // execClasses holds exactly one entry, so the command ran its window once and ran nothing
    // else.
    QCOMPARE(env.sink.execClasses, QStringList{window});
}

// Seven days since the last check opens the update window and six does not. With the option off,
// even thirty days open nothing.
void TestMaintenanceCommands::weeklyCheck_data() {
    QTest::addColumn<bool>("option");
    QTest::addColumn<int>("daysAgo");
    QTest::addColumn<bool>("opened");
    QTest::newRow("on, last check a week ago") << true << 7 << true;
    QTest::newRow("on, last check six days ago") << true << 6 << false;
    QTest::newRow("off, last check a month ago") << false << 30 << false;
}

void TestMaintenanceCommands::weeklyCheck() {
    QFETCH(bool, option);
    QFETCH(int, daysAgo);
    QFETCH(bool, opened);
    TestEnv env;
    // Keeps the about box out of execClasses at the first showing.
    affiche_propos = false;
    select_check = option;
    // The last check is placed daysAgo days before today.
    date_check = QDate::currentDate().addDays(-daysAgo);
    TMainForm form;
    plugWindows(form);
    // FormShow is called directly as the first showing, which is where the weekly check happens.
    form.FormShow();
    QCOMPARE(env.sink.execClasses,
             opened ? QStringList{QStringLiteral("TForm_miseajour")} : QStringList{});
}

QTEST_MAIN(TestMaintenanceCommands)
#include "tst_maintenancecommands.moc"
