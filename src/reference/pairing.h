#pragma once
// Dish and wine pairing without a window: the appellation rows that name a dish, narrowed to
// those the cellar holds, and the printed pairing.

#include <QList>
#include <QSet>
#include <QString>

#include "adminlists.h"
#include "platform/report.h"

class TDatamodule1;

// One appellation row as the pairing reads it, in the language in force.
struct PairingRow {
    QString couleur;
    QString pays;
    QString region;
    QString appellation;
    QString temperature;
    QList<DishRow> dishes;
};

// One line of the result: its four values are kept apart, so a name holding "|" stays whole.
struct PairingLine {
    QString couleur;
    QString pays;
    QString region;
    QString appellation;
    QString temperature;
    QString text() const; // colour|country|region|appellation, the order lines are sorted in
};

// Every appellation row in key order with the dish memo and serving temperature of the
// language in force.
QList<PairingRow> readPairingRows(TDatamodule1& module, bool english);
// The wines of the cellar, as "country|region|appellation|colour" keys.
QSet<QString> readCellarWines(TDatamodule1& module);
QString cellarWineKey(const QString& pays, const QString& region, const QString& appellation,
                      const QString& couleur);

// One line per memo line naming the dish exactly (a row naming it twice gives two lines); with
// `cellar`, only rows the cellar holds a wine of. Sorted by their text.
QList<PairingLine> pairingLines(const QList<PairingRow>& rows, const QString& dish,
                                const QSet<QString>* cellar);

// The printed pairing: title, dish, and one block per line with its serving temperature.
Report pairingReport(const QString& dish, const QList<PairingLine>& lines, bool english);
