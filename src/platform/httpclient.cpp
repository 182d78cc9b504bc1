#include "platform/httpclient.h"

#include <QAuthenticator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>

namespace http {

QString plainExcerpt(const QString& text, int maxChars) {
    QString plain = text.left(maxChars);
    for (QChar& c : plain) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    }
    plain = plain.simplified();
    if (text.size() > maxChars)
        plain += QStringLiteral("...");
    return plain;
}

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isAllowedAddress(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme();
    if (scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        return true;
    return scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 &&
           isLoopbackHost(url.host());
}

namespace {

constexpr int maxRedirects = 3;

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

bool isAllowedRedirect(const QUrl& from, const QUrl& to) {
    const auto secure = [](const QUrl& url) {
        return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    };
    return isAllowedAddress(to) && (!secure(from) || secure(to));
}

// The body of a request as Qt's HTTP layer reads it. Qt rewinds it to send the request again:
// after the client answered a proxy's challenge, and on its own when the server closed the
// connection without an answer. The client allows one resend for each answer it gives; any
// other rewind is refused, and Qt then fails the request rather than sending it a second time.
// (Redirects are followed by the client itself, each with a new body.)
//
// Qt 6.4 rewinds a body three times before it sends it again after a challenge. A body that is
// read marks the resend itself (the rewinds before that read belong to it); an empty body (a
// GET) is never read, so an allowed resend takes that many rewinds and no more.
class Client::Body : public QIODevice {
public:
    static constexpr int rewindsAfterChallenge = 3;

    explicit Body(QByteArray bytes) : bytes_(std::move(bytes)) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    void allowResend(int rewinds) { allowed_.push_back(rewinds); }
    bool resendRefused() const { return refused_; }

    bool isSequential() const override { return false; }
    qint64 size() const override { return bytes_.size(); }
    bool seek(qint64 pos) override {
        if (pos == 0 && !rewindAllowed())
            return false;
        if (!QIODevice::seek(pos))
            return false;
        offset_ = pos;
        return true;
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        used_ = true;
        const qint64 n = std::min(maxSize, bytes_.size() - offset_);
        if (n <= 0)
            return 0;
        std::memcpy(data, bytes_.constData() + offset_, static_cast<size_t>(n));
        offset_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    bool rewindAllowed() {
        if (!used_ && (!bytes_.isEmpty() || spareRewinds_ > 0)) {
            --spareRewinds_;
            return true; // another rewind before the same resend
        }
        if (allowed_.empty()) {
            refused_ = true;
            return false;
        }
        spareRewinds_ = allowed_.front() - 1;
        allowed_.pop_front();
        used_ = false;
        return true;
    }

    QByteArray bytes_;
    qint64 offset_ = 0;
    std::deque<int> allowed_; // per allowed resend, the rewinds it may take
    // Whether the body went out since the last allowed resend; the first sending counts.
    bool used_ = true;
    int spareRewinds_ = 0;
    bool refused_ = false;
};

Client::Client(QObject* parent) : QObject(parent), manager_(new QNetworkAccessManager(this)) {
    // The proxy's challenge is answered with the user and password of the options, once per
    // request and only once asked: when they are refused nobody supplies others, so the request
    // fails with ProxyAuthentication instead of asking again. The answer means the request goes
    // out again, which its body then allows.
    connect(manager_, &QNetworkAccessManager::proxyAuthenticationRequired, this,
            [this](const QNetworkProxy&, QAuthenticator* authenticator) {
                if (proxyAnswered_ || proxy_.user.isEmpty())
                    return;
                proxyAnswered_ = true;
                authenticator->setUser(proxy_.user);
                authenticator->setPassword(proxy_.password);
                if (currentBody_)
                    currentBody_->allowResend(Body::rewindsAfterChallenge);
            });
    setProxy({});
}

Client::~Client() {
    cancel();
}

void Client::setProxy(const Proxy& proxy) {
    proxy_ = proxy;
    if (proxy.host.isEmpty()) {
        manager_->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        return;
    }
    manager_->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, proxy.host, proxy.port));
}

QNetworkRequest Client::request(const QUrl& url) const {
    QNetworkRequest r(url);
    if (!userAgent_.isEmpty())
        r.setHeader(QNetworkRequest::UserAgentHeader, userAgent_);
    r.setRawHeader("Accept", "text/html, */*");
    r.setRawHeader("Accept-Charset", "UTF-8");
    // Redirects come back as answers, and exchange() follows them itself: each hop is checked
    // first and sent as a new request. (Qt 6.4 loses the answer after its own second redirect,
    // and rewinds a body for a 307 before it asks whether to follow it.)
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return r;
}

Reply Client::run(QNetworkReply* reply, Body* body,
                  const std::function<Failure(QNetworkReply&)>& onData) {
    current_ = reply;
    currentBody_ = body;
    proxyAnswered_ = false;
    cancelled_ = false;
    Failure own = Failure::None;
    QString ownText;
    const auto fail = [&](Failure f) {
        if (own == Failure::None)
            own = f;
        // A reply that already failed ends by itself; aborting it again only upsets Qt.
        if (reply->error() == QNetworkReply::NoError)
            reply->abort();
    };

    // One watch for both timeouts: a timer restarted for every piece of a fast download would
    // cost more than the piece.
    QEventLoop loop;
    QElapsedTimer sinceStart;
    sinceStart.start();
    QElapsedTimer sinceData;
    bool answered = false;
    QTimer watch;
    watch.setInterval(std::clamp(std::min(timeouts_.connectMs, timeouts_.transferMs) / 5, 10, 250));
    connect(&watch, &QTimer::timeout, reply, [&] {
        if (!answered ? sinceStart.hasExpired(timeouts_.connectMs)
                      : sinceData.hasExpired(timeouts_.transferMs))
            fail(Failure::Timeout);
    });
    connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        answered = true;
        sinceData.start();
    });
    connect(reply, &QNetworkReply::readyRead, reply, [&] {
        sinceData.start();
        if (onData && own == Failure::None) {
            const Failure f = onData(*reply);
            if (f != Failure::None)
                fail(f);
        }
    });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    watch.start();
    if (!reply->isFinished())
        loop.exec();
    watch.stop();

    Reply result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    result.contentLength = length.isValid() ? length.toLongLong() : -1;
    // The last bytes may come with the end of the reply.
    if (onData && own == Failure::None && !cancelled_ && reply->error() == QNetworkReply::NoError &&
        reply->bytesAvailable() > 0)
        own = onData(*reply);

    if (cancelled_) {
        result.failure = Failure::Cancelled;
    } else if (own != Failure::None) {
        result.failure = own;
    } else if (!answered && ((body && body->resendRefused()) ||
                             reply->error() == QNetworkReply::RemoteHostClosedError)) {
        result.failure = Failure::Dropped;
        ownText = QStringLiteral("the server closed the connection without an answer; the "
                                 "request was not sent again");
    } else if (reply->error() == QNetworkReply::ProxyAuthenticationRequiredError) {
        result.failure = Failure::ProxyAuthentication;
    } else if (reply->error() != QNetworkReply::NoError) {
        result.failure = result.status > 0 ? Failure::Status : Failure::Transport;
    } else if (result.status != 200) {
        result.failure = Failure::Status;
    } else {
        result.failure = Failure::None;
    }
    if (isRedirect(result.status))
        result.location = reply->rawHeader("Location");
    if (!ownText.isEmpty())
        result.errorText = ownText;
    else if (reply->error() != QNetworkReply::NoError)
        result.errorText = plainExcerpt(reply->errorString());
    current_ = nullptr;
    currentBody_ = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    return result;
}

Reply Client::exchange(QByteArray verb, QNetworkRequest request, QByteArray form,
                       const std::function<Failure(QNetworkReply&)>& onData,
                       const std::function<void()>& onNewAnswer) {
    for (int hops = 0;; ++hops) {
        // A GET carries an empty body, which Qt cannot rewind without leave: a GET the server
        // dropped is not sent again either. A HEAD goes as one: Qt then knows that its answer
        // has no body to wait for.
        Body* body = verb == "HEAD" ? nullptr : new Body(form);
        QNetworkReply* reply = verb == "HEAD" ? manager_->head(request)
                                              : manager_->sendCustomRequest(request, verb, body);
        if (body)
            body->setParent(reply);
        Reply result = run(reply, body, onData);
        if (result.failure != Failure::Status || !isRedirect(result.status))
            return result;
        const QUrl from = request.url();
        const QUrl to = from.resolved(QUrl::fromEncoded(result.location));
        result.failure = Failure::Redirect;
        if (!isAllowedRedirect(from, to)) {
            result.refusedRedirect = to;
            result.errorText = QStringLiteral("redirected to %1, which is neither HTTPS nor this "
                                              "computer's loopback")
                                   .arg(plainExcerpt(to.toDisplayString(), 120));
            return result;
        }
        if (hops == maxRedirects) {
            result.errorText = QStringLiteral("redirected more than %1 times").arg(maxRedirects);
            return result;
        }
        // 307 and 308 keep the method and the body; the others turn a post into a plain GET.
        if (result.status != 307 && result.status != 308 && verb != "HEAD") {
            verb = "GET";
            form.clear();
            request.setHeader(QNetworkRequest::ContentTypeHeader, QVariant());
        }
        request.setUrl(to);
        if (onNewAnswer)
            onNewAnswer();
    }
}

Reply Client::postForm(const QUrl& url, const QList<QPair<QString, QString>>& fields,
                       qint64 maxBody) {
    if (busy())
        return {};
    QByteArray form;
    for (const auto& [name, value] : fields) {
        if (!form.isEmpty())
            form += '&';
        form += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    QNetworkRequest r = request(url);
    r.setHeader(QNetworkRequest::ContentTypeHeader,
                QByteArrayLiteral("application/x-www-form-urlencoded"));
    QByteArray body;
    Reply result = exchange(
        "POST", r, form,
        [&](QNetworkReply& reply) {
            body += reply.readAll();
            return body.size() > maxBody ? Failure::TooLarge : Failure::None;
        },
        [&] { body.clear(); });
    if (result.ok())
        result.body = body;
    return result;
}

Reply Client::head(const QUrl& url) {
    if (busy())
        return {};
    return exchange("HEAD", request(url), {}, {}, {});
}

Reply Client::download(const QUrl& url, const QString& targetPath, qint64 maxBytes,
                       const Progress& progress) {
    if (busy())
        return {};
    // The bytes go to a temporary file beside the target, renamed into place only when whole.
    // It is not forced to the disk first: a download is checked before anything uses it, and
    // one that a power cut damaged is refused then.
    QTemporaryFile file(targetPath + QStringLiteral(".XXXXXX.part"));
    if (!file.open()) {
        Reply r;
        r.failure = Failure::File;
        r.errorText = plainExcerpt(file.errorString());
        return r;
    }
    qint64 announced = -1;
    qint64 received = 0;
    bool headersChecked = false;
    bool errorPage = false;
    qint64 errorBytes = 0;
    const auto onData = [&](QNetworkReply& reply) {
        if (!headersChecked) {
            headersChecked = true;
            // An error page is never written as if it were the file. It is let to end by
            // itself (Qt reports it), unless it goes on and on.
            errorPage = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200;
        }
        if (errorPage) {
            errorBytes += reply.readAll().size();
            return errorBytes > 65536 ? Failure::Status : Failure::None;
        }
        if (announced < 0) {
            const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
            if (!length.isValid())
                return Failure::Length;
            announced = length.toLongLong();
            if (announced > maxBytes)
                return Failure::TooLarge;
        }
        const QByteArray chunk = reply.readAll();
        received += chunk.size();
        if (received > announced)
            return Failure::Length;
        if (file.write(chunk) != chunk.size())
            return Failure::File;
        if (progress)
            progress(received, announced);
        return Failure::None;
    };
    Reply result = exchange("GET", request(url), {}, onData, [&] {
        // The answer that redirected wrote nothing to the file.
        headersChecked = false;
        errorPage = false;
        errorBytes = 0;
    });
    // A body cut short ends as a transport error; what the caller needs to know is that the
    // file is not whole.
    const bool endedEarly =
        result.failure == Failure::Transport || result.failure == Failure::Status;
    if ((result.ok() || (endedEarly && result.status == 200)) &&
        (result.contentLength < 0 || received != result.contentLength))
        result.failure = Failure::Length;
    if (result.ok() && result.contentLength > maxBytes)
        result.failure = Failure::TooLarge;
    if (!result.ok())
        return result; // the temporary file goes with `file`
    file.close();
    // rename() replaces an older file in one step: the target is always either the old file
    // or the whole new one.
    if (file.error() != QFileDevice::NoError ||
        std::rename(QFile::encodeName(file.fileName()).constData(),
                    QFile::encodeName(targetPath).constData()) != 0) {
        result.failure = Failure::File;
        result.errorText = plainExcerpt(file.errorString());
        return result;
    }
    file.setAutoRemove(false);
    return result;
}

void Client::cancel() {
    if (!current_)
        return;
    cancelled_ = true;
    current_->abort();
}

} // namespace http
