// One copy of the program per user session: the lock, the socket that brings the running copy
// up, and copies started at the same moment.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "platform/singleinstance.h"

namespace {

const char* const childFolderVariable = "VINTRELO_GUARD_FOLDER";

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void secondCopyGivesWayAndBringsTheFirstUp();
    void livesInTheUsersRuntimeFolder();
    void copiesStartedTogetherLeaveExactlyOne();
};

void TestSingleInstance::secondCopyGivesWayAndBringsTheFirstUp() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    auto first = std::make_unique<SingleInstanceGuard>(folder.path(), QStringLiteral("vintrelo"));
    // A socket left behind by a copy that was killed does not stop the next start.
    QFile leftover(first->socketPath());
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    leftover.close();

    QSignalSpy activated(first.get(), &SingleInstanceGuard::activationRequested);
    QVERIFY(first->claim());
    {
        SingleInstanceGuard second(folder.path(), QStringLiteral("vintrelo"));
        QVERIFY(!second.claim());
    }
    QTRY_COMPARE(activated.count(), 1);

    // Once the first copy has ended, the next start runs, and the one after gives way.
    first.reset();
    SingleInstanceGuard third(folder.path(), QStringLiteral("vintrelo"));
    QVERIFY(third.claim());
    SingleInstanceGuard fourth(folder.path(), QStringLiteral("vintrelo"));
    QVERIFY(!fourth.claim());
}

void TestSingleInstance::livesInTheUsersRuntimeFolder() {
    QTemporaryDir runtime; // created private (0700), as a session's runtime folder is
    QVERIFY(runtime.isValid());
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString folder = SingleInstanceGuard::runtimeFolder();
    qputenv("XDG_RUNTIME_DIR", saved);
    QCOMPARE(folder, runtime.path());
    SingleInstanceGuard guard(folder, QStringLiteral("vintrelo"));
    QVERIFY(guard.claim());
    QVERIFY(guard.lockPath().startsWith(runtime.path() + QLatin1Char('/')));
    QVERIFY(guard.socketPath().startsWith(runtime.path() + QLatin1Char('/')));
    QVERIFY(QFile::exists(guard.socketPath()));
}

// Separate processes, started together, each try to become the first copy; every one reports
// which it became and the first holds on until told to end.
void TestSingleInstance::copiesStartedTogetherLeaveExactlyOne() {
    constexpr int rounds = 20;
    constexpr int copies = 6;
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(childFolderVariable), folder.path());
        std::vector<std::unique_ptr<QProcess>> children;
        for (int i = 0; i < copies; ++i) {
            auto child = std::make_unique<QProcess>();
            child->setProcessEnvironment(environment);
            child->start(QCoreApplication::applicationFilePath(), {});
            children.push_back(std::move(child));
        }
        int first = 0;
        int second = 0;
        for (auto& child : children) {
            QVERIFY(child->waitForStarted());
            while (!child->canReadLine())
                QVERIFY2(child->waitForReadyRead(30000), "a copy said nothing");
            const QByteArray said = child->readLine().trimmed();
            if (said == "first")
                ++first;
            else if (said == "second")
                ++second;
        }
        QCOMPARE(first, 1);
        QCOMPARE(second, copies - 1);
        for (auto& child : children) {
            child->closeWriteChannel();
            QVERIFY(child->waitForFinished(30000));
            QCOMPARE(child->exitCode(), 0);
        }
    }
}

// A child of copiesStartedTogetherLeaveExactlyOne.
static int runAsCopy(const QString& folder) {
    SingleInstanceGuard guard(folder, QStringLiteral("vintrelo"));
    const bool isFirst = guard.claim();
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 2;
    out.write(isFirst ? "first\n" : "second\n");
    out.flush();
    if (isFirst) {
        // Held until the test is done counting.
        QFile in;
        if (in.open(stdin, QIODevice::ReadOnly))
            in.readAll();
    }
    return 0;
}

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QByteArray folder = qgetenv(childFolderVariable);
    if (!folder.isEmpty())
        return runAsCopy(QFile::decodeName(folder));
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
