#include "platform/httpclient.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>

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

Client::Client(QObject* parent) : QObject(parent), manager_(new QNetworkAccessManager(this)) {
    // Qt answers a proxy's challenge with the proxy's user and password, and only once asked;
    // when they are refused nobody supplies others, so the request fails with
    // ProxyAuthentication instead of asking again.
    setProxy({});
}

Client::~Client() {
    cancel();
}

void Client::setProxy(const Proxy& proxy) {
    if (proxy.host.isEmpty()) {
        manager_->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        return;
    }
    manager_->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, proxy.host, proxy.port, proxy.user,
                                     proxy.password));
}

QNetworkRequest Client::request(const QUrl& url) const {
    QNetworkRequest r(url);
    if (!userAgent_.isEmpty())
        r.setHeader(QNetworkRequest::UserAgentHeader, userAgent_);
    r.setRawHeader("Accept", "text/html, */*");
    r.setRawHeader("Accept-Charset", "UTF-8");
    // Redirects are followed, never from https to http.
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                   QNetworkRequest::NoLessSafeRedirectPolicy);
    return r;
}

Reply Client::run(QNetworkReply* reply, const std::function<Failure(QNetworkReply&)>& onData) {
    current_ = reply;
    cancelled_ = false;
    Failure own = Failure::None;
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
    } else if (reply->error() == QNetworkReply::ProxyAuthenticationRequiredError) {
        result.failure = Failure::ProxyAuthentication;
    } else if (reply->error() != QNetworkReply::NoError) {
        result.failure = result.status > 0 ? Failure::Status : Failure::Transport;
    } else if (result.status != 200) {
        result.failure = Failure::Status;
    } else {
        result.failure = Failure::None;
    }
    if (reply->error() != QNetworkReply::NoError)
        result.errorText = plainExcerpt(reply->errorString());
    current_ = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    return result;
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
    Reply result = run(manager_->post(r, form), [&](QNetworkReply& reply) {
        body += reply.readAll();
        return body.size() > maxBody ? Failure::TooLarge : Failure::None;
    });
    if (result.ok())
        result.body = body;
    return result;
}

Reply Client::head(const QUrl& url) {
    if (busy())
        return {};
    return run(manager_->head(request(url)), {});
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
    Reply result = run(manager_->get(request(url)), [&](QNetworkReply& reply) {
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
