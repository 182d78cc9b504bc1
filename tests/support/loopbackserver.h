#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the tests of the internet update: it answers POST,
// HEAD and GET from a table of routes, with or without a Content-Length, with a body that is
// slow to come or shorter than announced, sends redirects, drops the connection without an
// answer, and can play a proxy that asks for Basic or Digest authentication (407) before it
// answers. It speaks plain HTTP, or HTTPS with a certificate made for the loopback. Every
// request it receives is kept.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <memory>

class QTcpSocket;

// A self-signed certificate for "localhost" and 127.0.0.1, made with the openssl tool, and its
// key. Invalid when the tool is not there.
struct LoopbackCertificate {
    QSslCertificate certificate;
    QSslKey key;
    bool isValid() const { return !certificate.isNull() && !key.isNull(); }
    static LoopbackCertificate make();
};

class LoopbackServer : public QObject {
    Q_OBJECT
public:
    struct Route {
        int status = 200;
        QByteArray body;
        // Without a length the body is sent and the connection closed.
        bool announceLength = true;
        // Announces this length instead of the body's (a body cut short, or longer).
        qint64 announcedLength = -1;
        // The body in pieces of `chunkSize` bytes, `chunkDelayMs` apart.
        int chunkSize = 0;
        int chunkDelayMs = 0;
        // Nothing is answered for this long.
        int answerDelayMs = 0;
        // Sent as the Location header (with a status such as 302 or 307).
        QByteArray location = {};
        // The request is read, then the connection closed without a word.
        bool drop = false;
    };
    enum class ProxyAuth { None, Basic, Digest };

    struct Request {
        QByteArray method;
        QByteArray target; // as sent: a path, or an absolute address through a proxy
        QString path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    explicit LoopbackServer(QObject* parent = nullptr);
    // Over TLS with that certificate.
    explicit LoopbackServer(const LoopbackCertificate& tls, QObject* parent = nullptr);
    ~LoopbackServer() override;
    quint16 port() const { return server_->serverPort(); }
    // "http://127.0.0.1:<port>" (https over TLS) followed by the path.
    QUrl url(const QString& path = {}) const;

    // HEAD takes the GET route of its path, without the body. A path without a route is 404.
    void setRoute(const QByteArray& method, const QString& path, const Route& route);
    void setFile(const QString& path, const QByteArray& content) {
        setRoute("GET", path, {200, content});
    }
    void setProxyAuth(ProxyAuth auth, const QString& user, const QString& password);

    QList<Request> requests;
    // The requests that reached a route (those the proxy let through).
    int answered = 0;

private:
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Request& request);
    bool proxyAllows(const Request& request) const;
    void sendBody(QTcpSocket* socket, const QByteArray& body, int chunkSize, int delayMs,
                  bool closeAfter);

    void start();

    std::unique_ptr<QTcpServer> server_;
    bool tls_ = false;
    QHash<QByteArray, Route> routes_; // "METHOD path"
    QHash<QTcpSocket*, QByteArray> buffers_;
    ProxyAuth proxyAuth_ = ProxyAuth::None;
    QString proxyUser_;
    QString proxyPassword_;
};
