/*
 * Finds and starts a desktop calculator. startDesktopCalculator asks findDesktopCalculator, which
 * walks desktopCalculators in its order and returns the full path of the first program found on
 * the search path. An empty result or a failed start is reported through err in the language in
 * force.
 */
#include "menucommands.h"

#include <QProcess>
#include <QStandardPaths>

#include "base/helpers.h"
#include "base/vocabulary.h"

QStringList desktopCalculators() {
    return {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),
            QStringLiteral("galculator"),       QStringLiteral("qalculate-gtk"),
            QStringLiteral("mate-calc"),        QStringLiteral("xcalc")};
}

QString findDesktopCalculator() {
    // The first hit wins: with both kcalc and xcalc installed, kcalc is returned.
    for (const QString& name : desktopCalculators()) {
        const QString program = QStandardPaths::findExecutable(name);
        if (!program.isEmpty())
            return program;
    }
    return {};
}

void startDesktopCalculator() {
    const QString program = findDesktopCalculator();
    if (program.isEmpty()) {
        err(byLanguage(QStringLiteral("Aucune calculatrice n'est installée sur cet ordinateur "
                                      "(par exemple gnome-calculator, kcalc ou galculator)."),
                       QStringLiteral("No calculator is installed on this computer "
                                      "(for example gnome-calculator, kcalc or galculator).")),
            0);
        return;
    }
    // Started detached, so the calculator runs on after this program quits.
    if (!QProcess::startDetached(program, {}))
        err(byLanguage(QStringLiteral("La calculatrice n'a pas pu être lancée : %1"),
                       QStringLiteral("The calculator could not be started: %1"))
                .arg(program),
            0);
}
