#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

const QByteArray kActivate = QByteArrayLiteral("activate\n");
constexpr int kWaitMs = 1000;

} // namespace

SingleInstanceGuard::SingleInstanceGuard(const QString& name, QObject* parent)
    : QObject(parent), name_(name) {}

SingleInstanceGuard::~SingleInstanceGuard() {
    if (server_)
        server_->close();
}

QString SingleInstanceGuard::perUserName(const QString& program) {
#ifdef Q_OS_UNIX
    const QByteArray user = QByteArray::number(qulonglong(::getuid()));
#else
    const QByteArray user = QDir::homePath().toUtf8();
#endif
    const QByteArray digest = QCryptographicHash::hash(user, QCryptographicHash::Sha1).toHex();
    return program + QLatin1Char('-') + QString::fromLatin1(digest.left(16));
}

bool SingleInstanceGuard::claim() {
    if (server_)
        return true;
    {
        QLocalSocket running;
        running.connectToServer(name_);
        if (running.waitForConnected(kWaitMs)) {
            running.write(kActivate);
            running.waitForBytesWritten(kWaitMs);
            running.disconnectFromServer();
            return false;
        }
    }
    // Nobody answered: a socket file left by a copy that crashed would make listen() fail.
    QLocalServer::removeServer(name_);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name_)) {
        // Without the guard the program still runs; it only loses the single-copy check.
        delete server;
        return true;
    }
    server_ = server;
    connect(server_, &QLocalServer::newConnection, this, &SingleInstanceGuard::acceptLaterStart);
    return true;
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
