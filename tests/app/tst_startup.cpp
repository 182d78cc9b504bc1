// The whole start of the program, run as the user runs it: in a process of its own, with its own
// settings, data and runtime folders.
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "app/umenu.h"
#include "app/vintrelomain.h"
#include "platform/singleinstance.h"
#include "platform/uisink.h"

namespace {

// Session::start sets this to "1" in the child's environment. main only checks whether it is set,
// and if so runs the program instead of the tests.
const char* const childVariable = "VINTRELO_START_CHILD";

// The folders of one user session, and the program started in it.
struct Session {
    // QTemporaryDir removes the whole tree when the Session ends, so each test leaves nothing
    // behind.
    QTemporaryDir root;

    // Makes the four folders the child is sent to. The runtime folder is limited to owner read,
    // write and search, as the XDG base directory rules require for XDG_RUNTIME_DIR.
    Session() {
        for (const char* folder : {"config", "data", "run", "home"})
            QDir(root.path()).mkpath(QString::fromLatin1(folder));
        QFile::setPermissions(runtimeFolder(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString path(const QString& relative) const { return QDir(root.path()).filePath(relative); }
    QString runtimeFolder() const { return path(QStringLiteral("run")); }
    QString settingsFile() const { return path(QStringLiteral("config/Vintrelo/Vintrelo.ini")); }
    QString userFolder() const { return path(QStringLiteral("data/Vintrelo")); }

    // Looks under the group Software/Vintrelo/Software. A missing file or key gives an empty
    // string.
    QString setting(const QString& name) const {
        QSettings s(settingsFile(), QSettings::IniFormat);
        return s.value(QStringLiteral("Software/Vintrelo/Software/") + name).toString();
    }
    // Also writes the language option as French, which the French warning text checked below
    // relies on.
    void setSetting(const QString& name, const QString& value) const {
        QSettings s(settingsFile(), QSettings::IniFormat);
        s.setValue(QStringLiteral("Software/Vintrelo/Software/") + name, value);
        s.setValue(QStringLiteral("Software/Vintrelo/Options/Language"),
                   QStringLiteral("Francais"));
    }

    // -1 and CrashExit stay in place when the child never finishes, so a timeout fails every
    // status check.
    struct Run {
        int exitCode = -1;
        QProcess::ExitStatus status = QProcess::CrashExit;
        QString output;
    };
    // Starts this same test binary again as the child, with every per-user folder moved into the
    // session and the offscreen platform, so no display is needed. After 60000 ms (one minute) the
    // child is killed and Run keeps its failing defaults. Only standard output is read.
    Run start() const {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
        environment.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        child.setWorkingDirectory(path(QStringLiteral("home")));
        child.start(QCoreApplication::applicationFilePath(), {});
        Run run;
        if (!child.waitForFinished(60000)) {
            child.kill();
            child.waitForFinished();
            run.output = QStringLiteral("<the program did not end>");
            return run;
        }
        run.exitCode = child.exitCode();
        run.status = child.exitStatus();
        run.output = QString::fromUtf8(child.readAllStandardOutput());
        return run;
    }
};

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void firstStartKeepsSecretsOutOfItsSettings();
    void databaseThatCannotBeOpenedEndsTheStart();
    void secondCopyTouchesNothing();
};

// An empty settings lock left from an earlier run must not stop the first start. The run must end
// with code 0, print "shown", create the database file in the user folder and remove the lock.
void TestStartup::firstStartKeepsSecretsOutOfItsSettings() {
    Session session;
    // A copy killed while it wrote the settings left their lock behind, empty.
    QDir().mkpath(QFileInfo(session.settingsFile()).absolutePath());
    QFile lock(session.settingsFile() + QStringLiteral(".lock"));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.close();

    const Session::Run run = session.start();
    QVERIFY2(run.status == QProcess::NormalExit && run.exitCode == 0, qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("shown")), qPrintable(run.output));
    QVERIFY(QFile::exists(QDir(session.userFolder()).filePath(QStringLiteral("vintrelo.fdb"))));
    QVERIFY(!QFile::exists(session.settingsFile() + QStringLiteral(".lock")));

    QFile settings(session.settingsFile());
    // On Unix Qt reports the User bits the same as the Owner bits for the file's owner, so they
    // are masked out. What remains must be exactly owner read and write, with no group or other
    // bits.
    QCOMPARE(settings.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(settings.open(QIODevice::ReadOnly));
    const QByteArray text = settings.readAll();
    // The database path must be stored, but neither the text QUILMANDREX nor the key name
    // Database_password may appear anywhere in the file.
    QVERIFY(text.contains("Path_Database"));
    QVERIFY(!text.contains("QUILMANDREX"));
    QVERIFY(!text.contains("Database_password"));
}

// A 16384-byte file of 'x' sits where the database is looked for. Each of two starts in a row must
// end with exit_database_unavailable and a warning naming that folder. Neither start may show the
// main form or create a database in the user folder.
void TestStartup::databaseThatCannotBeOpenedEndsTheStart() {
    Session session;
    // The cellar's folder holds a file the engine cannot open (damaged, or held elsewhere).
    const QString cellar = session.path(QStringLiteral("cellar"));
    QVERIFY(QDir().mkpath(cellar));
    QFile damaged(QDir(cellar).filePath(QStringLiteral("vintrelo.fdb")));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(16384, 'x'));
    damaged.close();
    session.setSetting(QStringLiteral("Path_Database"), cellar);

    for (int start = 0; start < 2; ++start) {
        const Session::Run run = session.start();
        QVERIFY2(run.status == QProcess::NormalExit && run.exitCode == exit_database_unavailable,
                 qPrintable(run.output));
        QVERIFY2(run.output.contains(
                     QStringLiteral("warning: Problème de connexion à la base de données, "
                                    "répertoire :") +
                     cellar),
                 qPrintable(run.output));
        QVERIFY(!run.output.contains(QStringLiteral("shown")));
        // The next start looks in the same folder again; no empty cellar is made elsewhere.
        QCOMPARE(session.setting(QStringLiteral("Path_Database")), cellar);
        QVERIFY(
            !QFile::exists(QDir(session.userFolder()).filePath(QStringLiteral("vintrelo.fdb"))));
    }
    // The file still holds its 16384 bytes, so neither start shortened or extended it.
    QCOMPARE(damaged.size(), qint64(16384));
}

// The test claims the single instance itself before the child starts. The child must then end with
// code 0, print nothing, raise activationRequested on this guard once, and create neither settings
// nor a user folder.
void TestStartup::secondCopyTouchesNothing() {
    Session session;
    SingleInstanceGuard first(session.runtimeFolder(), QStringLiteral("vintrelo"));
    QSignalSpy activated(&first, &SingleInstanceGuard::activationRequested);
    QVERIFY(first.claim());

    const Session::Run run = session.start();
    QVERIFY2(run.status == QProcess::NormalExit && run.exitCode == 0, qPrintable(run.output));
    QVERIFY(run.output.isEmpty());
    // QTRY_COMPARE keeps handling events for a while, so the signal can arrive after the child has
    // already ended.
    QTRY_COMPARE(activated.count(), 1);
    QVERIFY(!QFile::exists(session.settingsFile()));
    QVERIFY(!QDir(session.userFolder()).exists());
}

namespace {

// The child's boxes: every message is printed, every question answered no, every window
// accepted as soon as it opens.
class PrintingSink final : public UiSink {
public:
    void warning(const QString&, const QString& text) override { say("warning: " + text); }
    bool question(const QString&, const QString& text, const QString&, const QString&) override {
        say("question: " + text);
        // Every question is answered no, so each question asked at start takes its negative
        // branch.
        return false;
    }
    int exec(QDialog& dialog) override {
        dialog.accept();
        return QDialog::Accepted;
    }
    static void say(const QString& line) {
        // Flushed at once so each line is in the output even if the process ends right after.
        std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
        std::fflush(stdout);
    }
};

// The sink is installed before vintreloMain runs. The callback prints "shown" and queues a close
// of the main form it is given for the next turn of the event loop, so the program ends without
// any input.
int runTheProgram(int argc, char* argv[]) {
    PrintingSink sink;
    setUiSink(&sink);
    return vintreloMain(argc, argv, [](TMainForm& mainForm) {
        PrintingSink::say(QStringLiteral("shown"));
        QTimer::singleShot(0, &mainForm, [&mainForm] { mainForm.close(); });
    });
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsSet(childVariable))
        return runTheProgram(argc, argv);
    QCoreApplication app(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
