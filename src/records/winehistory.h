#pragma once
// The history of one purchase, as the record windows show it: the purchase, every consumption
// taken from it, and what is still in the cellar. Lines are "date|quantity|comment".

#include <QDate>
#include <QStringList>

// Empty for a purchase key of 0 or less. Dates in the system's short format; the cellar line
// carries `today`.
QStringList purchaseHistory(int indiceAchete, const QDate& today = QDate::currentDate());

class HeaderList;
class QWidget;

// The list "liste_history": three columns, the quantity and the comment centred, widths read
// from the settings key `widthsKey` (under the Grid key) or the defaults.
HeaderList* makeHistoryList(QWidget* parent, const QString& widthsKey);
// Shows the history of that purchase in the list.
void showHistory(HeaderList* list, int indiceAchete);
