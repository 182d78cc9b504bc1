#pragma once
// The two printed lists of the cellar book: the short list and the detailed list with the
// comments and places of each wine. Both print the rows the book shows, in its order.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

#include "platform/report.h"

class FbQuery;
class TDatamodule1;

// Number of levels of the rack (cellar, rack), or nothing when there is no such rack.
using RackLevels = std::function<std::optional<int>(const QString& cellar, const QString& rack)>;

// The racks of the database, read once for a whole printing.
RackLevels livreRackLevels(TDatamodule1& module);

// The report variables, in the language in force; the short list has two more captions.
QHash<QString, QString> livreReportVariables(bool shortReport);

// An entry of the one-line place list, quoted when it holds a blank, a comma or a control
// character: written between two blanks, its own blanks doubled.
QString livreQuotedEntry(const QString& entry);

// "imp_place" of one wine: the first two lines of its comments, then its places sorted, one a
// line when emplacement_uneligne is on, else on one line separated by ",".
QString livrePlaceText(const QVariant& remarques, const QVariant& place, const RackLevels& levels);

// The list over the visible rows of the query: the short list when `shortReport`, else the
// detailed one.
Report livreReport(const FbQuery& query, bool shortReport, const RackLevels& levels);
