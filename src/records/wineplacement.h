#pragma once
// Where the bottles of a wine lie, as a record window edits it: in rack mode (place management
// on) the page "gest_loc" lists the bottles placed and the free rack slots, and bottles move
// between the two lists; in free-text mode the page "gest_no_loc" lists cellar and location
// texts. Until the record is saved only the lists change; the save frees the former slots,
// takes the listed ones and gives back the new PLACE text.

#include <QObject>
#include <QString>
#include <functional>
#include <span>

#include "storage/placement.h"
#include "winewindow.h"

class HeaderList;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The settings keys (under the Grid key) of the three lists' column widths.
struct PlacementWidthKeys {
    QString free;     // liste_location_libre
    QString placed;   // liste_location
    QString freeText; // liste_emplacement_range
};

class WinePlacement : public QObject {
    Q_OBJECT
public:
    // `emptyStockCountsAsZero`: a new entry whose stock is empty has nothing to place; the
    // editor leaves everything as it is.
    WinePlacement(QWidget* window, bool emptyStockCountsAsZero);

    // Column widths from the settings (defaults when missing), and back.
    void loadWidths(const PlacementWidthKeys& keys);
    void saveWidths(const PlacementWidthKeys& keys) const;

    // The cellar names offered in free-text mode: the main cellar and every cellar named in a
    // place of the cellar.
    void fillCellars();
    // Rack mode: every free slot of every rack.
    void listFreeSlots();
    // Shows a PLACE text in the list of the mode in force and remembers it (memo_location) as
    // the placement to free at the next save.
    void showPlaces(const QString& place);
    // Empties the placed and free lists (a blank entry).
    void clearLists();

    // ---- the design's routines and handlers
    void calcule_nbbout();
    void BitBtn4Click(); // place the selected free slot
    void BitBtn5Click(); // take the selected placed bottle back
    void BitBtn6Click(); // add the typed location
    void BitBtn7Click(); // remove the selected location
    void liste_emplacement_rangeClick();
    // Enter in the location field, with a location typed, adds it as its button does, rather
    // than the window's OK leaving it behind; true when that is what Enter did.
    bool enterAddsLocation();

    // The save: frees every rack slot of memo_location, takes the slots of the placed list
    // when `stock` is above 0, and returns the new PLACE text. Rack rows are written through
    // base_location, inside the caller's action. Lines whose rack or slot no longer exists are
    // dropped. memo_location is left as it was: the caller sets it once the action committed.
    QString writePlaces(int stock) const;

    bool rackMode() const { return rackMode_; }
    // The stock text the counts work from (the window's quantity edit).
    std::function<QString()> quantityText;
    // The PLACE text as it was when the wine was shown.
    QString memo_location;

    // ---- controls, as the design names them
    QFrame* gest_loc = nullptr;
    QFrame* gest_no_loc = nullptr;
    HeaderList* liste_location = nullptr;
    HeaderList* liste_location_libre = nullptr;
    QLineEdit* nb_bout1 = nullptr;
    QPushButton* placeBottleButton = nullptr;
    QPushButton* takeBackBottleButton = nullptr;
    QComboBox* liste_cave = nullptr;
    QLineEdit* emplacement = nullptr;
    HeaderList* liste_emplacement_range = nullptr;
    QLineEdit* nb_bout2 = nullptr;
    QPushButton* placeTextButton = nullptr;
    QPushButton* takeBackTextButton = nullptr;

    static std::span<const ControlText> texts();

private:
    void build(QWidget* window);
    HeaderList* placedList() const;

    bool rackMode_;
    bool emptyStockCountsAsZero_;
};

// Sets one slot of the rack (cellar, rack) to the state and writes the rack's row through
// base_location; false, with nothing written, when the rack or the slot no longer exists.
bool setSlotState(const QString& cellar, const QString& rack, placement::Cell cell,
                  placement::CellState state);
