/*
 * Tests Lire_init, which reads the settings stored under a software key and an options key, sets
 * the program's globals from them, and writes back defaults or corrected values wherever a value
 * is missing or rejected. Each test builds a World, which is a fresh TestEnv with a working folder
 * made current for the World's lifetime, writes chosen values through registry::Key, runs
 * Lire_init, and then checks both the globals and what the settings hold afterwards. Globals are
 * looked up by name in a table of getters. Secrets are checked against an in-memory secretstore
 * backend, installed just before Lire_init and removed just after. The <missing> marker stands for
 * an absent value: set skips it and get returns it.
 */
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <functional>
#include <map>

#include "base/Uglobale.h"
#include "base/settingsreader.h"
#include "platform/registry.h"
#include "platform/secretstore.h"
#include "testenv.h"

namespace {

// Holds bookkeeping values such as the version, paths, the database credentials and DateCheck, as
// well as Check.
const QString softwareKey = QStringLiteral("Software\\Vintrelo\\Software");
// Holds the user's options; first start must write exactly the listed set of names under it.
const QString optionsKey = QStringLiteral("Software\\Vintrelo\\Options");
// Marker for an absent value. set writes nothing for it and get returns it when the value does not
// exist, so rows can expect a value to be absent.
const QString missing = QStringLiteral("<missing>");

// Makes a folder current for the object's lifetime, creating it if needed, and restores the
// previous folder when destroyed, even when a failing check returns early. Copying is deleted so
// the restore happens exactly once.
class CurrentDir {
public:
    explicit CurrentDir(const QString& dir) : saved_(QDir::currentPath()) {
        QDir().mkpath(dir);
        QDir::setCurrent(dir);
    }
    ~CurrentDir() { QDir::setCurrent(saved_); }
    CurrentDir(const CurrentDir&) = delete;
    CurrentDir& operator=(const CurrentDir&) = delete;

private:
    QString saved_;
};

// A fresh settings file and per-user folder, run from a working folder of its own, with
// folders named by tokens: $USER (per-user folder), $WORK (working folder), $OTHER (an
// existing folder) and $GONE (a folder that does not exist).
struct World {
    TestEnv env;
    // cwd is declared after env, so it is built once the root exists and destroyed first, which
    // restores the current folder before the root goes away.
    CurrentDir cwd{QDir(env.root()).filePath(QStringLiteral("work"))};

    // Creates the folder for $OTHER; the folder for $GONE is never created.
    World() { QDir(env.root()).mkpath(QStringLiteral("other")); }

    // Tokens are replaced as plain text, so they may appear inside longer values such as
    // "$OTHER/".
    QString resolve(QString text) const {
        text.replace(QLatin1String("$USER"), env.userFolder());
        text.replace(QLatin1String("$WORK"), QDir(env.root()).filePath(QStringLiteral("work")));
        text.replace(QLatin1String("$OTHER"), QDir(env.root()).filePath(QStringLiteral("other")));
        text.replace(QLatin1String("$GONE"), QDir(env.root()).filePath(QStringLiteral("gone")));
        return text;
    }
    // Opens a new Key for each call; set and get each use one for a single value.
    static registry::Key key(const QString& path) {
        registry::Key k;
        k.open(path, true);
        return k;
    }
    // Writes the value unless it is <missing>; tokens are resolved.
    void set(const QString& path, const QString& name, const QString& value) const {
        if (value != missing)
            key(path).writeString(name, resolve(value));
    }
    static QString get(const QString& path, const QString& name) {
        const registry::Key k = key(path);
        return k.valueExists(name) ? k.readString(name) : missing;
    }
    // Replaces the whole settings file with raw bytes, bypassing registry::Key, so that the test
    // can reach content Key would not write.
    void writeRaw(const QByteArray& text) const {
        QFile file(env.settingsFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
};

// Reads DateCheck back from the stored binary value. A missing value, a failed decode or a failed
// conversion gives a null QDate, which never equals a valid expected date.
QDate storedDateCheck() {
    const auto raw = World::key(softwareKey).readBinary(QStringLiteral("DateCheck"));
    const auto days = raw ? registry::decodeDayCount(*raw) : std::nullopt;
    return days ? registry::dateFromDayCount(*days) : QDate();
}

// Each getter reads its global at call time, so optionRules can check whichever global a row
// names. The QVariant wrapper lets one expected column hold ints, bools and strings.
const std::map<QString, std::function<QVariant()>> globals = {
    {"anglais", [] { return QVariant(anglais); }},
    {"langue", [] { return QVariant(langue); }},
    {"affiche_propos", [] { return QVariant(affiche_propos); }},
    {"scale_ecran", [] { return QVariant(scale_ecran); }},
    {"ecran169", [] { return QVariant(ecran169); }},
    {"affiche_aide", [] { return QVariant(affiche_aide); }},
    {"select_app", [] { return QVariant(select_app); }},
    {"affiche_simple", [] { return QVariant(affiche_simple); }},
    {"select_loc", [] { return QVariant(select_loc); }},
    {"proxy_address", [] { return QVariant(proxy_address); }},
    {"proxy_password", [] { return QVariant(proxy_password); }},
    {"affiche_letter", [] { return QVariant(affiche_letter); }},
    {"zip_backup", [] { return QVariant(zip_backup); }},
    {"affiche_preview", [] { return QVariant(affiche_preview); }},
    {"protocol_version", [] { return QVariant(protocol_version); }},
    {"select_saveauto", [] { return QVariant(select_saveauto); }},
    {"emplacement_uneligne", [] { return QVariant(emplacement_uneligne); }},
    {"select_saveautonb", [] { return QVariant(select_saveautonb); }},
    {"affiche_valeur", [] { return QVariant(affiche_valeur); }},
    {"select_check", [] { return QVariant(select_check); }},
};

} // namespace

class tst_settingsreader : public QObject {
    Q_OBJECT

private slots:
    // Any French locale gives the French word whatever its country, and every other locale gives
    // English. Of the sizes tried, only 640×480 gives "No" for scaling; portrait and empty sizes
    // give "Yes".
    void machineDefaults() {
        QCOMPARE(defaultLanguageWord(QLocale(QLocale::French, QLocale::France)), "Francais");
        QCOMPARE(defaultLanguageWord(QLocale(QLocale::French, QLocale::Canada)), "Francais");
        QCOMPARE(defaultLanguageWord(QLocale(QLocale::English, QLocale::UnitedKingdom)), "English");
        QCOMPARE(defaultLanguageWord(QLocale(QLocale::German, QLocale::Switzerland)), "English");
        QCOMPARE(defaultLanguageWord(QLocale::c()), "English");
        QCOMPARE(defaultScaleWord(QSize(640, 480)), "No");
        QCOMPARE(defaultScaleWord(QSize(480, 640)), "Yes");
        QCOMPARE(defaultScaleWord(QSize(800, 600)), "Yes");
        QCOMPARE(defaultScaleWord(QSize()), "Yes");
    }

    // Starting with an empty settings file, Lire_init must write every default and set the
    // matching globals.
    void firstStartWritesEveryDefault() {
        World w;
        // The version and release are written from these globals, so they are set before Lire_init
        // runs.
        version_num = QStringLiteral("7");
        release_num = QStringLiteral("30");
        Lire_init();

        const QString language = defaultLanguageWord(QLocale::system());
        const QStringList software = {"Version=7",
                                      "Release=30",
                                      "Databases=None",
                                      "Path=" + w.resolve("$WORK"),
                                      "Path_Database=" + w.resolve("$USER"),
                                      "Check=No"};
        for (const QString& pair : software) {
            const QString name = pair.section(u'=', 0, 0);
            QCOMPARE(World::get(softwareKey, name), pair.section(u'=', 1));
        }
        // DateCheck defaults to one month before today, both in the file and in date_check.
        QCOMPARE(storedDateCheck(), QDate::currentDate().addMonths(-1));
        QCOMPARE(date_check, QDate::currentDate().addMonths(-1));
        // The credentials' defaults stay out of the file.
        QVERIFY(!World::key(softwareKey).valueExists(QStringLiteral("Database_user")));
        QVERIFY(!World::key(softwareKey).valueExists(QStringLiteral("Database_password")));
        QFile file(w.env.settingsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("QUILMANDREX"));

        // Exactly these, in particular no clear-text proxy password.
        const std::map<QString, QString> options = {
            {"Language", language}, {"Welcome", "Yes"},     {"Scale", "Yes"},
            {"ecran169", "No"},     {"Help", "No"},         {"Select", "No"},
            {"Simple", "No"},       {"Location", "Yes"},    {"Proxyurl", "None"},
            {"Proxyport", "None"},  {"Proxylogin", "None"}, {"Letter", "Yes"},
            {"Compress", "No"},     {"Preview", "No"},      {"Protocol", "Http"},
            {"Saveauto", "No"},     {"Rackoneline", "No"},  {"nb_saveauto", "5"},
            {"Percentage", "No"},   {"SavePath", ""}};
        // The names are compared as sorted lists, so the options key must hold exactly these
        // names, no more and no fewer.
        QStringList names = World::key(optionsKey).valueNames();
        names.sort();
        QStringList expectedNames;
        for (const auto& [name, value] : options) {
            expectedNames << name;
            QCOMPARE(World::get(optionsKey, name), value);
        }
        expectedNames.sort();
        QCOMPARE(names, expectedNames);

        // anglais is 1 only when the language word is English, and version_base uses the word for
        // "none" in that language.
        QCOMPARE(anglais, language == "English" ? 1 : 0);
        QCOMPARE(version_base, anglais == 0 ? "Aucune" : "None");
        QCOMPARE(path_cur, w.resolve("$WORK"));
        QCOMPARE(database_path, w.env.userFolder());
        QVERIFY(affiche_propos && scale_ecran && select_loc && affiche_letter && affiche_valeur);
        QVERIFY(!affiche_aide && !select_app && !zip_backup && !select_saveauto);
        QCOMPARE(select_saveautonb, 5);
        QCOMPARE(protocol_version, 1);
        QCOMPARE(proxy_password, "None");
        QCOMPARE(database_user, "VINTRELO");
        QCOMPARE(database_password, "QUILMANDREX");
        QCOMPARE(path_saveauto, QString());
    }

    // Each row stores one value, runs Lire_init, then checks one global and what is stored
    // afterwards; when no after value is given, the stored text must be left as it was. Most flags
    // are strictly case-sensitive: Help and Compress are on only for exactly "Yes", while Welcome
    // is hidden only by exactly "Non".
    void optionRules_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("global");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<QString>("storedAfter");
        auto row = [](const char* tag, const char* name, const char* stored, const char* global,
                      const QVariant& expected, const char* after = nullptr) {
            QTest::newRow(tag) << name << stored << global << expected
                               << QString::fromUtf8(after ? after : stored);
        };
        // Language gives 1 only when it starts with the exact word English, so "Englis" and
        // "english" give 0.
        row("English prefix", "Language", "English (UK)", "anglais", 1);
        row("English cut short", "Language", "Englis", "anglais", 0);
        row("english lowercase", "Language", "english", "anglais", 0);
        row("French", "Language", "Francais", "anglais", 0);
        row("Language raw kept", "Language", "English (UK)", "langue", "English (UK)");
        row("Welcome Non hides", "Welcome", "Non", "affiche_propos", false);
        row("Welcome no shows", "Welcome", "no", "affiche_propos", true);
        row("Welcome empty shows", "Welcome", "", "affiche_propos", true);
        // Some flags have the opposite sense: Scale is true only for exactly "Yes", Location and
        // Letter are false only for exactly "No", and Percentage is false only for exactly "Yes".
        row("Scale yes lowercase", "Scale", "yes", "scale_ecran", false);
        row("Scale Yes", "Scale", "Yes", "scale_ecran", true);
        row("ecran169 Yes", "ecran169", "Yes", "ecran169", 1);
        row("ecran169 Oui", "ecran169", "Oui", "ecran169", 0);
        row("Help Yes", "Help", "Yes", "affiche_aide", true);
        row("Help YES", "Help", "YES", "affiche_aide", false);
        row("Select Yes", "Select", "Yes", "select_app", true);
        row("Simple Yes", "Simple", "Yes", "affiche_simple", true);
        row("Location No", "Location", "No", "select_loc", false);
        row("Location Non", "Location", "Non", "select_loc", true);
        row("Letter No", "Letter", "No", "affiche_letter", false);
        row("Letter no", "Letter", "no", "affiche_letter", true);
        row("Compress Yes", "Compress", "Yes", "zip_backup", true);
        row("Preview Yes", "Preview", "Yes", "affiche_preview", true);
        row("Saveauto Yes", "Saveauto", "Yes", "select_saveauto", true);
        row("Rackoneline Yes", "Rackoneline", "Yes", "emplacement_uneligne", true);
        row("Check Yes", "Check", "Yes", "select_check", true);
        // Protocol gives 0 only for exactly "ForceFtp"; any other value, including "forceftp",
        // gives 1.
        row("Protocol Ftp", "Protocol", "Ftp", "protocol_version", 1);
        row("Protocol ForceFtp", "Protocol", "ForceFtp", "protocol_version", 0);
        row("Protocol forceftp", "Protocol", "forceftp", "protocol_version", 1);
        // nb_saveauto must be a whole number. Otherwise the global becomes 5 and 5 is written
        // back.
        row("nb_saveauto 12", "nb_saveauto", "12", "select_saveautonb", 12);
        row("nb_saveauto abc", "nb_saveauto", "abc", "select_saveautonb", 5, "5");
        row("nb_saveauto 3.5", "nb_saveauto", "3.5", "select_saveautonb", 5, "5");
        row("nb_saveauto empty", "nb_saveauto", "", "select_saveautonb", 5, "5");
        row("nb_saveauto 1,2", "nb_saveauto", "1,2", "select_saveautonb", 5, "5");
        row("Percentage Yes", "Percentage", "Yes", "affiche_valeur", false);
        row("Percentage yes", "Percentage", "yes", "affiche_valeur", true);
        row("proxy with comma", "Proxyurl", "proxy.lan,8080", "proxy_address", "proxy.lan,8080");
    }
    void optionRules() {
        QFETCH(QString, name);
        QFETCH(QString, stored);
        QFETCH(QString, global);
        QFETCH(QVariant, expected);
        QFETCH(QString, storedAfter);
        World w;
        // Check is stored under the software key, while every other option in the rows is under
        // the options key.
        w.set(name == "Check" ? softwareKey : optionsKey, name, stored);
        Lire_init();
        QCOMPARE(globals.at(global)(), expected);
        QCOMPARE(World::get(name == "Check" ? softwareKey : optionsKey, name), storedAfter);
    }

    // A proxy password left in clear in the settings (by an older version, or brought back by
    // a restored backup set) leaves the file for the keyring at the first start that can put it
    // there; without a keyring it stays, so that it is not lost, until the options dialog.
    void clearProxyPasswordMovesToKeyring_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("keyringAvailable");
        QTest::addColumn<QString>("global");
        QTest::addColumn<QString>("storedAfter");
        QTest::addColumn<QString>("inKeyring");
        // A clear password is moved into the keyring and removed from the file; without a keyring
        // it stays in the file. "None" counts as no password, so nothing moves and an existing
        // keyring entry is left alone.
        QTest::newRow("moved") << "s,cret" << true << "s,cret" << missing << "s,cret";
        QTest::newRow("no keyring: kept") << "s,cret" << false << "s,cret"
                                          << "s,cret" << missing;
        QTest::newRow("None is no secret") << "None" << true << "None" << missing << "kept";
    }
    void clearProxyPasswordMovesToKeyring() {
        QFETCH(QString, stored);
        QFETCH(bool, keyringAvailable);
        World w;
        // The available flag decides whether the in-memory store accepts secrets, which stands for
        // a keyring that is present or absent.
        secretstore::MemoryBackend keyring;
        keyring.available = keyringAvailable;
        const QString entry = QStringLiteral("Vintrelo/Proxypassword");
        if (stored == QLatin1String("None"))
            keyring.entries.insert(entry, QStringLiteral("kept"));
        secretstore::setBackend(&keyring);
        w.set(optionsKey, QStringLiteral("Proxyurl"), QStringLiteral("proxy.lan"));
        w.set(optionsKey, QStringLiteral("Proxypassword"), stored);
        Lire_init();
        // The backend is removed right after Lire_init, before any check, so that a failing QTEST
        // does not leave the global pointing at this local store.
        secretstore::setBackend(nullptr);
        QTEST(proxy_password, "global");
        QTEST(World::get(optionsKey, QStringLiteral("Proxypassword")), "storedAfter");
        QTEST(keyring.entries.value(entry, missing), "inKeyring");
    }

    // The database password is kept out of the settings file: its default is never written, and
    // another one lives in the keyring, the settings only saying so.
    void databasePasswordNeverInClear_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("keyringAvailable");
        QTest::addColumn<QString>("inKeyringBefore");
        QTest::addColumn<QString>("global");
        QTest::addColumn<QString>("storedAfter");
        QTest::addColumn<QString>("flagAfter");
        QTest::addColumn<QString>("inKeyringAfter");
        // The default password found in clear is deleted and not put in the keyring. Any other
        // clear password moves to the keyring, and the flag is set to "Yes", unless no keyring is
        // available, in which case it stays. With the flag set, the password comes from the
        // keyring, and if the keyring is unavailable the default is used while the flag is left as
        // it was.
        QTest::newRow("default left in clear: removed")
            << "QUILMANDREX" << missing << true << missing << "QUILMANDREX" << missing << missing
            << missing;
        QTest::newRow("another one in clear: moved")
            << "s;cret" << missing << true << missing << "s;cret" << missing << "Yes"
            << "s;cret";
        QTest::newRow("no keyring: kept in clear")
            << "s;cret" << missing << false << missing << "s;cret"
            << "s;cret" << missing << missing;
        QTest::newRow("in the keyring") << missing << "Yes" << true << "s;cret"
                                        << "s;cret" << missing << "Yes"
                                        << "s;cret";
        QTest::newRow("keyring gone: the default")
            << missing << "Yes" << false << missing << "QUILMANDREX" << missing << "Yes" << missing;
    }
    void databasePasswordNeverInClear() {
        QFETCH(QString, stored);
        QFETCH(QString, flag);
        QFETCH(bool, keyringAvailable);
        QFETCH(QString, inKeyringBefore);
        World w;
        secretstore::MemoryBackend keyring;
        keyring.available = keyringAvailable;
        const QString entry = QStringLiteral("Vintrelo/Database_password");
        if (inKeyringBefore != missing)
            keyring.entries.insert(entry, inKeyringBefore);
        secretstore::setBackend(&keyring);
        w.set(softwareKey, QStringLiteral("Database_password"), stored);
        w.set(softwareKey, QStringLiteral("Database_password_keyring"), flag);
        Lire_init();
        secretstore::setBackend(nullptr);
        QTEST(database_password, "global");
        QTEST(World::get(softwareKey, QStringLiteral("Database_password")), "storedAfter");
        QTEST(World::get(softwareKey, QStringLiteral("Database_password_keyring")), "flagAfter");
        QTEST(keyring.entries.value(entry, missing), "inKeyringAfter");
    }

    void databaseFolder_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("redirect");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("storedAfter");
        // A missing, empty or deleted Path_Database is replaced by the per-user folder, both in
        // the global and in the file. An existing folder is kept as written, trailing separator
        // included.
        QTest::newRow("missing") << missing << missing << "$USER"
                                 << "$USER";
        QTest::newRow("empty") << "" << missing << "$USER"
                               << "$USER";
        QTest::newRow("deleted folder") << "$GONE" << missing << "$USER"
                                        << "$USER";
        QTest::newRow("existing folder") << "$OTHER" << missing << "$OTHER"
                                         << "$OTHER";
        QTest::newRow("trailing separator") << "$OTHER/" << missing << "$OTHER/"
                                            << "$OTHER/";
        // Only exactly "No" in Redirect_database points database_path at the working folder, and
        // the stored path is not changed. When the stored folder is deleted, it is still rewritten
        // to the per-user folder.
        QTest::newRow("redirect No") << "$OTHER"
                                     << "No"
                                     << "$WORK"
                                     << "$OTHER";
        QTest::newRow("redirect no") << "$OTHER"
                                     << "no"
                                     << "$OTHER"
                                     << "$OTHER";
        QTest::newRow("redirect Yes") << "$OTHER"
                                      << "Yes"
                                      << "$OTHER"
                                      << "$OTHER";
        QTest::newRow("redirect on deleted") << "$GONE"
                                             << "No"
                                             << "$WORK"
                                             << "$USER";
    }
    void databaseFolder() {
        QFETCH(QString, stored);
        QFETCH(QString, redirect);
        QFETCH(QString, expected);
        QFETCH(QString, storedAfter);
        World w;
        w.set(softwareKey, QStringLiteral("Path_Database"), stored);
        w.set(softwareKey, QStringLiteral("Redirect_database"), redirect);
        Lire_init();
        QCOMPARE(database_path, w.resolve(expected));
        QCOMPARE(World::get(softwareKey, QStringLiteral("Path_Database")), w.resolve(storedAfter));
        // Redirect_database itself is never rewritten.
        QCOMPARE(World::get(softwareKey, QStringLiteral("Redirect_database")), redirect);
    }

    // A folder that exists keeps its setting even when it cannot be written now (the cellar in
    // it must not be traded for an empty one); the opening tells what is wrong.
    void unwritableDatabaseFolderIsKept() {
        World w;
        const QString locked = w.resolve("$OTHER");
        // Leaves the owner read and enter rights only, so the folder cannot be written.
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
        // Some users, such as an administrator, can still write the folder; the permissions are
        // restored and the test is skipped, since it would prove nothing.
        if (QFileInfo(locked).isWritable()) {
            QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("permissions are not enforced for this user");
        }
        w.set(softwareKey, QStringLiteral("Path_Database"), locked);
        Lire_init();
        // Write rights are restored before the checks, so that the folder can still be removed
        // with the root even if a check fails.
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(database_path, locked);
        QCOMPARE(World::get(softwareKey, QStringLiteral("Path_Database")), locked);
    }

    // Version and Release are overwritten with the current values, a deleted Path becomes the
    // working folder, and a blank Databases becomes "None". The credentials in the file are read
    // into the globals.
    void bookkeepingIsRewritten() {
        World w;
        version_num = QStringLiteral("7");
        release_num = QStringLiteral("30");
        w.set(softwareKey, QStringLiteral("Version"), QStringLiteral("6"));
        w.set(softwareKey, QStringLiteral("Release"), QStringLiteral("30"));
        w.set(softwareKey, QStringLiteral("Path"), QStringLiteral("$GONE"));
        w.set(softwareKey, QStringLiteral("Databases"), QStringLiteral("  "));
        w.set(softwareKey, QStringLiteral("Database_user"), QStringLiteral("CELLAR"));
        w.set(softwareKey, QStringLiteral("Database_password"), QStringLiteral("p,w"));
        // The in-memory store receives the clear password that Lire_init moves, and no other store
        // is used.
        secretstore::MemoryBackend keyring;
        secretstore::setBackend(&keyring);
        Lire_init();
        secretstore::setBackend(nullptr);
        QCOMPARE(World::get(softwareKey, QStringLiteral("Version")), "7");
        QCOMPARE(World::get(softwareKey, QStringLiteral("Release")), "30");
        QCOMPARE(World::get(softwareKey, QStringLiteral("Path")), w.resolve("$WORK"));
        QCOMPARE(World::get(softwareKey, QStringLiteral("Databases")), "None");
        QCOMPARE(database_user, "CELLAR");
        QCOMPARE(database_password, "p,w");

        // A second Lire_init in the same World reads the new Databases text into version_base
        // exactly as written.
        w.set(softwareKey, QStringLiteral("Databases"), QStringLiteral("2024.3"));
        Lire_init();
        QCOMPARE(version_base, "2024.3");
    }

    void savePath_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("lastSave");
        QTest::addColumn<QString>("saveauto");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("storedAfter");
        // When SavePath is missing or "None", Lastsavepath is copied into the file, but the global
        // keeps the value the row expects. A deleted folder becomes "None" when auto-save is on
        // and is kept when it is off.
        QTest::newRow("missing, no last") << missing << missing << "No"
                                          << ""
                                          << "";
        QTest::newRow("missing") << missing << "$OTHER"
                                 << "No"
                                 << ""
                                 << "$OTHER";
        QTest::newRow("None") << "None"
                              << "$OTHER"
                              << "Yes"
                              << "None"
                              << "$OTHER";
        QTest::newRow("gone, auto on") << "$GONE"
                                       << "$OTHER"
                                       << "Yes"
                                       << "None"
                                       << "None";
        QTest::newRow("gone, auto off") << "$GONE"
                                        << "$OTHER"
                                        << "No"
                                        << "$GONE"
                                        << "$GONE";
        QTest::newRow("existing, auto on") << "$OTHER" << missing << "Yes"
                                           << "$OTHER"
                                           << "$OTHER";
    }
    void savePath() {
        QFETCH(QString, stored);
        QFETCH(QString, lastSave);
        QFETCH(QString, saveauto);
        QFETCH(QString, expected);
        QFETCH(QString, storedAfter);
        World w;
        w.set(optionsKey, QStringLiteral("SavePath"), stored);
        w.set(softwareKey, QStringLiteral("Lastsavepath"), lastSave);
        w.set(optionsKey, QStringLiteral("Saveauto"), saveauto);
        Lire_init();
        QCOMPARE(path_saveauto, w.resolve(expected));
        QCOMPARE(World::get(optionsKey, QStringLiteral("SavePath")), w.resolve(storedAfter));
    }

    // Only a well-formed stored day count that converts to a valid date is kept. An empty value, a
    // value of the wrong length or a value out of range is replaced.
    void dateCheck_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("kept");
        QTest::newRow("valid") << registry::encodeDayCount(45351.25) << true;
        QTest::newRow("seven bytes") << QByteArray::fromHex("00000000c0d5e1") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("not a number") << QByteArray::fromHex("000000000000f87f") << false;
        QTest::newRow("out of range") << registry::encodeDayCount(1e300) << false;
    }
    void dateCheck() {
        QFETCH(QByteArray, stored);
        QFETCH(bool, kept);
        World w;
        World::key(softwareKey).writeBinary(QStringLiteral("DateCheck"), stored);
        Lire_init();
        // A rejected value is replaced by one month before today, in both the global and the file.
        const QDate expected = kept ? QDate(2024, 2, 29) : QDate::currentDate().addMonths(-1);
        QCOMPARE(date_check, expected);
        QCOMPARE(storedDateCheck(), expected);
    }

    // Values of the wrong kind, as a hand edit or another program may leave them.
    void garbageValuesFollowTheRules() {
        World w;
        // Each value is of the wrong kind for its setting. The checks below fix how each one is
        // read, including that the commas change how some text values come back.
        w.writeRaw("[Software\\Vintrelo\\Software]\n"
                   "Path_Database=\\x1;;;\n"
                   "DateCheck=2024-01-01\n"
                   "Databases=,,,\n"
                   "Check=@ByteArray(Yes)\n"
                   "Redirect_database=@Invalid()\n"
                   "[Software\\Vintrelo\\Options]\n"
                   "Language=English, of course\n"
                   "Welcome=No, thanks\n"
                   "nb_saveauto=1,2,3\n"
                   "Protocol=ForceFtp,now\n"
                   "Scale=@Invalid()\n"
                   "Location=\n"
                   "SavePath=None, really\n");
        Lire_init();
        QCOMPARE(database_path, w.env.userFolder());
        QCOMPARE(World::get(softwareKey, QStringLiteral("Path_Database")), w.env.userFolder());
        QCOMPARE(date_check, QDate::currentDate().addMonths(-1));
        QCOMPARE(storedDateCheck(), date_check);
        QCOMPARE(version_base, ",,,");
        QCOMPARE(select_check, true);
        // The language text starts with English, so anglais is 1.
        QCOMPARE(anglais, 1);
        QCOMPARE(affiche_propos, false);
        QCOMPARE(select_saveautonb, 5);
        QCOMPARE(World::get(optionsKey, QStringLiteral("nb_saveauto")), "5");
        QCOMPARE(protocol_version, 1);
        QCOMPARE(scale_ecran, false);
        QCOMPARE(select_loc, true);
        // SavePath comes back joined without the blank that followed its comma.
        QCOMPARE(path_saveauto, "None,really");
    }

    void noiseFileIsReadAsEmpty() {
        World w;
        // The explicit length of 35 keeps the leading NUL byte and everything after it in the
        // file.
        w.writeRaw(QByteArray("\x00\xff\xfe[[[\n=\n==x\nno equals sign\n\\\\\\\n[]\n", 35));
        // An unreadable file is read as empty, so defaults are written just as on a first start.
        Lire_init();
        QCOMPARE(database_path, w.env.userFolder());
        QCOMPARE(World::get(optionsKey, QStringLiteral("nb_saveauto")), "5");
        QCOMPARE(World::get(optionsKey, QStringLiteral("Location")), "Yes");
        QCOMPARE(storedDateCheck(), QDate::currentDate().addMonths(-1));
    }
};

QTEST_MAIN(tst_settingsreader)
#include "tst_settingsreader.moc"
