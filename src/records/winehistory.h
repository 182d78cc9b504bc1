#pragma once
// The history of one purchase, as the record windows show it: the purchase, every consumption
// taken from it, and what is still in the cellar. Each line is "date|quantity|comment" and
// remembers the record it comes from, so that a double click can open that record.

#include <QDate>
#include <QStringList>
#include <functional>
#include <vector>

// The two ways the history is written. The wine editor and the consumption view list the
// purchase, then the consumptions, then the cellar, each value as stored. The purchase view
// starts with the cellar, shows the purchase line only when the purchase is dated, and writes
// "--/--/--", "-" + "--" and "(-)" for a consumption without date, quantity or guests.
enum class HistoryStyle { AsRecorded, PurchaseView };

struct HistoryLine {
    enum class Source { Purchase, Consumption, Cellar };
    Source source = Source::Purchase;
    int key = 0; // CLE of the row in VTRO_PURCHASE, VTRO_CONSUME or VTRO_CAVE
    QString date;
    QString quantity;
    QString comment;
    QString text() const; // the three cells joined by "|"
};

// Empty for a purchase key of 0 or less. Dates in the system's short format; the cellar line
// carries `today`.
std::vector<HistoryLine> purchaseHistoryLines(int indiceAchete, HistoryStyle style,
                                              const QDate& today = QDate::currentDate());
// The same as texts, in the wine editor's style.
QStringList purchaseHistory(int indiceAchete, const QDate& today = QDate::currentDate());

class HeaderList;
class QWidget;

// The list "liste_history": three columns, the quantity and the comment centred, widths read
// from the settings key `widthsKey` (under the Grid key) or the defaults.
HeaderList* makeHistoryList(QWidget* parent, const QString& widthsKey);
// Shows the history of that purchase in the list.
void showHistory(HeaderList* list, int indiceAchete, HistoryStyle style = HistoryStyle::AsRecorded);
// The record behind a line of the list (after showHistory); nullopt-like: source Cellar with key
// 0 for a line that has none.
HistoryLine historyLineAt(const HeaderList* list, int line);
// A double click on a line runs `open` with that line's record.
void onHistoryLineOpened(HeaderList* list, std::function<void(const HistoryLine&)> open);
// Opens the record behind a line in its own window: the purchase view, the consumption view
// (both through the openers the roof registers) or the wine editor. Nothing happens for a
// record that an open window already shows. indice_tri is given back as it was. True when a
// window was shown, so that the caller reads its history again.
bool openHistoryRecord(const HistoryLine& line);
