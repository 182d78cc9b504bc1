#include "singleinstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QByteArray kActivate = QByteArrayLiteral("activate\n");
constexpr int kWaitMs = 250;
// The first copy takes the lock before it listens: a later copy may have to wait a moment
// before its request can be heard. It gives way whether or not the request arrives.
constexpr int kConnectAttempts = 8;

} // namespace

SingleInstanceGuard::SingleInstanceGuard(const QString& folder, const QString& program,
                                         QObject* parent)
    : QObject(parent), folder_(folder), program_(program) {}

SingleInstanceGuard::~SingleInstanceGuard() {
    if (server_)
        server_->close();
    if (lockFd_ >= 0)
        ::close(lockFd_); // drops the lock; the file stays for the next copy
}

QString SingleInstanceGuard::runtimeFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString SingleInstanceGuard::lockPath() const {
    return QDir(folder_).filePath(program_ + QStringLiteral(".lock"));
}

QString SingleInstanceGuard::socketPath() const {
    return QDir(folder_).filePath(program_ + QStringLiteral(".socket"));
}

bool SingleInstanceGuard::claim() {
    if (lockFd_ >= 0)
        return true;
    QDir().mkpath(folder_);
    const QByteArray path = QFile::encodeName(lockPath());
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        // No place for the lock: the program still runs, it only loses the single-copy check.
        return true;
    }
    int locked = -1;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        ::close(fd);
        if (errno == EWOULDBLOCK) {
            askRunningCopyToShow();
            return false;
        }
        return true;
    }
    lockFd_ = fd;
    // For whoever looks at the file: which process holds it.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd, 0) == 0 && ::write(fd, pid.constData(), size_t(pid.size())) < 0) {
        // Informative only.
    }

    // Holding the lock, this copy owns the socket name: one left by a copy that crashed goes.
    QLocalServer::removeServer(socketPath());
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath())) {
        // Later starts still give way (the lock is held); they only cannot bring this copy up.
        delete server;
        return true;
    }
    server_ = server;
    connect(server_, &QLocalServer::newConnection, this, &SingleInstanceGuard::acceptLaterStart);
    return true;
}

void SingleInstanceGuard::askRunningCopyToShow() const {
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        QLocalSocket running;
        running.connectToServer(socketPath());
        if (running.waitForConnected(kWaitMs)) {
            running.write(kActivate);
            running.waitForBytesWritten(kWaitMs);
            running.disconnectFromServer();
            return;
        }
        QThread::msleep(kWaitMs);
    }
}

void SingleInstanceGuard::acceptLaterStart() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto readRequest = [this, socket] {
            if (!socket->canReadLine())
                return;
            if (socket->readLine() == kActivate)
                emit activationRequested();
            socket->disconnectFromServer();
        };
        connect(socket, &QLocalSocket::readyRead, this, readRequest);
        // The request may already be buffered by the time the connection is handed over.
        readRequest();
    }
}
