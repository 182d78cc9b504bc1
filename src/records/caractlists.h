#pragma once
// The lists of the characteristics window, read from the memos of VTRO_APPELLATION: the dishes
// (type in characters 1-7, name in the 30 characters from position 9) and the vintage ratings
// (year in characters 1-4, rating in characters 6-7), and the texts of its printed sheet.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

struct DishRow {
    QString type; // as stored, 7 characters ("Plats  ")
    QString dish; // trimmed
};

// One row per non-empty line of a dish memo, in memo order.
QList<DishRow> dishRows(const QString& memo);
// 1 starters (and any unknown type), 2 mains, 3 cheeses, 4 desserts; the type is trimmed first.
int dishRank(const QString& type);
// Negative, zero or positive as `a` goes before, with or after `b`: by rank, then by dish name
// in the locale's order (case-sensitive). A row without a name ties with any row of its rank.
int CustomSortProc(const DishRow& a, const DishRow& b);
// Orders the rows by CustomSortProc, keeping the memo order among ties.
void sortDishes(QList<DishRow>& rows);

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
