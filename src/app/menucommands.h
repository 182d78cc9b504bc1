#pragma once
// Small commands of the main window that start another program rather than open a window.

#include <QString>
#include <QStringList>

// Desktop calculators, in order of preference.
QStringList desktopCalculators();
// The first of them found in the program search path; empty when none is installed.
QString findDesktopCalculator();
// Starts the calculator on its own (no arguments, no shell); tells the user when none is
// installed or it cannot be started.
void startDesktopCalculator();
