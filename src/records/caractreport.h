#pragma once
// The printed sheet of the characteristics window: A4 portrait, the title "[Titre]" between two
// logos, the serving temperature and keeping time, then the dishes and the vintages side by side
// (continued on further pages when long), the date and "page / pages" at the foot of each page.

#include <QHash>
#include <QString>

#include "platform/pageprint.h"

PaintedDocument caractDocument(const QHash<QString, QString>& variables);
