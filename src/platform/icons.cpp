#include "icons.h"

#include <QFile>

namespace {

const char* const kNames[] = {
    "about",      "appellation",  "backup",          "book",        "bottle",
    "calculator", "consumed",     "delete",          "dish",        "domain",
    "duplicate",  "exit",         "export",          "glass",       "guests",
    "help",       "import",       "language-en",     "language-fr", "maturity",
    "new-bottle", "optimisation", "options",         "other-lists", "print",
    "purchase",   "rack",         "rack-management", "restore",     "search",
    "statistics", "update",
};

QString pathOf(const QString& name) {
    return QStringLiteral(":/icons/%1.svg").arg(name);
}

} // namespace

QIcon vintreloIcon(const QString& name) {
    const QString path = pathOf(name);
    // QIcon would accept any path and only fail when painted; an unknown name should be visible
    // to the caller at once.
    if (name.isEmpty() || !QFile::exists(path))
        return QIcon();
    return QIcon(path);
}

QStringList vintreloIconNames() {
    QStringList names;
    for (const char* name : kNames)
        names << QString::fromLatin1(name);
    return names;
}
