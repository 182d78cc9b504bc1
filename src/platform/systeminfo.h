#pragma once
// What the system tells about itself (for the about box) and which of the desktop's programs
// shows its regional settings.

#include <QString>
#include <QStringList>
#include <optional>

namespace systeminfo {

// Name and version of the operating system ("Debian GNU/Linux 12 (bookworm)").
QString operatingSystem();
// The processor's model name, or its architecture when the system does not name it.
QString processor();
// The name of the system's language, with its country ("français (France)").
QString languageName();
// Total memory in megabytes, rounded; 0 when unknown.
qint64 totalMemoryMB();

// The "model name" of the first processor of a /proc/cpuinfo text, blanks collapsed; empty
// when the text names none.
QString processorFromCpuInfo(const QString& cpuinfo);
// "MemTotal" of a /proc/meminfo text in megabytes, rounded.
std::optional<qint64> memoryMBFromMemInfo(const QString& meminfo);

// A program and its arguments.
struct Command {
    QString program; // full path
    QStringList arguments;
};
// The first regional-settings program of the known desktops found on the search path.
std::optional<Command> regionSettingsCommand();

} // namespace systeminfo
