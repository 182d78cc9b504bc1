/*
 * Writes and reads the keys of a set's identification file. writeIdentity fills the Save section
 * and then the Options section from the optionFlags table, which ties each option key to a
 * process-wide flag. applyOptions walks the same table back, setting each flag and, when it can,
 * the stored setting. readIdentity takes the fields the restore needs, with defaults for missing
 * keys. archiveNameOf and isEarlierGeneration interpret what was read.
 */
#include "backupset.h"

#include <QRegularExpression>

#include "base/Uglobale.h"
#include "database/database.h"
#include "platform/inifile.h"
#include "platform/registry.h"
#include "platform/systeminfo.h"

namespace backupset {

namespace {

const QString save = QStringLiteral("Save");
const QString options = QStringLiteral("Options");
const QString yes = QStringLiteral("Yes");
const QString no = QStringLiteral("No");

QString yesNo(bool flag) {
    return flag ? yes : no;
}

struct OptionFlag {
    const char* key;
    bool* flag;
};

// The option keys in the order the identification file lists them.
const OptionFlag optionFlags[] = {
    {"Welcome", &affiche_propos}, {"Preview", &affiche_preview}, {"Scale", &scale_ecran},
    {"Select", &select_app},      {"Location", &select_loc},     {"Simple", &affiche_simple},
    {"Help", &affiche_aide},      {"Letter", &affiche_letter},   {"Compress", &zip_backup},
};

} // namespace

QString idsaveText(const QDateTime& when) {
    const QDate d = when.date();
    const QTime t = when.time();
    // %2.2d pads to two digits: the first of January at 9:05 gives "01/01/<year> 09:05".
    return QString::asprintf("%2.2d/%2.2d/%4.4d %2.2d:%2.2d", d.day(), d.month(), d.year(),
                             t.hour(), t.minute());
}

void writeIdentity(IniFile& ini, const QString& baseName, const QDateTime& when) {
    ini.setValue(save, QStringLiteral("file"), baseName);
    ini.setValue(save, QStringLiteral("Idsave"), idsaveText(when));
    // Written as "<version_num>.<release_num>"; readIdentity keeps only the first character, and
    // isEarlierGeneration compares that character.
    ini.setValue(save, QStringLiteral("Version"), version_num + QLatin1Char('.') + release_num);
    ini.setValue(save, QStringLiteral("DatabasePath"), working_database_folder());
    ini.setValue(save, QStringLiteral("Windows"), systeminfo::operatingSystem());
    ini.setValue(options, QStringLiteral("Language"),
                 anglais == 1 ? QStringLiteral("English") : QStringLiteral("Francais"));
    for (const OptionFlag& o : optionFlags)
        ini.setValue(options, QString::fromLatin1(o.key), yesNo(*o.flag));
}

Identity readIdentity(const IniFile& ini) {
    Identity id;
    id.idsave = ini.value(save, QStringLiteral("Idsave"), id.idsave);
    id.file = ini.value(save, QStringLiteral("File"), id.file);
    id.compress = ini.value(options, QStringLiteral("Compress"), id.compress);
    id.version = ini.value(save, QStringLiteral("Version"), id.version).left(1);
    return id;
}

QString archiveNameOf(const Identity& identity) {
    const QString base =
        identity.file == QLatin1String("None") ? QString::fromLatin1(manualBase) : identity.file;
    // At least one character with no slash, backslash or colon. "." and ".." pass this pattern and
    // are turned away separately below.
    static const QRegularExpression bare(QStringLiteral("^[^/\\\\:]+$"));
    if (!bare.match(base).hasMatch() || base == QLatin1String(".") || base == QLatin1String(".."))
        return {};
    return base + QStringLiteral(".zip");
}

void applyOptions(const IniFile& ini) {
    registry::WriteBatch once; // every option reaches the settings file in one write
    registry::Key key;
    // When the key cannot be opened for writing, the flags are still set for this run; only the
    // stored settings are skipped.
    const bool writable = key.open(QStringLiteral("Software\\Vintrelo\\Options"), true);
    for (const OptionFlag& o : optionFlags) {
        const QString value = ini.value(options, QString::fromLatin1(o.key));
        // Any value other than exactly "Yes" or "No" leaves both the flag and its setting as they
        // were.
        if (value != yes && value != no)
            continue;
        *o.flag = value == yes;
        if (writable)
            key.writeString(QString::fromLatin1(o.key), value);
    }
    const QString language =
        ini.value(options, QStringLiteral("Language"), QStringLiteral("Francais"));
    // An unrecognised language leaves anglais, langue and the setting unchanged; a missing one is
    // applied as "Francais".
    if (language == QLatin1String("Francais") || language == QLatin1String("English")) {
        anglais = language == QLatin1String("English") ? 1 : 0;
        langue = language;
        if (writable)
            key.writeString(QStringLiteral("Language"), language);
    }
}

bool isEarlierGeneration(const Identity& identity) {
    return identity.version == QLatin1String("5") || identity.version == QLatin1String("6");
}

} // namespace backupset
