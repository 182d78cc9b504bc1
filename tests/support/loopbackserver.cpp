/*
 * A local HTTP or HTTPS server for tests that listens on the loopback interface, records every
 * request and answers each from a table of routes, optionally demanding proxy authentication
 * first. The constructors pick a plain QTcpServer or a QSslServer built from a certificate that
 * LoopbackCertificate::make obtains from the openssl tool, and start hooks every accepted socket.
 * onReadyRead gathers each socket's bytes in buffers_, cuts out complete requests, appends them to
 * requests and passes each to answer. answer checks proxyAllows, picks a route and writes the
 * reply, possibly delayed or split into timed chunks by sendBody.
 */
#include "loopbackserver.h"

#include <QCryptographicHash>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

namespace {

const QByteArray realm = "Vintrelo update";
const QByteArray nonce = "5f2a9c0d7be14e3a";

// Produces the lowercase hex digest that the Digest response arithmetic compares against.
QByteArray md5Hex(const QByteArray& text) {
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

// The name="value" (or name=value) pairs of a Digest header.
QHash<QByteArray, QByteArray> digestFields(const QByteArray& header) {
    QHash<QByteArray, QByteArray> fields;
    // Group 2 holds a quoted value and group 3 a bare token, so username="u", nc=00000001 yields
    // username→u and nc→00000001; names are lowercased so lookups ignore the client's case.
    static const QRegularExpression pair(
        QStringLiteral("([A-Za-z]+)\\s*=\\s*(?:\"([^\"]*)\"|([^,\\s]*))"));
    auto it = pair.globalMatch(QString::fromLatin1(header));
    while (it.hasNext()) {
        const auto m = it.next();
        fields.insert(m.captured(1).toLower().toLatin1(),
                      (m.capturedLength(2) > 0 ? m.captured(2) : m.captured(3)).toLatin1());
    }
    return fields;
}

// Supplies the status line's reason text; codes not listed here still go out, with the generic
// text "Status".
QByteArray reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 404:
        return "Not Found";
    case 407:
        return "Proxy Authentication Required";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

// Any failure returns a default-constructed key and certificate: openssl not finishing within 60
// s, a crash, a nonzero exit or unreadable output files. The files live in a QTemporaryDir that is
// removed when this returns, so they are read before then.
LoopbackCertificate LoopbackCertificate::make() {
    LoopbackCertificate made;
    QTemporaryDir dir;
    const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
    const QString certificatePath = dir.filePath(QStringLiteral("certificate.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                   "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1",
                   "-keyout", keyPath, "-out", certificatePath});
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0)
        return made;
    QFile key(keyPath);
    QFile certificate(certificatePath);
    if (!key.open(QIODevice::ReadOnly) || !certificate.open(QIODevice::ReadOnly))
        return made;
    made.key = QSslKey(key.readAll(), QSsl::Rsa);
    made.certificate = QSslCertificate(certificate.readAll());
    return made;
}

LoopbackServer::LoopbackServer(QObject* parent)
    : QObject(parent), server_(std::make_unique<QTcpServer>()) {
    start();
}

// Peer verification is off, so clients connect without presenting their own certificate.
LoopbackServer::LoopbackServer(const LoopbackCertificate& tls, QObject* parent)
    : QObject(parent), tls_(true) {
    auto server = std::make_unique<QSslServer>();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(tls.certificate);
    configuration.setPrivateKey(tls.key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    server->setSslConfiguration(configuration);
    server_ = std::move(server);
    start();
}

void LoopbackServer::start() {
    // No port is given, so the system picks a free one; url() reads it back through port().
    server_->listen(QHostAddress::LocalHost);
    connect(server_.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
        // Drains every pending connection; the empty buffer entry also lets the destructor find
        // live sockets.
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            buffers_.insert(socket, {});
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                buffers_.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

LoopbackServer::~LoopbackServer() {
    server_->close();
    // The sockets go with the server; they must not call back into a half-destroyed object.
    const QList<QTcpSocket*> sockets = buffers_.keys();
    for (QTcpSocket* socket : sockets) {
        socket->disconnect(this);
        socket->abort();
    }
}

QUrl LoopbackServer::url(const QString& path) const {
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                    .arg(tls_ ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(port())
                    .arg(path));
}

void LoopbackServer::setRoute(const QByteArray& method, const QString& path, const Route& route) {
    // The key is the method, a space and the path, such as "GET /file"; setting the same pair
    // again replaces the route.
    routes_.insert(method + ' ' + path.toUtf8(), route);
}

void LoopbackServer::setProxyAuth(ProxyAuth auth, const QString& user, const QString& password) {
    proxyAuth_ = auth;
    proxyUser_ = user;
    proxyPassword_ = password;
}

void LoopbackServer::onReadyRead(QTcpSocket* socket) {
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    // Loops so that several requests arriving in one read are all served; an incomplete header or
    // body returns and leaves its bytes buffered for the next readyRead.
    for (;;) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Request request;
        // Splitting on '\n' and trimming removes the '\r' of each CRLF; lines with no colon, or a
        // colon in first place, are skipped.
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        // A missing Content-Length converts to 0. With the blank line at end 40 and a length of 5,
        // the buffer must hold 49 bytes before the request is taken.
        const qsizetype length = request.headers.value("content-length").toLongLong();
        if (buffer.size() < end + 4 + length)
            return;
        request.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        request.path = request.target.startsWith("http")
                           ? QUrl(QString::fromLatin1(request.target)).path()
                           : QString::fromLatin1(request.target);
        requests << request;
        answer(socket, request);
    }
}

bool LoopbackServer::proxyAllows(const Request& request) const {
    const QByteArray given = request.headers.value("proxy-authorization");
    switch (proxyAuth_) {
    case ProxyAuth::None:
        return true;
    case ProxyAuth::Basic:
        // Basic succeeds only on an exact match of the base64 of user:password.
        return given == "Basic " + (proxyUser_ + u':' + proxyPassword_).toUtf8().toBase64();
    case ProxyAuth::Digest: {
        if (!given.startsWith("Digest "))
            return false;
        // Skips "Digest "; only the username and the fixed nonce are checked before the response
        // itself, and the client's realm is not.
        const QHash<QByteArray, QByteArray> f = digestFields(given.mid(7));
        if (f.value("username") != proxyUser_.toUtf8() || f.value("nonce") != nonce)
            return false;
        const QByteArray ha1 =
            md5Hex(proxyUser_.toUtf8() + ':' + realm + ':' + proxyPassword_.toUtf8());
        // HA2 uses the client's own uri field rather than the request target.
        const QByteArray ha2 = md5Hex(request.method + ':' + f.value("uri"));
        const QByteArray expected =
            f.contains("qop") ? md5Hex(ha1 + ':' + nonce + ':' + f.value("nc") + ':' +
                                       f.value("cnonce") + ':' + f.value("qop") + ':' + ha2)
                              : md5Hex(ha1 + ':' + nonce + ':' + ha2);
        return f.value("response") == expected;
    }
    }
    // Reached only for values outside the enum's named cases.
    return false;
}

void LoopbackServer::answer(QTcpSocket* socket, const Request& request) {
    if (!proxyAllows(request)) {
        // A failing request gets a Basic challenge under Basic and a Digest challenge otherwise,
        // because None never fails.
        const QByteArray challenge = proxyAuth_ == ProxyAuth::Basic
                                         ? "Basic realm=\"" + realm + '"'
                                         : "Digest realm=\"" + realm + "\", nonce=\"" + nonce +
                                               "\", qop=\"auth\", algorithm=MD5";
        socket->write("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: " +
                      challenge + "\r\nContent-Length: 0\r\n\r\n");
        return;
    }
    // HEAD is served from the GET route but sends headers only.
    const bool head = request.method == "HEAD";
    const QByteArray key =
        (head ? QByteArray("GET") : request.method) + ' ' + request.path.toUtf8();
    const auto found = routes_.constFind(key);
    Route route;
    // Unmatched requests get a 404 page and do not count toward answered.
    if (found == routes_.constEnd()) {
        route.status = 404;
        route.body = "<html><body>Not found</body></html>";
    } else {
        route = *found;
        ++answered;
    }

    // The route is captured by value and the socket through QPointer, so a delayed reply still
    // runs after a route change and does nothing if the socket is gone.
    const auto respond = [this, socket = QPointer<QTcpSocket>(socket), route, head] {
        if (!socket)
            return;
        // A dropping route closes the connection without writing any reply.
        if (route.drop) {
            socket->disconnectFromHost();
            return;
        }
        QByteArray headers = "HTTP/1.1 " + QByteArray::number(route.status) + ' ' +
                             reason(route.status) +
                             "\r\nContent-Type: application/octet-stream\r\n";
        if (!route.location.isEmpty())
            headers += "Location: " + route.location + "\r\n";
        // The connection is closed after the body when no length is sent, since only the close
        // marks the end, or when an announced length overrides the real size: announcing 100 for a
        // 40-byte body sends "Content-Length: 100", then closes after 40 bytes.
        const bool closeAfter = !route.announceLength || route.announcedLength >= 0;
        if (route.announceLength)
            headers += "Content-Length: " +
                       QByteArray::number(route.announcedLength >= 0 ? route.announcedLength
                                                                     : route.body.size()) +
                       "\r\n";
        if (closeAfter)
            headers += "Connection: close\r\n";
        socket->write(headers + "\r\n");
        if (head) {
            if (closeAfter)
                socket->disconnectFromHost();
            return;
        }
        sendBody(socket, route.body, route.chunkSize, route.chunkDelayMs, closeAfter);
    };
    if (route.answerDelayMs > 0)
        QTimer::singleShot(route.answerDelayMs, this, respond);
    else
        respond();
}

// Writes one chunk now and schedules the rest after delayMs, recursing until the remainder fits; a
// 10-byte body with chunk size 4 goes out as 4, 4, then 2 followed by the close. A chunk size of
// zero or less sends everything at once.
void LoopbackServer::sendBody(QTcpSocket* socket, const QByteArray& body, int chunkSize,
                              int delayMs, bool closeAfter) {
    if (chunkSize <= 0 || body.size() <= chunkSize) {
        socket->write(body);
        if (closeAfter)
            socket->disconnectFromHost();
        return;
    }
    socket->write(body.left(chunkSize));
    QTimer::singleShot(delayMs, this,
                       [this, socket = QPointer<QTcpSocket>(socket), rest = body.mid(chunkSize),
                        chunkSize, delayMs, closeAfter] {
                           if (socket)
                               sendBody(socket, rest, chunkSize, delayMs, closeAfter);
                       });
}
