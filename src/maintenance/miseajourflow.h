#pragma once
// The pieces of the internet update that need no window: where the update server is, how its
// answers are read, the proxy of the options, and the opening of a downloaded package, which
// is trusted only once its signature checks and then gives up only the members it should hold.

#include <QList>
#include <QString>
#include <QUrl>

#include "platform/httpclient.h"
#include "platform/ziparchive.h"

namespace update {

// The paths of the update server.
inline constexpr const char* programVersionPath = "/clients/vintrelo7.php";
inline constexpr const char* referenceVersionPath = "/clients/vintrelo7_base.php";
inline constexpr const char* programPackagePath = "/download/vintrelo7_new.zip";
inline constexpr const char* referencePackagePath = "/download/databases7.zip";
// A package's detached signature is published beside it under this suffix.
inline constexpr const char* signatureSuffix = ".sig";

// What the packages must hold: the reference database, and the program as a Debian package.
inline constexpr const char* referenceDatabaseName = "vintrelo_ref.fdb";
inline constexpr const char* programPackageName = "vintrelo.deb";

// The update server: the setting "UpdateServer" of "Software\Vintrelo\Software", or the maker's.
QString serverAddress();
QString defaultServerAddress();
// The address of a path on the update server. Invalid, with the reason in `why`, when the server
// is not reached over HTTPS: plain HTTP is accepted only on this computer's loopback.
QUrl serverUrl(const QString& path, QString* why = nullptr);

// The proxy of the options ("None" values mean not set; port 80 by default). The password is
// looked up in the desktop keyring when it is not known yet.
http::Proxy proxyFromSettings();

// A version as the server sends it: the body's text, trimmed, plain, at most 32 characters.
QString versionText(const QByteArray& body);
// A usable version holds a "." ("7.31").
bool isVersion(const QString& text);

enum class PackageFailure {
    None,
    NotAuthentic, // no signature, or one that does not check with the trusted key
    BadPackage,   // not an archive, an unsafe member, the expected member missing or too large
};

struct OpenedPackage {
    PackageFailure failure = PackageFailure::None;
    QString detail; // why, in the language in force
    ziparchive::Extraction extraction;
};

// Checks the package's detached signature (the file at `signaturePath`, missing or not) against
// the trusted key, then extracts the expected members into a fresh folder inside
// `extractParent`. An archive naming any member outside itself is refused whole. The package
// and its signature are deleted whatever the outcome; nothing is extracted unless all is well.
OpenedPackage openVerifiedPackage(const QString& packagePath, const QString& signaturePath,
                                  const QList<ziparchive::Expected>& expected,
                                  const QString& extractParent);

} // namespace update
