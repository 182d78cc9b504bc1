// The internet update against a server on the loopback: the version check in both languages and
// when it fails, Cancel during a slow answer, the reference data downloaded, checked and merged
// (twice: the same database), a newer program handed to the installer before the reference
// data, and packages that are refused (tampered, another key, no signature, unsafe member).
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include "base/Uglobale.h"
#include "database/Udata.h"
#include "database/database.h"
#include "database/schema.h"
#include "loopbackserver.h"
#include "maintenance/Umiseajour.h"
#include "maintenance/miseajourflow.h"
#include "maintenance/updatekey.h"
#include "platform/headerlist.h"
#include "platform/registry.h"
#include "platform/signature.h"
#include "platform/ziparchive.h"
#include "testcellar.h"
#include "testenv.h"
#include "userhand.h"

namespace {

// Registry path shared by the window and these helpers: UpdateServer points the window at a
// server, Databases holds the installed reference version, and DateCheck holds the day of the last
// successful check.
const QString softwareKey = QStringLiteral("Software\\Vintrelo\\Software");
// Download path of the reference data package. publish serves it with a .sig file beside it, and
// fetched reports whether the window asked for it.
const QString referencePackage = QStringLiteral("/download/databases7.zip");
// Download path of the program package. newerProgramFirst publishes only this one, to show that
// the program is handled before the reference data.
const QString programPackage = QStringLiteral("/download/vintrelo7_new.zip");

// One key pair for the whole run. It is generated on the first call and kept in a function-local
// static, so the public half given to setTrustedUpdateKey matches the secret half that signs every
// accepted package.
signature::KeyPair& testKey() {
    static signature::KeyPair key = signature::generateKeyPair();
    return key;
}

// Returns an empty array when the file cannot be opened, so a missing file compares unequal to any
// expected contents.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns an empty string when the key cannot be opened. The tests use it to read which reference
// version the window recorded.
QString setting(const QString& name) {
    registry::Key key;
    return key.open(softwareKey, false) ? key.readString(name) : QString();
}

// The stored binary value is decoded to a day count and then to a date. If any step finds nothing,
// the result is a null QDate, which differs from both dates the tests expect.
QDate dateCheck() {
    registry::Key key;
    if (!key.open(softwareKey, false))
        return {};
    const auto raw = key.readBinary(QStringLiteral("DateCheck"));
    const auto days = raw ? registry::decodeDayCount(*raw) : std::nullopt;
    return days ? registry::dateFromDayCount(*days) : QDate();
}

// A reference database as the maker publishes it (French words).
QString makeReferenceDatabase(const QString& folder) {
    // The schema comes from the program's own creationStatements, so the tables match those the
    // merge reads. The file is created in the folder given, outside the user's database folder.
    const QString path = QDir(folder).filePath(QStringLiteral("vintrelo_ref.fdb"));
    fb::ConnectionParams p;
    p.path = path;
    p.user = database_user;
    p.password = database_password;
    p.charset.clear();
    fb::Attachment a = fb::Attachment::create(p);
    {
        // The creation statements are committed in their own transaction before a second
        // transaction inserts the rows.
        fb::Transaction tr(a);
        for (const QString& s : creationStatements())
            fb::executeImmediate(tr, s);
        tr.commit();
    }
    fb::Transaction tr(a);
    // Each insert is prepared, bound positionally from the list and run in the shared transaction.
    // Nothing is kept until the final commit.
    const auto run = [&tr](const QString& sql, const QVariantList& values) {
        fb::Statement st(tr, sql);
        st.bindAll(values);
        st.execute();
    };
    // Orange carries a trailing space. referenceDataMerged later expects exactly one row equal to
    // Orange after two merges.
    for (const char* c : {"Rouge", "Blanc", "Orange "})
        run(QStringLiteral("INSERT INTO VTRO_COLOUR (COULEUR) VALUES (?)"), {c});
    run(QStringLiteral("INSERT INTO VTRO_NOTE (NOTE) VALUES (?)"), {"Exceptionnel"});
    run(QStringLiteral("INSERT INTO VTRO_FORMAT (FORMAT) VALUES (?)"), {"Réhoboam"});
    run(QStringLiteral("INSERT INTO VTRO_REGION (PAYS, REGION) VALUES (?, ?)"),
        {"France", "Savoie Haute"});
    // The red Bordeaux maturity of 12 collides with the user's own value of 8, added in
    // referenceDataMerged. The white Alsace maturity of 4 is new to the user's table.
    run(QStringLiteral(
            "INSERT INTO VTRO_MATURE (COULEUR, PAYS, REGION, MATURITE) VALUES (?,?,?,?)"),
        {"Rouge", "France", "Bordeaux", 12});
    run(QStringLiteral(
            "INSERT INTO VTRO_MATURE (COULEUR, PAYS, REGION, MATURITE) VALUES (?,?,?,?)"),
        {"Blanc", "France", "Alsace", 4});
    const QString appellation = QStringLiteral(
        "INSERT INTO VTRO_APPELLATION (CLE, PAYS, REGION, APPELLATION, COULEUR, TEMPERATURE_FR, "
        "GARDE_FR, TEMPERATURE_US, GARDE_US, MILLESIME, METS_FR, METS_US) VALUES "
        "(?,?,?,?,?,?,?,?,?,?,?,?)");
    // Pauillac comes with three rated vintages (1990 rated 19) and two dishes. The merge test
    // checks that the user's 1990 rating wins and that the other years and the cheese dish are
    // added.
    run(appellation, {1, "France", "Bordeaux", "Pauillac", "Rouge", "16-18 °C", "10 à 20 ans",
                      "61-64 °F", "10 to 20 years", "1990,19\r\n2000,18\r\n2005,17\r\n",
                      "Plats  :Agneau rôti\r\nFromage:Comté\r\n", "Courses:Roast lamb\r\n"});
    // The user has no Margaux, so the merge must add this row whole, with its colour in the user's
    // language.
    run(appellation, {2, "France", "Bordeaux", "Margaux", "Rouge", "17 °C", "15 ans", "63 °F",
                      "15 years", "2010,18\r\n", "Plats  :Canard\r\n", "Courses:Duck\r\n"});
    tr.commit();
    return path;
}

// Zips the members and signs the archive with `key`; returns the archive and its signature.
QPair<QByteArray, QByteArray> package(const QList<QPair<QString, QByteArray>>& members,
                                      const QByteArray& secretKey) {
    // The archive is written in a temporary folder that is removed on return, so its bytes and
    // signature are both taken before then.
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("p.zip"));
    ziparchive::Writer writer(zip);
    for (const auto& [name, bytes] : members)
        writer.addData(name, bytes);
    // If closing the archive fails, the result is two empty arrays.
    if (!writer.close())
        return {};
    // The signature is computed over the same file whose bytes are returned next to it, so the two
    // agree until a test alters the bytes.
    return {readAll(zip), signature::signFile(zip, secretKey)};
}

// Loopback HTTP server for one test. UpdateServer points at it, it answers the two version posts,
// and its request log lets tests check bodies and downloads.
struct Server {
    LoopbackServer http;
    Server(const QByteArray& program, const QByteArray& base) {
        // The program version and the reference version are separate POST routes. The window posts
        // the program version first, because check reads the program body in request 0 and the
        // reference body in request 1.
        http.setRoute("POST", QStringLiteral("/clients/vintrelo7.php"), {200, program});
        http.setRoute("POST", QStringLiteral("/clients/vintrelo7_base.php"), {200, base});
        registry::Key key;
        // A plain http address is accepted here only because it is on the loopback, as
        // serverAddress shows.
        key.open(softwareKey, true);
        key.writeString(QStringLiteral("UpdateServer"), http.url().toString());
    }
    // With withSignature false, no .sig file is served, which refusedPackage expects to be
    // refused.
    void publish(const QString& path, const QPair<QByteArray, QByteArray>& signedPackage,
                 bool withSignature = true) {
        http.setFile(path, signedPackage.first);
        if (withSignature)
            http.setFile(path + QStringLiteral(".sig"), signedPackage.second);
    }
    // Returns true once any GET for the path is logged. A POST to the same path does not count.
    bool fetched(const QString& path) const {
        for (const LoopbackServer::Request& r : http.requests)
            if (r.method == "GET" && r.path == path)
                return true;
        return false;
    }
};

// Installed versions as the window compares them.
void installed(const QString& base) {
    // The window reads program 7 release 30 as 7.30 when it compares and posts versions.
    version_num = QStringLiteral("7");
    release_num = QStringLiteral("30");
    version_base = base;
    registry::Key key;
    key.open(softwareKey, true);
    key.writeString(QStringLiteral("Databases"), base);
    // The global and the DateCheck value are set together to a fixed earlier date. A successful
    // check replaces it with today, and a failed or cancelled one leaves it, which is what the
    // tests compare.
    date_check = QDate(2020, 1, 1);
    key.writeBinary(QStringLiteral("DateCheck"),
                    registry::encodeDayCount(registry::dayCountFromDate(date_check)));
}

// Window whose outside effects are replaced. The connection is always reported up, installing a
// package records its path and returns installerTakes, and ending the program only counts the
// call.
struct Window {
    TForm_miseajour form;
    QStringList installedPackages;
    int ended = 0;
    bool installerTakes = true;
    Window() {
        form.connectionAvailable = [] { return true; };
        // The lambda captures this, so the form's callback relies on the Window staying where it
        // was built.
        form.installPackage = [this](const QString& p) {
            installedPackages << p;
            return installerTakes;
        };
        form.endProgram = [this] { ++ended; };
    }
};

// Every row of the reference tables, to compare a database before and after.
QStringList referenceTables() {
    // Each query has a fixed ORDER BY, so two calls on unchanged data return equal lists.
    // Comparing a list taken before a run with one taken after shows whether anything was merged.
    return rows(QStringLiteral("SELECT PAYS, REGION, APPELLATION, COULEUR, TEMPERATURE_FR, "
                               "GARDE_FR, TEMPERATURE_US, GARDE_US, MILLESIME, METS_FR, METS_US "
                               "FROM VTRO_APPELLATION ORDER BY APPELLATION, COULEUR")) +
           rows(QStringLiteral(
               "SELECT COULEUR, PAYS, REGION, MATURITE FROM VTRO_MATURE ORDER BY 1, 2, 3")) +
           column(QStringLiteral("SELECT COULEUR FROM VTRO_COLOUR ORDER BY 1")) +
           column(QStringLiteral("SELECT NOTE FROM VTRO_NOTE ORDER BY 1")) +
           column(QStringLiteral("SELECT FORMAT FROM VTRO_FORMAT ORDER BY 1")) +
           rows(QStringLiteral("SELECT PAYS, REGION FROM VTRO_REGION ORDER BY 1, 2"));
}

// Nothing but the database is left in its folder (no package, no extracted file).
QStringList leftInDatabaseFolder() {
    // Hidden entries are listed too, so a leftover download or extracted file would show up even
    // if its name starts with a dot.
    return QDir(database_path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// Each slot builds its own environment and server. Only the key pair and the trusted key set in
// initTestCase last across slots.
class TestMiseajour : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void serverAddress_data();
    void serverAddress();
    void check_data();
    void check();
    void checkFails_data();
    void checkFails();
    void checkThroughProxy();
    void cancelAbortsTheCheck();
    void referenceDataMerged_data();
    void referenceDataMerged();
    void newerProgramFirst_data();
    void newerProgramFirst();
    void refusedPackage_data();
    void refusedPackage();
    void byHand();
};

void TestMiseajour::initTestCase() {
    // Trusting the test key before any slot means a package signed with its secret half passes the
    // signature check, and a package signed with any other key fails.
    setTrustedUpdateKey(testKey().publicKey);
}

void TestMiseajour::cleanupTestCase() {
    // Cleared after the last slot, so the test key is not left trusted.
    setTrustedUpdateKey({});
}

void TestMiseajour::serverAddress_data() {
    QTest::addColumn<QString>("server");
    // An empty server leaves UpdateServer unwritten, so the built-in default is used.
    QTest::addColumn<QString>("expected"); // empty: refused
    QTest::newRow("the maker's, by default")
        << QString() << "https://update.vintrelo.example/clients/vintrelo7.php";
    // The trailing slash in the setting still gives a single slash before the clients path.
    QTest::newRow("https") << "https://mirror.example/vintrelo/"
                           << "https://mirror.example/vintrelo/clients/vintrelo7.php";
    // Plain http is accepted only for the loopback. The next two rows show that the same scheme on
    // another host, and any other scheme, are refused.
    QTest::newRow("http on the loopback") << "http://127.0.0.1:8123"
                                          << "http://127.0.0.1:8123/clients/vintrelo7.php";
    QTest::newRow("http elsewhere") << "http://update.vintrelo.example" << QString();
    QTest::newRow("ftp") << "ftp://update.vintrelo.example" << QString();
}

void TestMiseajour::serverAddress() {
    QFETCH(QString, server);
    QFETCH(QString, expected);
    TestEnv env;
    if (!server.isEmpty()) {
        registry::Key key;
        key.open(softwareKey, true);
        key.writeString(QStringLiteral("UpdateServer"), server);
    }
    QString why;
    // serverUrl joins the program version path to the configured or default base and explains a
    // refusal through why. The last compare ties a non-empty reason to an empty address.
    const QUrl url = update::serverUrl(QString::fromLatin1(update::programVersionPath), &why);
    QCOMPARE(url.toString(), expected);
    QCOMPARE(why.isEmpty(), !expected.isEmpty());
}

void TestMiseajour::check_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QByteArray>("programAnswer");
    QTest::addColumn<QByteArray>("baseAnswer");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("upgrade");
    QTest::addColumn<bool>("dateWritten");
    QTest::addColumn<QString>("status");

    // Equal versions on both lines give no Upgrade button, and DateCheck is rewritten to today
    // because the check succeeded.
    QTest::newRow("both current") << 0 << QByteArray("7.30") << QByteArray("2024.1")
                                  << QStringList{"Vintrelo;7.30;7.30",
                                                 "Base de Données;2024.1;2024.1"}
                                  << false << true
                                  << "Vintrelo et ses bases de données sont à jour";
    // The answers carry CR LF and surrounding spaces, which must be trimmed before comparing.
    // Language 1 gives English labels.
    QTest::newRow("both current, English")
        << 1 << QByteArray("7.30\r\n") << QByteArray(" 2024.1 ")
        << QStringList{"Vintrelo;7.30;7.30", "Database;2024.1;2024.1"} << false << true
        << "Vintrelo and its databases are up to date";
    // A newer program shows Upgrade and leaves DateCheck untouched, so the next start checks
    // again.
    QTest::newRow("program newer")
        << 0 << QByteArray("7.31") << QByteArray("2024.1")
        << QStringList{"Vintrelo;7.30;7.31", "Base de Données;2024.1;2024.1"} << true << false
        << "Une nouvelle version est disponible : cliquez sur Mise à jour";
    QTest::newRow("reference newer, English")
        << 1 << QByteArray("7.30") << QByteArray("2025.2")
        << QStringList{"Vintrelo;7.30;7.30", "Database;2024.1;2025.2"} << true << false
        << "A newer version is available: click Upgrade";
    // An answer that is not a version keeps the installed version on both sides of the program
    // line. The status reports the failure without a warning, as check asserts for every row.
    QTest::newRow("answer without a version")
        << 1 << QByteArray("<b>maintenance</b>") << QByteArray("2024.1")
        << QStringList{"Vintrelo;7.30;7.30", "Database;2024.1;2024.1"} << false << false
        << "Checking last version failure";
    // An empty program answer drops the program line altogether and uses different failure wording
    // from an unreadable answer.
    QTest::newRow("empty answer") << 1 << QByteArray() << QByteArray("2024.1")
                                  << QStringList{"Database;2024.1;2024.1"} << false << false
                                  << "Checking of last version number failure";
}

void TestMiseajour::check() {
    QFETCH(int, language);
    QFETCH(QByteArray, programAnswer);
    QFETCH(QByteArray, baseAnswer);
    QFETCH(QStringList, lines);
    QFETCH(bool, upgrade);
    QFETCH(bool, dateWritten);
    QFETCH(QString, status);
    TestEnv env;
    // anglais selects the language of labels and status: 0 for French, 1 for English.
    anglais = language;
    installed(QStringLiteral("2024.1"));
    Server server(programAnswer, baseAnswer);
    Window w;
    // verification returns only after both answers are handled, because everything below reads its
    // results right away.
    w.form.verification();

    QCOMPARE(w.form.versionLines(), lines);
    QCOMPARE(w.form.upgradeButton->isVisibleTo(&w.form), upgrade);
    QCOMPARE(w.form.statusText(), status);
    // The date is today when the check succeeded, otherwise the earlier date that installed wrote.
    QCOMPARE(dateCheck(), dateWritten ? QDate::currentDate() : QDate(2020, 1, 1));
    // The global must follow the stored value in both cases.
    QCOMPARE(date_check, dateCheck());
    QVERIFY(env.sink.warnings.empty());
    // The installed versions went to the server.
    QCOMPARE(server.http.requests.value(0).body, QByteArray("version=7.30"));
    // The reference post also sends the program version as soft.
    QCOMPARE(server.http.requests.value(1).body, QByteArray("version=2024.1&soft=7.30"));
    // A screenshot is saved only for rows that show Upgrade, named by language.
    if (upgrade)
        saveShot(w.form, language == 1 ? QStringLiteral("update-en") : QStringLiteral("update-fr"));
}

void TestMiseajour::checkFails_data() {
    QTest::addColumn<QString>("server"); // "closed": nobody listens; else the failing path
    QTest::addColumn<QString>("answer"); // "error page", "redirect" elsewhere, "drop"
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("warning");
    // A 404 on the program post stops before the reference post, giving one request. A 404 on the
    // reference post comes after both, giving two.
    QTest::newRow("program answer is an error page") << "/clients/vintrelo7.php"
                                                     << "error page" << 1 << "l'erreur 404";
    QTest::newRow("reference answer is an error page") << "/clients/vintrelo7_base.php"
                                                       << "error page" << 2 << "l'erreur 404";
    // Nothing listens, so the server's log stays empty.
    QTest::newRow("nobody listens") << "closed" << QString() << 0 << "Erreur de connexion";
    // A redirect to plain HTTP elsewhere is not followed, and says where it led.
    QTest::newRow("program request redirected to plain HTTP elsewhere")
        << "/clients/vintrelo7.php"
        << "redirect" << 1 << "renvoie vers http://update.vintrelo.example/clients/vintrelo7.php";
    // The server may have acted on a form it dropped: it is not posted again.
    QTest::newRow("reference request dropped")
        << "/clients/vintrelo7_base.php"
        << "drop" << 2 << "n'a pas été envoyée une seconde fois";
}

void TestMiseajour::checkFails() {
    QFETCH(QString, server);
    QFETCH(QString, answer);
    QFETCH(int, requests);
    QFETCH(QString, warning);
    TestEnv env;
    installed(QStringLiteral("2024.1"));
    // Both routes answer newer versions, so any success would show Upgrade. The final check that
    // Upgrade is hidden proves every row failed.
    Server s("7.31", "2025.1");
    if (server == QLatin1String("closed")) {
        // Listening and then closing at once yields a loopback port that refuses connections.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        const quint16 port = closed.serverPort();
        closed.close();
        registry::Key key;
        key.open(softwareKey, true);
        key.writeString(QStringLiteral("UpdateServer"),
                        QStringLiteral("http://127.0.0.1:%1").arg(port));
    } else if (answer == QLatin1String("redirect")) {
        // The 302 points at plain http on another host. The window must not follow it and must
        // name that address in its warning.
        LoopbackServer::Route moved{302, "moved"};
        moved.location = "http://update.vintrelo.example" + server.toUtf8();
        s.http.setRoute("POST", server, moved);
    } else if (answer == QLatin1String("drop")) {
        LoopbackServer::Route dropped{200, "2025.1"};
        // drop makes the reference route fail after the form was received. The window must warn
        // rather than post the form a second time.
        dropped.drop = true;
        s.http.setRoute("POST", server, dropped);
    } else {
        // Every remaining row answers its path with a 404 page, which the warning reports by its
        // code.
        s.http.setRoute("POST", server, {404, "<html>Not found</html>"});
    }
    Window w;
    w.form.verification();
    // The failure is told; the week is not started again, so the next start checks again.
    QCOMPARE(env.sink.warnings.size(), size_t(1));
    QVERIFY2(env.sink.lastWarning().contains(warning), qPrintable(env.sink.lastWarning()));
    // Every failure row shows this same status.
    QCOMPARE(w.form.statusText(), QStringLiteral("Le port http est bloqué"));
    QCOMPARE(dateCheck(), QDate(2020, 1, 1));
    QTest::qWait(200); // a second sending, were there one
    // The count is read after the wait, so a post sent again late would raise it above the row's
    // value.
    QCOMPARE(s.http.requests.size(), requests);
    QVERIFY(!w.form.upgradeButton->isVisibleTo(&w.form));
}

void TestMiseajour::checkThroughProxy() {
    TestEnv env;
    installed(QStringLiteral("2024.1"));
    Server server("7.30", "2024.1");
    // The loopback server also acts as a proxy demanding Digest credentials. The proxy globals
    // below point the window at it with the matching user and password.
    server.http.setProxyAuth(LoopbackServer::ProxyAuth::Digest, QStringLiteral("marie"),
                             QStringLiteral("s3cret"));
    proxy_address = QStringLiteral("127.0.0.1");
    proxy_port = QString::number(server.http.port());
    proxy_user = QStringLiteral("marie");
    proxy_password = QStringLiteral("s3cret");
    Window w;
    w.form.verification();
    QVERIFY(env.sink.warnings.empty());
    QCOMPARE(w.form.versionLines().size(), 2);
    // Two answers means both version posts reached their routes through the proxy.
    QCOMPARE(server.http.answered, 2);
    // The last request carried a Digest proxy authorization, so the window answered the challenge.
    QVERIFY(server.http.requests.last().headers.value("proxy-authorization").startsWith("Digest"));
}

void TestMiseajour::cancelAbortsTheCheck() {
    TestEnv env;
    installed(QStringLiteral("2024.1"));
    Server server("7.31", "2025.1");
    LoopbackServer::Route slow{200, "7.31"};
    // A minute-long delay keeps the program post waiting far longer than the test runs, so only
    // the Cancel click can end it.
    slow.answerDelayMs = 60000;
    server.http.setRoute("POST", QStringLiteral("/clients/vintrelo7.php"), slow);
    Window w;
    // Cancelled while the request waits for its answer: the click comes from a timer, which
    // also runs while the window waits, once the server holds the request (on a busy machine a
    // click after a fixed delay could come before the request was even sent).
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &w.form, [&] {
        if (!server.http.requests.isEmpty()) {
            poll.stop();
            w.form.cancelButton->click();
        }
    });
    // The timer checks every 20 ms for the held request. show starts the check, and the timer also
    // fires while the window waits.
    poll.start(20);
    w.form.show();
    // The window is hidden first. busy must then clear, so the aborted request is fully wound down
    // before the checks below.
    QTRY_VERIFY(!w.form.isVisible());
    QTRY_VERIFY(!w.form.busy());
    // Cancelled, not failed: no message, no second request, the week not started again.
    QVERIFY2(env.sink.warnings.empty(), qPrintable(env.sink.lastWarning()));
    // Exactly one request was made: the reference post was never sent.
    QCOMPARE(server.http.requests.size(), 1);
    QCOMPARE(dateCheck(), QDate(2020, 1, 1));
    // Cancel closes the dialog as a rejection.
    QCOMPARE(w.form.result(), int(QDialog::Rejected));
}

void TestMiseajour::referenceDataMerged_data() {
    QTest::addColumn<int>("language");
    QTest::newRow("French") << 0;
    QTest::newRow("English") << 1;
}

void TestMiseajour::referenceDataMerged() {
    QFETCH(int, language);
    // TestCellar supplies the user's database, which check_database must accept before user rows
    // are added.
    TestCellar cellar;
    anglais = language;
    QVERIFY(check_database());
    // Colours are stored in the user's language, so the expected colour differs between the two
    // rows.
    const QString red = language == 1 ? QStringLiteral("Red") : QStringLiteral("Rouge");
    // The user's Pauillac: a temperature of their own, no keeping time, 1990 rated 15, a dish
    // the reference also lists with other spacing.
    addRow(Datamodule1->base_appellation, {{"PAYS", "France"},
                                           {"REGION", "Bordeaux"},
                                           {"APPELLATION", "Pauillac"},
                                           {"COULEUR", red},
                                           {"TEMPERATURE_FR", "15 °C"},
                                           {"GARDE_FR", ""},
                                           {"MILLESIME", "1990,15\r\n"},
                                           {"METS_FR", "  Plats  :Agneau rôti  \r\n"}});
    // The user's red Bordeaux maturity is 8, against the reference's 12.
    addRow(Datamodule1->base_mature,
           {{"COULEUR", red}, {"PAYS", "France"}, {"REGION", "Bordeaux"}, {"MATURITE", 8}});
    // An installed version of 2024.1 against the server's 2025.1 makes Upgrade appear.
    installed(QStringLiteral("2024.1"));

    QTemporaryDir publisher;
    // The package holds only the reference database and is signed with the trusted secret.
    const QPair<QByteArray, QByteArray> signedPackage = package(
        {{QStringLiteral("vintrelo_ref.fdb"), readAll(makeReferenceDatabase(publisher.path()))}},
        testKey().secretKey);
    Server server("7.30", "2025.1");
    server.publish(referencePackage, signedPackage);

    QStringList afterFirst;
    // Two full runs against the same package must leave identical tables, which shows that the
    // second merge adds nothing.
    for (int run = 0; run < 2; ++run) {
        if (run == 1) {
            // The same package again, as after a merge whose end was not recorded.
            installed(QStringLiteral("2024.1"));
        }
        Window w;
        w.form.verification();
        QVERIFY(w.form.upgradeButton->isVisibleTo(&w.form));
        // LMDShapeButton1Click is the Upgrade action. It downloads and merges the reference
        // package, then records the new version in the list, the registry and version_base.
        w.form.LMDShapeButton1Click();
        QVERIFY2(cellar.env.sink.warnings.empty(), qPrintable(cellar.env.sink.lastWarning()));
        QCOMPARE(w.form.statusText(), language == 1
                                          ? QStringLiteral("Databases update done")
                                          : QStringLiteral("Mise à jour effectuée avec succès"));
        QVERIFY(!w.form.upgradeButton->isVisibleTo(&w.form));
        // The second version line holds the name, the installed version and the available version.
        // Its installed field now shows the server's version.
        QCOMPARE(w.form.versionLines().value(1).section(u';', 1, 1), QStringLiteral("2025.1"));
        QCOMPARE(setting(QStringLiteral("Databases")), QStringLiteral("2025.1"));
        QCOMPARE(version_base, QStringLiteral("2025.1"));
        // No program package was handed over, because the program was current.
        QVERIFY(w.installedPackages.isEmpty());
        // The downloaded archive and the extracted reference file are both gone after the merge.
        QCOMPARE(leftInDatabaseFolder(), QStringList{QStringLiteral("vintrelo.fdb")});
        if (run == 0)
            afterFirst = referenceTables();
        else
            QCOMPARE(referenceTables(), afterFirst);
    }

    const QString pauillac =
        QStringLiteral("SELECT TEMPERATURE_FR, GARDE_FR, TEMPERATURE_US, MILLESIME, METS_FR FROM "
                       "VTRO_APPELLATION WHERE APPELLATION = 'Pauillac'");
    // For Pauillac, the user's 15 °C is kept over 16-18 °C, and the empty keeping time is filled
    // from the reference. The missing US temperature is added, and vintages are combined newest
    // first with the user's 1990 rating of 15 kept over 19.
    QCOMPARE(rows(pauillac).value(0).section(u'|', 0, 3),
             QStringLiteral("15 °C|10 à 20 ans|61-64 °F|2005,17\r\n2000,18\r\n1990,15"));
    // The dish the user has, with other spacing around it, is not added twice.
    const QString dishes = rows(pauillac).value(0).section(u'|', 4);
    // The user's dish has extra spaces around it, yet it must appear only once after two merges.
    QCOMPARE(dishes.count(QStringLiteral("Agneau rôti")), 1);
    QVERIFY(dishes.contains(QStringLiteral("Fromage:Comté")));
    // Margaux came only from the reference, and its colour is stored as the user's word for red.
    QCOMPARE(column(QStringLiteral("SELECT COULEUR FROM VTRO_APPELLATION WHERE APPELLATION = "
                                   "'Margaux'")),
             QStringList{red});
    // The user's maturity stays; the missing one is added.
    QCOMPARE(rows(QStringLiteral("SELECT REGION, MATURITE FROM VTRO_MATURE ORDER BY REGION")),
             (QStringList{"Alsace|4", "Bordeaux|8"}));
    // The table and column names are placed in the text, and the value is bound as a parameter.
    const auto times = [](const char* table, const char* column, const QString& value) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                          .arg(QLatin1String(table), QLatin1String(column)),
                      {value})
            .toInt();
    };
    // Exactly one Orange row remains after two merges, although the reference wrote it with a
    // trailing space.
    QCOMPARE(times("VTRO_COLOUR", "COULEUR", QStringLiteral("Orange")), 1);
    // Red, in the user's language, appears once in either language after two merges.
    QCOMPARE(times("VTRO_COLOUR", "COULEUR", red), 1);
    QCOMPARE(times("VTRO_NOTE", "NOTE", QStringLiteral("Exceptionnel")), 1);
    QCOMPARE(times("VTRO_FORMAT", "FORMAT", QStringLiteral("Réhoboam")), 1);
    QCOMPARE(times("VTRO_REGION", "REGION", QStringLiteral("Savoie Haute")), 1);
}

void TestMiseajour::newerProgramFirst_data() {
    QTest::addColumn<bool>("installerTakes");
    QTest::newRow("the installer takes the package") << true;
    QTest::newRow("no installer") << false;
}

void TestMiseajour::newerProgramFirst() {
    QFETCH(bool, installerTakes);
    TestCellar cellar;
    QVERIFY(check_database());
    installed(QStringLiteral("2024.1"));
    // These bytes are compared exactly with the file the window saves.
    const QByteArray deb = "!<arch>\ndebian-binary   the new program";
    Server server("7.31", "2025.1");
    // Only the program package is published. The later check that the reference package was never
    // fetched shows the window stopped after the program.
    server.publish(programPackage,
                   package({{QStringLiteral("vintrelo.deb"), deb}}, testKey().secretKey));
    // The snapshot taken before the run proves later that no reference data was merged.
    const QStringList before = referenceTables();

    Window w;
    w.installerTakes = installerTakes;
    w.form.verification();
    w.form.LMDShapeButton1Click();

    // The kept file is named with the program version from the answer, 7.31, and placed in the
    // database folder.
    const QString kept = QDir(database_path).filePath(QStringLiteral("vintrelo-7.31.deb"));
    // Both rows hand the same path to the installer, whether or not it takes the package.
    QCOMPARE(w.installedPackages, QStringList{kept});
    QCOMPARE(readAll(kept), deb);
    // Installed or not, the reference data waits for the new program.
    QVERIFY(!server.fetched(referencePackage));
    QCOMPARE(referenceTables(), before);
    QCOMPARE(setting(QStringLiteral("Databases")), QStringLiteral("2024.1"));
    // The program is ended only when the installer takes the package.
    QCOMPARE(w.ended, installerTakes ? 1 : 0);
    QCOMPARE(cellar.env.sink.warnings.size(), size_t(1));
    // With no installer, the single warning names the kept file, so the user can install it by
    // hand.
    if (installerTakes)
        QCOMPARE(cellar.env.sink.lastWarning(), QStringLiteral("La mise à jour va s'effectuer"));
    else
        QVERIFY(cellar.env.sink.lastWarning().contains(kept));
    // The program package stays beside the database in both rows.
    QCOMPARE(leftInDatabaseFolder(),
             (QStringList{QStringLiteral("vintrelo-7.31.deb"), QStringLiteral("vintrelo.fdb")}));
}

void TestMiseajour::refusedPackage_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");
    // The three signature failures share one message. The last three rows are signed correctly and
    // are refused for their contents.
    QTest::newRow("a byte changed") << "byte"
                                    << "authentifié";
    QTest::newRow("signed by another key") << "key"
                                           << "authentifié";
    QTest::newRow("no signature") << "nosig"
                                  << "authentifié";
    QTest::newRow("a member named ../x") << "escape"
                                         << "« ../x » sortirait du dossier";
    QTest::newRow("no reference database") << "missing"
                                           << "il ne contient pas « vintrelo_ref.fdb »";
    QTest::newRow("not an archive") << "garbage"
                                    << "ce n'est pas une archive lisible";
}

void TestMiseajour::refusedPackage() {
    QFETCH(QString, damage);
    QFETCH(QString, message);
    TestCellar cellar;
    QVERIFY(check_database());
    installed(QStringLiteral("2024.1"));
    QTemporaryDir publisher;
    const QByteArray database = readAll(makeReferenceDatabase(publisher.path()));
    QList<QPair<QString, QByteArray>> members{{QStringLiteral("vintrelo_ref.fdb"), database}};
    if (damage == QLatin1String("escape"))
        members << qMakePair(QStringLiteral("../x"), QByteArray("outside"));
    if (damage == QLatin1String("missing"))
        members = {{QStringLiteral("readme.txt"), QByteArray("nothing")}};
    QPair<QByteArray, QByteArray> p =
        package(members, damage == QLatin1String("key") ? signature::generateKeyPair().secretKey
                                                        : testKey().secretKey);
    if (damage == QLatin1String("byte"))
        p.first[p.first.size() / 2] = char(p.first[p.first.size() / 2] ^ 1);
    // Plain text is signed with the trusted key, so the signature check passes and the archive
    // reader must refuse it.
    if (damage == QLatin1String("garbage")) {
        QTemporaryFile junk;
        QVERIFY(junk.open());
        junk.write("this is no archive");
        junk.close();
        p = {readAll(junk.fileName()), signature::signFile(junk.fileName(), testKey().secretKey)};
    }
    Server server("7.30", "2025.1");
    // Only the nosig row is served without a .sig file.
    server.publish(referencePackage, p, damage != QLatin1String("nosig"));
    const QStringList before = referenceTables();

    Window w;
    w.form.verification();
    w.form.LMDShapeButton1Click();
    QCOMPARE(cellar.env.sink.warnings.size(), size_t(1));
    QVERIFY2(cellar.env.sink.lastWarning().contains(message),
             qPrintable(cellar.env.sink.lastWarning()));
    // Every refusal ends in this same status after its specific warning.
    QCOMPARE(w.form.statusText(), QStringLiteral("Problème dans le téléchargement des bases"));
    // Nothing extracted, nothing merged, nothing recorded; the download is gone.
    QCOMPARE(leftInDatabaseFolder(), QStringList{QStringLiteral("vintrelo.fdb")});
    QCOMPARE(referenceTables(), before);
    QCOMPARE(setting(QStringLiteral("Databases")), QStringLiteral("2024.1"));
    // Upgrade stays offered, so the user can try again.
    QVERIFY(w.form.upgradeButton->isVisibleTo(&w.form));
}

// The window as a person uses it: offline, it asks whether to connect (Yes); it asks the server
// for both versions and lists them; Upgrade merges the newer reference data; Cancel closes.
void TestMiseajour::byHand() {
    TestCellar cellar;
    QVERIFY(check_database());
    installed(QStringLiteral("2024.1"));
    QTemporaryDir publisher;
    Server server("7.30", "2025.1");
    server.publish(referencePackage, package({{QStringLiteral("vintrelo_ref.fdb"),
                                               readAll(makeReferenceDatabase(publisher.path()))}},
                                             testKey().secretKey));
    Window w;
    // Reporting no connection makes the window ask whether to connect. The queued true answers
    // Yes, so the check goes on.
    w.form.connectionAvailable = [] { return false; };
    cellar.env.sink.answers = {true};

    QVERIFY(userhand::showWindow(&w.form));
    QWidget* upgrade = nullptr;
    // QTRY polls until the check has finished and shown Upgrade under its French label.
    QTRY_VERIFY((upgrade = userhand::buttonShowing(&w.form, QStringLiteral("Mise à jour"))) !=
                nullptr);
    QCOMPARE(cellar.env.sink.questions,
             std::vector<QString>{QStringLiteral("Vous n'êtes pas connecté à internet. Voulez "
                                                 "vous lancer la connexion ?")});
    QCOMPARE(server.http.requests.value(0).body, QByteArray("version=7.30"));
    QCOMPARE(server.http.requests.value(1).body, QByteArray("version=2024.1&soft=7.30"));
    // Each list line joins name, installed version and available version with bars.
    QCOMPARE(w.form.list_version->lineText(1), QStringLiteral("Base de Données|2024.1|2025.1"));

    QVERIFY(userhand::click(upgrade));
    QCOMPARE(w.form.statusText(), QStringLiteral("Mise à jour effectuée avec succès"));
    // Upgrade hides once the reference data is current.
    QVERIFY(!upgrade->isVisible());
    QCOMPARE(w.form.list_version->lineText(1), QStringLiteral("Base de Données|2025.1|2025.1"));
    QCOMPARE(setting(QStringLiteral("Databases")), QStringLiteral("2025.1"));
    QCOMPARE(column(QStringLiteral("SELECT APPELLATION FROM VTRO_APPELLATION WHERE APPELLATION "
                                   "IN ('Pauillac', 'Margaux') ORDER BY 1")),
             (QStringList{QStringLiteral("Margaux"), QStringLiteral("Pauillac")}));
    QVERIFY2(cellar.env.sink.warnings.empty(), qPrintable(cellar.env.sink.lastWarning()));

    // Cancel, found by its French label, closes the window.
    QVERIFY(userhand::click(userhand::buttonShowing(&w.form, QStringLiteral("Annuler"))));
    QVERIFY(!w.form.isVisible());
}

// QTEST_MAIN creates the application object the widgets need and runs every private slot in order.
QTEST_MAIN(TestMiseajour)
#include "tst_miseajour.moc"
