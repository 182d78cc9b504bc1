#pragma once
// The bottles a take-out can name, without any window: the tickable lines built from a wine's
// PLACE, what the take-out frees and keeps once the bottles taken are ticked, and the checks on
// the quantity consumed.

#include <QList>
#include <QString>
#include <QStringList>

#include "storage/placement.h"

namespace sortie {

// One tickable line of the take-out list.
struct TakeOutLine {
    // As the list shows it, fixed layout (1-based positions):
    //   rack mode       cellar 1-50, rack 52-101, row label 103-104, column 106-107,
    //                   level 109-110, separated by blanks and "-";
    //   free-text mode  cellar 1-50, location 52-101.
    QString text;
    // Its number among the PLACE lines as splitPlaces gives them, which is how the rack view
    // names the bottle it hands over (repere_cave).
    int placeIndex = -1;
    QString source;                    // the PLACE line it was built from
    placement::PlaceLine rack;         // rack mode
    placement::FreeTextPlace freeText; // free-text mode
};

// The lines of a PLACE memo. Blank lines name no bottle; in rack mode neither does a free-text
// line (one whose cellar and rack are both blank), so both are left out.
QList<TakeOutLine> takeOutLines(const QString& place, bool rackMode);

// What the take-out does to the places of the wine.
struct TakeOutPlaces {
    QList<placement::PlaceLine> freed; // rack slots to set free, in list order
    QStringList kept;                  // the PLACE lines that stay
};

// `lines` are takeOutLines(place, rackMode) and `ticked` holds one flag per line. A ticked
// bottle leaves: its slot is freed and its line dropped. An unticked rack line stays, rewritten
// in the editor's form; an unticked free-text line stays as a free-text line. A line whose
// position cannot be read frees nothing and, unticked, stays as it was; so does a PLACE line
// the list does not offer (a free-text place while racks are managed): the take-out does not
// know that bottle, so it does not lose its place. When the whole stock leaves nothing stays and
// every slot is freed, ticked or not, since a wine that is gone holds no slot.
TakeOutPlaces takeOutPlaces(const QString& place, const QList<TakeOutLine>& lines,
                            const QList<bool>& ticked, bool rackMode, bool wholeStock);

// The checks before a take-out, in order: 0 when it may be saved, otherwise the catalogue
// message: 16 when the consumed text is not a whole number above 0 or exceeds the stock, 47
// when every bottle has a line (as many lines as the stock) and the ticked lines are not as many
// as the bottles consumed. With fewer lines than bottles any ticking is accepted.
int takeOutCheck(const QString& consumed, int stock, int lineCount, int tickedCount);

} // namespace sortie
