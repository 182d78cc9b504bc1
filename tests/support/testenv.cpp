/*
 * Stands in for the user and the machine during a case. RecordingSink stores every message and
 * answers questions and modal windows from a script. TestEnv points the process-wide folders and
 * settings file into a temporary directory and installs that sink, and its destructor undoes both.
 * The free functions help with screenshots, external tools, CSV output and the offscreen screen
 * size.
 */
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

#include "base/Uglobale.h"
#include "platform/registry.h"

void RecordingSink::warning(const QString& title, const QString& text) {
    warnings.push_back({title, text});
}

void RecordingSink::information(const QString& title, const QString& text) {
    informations.push_back({title, text});
}

bool RecordingSink::question(const QString&, const QString& text, const QString&, const QString&) {
    questions.push_back(text);
    // Scripted answers are used up front to back; once they run out, every further question gets
    // defaultAnswer.
    if (answers.empty())
        return defaultAnswer;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

int RecordingSink::exec(QDialog& dialog) {
    execClasses << QString::fromLatin1(dialog.metaObject()->className());
    if (onExec)
        return onExec(dialog);
    // Without onExec the dialog is accepted without ever being shown, so a case that expects a
    // modal window need not drive it.
    dialog.accept();
    return QDialog::Accepted;
}

TestEnv::TestEnv() {
    // Reset first, then the user folder is made inside dir_, which already exists because members
    // are built before the body. netdirpath and database_path then both point to it.
    QStandardPaths::setTestModeEnabled(true);
    reset_globals();
    QDir(dir_.path()).mkpath(QStringLiteral("user/Vintrelo"));
    netdirpath = userFolder();
    database_path = netdirpath;
    registry::setSettingsFile(settingsFile());
    setUiSink(&sink);
}

TestEnv::~TestEnv() {
    // The sink is removed before the members go, since `sink` is destroyed with this object; dir_
    // and its files are removed last.
    setUiSink(nullptr);
    registry::setSettingsFile(QString());
    reset_globals();
}

QString TestEnv::userFolder() const {
    return QDir(dir_.path()).filePath(QStringLiteral("user/Vintrelo"));
}

QString TestEnv::settingsFile() const {
    return QDir(dir_.path()).filePath(QStringLiteral("Vintrelo.ini"));
}

void saveShot(QWidget& window, const QString& name) {
    const QString dir = qEnvironmentVariable("VINTRELO_SHOTS");
    if (dir.isEmpty())
        return;
    if (!window.isVisible()) {
        window.show();
        // QVERIFY records a failure and returns from this function, so a window that is never
        // exposed is not grabbed.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    QDir().mkpath(dir);
    QVERIFY(window.grab().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
}

QString toolOutput(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    // A run longer than 30 seconds or a nonzero exit gives an empty string; only standard output
    // is kept.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Rows of a CSV text as xlsx2csv writes it (fields quoted when they hold a comma or a quote).
QList<QStringList> parseCsv(const QString& text) {
    // A doubled quote inside quotes gives one quote, and CR outside quotes is dropped. A row is
    // kept only on its newline, so "a,\"b,c\"\n" gives one row ["a", "b,c"], while text without a
    // final newline drops its last row.
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row << field;
            field.clear();
        } else if (c == QLatin1Char('\n')) {
            row << field;
            rows << row;
            row.clear();
            field.clear();
        } else if (c != QLatin1Char('\r')) {
            field += c;
        }
    }
    return rows;
}

void useOffscreenScreen(int width, int height) {
    // Only an exact "offscreen" value is changed; an unset variable also gets the warning.
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen") {
        qWarning("the screen stays as the platform gives it (%s)",
                 qgetenv("QT_QPA_PLATFORM").constData());
        return;
    }
    // The platform reads the file while the application is made; it goes when the test ends.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("screen.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    const QJsonObject screen{{"name", "Screen"}, {"x", 0},           {"y", 0},
                             {"width", width},   {"height", height}, {"logicalDpi", 96}};
    file.write(QJsonDocument(QJsonObject{{"screens", QJsonArray{screen}}}).toJson());
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(path));
}
