#pragma once
// HTTP for the internet update, over Qt Network: form posts, HEAD, and downloads to a file,
// through an optional proxy (Basic, Digest or NTLM, answered only when the proxy asks).
//
// Every call waits for its answer in a local event loop, so the window that made it keeps
// painting and its Cancel button can abort the request in flight (cancel()). A request gives up
// when no answer comes within the connect timeout, or when the transfer stalls longer than the
// transfer timeout. A download counts only with status 200 and exactly the announced length; it
// is written through a temporary file in the target folder and renamed into place only then.
//
// A redirect is followed only to HTTPS, or to plain HTTP on this computer's loopback, never from
// HTTPS down to plain HTTP, and three times at most (the first address is the caller's to check,
// with isAllowedAddress). A form post or a download whose connection the server closes without
// an answer is reported as Dropped and not sent again: the server may have acted on it. (A
// HEAD, which carries nothing and changes nothing, may still be sent once more by Qt's HTTP
// layer; no public setting stops that.)

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace http {

struct Proxy {
    QString host; // empty: no proxy
    quint16 port = 80;
    QString user; // empty: none
    QString password;
};

struct Timeouts {
    int connectMs = 15000;  // until the answer's headers
    int transferMs = 30000; // the longest the transfer may stall
};

enum class Failure {
    None,
    Transport, // the connection failed (refused, reset, name unknown, TLS...)
    Status,    // an answer other than 200
    Length,    // a download without an announced length, or not of that length
    TooLarge,  // more bytes than the caller allows
    Timeout,
    Cancelled,
    ProxyAuthentication, // the proxy refused the user and password (or none were given)
    File,                // the target file could not be written
    Redirect, // sent to an address that is neither HTTPS nor the loopback, or round and round
    Dropped,  // the server closed the connection without an answer; the request was not repeated
};

struct Reply {
    Failure failure = Failure::Transport;
    int status = 0;            // the HTTP status, 0 when no answer came
    qint64 contentLength = -1; // as announced, -1 when none
    QByteArray body;           // posts only
    QString errorText;         // the transport's own words (plain text, short)
    QUrl refusedRedirect;      // Redirect: the address not followed (empty: too many hops)
    QByteArray location;       // the Location of a redirect
    bool ok() const { return failure == Failure::None; }
};

// Bytes received so far, of `total` (-1 when unknown).
using Progress = std::function<void(qint64 received, qint64 total)>;

// Whether `host` names this computer's loopback ("localhost", 127.0.0.0/8, ::1).
bool isLoopbackHost(const QString& host);
// Whether a request may go to `url`: HTTPS anywhere, plain HTTP only on the loopback.
bool isAllowedAddress(const QUrl& url);
// Whether a redirect from `from` to `to` is followed: `to` is an allowed address and the
// redirect does not go from HTTPS down to plain HTTP.
bool isAllowedRedirect(const QUrl& from, const QUrl& to);

class Client : public QObject {
    Q_OBJECT
public:
    explicit Client(QObject* parent = nullptr);
    ~Client() override;

    void setProxy(const Proxy& proxy);
    void setTimeouts(Timeouts timeouts) { timeouts_ = timeouts; }
    void setUserAgent(const QString& agent) { userAgent_ = agent; }

    // POST of form fields (application/x-www-form-urlencoded, UTF-8). The body is kept up to
    // `maxBody` bytes; a longer answer fails with TooLarge.
    Reply postForm(const QUrl& url, const QList<QPair<QString, QString>>& fields,
                   qint64 maxBody = 4096);
    // HEAD: the status and the announced length.
    Reply head(const QUrl& url);
    // GET into `targetPath`. The answer must announce its length, at most `maxBytes`, and send
    // exactly that many bytes; otherwise nothing is left at `targetPath` (an older file there is
    // kept until a complete download replaces it).
    Reply download(const QUrl& url, const QString& targetPath, qint64 maxBytes,
                   const Progress& progress = {});

    // Aborts the request in flight; it returns with Failure::Cancelled. Nothing when idle.
    void cancel();
    bool busy() const { return current_ != nullptr; }

private:
    class Body;
    QNetworkRequest request(const QUrl& url) const;
    // Sends the request (with `form` as its body, but for a HEAD) and follows its redirects,
    // each checked and sent as a new request; `onNewAnswer` is called before each new hop.
    Reply exchange(QByteArray verb, QNetworkRequest request, QByteArray form,
                   const std::function<Failure(QNetworkReply&)>& onData,
                   const std::function<void()>& onNewAnswer);
    // Runs the reply to its end; `onData` is called as bytes arrive and may fail the request by
    // returning a failure other than None.
    Reply run(QNetworkReply* reply, Body* body,
              const std::function<Failure(QNetworkReply&)>& onData);

    QNetworkAccessManager* manager_;
    Timeouts timeouts_;
    QString userAgent_;
    Proxy proxy_;
    Body* currentBody_ = nullptr;
    bool proxyAnswered_ = false;
    QNetworkReply* current_ = nullptr;
    bool cancelled_ = false;
};

// A short, plain, one-line form of a text that came from outside (a server's answer or error):
// control characters become blanks and the text is cut to `maxChars`.
QString plainExcerpt(const QString& text, int maxChars = 200);

} // namespace http
