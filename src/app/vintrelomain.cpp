// The start-up sequence: settings, data module, splash, database check, then the main window.
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWindow>
#include <memory>

#include "Usplash.h"
#include "base/Uglobale.h"
#include "base/helpers.h"
#include "database/Udata.h"
#include "database/database.h"
#include "menuwindows.h"
#include "platform/icons.h"
#include "platform/registry.h"
#include "platform/singleinstance.h"
#include "platform/toolkitlanguage.h"
#include "terminationsignals.h"
#include "umenu.h"
#include "vintrelomain.h"

int vintreloMain(int argc, char* argv[], const std::function<void(TMainForm&)>& whenShown) {
    debut_prog = true;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vintrelo"));
    QApplication::setWindowIcon(vintreloIcon(QStringLiteral("bottle")));

    // Before anything touches the settings or the database file, which one copy owns. A copy
    // that is not the first gives way here, having touched neither.
    SingleInstanceGuard guard(SingleInstanceGuard::runtimeFolder(), QStringLiteral("vintrelo"));
    if (!guard.claim())
        return 0;
    // The one copy that runs: a settings lock left by a copy killed while it wrote is stale.
    registry::takeOverStaleLock();

    Getinfo();
    netdirpath = choose_netdirpath(GetSpecialFolder(), program_path);
    Lire_init();
    useToolkitLanguage(anglais == 1);

    TDatamodule1 datamodule;
    Datamodule1 = &datamodule;

    auto splash = std::make_unique<TForm_splash>();
    Form_splash = splash.get();
    splash->show();
    // The window system maps a window in its own time; the splash has to be on the screen
    // before the database check blocks the event loop.
    QElapsedTimer waited;
    waited.start();
    while (splash->windowHandle() && !splash->windowHandle()->isExposed() &&
           waited.elapsed() < 1000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    splash->repaint();
    QApplication::processEvents();

    const bool ready = check_database();
    if (!ready) {
        // The user has read why; the status tells a script or the session that the start failed.
        Form_splash = nullptr;
        splash.reset();
        Datamodule1 = nullptr;
        return exit_database_unavailable;
    }

    TMainForm mainForm;
    MainForm = &mainForm;
    plugWindows(mainForm);
    // Only now: the database client put its own handlers in place when it first connected.
    new TerminationSignals(&mainForm);
    QObject::connect(&guard, &SingleInstanceGuard::activationRequested, &mainForm, [&mainForm] {
        if (mainForm.isMinimized())
            mainForm.showMaximized();
        mainForm.raise();
        mainForm.activateWindow();
    });
    splash->hide();
    Form_splash = nullptr;
    splash.reset();
    mainForm.showMaximized();
    if (whenShown)
        whenShown(mainForm);
    const int result = app.exec();
    MainForm = nullptr;
    Datamodule1 = nullptr;
    return result;
}
