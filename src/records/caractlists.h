#pragma once
// The lists of the characteristics window, read from the memos of VTRO_APPELLATION (their
// layout is database/appellationmemos.h), and the texts of its printed sheet.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "database/appellationmemos.h"

// The vintage list lines "year|rating/20", most recent year first; lines beginning with ","
// (no year) are left out.
QStringList vintageLines(const QString& millesime);
// The line of `year` to select: the last one whose first four characters are `year`; -1 when
// `year` is empty or absent.
int vintageLineOf(const QStringList& lines, const QString& year);

// What the window shows, as the printed sheet needs it.
struct CaractSheet {
    QString appellation; // appelg
    QString couleur;     // coulg
    QString temperature; // as shown
    QString garde;       // as shown
    QList<DishRow> dishes;
    QStringList vintages; // list lines "year|rating/20"
};

// The report variables of the sheet (Titre, imp_temp, imp_garde, imp_plat, imp_annee,
// imp_listplat, imp_listannee) in the language in force.
QHash<QString, QString> caractReportVariables(const CaractSheet& sheet);
