/*
 * Measures how long a separate program takes, from process start until it prints the line "shown",
 * in a home of its own. A temporary folder gets data, config and runtime directories, a copy of
 * the database, and a settings file with the welcome window turned off. The probe is then started
 * runs times, with XDG variables pointing at those directories and Qt's offscreen platform. The
 * fastest run is returned, or -1 as soon as any step or run fails.
 */
#include "startup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>

#include "platform/registry.h"

double measureStartup(const QString& probe, const QString& databaseFile, int runs) {
    // A home of its own: the per-user folder holds the database, the settings say not to show
    // the about box (it would wait for the user).
    QTemporaryDir home;
    const QString data = home.filePath(QStringLiteral("data"));
    const QString config = home.filePath(QStringLiteral("config"));
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(data + QStringLiteral("/Vintrelo"));
    QDir().mkpath(config + QStringLiteral("/Vintrelo"));
    QDir().mkpath(runtime);
    // The XDG base directory rules require the runtime directory to be accessible by its owner
    // only; Qt warns about any other mode.
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!QFile::copy(databaseFile, data + QStringLiteral("/Vintrelo/vintrelo.fdb")))
        return -1;
    // The settings file is switched only for this write and restored afterwards, so the benchmark
    // process keeps its own settings. The inner block ends the key's lifetime before the switch
    // back.
    const QString previous = registry::settingsFile();
    registry::setSettingsFile(config + QStringLiteral("/Vintrelo/Vintrelo.ini"));
    {
        registry::Key options;
        options.open(QStringLiteral("Software\\Vintrelo\\Options"), true);
        options.writeString(QStringLiteral("Welcome"), QStringLiteral("No"));
    }
    registry::setSettingsFile(previous);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    double best = -1;
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(home.path());
        QElapsedTimer timer;
        timer.start();
        process.start(probe, {});
        bool shown = false;
        // Output is read line by line until "shown" arrives. Each wait allows 30 s of silence, and
        // a process that ends or stays silent leaves shown false.
        while (!shown && process.waitForReadyRead(30000)) {
            while (process.canReadLine()) {
                if (process.readLine().trimmed() == "shown")
                    shown = true;
            }
        }
        // The time is taken when "shown" is read, before waiting for the process to exit.
        const double ms = timer.nsecsElapsed() / 1e6;
        process.waitForFinished(30000);
        if (!shown)
            return -1;
        // The first successful run sets best; later runs keep the minimum.
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}
