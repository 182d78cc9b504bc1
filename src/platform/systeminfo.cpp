/*
 * Gathers the operating system's name, the processor's model, the system language and the total
 * memory. The /proc text files are read first, and Qt's or POSIX's own answers are used when a
 * file or its line is missing. procValue does the line lookup for both /proc readers, while
 * processorFromCpuInfo and memoryMBFromMemInfo take the text as an argument, so any text can be
 * fed to them. regionSettingsCommand looks for a known settings program on the search path.
 */
#include "systeminfo.h"

#include <QFile>
#include <QLocale>
#include <QStandardPaths>
#include <QSysInfo>
#include <cmath>
#include <unistd.h>

namespace systeminfo {

namespace {

QString readProcFile(const QString& path) {
    QFile file(path);
    // Files under /proc report a size of 0, so read until the end rather than by size.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromLocal8Bit(file.readAll());
}

// The value of a "name : value" line of a /proc text.
std::optional<QString> procValue(const QString& text, QLatin1String name) {
    // Only the first line with a matching name counts: cpuinfo repeats "model name" for each
    // processor, and the first processor's value is returned.
    for (QStringView line : QStringView(text).split(u'\n')) {
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue;
        // Names are compared after trimming, so "model name\t: x" matches despite the tabs before
        // the colon.
        if (line.left(colon).trimmed() == name)
            return line.mid(colon + 1).trimmed().toString();
    }
    return std::nullopt;
}

QString capitalised(QString text) {
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

} // namespace

QString operatingSystem() {
    return QSysInfo::prettyProductName();
}

QString processor() {
    const QString name = processorFromCpuInfo(readProcFile(QStringLiteral("/proc/cpuinfo")));
    return name.isEmpty() ? QSysInfo::currentCpuArchitecture() : name;
}

QString languageName() {
    const QLocale locale = QLocale::system();
    // The C locale has no language of its own, so it is reported as English.
    if (locale.language() == QLocale::C)
        return QLocale::languageToString(QLocale::English);
    QString language = capitalised(locale.nativeLanguageName());
    if (language.isEmpty())
        language = QLocale::languageToString(locale.language());
    QString territory = locale.nativeTerritoryName();
    if (territory.isEmpty())
        territory = QLocale::territoryToString(locale.territory());
    return territory.isEmpty() ? language : language + QStringLiteral(" (") + territory + u')';
}

qint64 totalMemoryMB() {
    if (const auto mb = memoryMBFromMemInfo(readProcFile(QStringLiteral("/proc/meminfo"))))
        return *mb;
    // The fallback is pages times page size in bytes over 1 MiB, rounded: 4194304 pages of 4096
    // bytes give 16384.
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return std::llround(double(pages) * double(pageSize) / (1024.0 * 1024.0));
}

QString processorFromCpuInfo(const QString& cpuinfo) {
    const std::optional<QString> name = procValue(cpuinfo, QLatin1String("model name"));
    return name ? name->simplified() : QString();
}

std::optional<qint64> memoryMBFromMemInfo(const QString& meminfo) {
    const std::optional<QString> value = procValue(meminfo, QLatin1String("MemTotal"));
    if (!value)
        return std::nullopt;
    // "16318476 kB"
    QString number = *value;
    // Both spellings of the unit are stripped: "16318476 kB" leaves 16318476, which divided by
    // 1024 and rounded gives 15936.
    number.remove(QLatin1String("kB")).remove(QLatin1String("KB"));
    bool ok = false;
    const qint64 kib = number.trimmed().toLongLong(&ok);
    // A value that is not a whole number, or a negative one, gives nullopt, so totalMemoryMB falls
    // back to sysconf.
    if (!ok || kib < 0)
        return std::nullopt;
    return std::llround(double(kib) / 1024.0);
}

std::optional<Command> regionSettingsCommand() {
    struct Candidate {
        const char* program;
        QStringList arguments;
    };
    // One entry per desktop that has a page for the formats of numbers, dates and currency.
    const Candidate candidates[] = {
        {"gnome-control-center", {QStringLiteral("region")}},
        {"systemsettings", {QStringLiteral("kcm_regionandlang")}},
        {"systemsettings5", {QStringLiteral("kcm_regionandlang")}},
        {"kcmshell6", {QStringLiteral("kcm_regionandlang")}},
        {"kcmshell5", {QStringLiteral("kcm_regionandlang")}},
        {"cinnamon-settings", {QStringLiteral("language")}},
        {"lxqt-config-locale", {}},
    };
    // The candidates are tried in list order and the first one found wins.
    for (const Candidate& c : candidates) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(c.program));
        if (!path.isEmpty())
            return Command{path, c.arguments};
    }
    return std::nullopt;
}

} // namespace systeminfo
