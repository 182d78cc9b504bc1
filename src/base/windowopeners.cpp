/*
 * Keeps a process-wide table from window names to opener callbacks. Registering stores an entry,
 * or removes it when given an empty function, and opening runs a copy of the stored callable.
 */
#include "windowopeners.h"

#include <QHash>

namespace {

// A function-local static is built on first use, so registering at start-up does not depend on the
// order of static initialisation.
QHash<QString, std::function<void()>>& openers() {
    static QHash<QString, std::function<void()>> table;
    return table;
}

} // namespace

void registerWindowOpener(const QString& name, std::function<void()> open) {
    if (open)
        openers().insert(name, std::move(open));
    else
        openers().remove(name);
}

bool hasWindowOpener(const QString& name) {
    return openers().contains(name);
}

bool openRegisteredWindow(const QString& name) {
    const auto it = openers().constFind(name);
    if (it == openers().constEnd())
        return false;
    // A copy: the window may register or clear openers while it is open.
    const std::function<void()> open = it.value();
    open();
    return true;
}

void clearWindowOpeners() {
    openers().clear();
}
