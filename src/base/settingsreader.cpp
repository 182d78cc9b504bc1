#include "base/settingsreader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "platform/registry.h"
#include "platform/secretstore.h"

QString defaultLanguageWord(const QLocale& locale) {
    return locale.language() == QLocale::French ? QStringLiteral("Francais")
                                                : QStringLiteral("English");
}

QString defaultScaleWord(const QSize& screenSize) {
    return screenSize == QSize(640, 480) ? QStringLiteral("No") : QStringLiteral("Yes");
}

namespace {

const QString yes = QStringLiteral("Yes");
const QString no = QStringLiteral("No");
const QString none = QStringLiteral("None");

// Reads a value; when it is missing, writes the default first. Returns the value in force.
QString readOrWrite(registry::Key& key, const QString& name, const QString& fallback) {
    if (key.valueExists(name))
        return key.readString(name);
    key.writeString(name, fallback);
    return fallback;
}

bool folderExists(const QString& path) {
    return !path.isEmpty() && QFileInfo(withoutTrailingSeparator(path)).isDir();
}

QSize primaryScreenSize() {
    // Without a GUI application (command-line tools, some tests) there is no screen to ask.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return {};
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->size() : QSize();
}

// The database credentials: settings whose defaults, the historical values, are never written.
// A password other than the default lives in the keyring, as the proxy password does, and the
// settings only say so. One found in clear (written by an older version, or brought back by a
// restored backup set) leaves the file for the keyring at the first start that can put it
// there; without a keyring it stays, so that it is not lost.
void readDatabaseCredentials(registry::Key& key) {
    const QString userName = QStringLiteral("Database_user");
    const QString passwordName = QStringLiteral("Database_password");
    const QString inKeyringName = QStringLiteral("Database_password_keyring");
    const QString service = QString::fromLatin1(proxy_secret_service);
    database_user = key.valueExists(userName) ? key.readString(userName) : default_database_user;
    if (database_user == default_database_user)
        key.deleteValue(userName);

    database_password = default_database_password;
    if (key.valueExists(passwordName)) {
        const QString clear = key.readString(passwordName);
        database_password = clear;
        if (clear == default_database_password) {
            key.deleteValue(passwordName);
        } else if (secretstore::writeSecret(service, passwordName, clear) ==
                   secretstore::Status::Ok) {
            key.writeString(inKeyringName, yes);
            key.deleteValue(passwordName);
        }
    } else if (key.readString(inKeyringName) == yes) {
        const secretstore::ReadResult stored = secretstore::readSecret(service, passwordName);
        if (stored.status == secretstore::Status::Ok)
            database_password = stored.secret;
    }
}

void readSoftwareKey(registry::Key& key, const QString& workingDir, QString& lastSavePath) {
    if (key.readString(QStringLiteral("Version")) != version_num)
        key.writeString(QStringLiteral("Version"), version_num);
    if (key.readString(QStringLiteral("Release")) != release_num)
        key.writeString(QStringLiteral("Release"), release_num);

    version_base = key.readString(QStringLiteral("Databases"));
    if (version_base.trimmed().isEmpty()) {
        key.writeString(QStringLiteral("Databases"), none);
        version_base = none;
    }
    if (version_base == none && anglais == 0)
        version_base = QStringLiteral("Aucune");

    if (key.readString(QStringLiteral("Path")) != workingDir)
        key.writeString(QStringLiteral("Path"), workingDir);
    path_cur = workingDir;

    database_path = key.readString(QStringLiteral("Path_Database"));
    if (!folderExists(database_path)) {
        key.writeString(QStringLiteral("Path_Database"), netdirpath);
        database_path = netdirpath;
    }

    // A run from a portable folder keeps its database beside it without changing the setting.
    if (key.valueExists(QStringLiteral("Redirect_database")) &&
        key.readString(QStringLiteral("Redirect_database")) == no)
        database_path = workingDir;

    select_check = readOrWrite(key, QStringLiteral("Check"), no) == yes;

    const std::optional<QByteArray> raw = key.readBinary(QStringLiteral("DateCheck"));
    const std::optional<double> days = raw ? registry::decodeDayCount(*raw) : std::nullopt;
    date_check = days ? registry::dateFromDayCount(*days) : QDate();
    if (!date_check.isValid()) {
        date_check = QDate::currentDate().addMonths(-1);
        key.writeBinary(QStringLiteral("DateCheck"),
                        registry::encodeDayCount(registry::dayCountFromDate(date_check)));
    }

    // A folder that exists keeps its setting even when it cannot be written now: the cellar it
    // holds must not be traded for an empty one. The opening then says what is wrong.
    if (!folderExists(database_path)) {
        database_path = netdirpath;
        key.writeString(QStringLiteral("Path_Database"), netdirpath);
    }

    lastSavePath = key.readString(QStringLiteral("Lastsavepath"));

    readDatabaseCredentials(key);
}

void readOptionsKey(registry::Key& key, const QString& defaultLanguage,
                    const QString& lastSavePath) {
    langue = readOrWrite(key, QStringLiteral("Language"), defaultLanguage);
    anglais = langue.left(7) == QLatin1String("English") ? 1 : 0;

    affiche_propos = !readOrWrite(key, QStringLiteral("Welcome"), yes).startsWith(no);
    scale_ecran =
        readOrWrite(key, QStringLiteral("Scale"), defaultScaleWord(primaryScreenSize())) == yes;
    ecran169 = readOrWrite(key, QStringLiteral("ecran169"), no) == yes ? 1 : 0;
    affiche_aide = readOrWrite(key, QStringLiteral("Help"), no) == yes;
    select_app = readOrWrite(key, QStringLiteral("Select"), no) == yes;
    affiche_simple = readOrWrite(key, QStringLiteral("Simple"), no) == yes;
    select_loc = readOrWrite(key, QStringLiteral("Location"), yes) != no;
    proxy_address = readOrWrite(key, QStringLiteral("Proxyurl"), none);
    proxy_port = readOrWrite(key, QStringLiteral("Proxyport"), none);
    proxy_user = readOrWrite(key, QStringLiteral("Proxylogin"), none);
    // The proxy password belongs in the desktop keyring, never in clear in this file, so no
    // default is written here; otherwise the password stays "None" until the keyring lookup
    // fills it. A value left in clear (by an older version, or by a restored backup set) is
    // loaded and moved to the keyring at once. Where no keyring takes it, it stays in the file
    // rather than being lost, until the options dialog saves it and tells the user why.
    if (key.valueExists(QStringLiteral("Proxypassword"))) {
        proxy_password = key.readString(QStringLiteral("Proxypassword"));
        const bool secret = proxy_password != none;
        if (!secret || secretstore::writeSecret(QString::fromLatin1(proxy_secret_service),
                                                QString::fromLatin1(proxy_secret_key),
                                                proxy_password) == secretstore::Status::Ok)
            key.deleteValue(QStringLiteral("Proxypassword"));
    }
    affiche_letter = readOrWrite(key, QStringLiteral("Letter"), yes) != no;
    zip_backup = readOrWrite(key, QStringLiteral("Compress"), no) == yes;
    affiche_preview = readOrWrite(key, QStringLiteral("Preview"), no) == yes;
    const QString protocol = readOrWrite(key, QStringLiteral("Protocol"), QStringLiteral("Http"));
    protocol_version = protocol == QLatin1String("ForceFtp") ? 0 : 1;
    select_saveauto = readOrWrite(key, QStringLiteral("Saveauto"), no) == yes;
    emplacement_uneligne = readOrWrite(key, QStringLiteral("Rackoneline"), no) == yes;

    bool isNumber = false;
    select_saveautonb =
        readOrWrite(key, QStringLiteral("nb_saveauto"), QStringLiteral("5")).toInt(&isNumber, 10);
    if (!isNumber) {
        select_saveautonb = 5;
        key.writeString(QStringLiteral("nb_saveauto"), QStringLiteral("5"));
    }

    affiche_valeur = readOrWrite(key, QStringLiteral("Percentage"), no) != yes;

    path_saveauto = key.readString(QStringLiteral("SavePath"));
    if (path_saveauto.isEmpty() || path_saveauto == none) {
        // Proposes the last manual backup folder in the options dialog; this run still has
        // no automatic backup folder.
        key.writeString(QStringLiteral("SavePath"), lastSavePath);
    } else if (select_saveauto && !folderExists(path_saveauto)) {
        path_saveauto = none;
        key.writeString(QStringLiteral("SavePath"), none);
    }
}

} // namespace

void Lire_init() {
    const QString defaultLanguage = defaultLanguageWord(QLocale::system());
    anglais = defaultLanguage == QLatin1String("English") ? 1 : 0;

    const QString workingDir =
        withoutTrailingSeparator(QDir::toNativeSeparators(QDir::currentPath()));

    // The defaults of a first start, and the few values rewritten at every start, reach the file
    // in one write.
    registry::WriteBatch batch;
    QString lastSavePath;
    registry::Key software;
    if (software.open(QStringLiteral("Software\\Vintrelo\\Software"), true))
        readSoftwareKey(software, workingDir, lastSavePath);

    registry::Key options;
    if (options.open(QStringLiteral("Software\\Vintrelo\\Options"), true))
        readOptionsKey(options, defaultLanguage, lastSavePath);
}
