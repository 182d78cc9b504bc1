#include "icons.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>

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
    // One icon per picture for the whole run: an icon keeps each size it has drawn, so a window
    // opened again paints its buttons without reading and drawing the pictures anew. The icons
    // go with the application, whose pixmaps they hold.
    static QHash<QString, QIcon>* const icons = [] {
        auto* made = new QHash<QString, QIcon>;
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QObject::destroyed, [made] { made->clear(); });
        return made;
    }();
    const auto known = icons->constFind(name);
    if (known != icons->constEnd())
        return known.value();
    const QString path = pathOf(name);
    // QIcon would accept any path and only fail when painted; an unknown name should be visible
    // to the caller at once.
    const QIcon icon = name.isEmpty() || !QFile::exists(path) ? QIcon() : QIcon(path);
    icons->insert(name, icon);
    return icon;
}

QStringList vintreloIconNames() {
    QStringList names;
    for (const char* name : kNames)
        names << QString::fromLatin1(name);
    return names;
}
