#pragma once
// The program's own icon set (flat SVG pictures in the wine-red and gold palette), one name per
// command of the ribbon and of the windows.

#include <QIcon>
#include <QString>
#include <QStringList>

// The icon of that name ("bottle", "new-bottle", "print", ...); a null icon for an unknown name.
QIcon vintreloIcon(const QString& name);
// Every name the set holds.
QStringList vintreloIconNames();
