// The update's HTTP client against a server on the loopback: form posts, HEAD, downloads that
// count only when whole, timeouts, Cancel, and a proxy that asks for Basic or Digest
// authentication.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "loopbackserver.h"
#include "platform/httpclient.h"

using http::Failure;
using Route = LoopbackServer::Route;

Q_DECLARE_METATYPE(http::Failure)
Q_DECLARE_METATYPE(LoopbackServer::Route)
Q_DECLARE_METATYPE(LoopbackServer::ProxyAuth)

namespace {

QByteArray content(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

QByteArray fileContent(const QString& path) {
    QFile f(path);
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
    void proxy_data();
    void proxy();
    void serverTextsAreShortAndPlain();
};

void TestHttpClient::postSendsTheFormAndReadsTheAnswer() {
    LoopbackServer server;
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
    QCOMPARE(sent.body, QByteArray("version=7.30&soft=a%26b%3Dc%20%C3%A9"));
    QCOMPARE(sent.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(sent.headers.value("user-agent"), QByteArray("Vintrelo/7.30"));

    // A server that answers at length is not read to its end.
    QCOMPARE(client.postForm(server.url(QStringLiteral("/long")), {}, 4096).failure,
             Failure::TooLarge);
    // An error page is no answer.
    const http::Reply missing = client.postForm(server.url(QStringLiteral("/nowhere")), {});
    QCOMPARE(missing.failure, Failure::Status);
    QCOMPARE(missing.status, 404);
    QVERIFY(missing.body.isEmpty());
}

void TestHttpClient::head_data() {
    QTest::addColumn<Route>("route");
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<qint64>("length");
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
    server.setRoute("GET", QStringLiteral("/download/databases7.zip"), route);
    http::Client client;
    const http::Reply reply = client.head(server.url(QStringLiteral("/download/databases7.zip")));
    QCOMPARE(reply.failure, failure);
    QCOMPARE(reply.contentLength, length);
    QCOMPARE(server.requests.value(0).method, QByteArray("HEAD"));
}

void TestHttpClient::download_data() {
    QTest::addColumn<Route>("route");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<Failure>("failure");

    const QByteArray body = content(300000);
    QTest::newRow("whole, in pieces")
        << Route{200, body, true, -1, 65536, 5} << qint64(1 << 20) << Failure::None;
    QTest::newRow("empty file") << Route{200, QByteArray()} << qint64(100) << Failure::None;
    Route unannounced{200, body};
    unannounced.announceLength = false;
    QTest::newRow("no length announced") << unannounced << qint64(1 << 20) << Failure::Length;
    Route cutShort{200, body.left(1000)};
    cutShort.announcedLength = body.size();
    QTest::newRow("cut short") << cutShort << qint64(1 << 20) << Failure::Length;
    QTest::newRow("error page") << Route{404, "<html>Not found</html>"} << qint64(1 << 20)
                                << Failure::Status;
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
                            if (received >= 3000)
                                client.cancel();
                        });
    QCOMPARE(reply.failure, Failure::Cancelled);
    QVERIFY(!client.busy());
    QVERIFY(QDir(dir.path()).isEmpty());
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
    QCOMPARE(proxy.answered, failure == Failure::None ? 1 : 0);
    QVERIFY(!proxy.requests.isEmpty());
    QVERIFY(proxy.requests.first().target.startsWith("http://update.vintrelo.example/"));
    // The password is sent only once the proxy asks for it.
    QVERIFY(!proxy.requests.first().headers.contains("proxy-authorization"));
    if (failure == Failure::None)
        QCOMPARE(reply.body, QByteArray("7.31"));
}

void TestHttpClient::serverTextsAreShortAndPlain() {
    QCOMPARE(http::plainExcerpt(QStringLiteral("Server\r\nsays\tno"), 200),
             QStringLiteral("Server says no"));
    QCOMPARE(http::plainExcerpt(QString(500, u'x'), 10), QString(10, u'x') + QStringLiteral("..."));
}

QTEST_MAIN(TestHttpClient)
#include "tst_httpclient.moc"
