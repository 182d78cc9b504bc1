#pragma once
// The figures of the statistics window: the query of each axis (the rows by axis value and
// second column), its rows gathered in one group per axis value, the pie's slices drawn from
// those groups and the printed statistics.

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include "base/helpers.h"
#include "platform/report.h"

class FbQuery;

// The axes in the order of the window's choice.
enum StatAxis { statColour = 0, statCountry, statRegion, statVintage, statReadyYear };
inline constexpr int statAxisCount = 5;

// COL1, COL2, CPT, QTE, MONT; ordered so that each axis value's rows follow each other.
QStringList statQuery(int axis);

struct StatRow {
    QString col2; // trimmed
    int wines = 0;
    double bottles = 0;
    double value = 0; // prices rounded to cents, times the bottles
};

// One axis value: a NULL value is a group of its own, shown empty.
struct StatGroup {
    QString label; // trimmed
    bool isNull = false;
    QList<StatRow> rows;
    int wines = 0;
    double bottles = 0;
    double value = 0;
    PriceTotal total; // the value as added up, for the totals
};

struct StatTotals {
    int wines = 0;
    double bottles = 0;
    double value = 0;
};

// The query's rows, consecutive rows of one axis value in one group.
QList<StatGroup> statGroups(const FbQuery& grid);
StatTotals statTotals(const QList<StatGroup>& groups);

struct PieSlice {
    QString label;
    double bottles = 0;
    bool gathered = false; // the slice that gathers the small ones, left out of the legend
};

// The slices of the pie: one per axis value holding more than zero bottles (a value of none or
// fewer, as an import may store, has no place in a pie), the values under `threshold` bottles
// gathered in one slice named `otherLabel`.
QList<PieSlice> pieSlices(const QList<StatGroup>& groups, double threshold,
                          const QString& otherLabel);
// The slice's colour on the colour axis ("Blanc"/"White" white, "Rouge"/"Red" red,
// "Rosé"/"Rose" pink); invalid for any other label.
QColor colourOfSlice(const QString& label);
// "12" (thousands separated) or "92 %" of `total`; a total of zero gives "0 %".
QString sliceText(double bottles, double total, bool percentages);

// Texts of the window that follow the axis: the chart title and the first two column titles.
QString statChartTitle(int axis, bool english);
QString statColumnTitle(int axis, int column, bool english); // column 0 or 1

// The printed statistics: a group header with the group's bottles and value, a line per row, a
// sub-total for groups of several rows, and the totals.
Report statReport(const QList<StatGroup>& groups, int axis, bool english, const QString& currency);

// Money as shown: two decimals and thousands separators.
QString moneyText(double value);
