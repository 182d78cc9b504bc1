/*
 * Works out the update server's addresses, the proxy from the options and the checks on a
 * downloaded package for the internet update. serverUrl takes the address from serverAddress,
 * refuses it unless http::isAllowedAddress accepts it, and appends a server path.
 * proxyFromSettings reads the global proxy options, treating "None" as not set, and may fill the
 * password from the secret store into the global it came from. openVerifiedPackage checks the
 * detached signature against trustedUpdateKey() before it looks inside the archive, then refuses
 * unsafe member names, extracts the expected members and requires each one, removing the package
 * and its signature in every outcome it returns.
 */
#include "maintenance/miseajourflow.h"

#include <QFile>

#include "base/Uglobale.h"
#include "base/settingsreader.h"
#include "base/vocabulary.h"
#include "maintenance/updatekey.h"
#include "platform/registry.h"
#include "platform/secretstore.h"
#include "platform/signature.h"

namespace update {

namespace {

// The value the options hold for an unset proxy field; isSet treats it the same as blank text.
const QString none = QStringLiteral("None");

bool isSet(const QString& value) {
    return !value.trimmed().isEmpty() && value != none;
}

} // namespace

QString defaultServerAddress() {
    return QStringLiteral("https://update.vintrelo.example");
}

QString serverAddress() {
    registry::Key key;
    if (key.open(QStringLiteral("Software\\Vintrelo\\Software"), false)) {
        // A value that is blank after trimming, like a key that cannot be opened, falls back to
        // defaultServerAddress().
        const QString value = key.readString(QStringLiteral("UpdateServer")).trimmed();
        if (!value.isEmpty())
            return value;
    }
    return defaultServerAddress();
}

QUrl serverUrl(const QString& path, QString* why) {
    const QString server = serverAddress();
    QUrl url(server, QUrl::StrictMode);
    if (!http::isAllowedAddress(url)) {
        // The message quotes at most 100 characters of the address as configured.
        if (why)
            *why = byLanguage(QStringLiteral("L'adresse du serveur de mise à jour doit commencer "
                                             "par https:// : %1"),
                              QStringLiteral("The update server's address must begin with "
                                             "https:// : %1"))
                       .arg(http::plainExcerpt(server, 100));
        return {};
    }
    // The server's own trailing slashes are dropped before the path is added, so a base path
    // "/up//" and "/a.php" give "/up/a.php" with no doubled slash.
    QString base = url.path();
    while (base.endsWith(u'/'))
        base.chop(1);
    url.setPath(base + path);
    return url;
}

http::Proxy proxyFromSettings() {
    http::Proxy proxy;
    if (!isSet(proxy_address))
        return proxy;
    const QString address = proxy_address.trimmed();
    // An address with a scheme gives only its host; without "://" the whole text is taken as the
    // host.
    proxy.host = address.contains(QLatin1String("://")) ? QUrl(address).host() : address;
    bool ok = false;
    const int port = proxy_port.trimmed().toInt(&ok);
    // An unreadable or out-of-range port falls back to 80: "8080" gives 8080, while "0", "70000"
    // or "abc" give 80.
    proxy.port = ok && port > 0 && port < 65536 ? quint16(port) : 80;
    if (isSet(proxy_user))
        proxy.user = proxy_user;
    // The store is asked only while the options hold "None"; a non-empty secret found is written
    // back to proxy_password, so later calls use it without asking again.
    if (proxy_password == none) {
        const secretstore::ReadResult stored = secretstore::readSecret(
            QString::fromLatin1(proxy_secret_service), QString::fromLatin1(proxy_secret_key));
        if (stored.status == secretstore::Status::Ok && !stored.secret.isEmpty())
            proxy_password = stored.secret;
    }
    if (isSet(proxy_password))
        proxy.password = proxy_password;
    return proxy;
}

QString versionText(const QByteArray& body) {
    QString text = http::plainExcerpt(QString::fromUtf8(body).trimmed(), 32);
    // The list shows it in cells separated by "|".
    text.replace(u'|', u' ');
    return text;
}

bool isVersion(const QString& text) {
    // Any dot qualifies: "7.31" passes, and so does ".", while a body without a dot does not.
    return text.contains(u'.');
}

OpenedPackage openVerifiedPackage(const QString& packagePath, const QString& signaturePath,
                                  const QList<ziparchive::Expected>& expected,
                                  const QString& extractParent) {
    OpenedPackage opened;
    QByteArray sig;
    {
        QFile file(signaturePath);
        // At most one byte more than a signature is read, so a longer file gives more bytes than a
        // signature holds rather than a clipped one; a missing file leaves sig empty.
        if (file.open(QIODevice::ReadOnly))
            sig = file.read(signature::signatureBytes + 1);
    }
    // Nothing in the archive is read until this check passes.
    const signature::Check check = signature::verifyFile(packagePath, sig, trustedUpdateKey());
    if (check != signature::Check::Valid) {
        QFile::remove(packagePath);
        QFile::remove(signaturePath);
        opened.failure = PackageFailure::NotAuthentic;
        opened.detail = byLanguage(
            QStringLiteral("Le fichier téléchargé n'a pas pu être authentifié (signature absente "
                           "ou incorrecte) : il a été supprimé et rien n'a été installé."),
            QStringLiteral("The downloaded file could not be authenticated (its signature is "
                           "missing or wrong): it was deleted and nothing was installed."));
        return opened;
    }

    // Every later refusal goes through here: both files removed, the failure and its reason set,
    // and any extraction result cleared.
    const auto bad = [&](const QString& why) {
        QFile::remove(packagePath);
        QFile::remove(signaturePath);
        opened.failure = PackageFailure::BadPackage;
        opened.detail = byLanguage(QStringLiteral("Le paquet téléchargé est incorrect (%1) : rien "
                                                  "n'a été installé."),
                                   QStringLiteral("The downloaded package is not right (%1): "
                                                  "nothing was installed."))
                            .arg(why);
        opened.extraction = {};
        return std::move(opened);
    };
    QList<ziparchive::Member> members;
    QString error;
    if (!ziparchive::listMembers(packagePath, members, error))
        return bad(byLanguage(QStringLiteral("ce n'est pas une archive lisible"),
                              QStringLiteral("it is not a readable archive")));
    // All names are checked before anything is extracted, so one unsafe member refuses the whole
    // archive.
    for (const ziparchive::Member& m : members) {
        if (ziparchive::isUnsafeName(m.name))
            return bad(byLanguage(QStringLiteral("le fichier « %1 » sortirait du dossier"),
                                  QStringLiteral("the file \"%1\" would leave its folder"))
                           .arg(http::plainExcerpt(m.name, 80)));
    }
    opened.extraction = ziparchive::extract(packagePath, expected, extractParent, {}, anglais != 0);
    if (!opened.extraction.ok())
        return bad(http::plainExcerpt(opened.extraction.errorText(), 120));
    // A successful extraction is not enough: each expected member must be in its result.
    for (const ziparchive::Expected& e : expected) {
        if (!opened.extraction.contains(e.name))
            return bad(byLanguage(QStringLiteral("il ne contient pas « %1 »"),
                                  QStringLiteral("it holds no \"%1\""))
                           .arg(e.name));
    }
    // Success removes the downloaded files too; only the extracted members remain, under
    // extractParent.
    QFile::remove(packagePath);
    QFile::remove(signaturePath);
    return opened;
}

} // namespace update
