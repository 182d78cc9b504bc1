#pragma once
// The printed history lists: the rows as the list shows them (filtered and sorted), each record
// on three lines, then the number of bottles and what they cost. The value adds each unit price
// in whole cents, since prices are stored in single precision.

#include <QHash>
#include <QString>

#include "platform/report.h"

class FbQuery;

// Price x quantity over the rows shown, in currency units.
double historyValue(const FbQuery& query);

// The report variables of each list, in the language in force.
QHash<QString, QString> purchaseReportVariables();
QHash<QString, QString> consumptionReportVariables();

// The purchases list (A4 portrait) and the consumption list (A4 landscape).
Report purchaseReport(const FbQuery& query);
Report consumptionReport(const FbQuery& query);
