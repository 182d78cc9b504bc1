// The update's HTTP client against a server on the loopback: form posts, HEAD, downloads that
// count only when whole, timeouts, Cancel, and a proxy that asks for Basic or Digest
// authentication.
#include <QDir>
#include <QFile>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>

#include "loopbackserver.h"
#include "platform/httpclient.h"

#include <memory>

using http::Failure;
using Route = LoopbackServer::Route;

Q_DECLARE_METATYPE(http::Failure)
Q_DECLARE_METATYPE(LoopbackServer::Route)
Q_DECLARE_METATYPE(LoopbackServer::ProxyAuth)

namespace {

// Fills size bytes by cycling through a to z, so a cut or misplaced piece shows up in a
// comparison.
QByteArray content(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

QByteArray fileContent(const QString& path) {
    QFile f(path);
    // Returns a marker instead of an empty array when the file cannot be opened, so a missing file
    // never equals an empty download.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestHttpClient : public QObject {
    Q_OBJECT
private slots:
    void postSendsTheFormAndReadsTheAnswer();
    void head_data();
    void head();
    void download_data();
    void download();
    void stalledOrSilentServerTimesOut_data();
    void stalledOrSilentServerTimesOut();
    void cancelAbortsTheTransfer();
    void droppedRequestIsNotSentAgain_data();
    void droppedRequestIsNotSentAgain();
    void redirects_data();
    void redirects();
    void proxy_data();
    void proxy();
    void serverTextsAreShortAndPlain();
};

void TestHttpClient::postSendsTheFormAndReadsTheAnswer() {
    LoopbackServer server;
    // Routes are keyed by method and path; a request to a path with no route is answered with a
    // 404, as the /nowhere post below shows.
    server.setRoute("POST", QStringLiteral("/clients/vintrelo7.php"), {200, "7.31"});
    server.setRoute("POST", QStringLiteral("/long"), {200, content(5000)});
    http::Client client;
    client.setUserAgent(QStringLiteral("Vintrelo/7.30"));

    const http::Reply reply =
        client.postForm(server.url(QStringLiteral("/clients/vintrelo7.php")),
                        {{QStringLiteral("version"), QStringLiteral("7.30")},
                         {QStringLiteral("soft"), QStringLiteral("a&b=c é")}});
    QVERIFY(reply.ok());
    QCOMPARE(reply.body, QByteArray("7.31"));
    QCOMPARE(server.requests.size(), 1);
    const LoopbackServer::Request& sent = server.requests.first();
    // The form is URL-encoded in the order given: &, = and the space are escaped, and é goes out
    // as its UTF-8 bytes.
    QCOMPARE(sent.body, QByteArray("version=7.30&soft=a%26b%3Dc%20%C3%A9"));
    QCOMPARE(sent.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(sent.headers.value("user-agent"), QByteArray("Vintrelo/7.30"));

    // A server that answers at length is not read to its end.
    QCOMPARE(client.postForm(server.url(QStringLiteral("/long")), {}, 4096).failure,
             Failure::TooLarge);
    // An error page is no answer.
    const http::Reply missing = client.postForm(server.url(QStringLiteral("/nowhere")), {});
    // A 404 is reported as Failure::Status, keeping the code but not the page's body.
    QCOMPARE(missing.failure, Failure::Status);
    QCOMPARE(missing.status, 404);
    QVERIFY(missing.body.isEmpty());
}

void TestHttpClient::head_data() {
    QTest::addColumn<Route>("route");
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<qint64>("length");
    // length is the expected contentLength: the announced size, -1 when none is announced, and for
    // the 404 the size of its four-byte body.
    QTest::newRow("length announced") << Route{200, content(1234)} << Failure::None << qint64(1234);
    Route unannounced{200, content(1234)};
    unannounced.announceLength = false;
    QTest::newRow("no length") << unannounced << Failure::None << qint64(-1);
    QTest::newRow("not found") << Route{404, "gone"} << Failure::Status << qint64(4);
}

void TestHttpClient::head() {
    QFETCH(Route, route);
    QFETCH(Failure, failure);
    QFETCH(qint64, length);
    LoopbackServer server;
    // The route is set for GET, yet the client's HEAD request is answered through it, and the
    // server records HEAD as the method.
    server.setRoute("GET", QStringLiteral("/download/databases7.zip"), route);
    http::Client client;
    const http::Reply reply = client.head(server.url(QStringLiteral("/download/databases7.zip")));
    QCOMPARE(reply.failure, failure);
    QCOMPARE(reply.contentLength, length);
    // value(0) yields an empty Request when nothing arrived, so the comparison fails instead of
    // reading past the end.
    QCOMPARE(server.requests.value(0).method, QByteArray("HEAD"));
}

void TestHttpClient::download_data() {
    QTest::addColumn<Route>("route");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<Failure>("failure");

    const QByteArray body = content(300000);
    QTest::newRow("whole, in pieces")
        << Route{200, body, true, -1, 65536, 5} << qint64(1 << 20) << Failure::None;
    // An empty body still counts as a whole download: the old file is replaced by an empty one,
    // and progress is not checked.
    QTest::newRow("empty file") << Route{200, QByteArray()} << qint64(100) << Failure::None;
    Route unannounced{200, body};
    unannounced.announceLength = false;
    // Without an announced length a whole file cannot be told from a cut one, so the download is
    // refused.
    QTest::newRow("no length announced") << unannounced << qint64(1 << 20) << Failure::Length;
    Route cutShort{200, body.left(1000)};
    // Only 1000 bytes are sent while the full 300000 are announced.
    cutShort.announcedLength = body.size();
    QTest::newRow("cut short") << cutShort << qint64(1 << 20) << Failure::Length;
    QTest::newRow("error page") << Route{404, "<html>Not found</html>"} << qint64(1 << 20)
                                << Failure::Status;
    // A limit of 1000 bytes against a 300000-byte body gives TooLarge.
    QTest::newRow("larger than allowed") << Route{200, body} << qint64(1000) << Failure::TooLarge;
}

void TestHttpClient::download() {
    QFETCH(Route, route);
    QFETCH(qint64, maxBytes);
    QFETCH(Failure, failure);
    LoopbackServer server;
    server.setRoute("GET", QStringLiteral("/download/databases7.zip"), route);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("databases7.zip"));
    // A file already there stays until a whole download replaces it.
    {
        // The content "older" must survive every failed download, which the check after the call
        // relies on.
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older");
    }
    QList<QPair<qint64, qint64>> steps;
    http::Client client;
    const http::Reply reply =
        client.download(server.url(QStringLiteral("/download/databases7.zip")), target, maxBytes,
                        [&](qint64 received, qint64 total) {
                            steps.append({received, total});
                        });
    QCOMPARE(reply.failure, failure);
    QCOMPARE(fileContent(target), failure == Failure::None ? route.body : QByteArray("older"));
    // No temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
             QStringList{QStringLiteral("databases7.zip")});
    // The last progress step must report both the received and the total count equal to the body
    // size.
    if (failure == Failure::None && !route.body.isEmpty()) {
        QVERIFY(steps.size() > 1);
        QCOMPARE(steps.last(), qMakePair(qint64(route.body.size()), qint64(route.body.size())));
    }
}

void TestHttpClient::stalledOrSilentServerTimesOut_data() {
    QTest::addColumn<Route>("route");
    Route stalled{200, content(3000), true, -1, 1000, 3000};
    QTest::newRow("body stalls") << stalled;
    Route silent{200, content(10)};
    // The answer comes only after 3000 ms, ten times the 300 ms set below.
    silent.answerDelayMs = 3000;
    QTest::newRow("no answer") << silent;
}

void TestHttpClient::stalledOrSilentServerTimesOut() {
    QFETCH(Route, route);
    LoopbackServer server;
    server.setRoute("GET", QStringLiteral("/f"), route);
    QTemporaryDir dir;
    http::Client client;
    client.setTimeouts({300, 300});
    const http::Reply reply = client.download(server.url(QStringLiteral("/f")),
                                              dir.filePath(QStringLiteral("f")), 1 << 20);
    QCOMPARE(reply.failure, Failure::Timeout);
    // A timed-out download leaves nothing in the directory, not even a partial file.
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TestHttpClient::cancelAbortsTheTransfer() {
    LoopbackServer server;
    server.setRoute("GET", QStringLiteral("/f"), {200, content(40000), true, -1, 1000, 50});
    QTemporaryDir dir;
    http::Client client;
    const http::Reply reply =
        client.download(server.url(QStringLiteral("/f")), dir.filePath(QStringLiteral("f")),
                        1 << 20, [&client](qint64 received, qint64) {
                            // cancel is called from inside the progress callback once 3000 of the
                            // 40000 bytes have arrived; the download must end as Cancelled with
                            // the client no longer busy.
                            if (received >= 3000)
                                client.cancel();
                        });
    QCOMPARE(reply.failure, Failure::Cancelled);
    QVERIFY(!client.busy());
    QVERIFY(QDir(dir.path()).isEmpty());
}

// The server reads the request and closes the connection without an answer. Whether it acted
// on the request nobody knows: the request is reported as failed, never sent a second time
// (a form posted twice, a download started twice).
void TestHttpClient::droppedRequestIsNotSentAgain_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("way"); // "" straight, "reused" on a connection an earlier request
                                      // kept open, "proxy" through a proxy that first asks for a
                                      // password, "redirect" after a redirect that keeps the method
    const QByteArray post = "POST";
    const QByteArray get = "GET";
    QTest::newRow("form post") << post << "";
    QTest::newRow("form post, connection kept alive") << post << "reused";
    QTest::newRow("form post through a proxy") << post << "proxy";
    QTest::newRow("form post, redirected") << post << "redirect";
    QTest::newRow("download") << get << "";
    QTest::newRow("download, connection kept alive") << get << "reused";
    QTest::newRow("download through a proxy") << get << "proxy";
    QTest::newRow("download, redirected") << get << "redirect";
}

void TestHttpClient::droppedRequestIsNotSentAgain() {
    QFETCH(QByteArray, method);
    QFETCH(QString, way);
    LoopbackServer server;
    LoopbackServer::Route dropped{200, "7.31"};
    dropped.drop = true;
    server.setRoute(method, QStringLiteral("/p"), dropped);
    // /first is used only on the "reused" way, to leave an open connection for the dropped request
    // to travel on.
    server.setRoute("POST", QStringLiteral("/first"), {200, "7.30"});
    // On the "redirect" way, a 307 from /moved points at /p and keeps the method, so the dropped
    // request is the one after the redirect.
    LoopbackServer::Route moved{307, "moved"};
    moved.location = server.url(QStringLiteral("/p")).toEncoded();
    server.setRoute(method, QStringLiteral("/moved"), moved);
    http::Client client;
    client.setTimeouts({5000, 5000});
    QUrl url = server.url(way == QLatin1String("redirect") ? QStringLiteral("/moved")
                                                           : QStringLiteral("/p"));
    // On the "proxy" way, the server acts as a proxy that demands Digest authentication. The URL
    // names another host, so the request reaches the server only through the proxy.
    if (way == QLatin1String("proxy")) {
        server.setProxyAuth(LoopbackServer::ProxyAuth::Digest, QStringLiteral("marie"),
                            QStringLiteral("s3cret"));
        client.setProxy({QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("marie"),
                         QStringLiteral("s3cret")});
        url = QUrl(QStringLiteral("http://update.vintrelo.example/p"));
    }
    if (way == QLatin1String("reused"))
        QVERIFY(client.postForm(server.url(QStringLiteral("/first")), {}).ok());
    QTemporaryDir dir;
    const http::Reply reply =
        method == "POST"
            ? client.postForm(url, {{QStringLiteral("version"), QStringLiteral("7.30")}})
            : client.download(url, dir.filePath(QStringLiteral("f")), 1 << 20);
    QCOMPARE(reply.failure, Failure::Dropped);
    // Every way must end as Dropped and carry an error text.
    QVERIFY(!reply.errorText.isEmpty());
    // Give a second sending the time to arrive, were there one.
    QTest::qWait(300);
    // For each request to /p, this keeps the first six characters of its proxy-authorization
    // header, or an empty array when the header is absent.
    QList<QByteArray> authorizations;
    for (const LoopbackServer::Request& r : server.requests)
        if (r.path == QLatin1String("/p"))
            authorizations << r.headers.value("proxy-authorization").left(6);
    // Through the proxy: asked for a password, then sent once with it.
    QCOMPARE(authorizations, way == QLatin1String("proxy") ? (QList<QByteArray>{"", "Digest"})
                                                           : QList<QByteArray>{""});
}

namespace {

// The certificate of the HTTPS servers, trusted by the client for the test.
const LoopbackCertificate& trustedCertificate() {
    // Made once per run and, when valid, added as a trusted CA to the default SSL configuration,
    // so every client created afterwards accepts the HTTPS servers.
    static const LoopbackCertificate made = [] {
        LoopbackCertificate c = LoopbackCertificate::make();
        if (c.isValid()) {
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            configuration.addCaCertificate(c.certificate);
            QSslConfiguration::setDefaultConfiguration(configuration);
        }
        // An invalid certificate is returned as it is, and redirects then skips every HTTPS row.
        return c;
    }();
    return made;
}

} // namespace

// A redirect is followed to HTTPS, or to plain HTTP on the loopback, never from HTTPS down to
// plain HTTP, and not round and round. One that keeps the method (307) sends the form again, to
// the new address only.
void TestHttpClient::redirects_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("from"); // "http" or "https"
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("to"); // "http", "https", "same" (another path there), "twice" (by
                                     // way of another path there), "round" or an address
    QTest::addColumn<Failure>("failure");
    const QByteArray post = "POST";
    const QByteArray get = "GET";
    QTest::newRow("loopback to loopback, form kept (307)")
        << post << "http" << 307 << "http" << Failure::None;
    QTest::newRow("loopback to loopback, as a GET (302)")
        << post << "http" << 302 << "http" << Failure::None;
    QTest::newRow("another path of the same server")
        << post << "http" << 301 << "same" << Failure::None;
    QTest::newRow("HTTPS to HTTPS, form kept (307)")
        << post << "https" << 307 << "https" << Failure::None;
    QTest::newRow("loopback to HTTPS") << post << "http" << 302 << "https" << Failure::None;
    QTest::newRow("download, loopback to loopback (307)")
        << get << "http" << 307 << "http" << Failure::None;
    QTest::newRow("download, HTTPS to HTTPS (302)")
        << get << "https" << 302 << "https" << Failure::None;
    QTest::newRow("to plain HTTP on another host")
        << post << "http" << 302 << "http://update.vintrelo.example/p" << Failure::Redirect;
    QTest::newRow("download to plain HTTP on another host")
        << get << "https" << 307 << "http://update.vintrelo.example/p" << Failure::Redirect;
    QTest::newRow("HTTPS to plain HTTP on the loopback")
        << post << "https" << 302 << "http" << Failure::Redirect;
    QTest::newRow("to another scheme")
        << post << "http" << 307 << "ftp://127.0.0.1/p" << Failure::Redirect;
    // "twice" goes from /a to /b on the first server, and from there by 302 to /p on the second
    // server.
    QTest::newRow("redirected twice") << post << "http" << 302 << "twice" << Failure::None;
    // "round" goes from /a to /p on the same server, which points back at /a, so the client must
    // stop following.
    QTest::newRow("round and round") << get << "http" << 302 << "round" << Failure::Redirect;
}

void TestHttpClient::redirects() {
    QFETCH(QByteArray, method);
    QFETCH(QString, from);
    QFETCH(int, status);
    QFETCH(QString, to);
    QFETCH(Failure, failure);
    // A row needs TLS when either end is HTTPS, and such rows are skipped without a valid
    // certificate.
    const bool tls = from == QLatin1String("https") || to == QLatin1String("https");
    if (tls && !trustedCertificate().isValid())
        QSKIP("the openssl tool is needed to make the HTTPS server's certificate");
    const auto serve = [](bool secure) {
        return secure ? std::make_unique<LoopbackServer>(trustedCertificate())
                      : std::make_unique<LoopbackServer>();
    };
    const std::unique_ptr<LoopbackServer> first = serve(from == QLatin1String("https"));
    const std::unique_ptr<LoopbackServer> second = serve(to == QLatin1String("https"));
    // answering is the server expected to receive the final request at /p; for "same" and "round"
    // that is the first server.
    LoopbackServer* answering = second.get();
    QUrl target = second->url(QStringLiteral("/p"));
    if (to == QLatin1String("https")) {
        target.setHost(QStringLiteral("localhost")); // another name, still the certificate's
    } else if (to == QLatin1String("same") || to == QLatin1String("round")) {
        answering = first.get();
        target = first->url(QStringLiteral("/p"));
    } else if (to == QLatin1String("twice")) {
        target = first->url(QStringLiteral("/b"));
    } else if (to != QLatin1String("http")) {
        target = QUrl(to);
    }
    LoopbackServer::Route redirect{status, "moved"};
    redirect.location = target.toEncoded();
    first->setRoute(method, QStringLiteral("/a"), redirect);
    // The method the target should see: a 307 keeps it, and the other codes turn it into GET.
    const QByteArray kept = status == 307 ? method : QByteArray("GET");
    if (to == QLatin1String("twice")) {
        LoopbackServer::Route again{302, "moved"};
        again.location = second->url(QStringLiteral("/p")).toEncoded();
        // /b is routed for GET because the 302 to it has already turned the post into a GET.
        first->setRoute("GET", QStringLiteral("/b"), again);
    } else if (to == QLatin1String("round")) {
        LoopbackServer::Route again{302, "moved"};
        // A relative Location back to /a closes the loop.
        again.location = "/a";
        first->setRoute("GET", QStringLiteral("/p"), again);
    } else {
        answering->setRoute(kept, QStringLiteral("/p"), {200, "7.31"});
    }
    // The second server always answers GET /p, so a refused redirect shows as a request count of
    // zero there.
    second->setRoute("GET", QStringLiteral("/p"), {200, "7.31"});

    http::Client client;
    client.setTimeouts({5000, 5000});
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("f"));
    const http::Reply reply =
        method == "POST" ? client.postForm(first->url(QStringLiteral("/a")),
                                           {{QStringLiteral("version"), QStringLiteral("7.30")}})
                         : client.download(first->url(QStringLiteral("/a")), file, 1 << 20);
    QCOMPARE(reply.failure, failure);
    // The request to /a carries the form when posting, whatever happens after it.
    QCOMPARE(first->requests.value(0).body, QByteArray(method == "POST" ? "version=7.30" : ""));
    QList<LoopbackServer::Request> atTarget;
    for (const LoopbackServer::Request& r : answering->requests)
        if (r.path == QLatin1String("/p"))
            atTarget << r;
    if (failure == Failure::None) {
        QCOMPARE(method == "POST" ? reply.body : fileContent(file), QByteArray("7.31"));
        // 307 keeps the method and the form; the others turn a post into a plain GET.
        QCOMPARE(atTarget.size(), 1);
        QCOMPARE(atTarget.first().method, kept);
        QCOMPARE(atTarget.first().body, QByteArray(kept == "POST" ? "version=7.30" : ""));
    } else {
        // A refused redirect's text names the refused host, or contains "times" for the loop.
        QVERIFY2(reply.errorText.contains(to == QLatin1String("round") ? QStringLiteral("times")
                                                                       : target.host()),
                 qPrintable(reply.errorText));
        QCOMPARE(second->requests.size(), 0);
    }
}

void TestHttpClient::proxy_data() {
    QTest::addColumn<LoopbackServer::ProxyAuth>("auth");
    QTest::addColumn<QString>("password");
    QTest::addColumn<Failure>("failure");
    using A = LoopbackServer::ProxyAuth;
    QTest::newRow("basic") << A::Basic << QStringLiteral("s3cret") << Failure::None;
    QTest::newRow("basic, wrong password")
        << A::Basic << QStringLiteral("guess") << Failure::ProxyAuthentication;
    QTest::newRow("digest") << A::Digest << QStringLiteral("s3cret") << Failure::None;
    QTest::newRow("digest, wrong password")
        << A::Digest << QStringLiteral("guess") << Failure::ProxyAuthentication;
    // With no password, the client is given no user name either.
    QTest::newRow("digest, none given") << A::Digest << QString() << Failure::ProxyAuthentication;
}

void TestHttpClient::proxy() {
    QFETCH(LoopbackServer::ProxyAuth, auth);
    QFETCH(QString, password);
    QFETCH(Failure, failure);
    LoopbackServer proxy;
    proxy.setProxyAuth(auth, QStringLiteral("marie"), QStringLiteral("s3cret"));
    proxy.setRoute("POST", QStringLiteral("/clients/vintrelo7.php"), {200, "7.31"});
    http::Client client;
    client.setProxy({QStringLiteral("127.0.0.1"), proxy.port(),
                     password.isEmpty() ? QString() : QStringLiteral("marie"), password});
    client.setTimeouts({5000, 5000});
    // The address names the maker's server; only the proxy is on the loopback.
    const http::Reply reply = client.postForm(
        QUrl(QStringLiteral("http://update.vintrelo.example/clients/vintrelo7.php")),
        {{QStringLiteral("version"), QStringLiteral("7.30")}});
    QCOMPARE(reply.failure, failure);
    // answered counts the requests the proxy served; a refused login leaves it at zero.
    QCOMPARE(proxy.answered, failure == Failure::None ? 1 : 0);
    QVERIFY(!proxy.requests.isEmpty());
    // A request sent through a proxy carries the full URL as its target.
    QVERIFY(proxy.requests.first().target.startsWith("http://update.vintrelo.example/"));
    // The password is sent only once the proxy asks for it.
    QVERIFY(!proxy.requests.first().headers.contains("proxy-authorization"));
    if (failure == Failure::None)
        QCOMPARE(reply.body, QByteArray("7.31"));
}

void TestHttpClient::serverTextsAreShortAndPlain() {
    // Line breaks and tabs each become a single space, and text longer than the limit is cut to
    // it, with three dots appended.
    QCOMPARE(http::plainExcerpt(QStringLiteral("Server\r\nsays\tno"), 200),
             QStringLiteral("Server says no"));
    QCOMPARE(http::plainExcerpt(QString(500, u'x'), 10), QString(10, u'x') + QStringLiteral("..."));
}

QTEST_MAIN(TestHttpClient)
#include "tst_httpclient.moc"
