#pragma once
// The consistency repair of the cellar database, run by the optimisation window:
//  - the purchase link (INDICE_ACHETE) of each cellar wine and of each consumption;
//  - the agreement between the racks' cell maps and the wines' place lists.
// Everything is read once, decided in memory, and written back in one action that touches only
// the rows whose values change: an interrupted repair leaves the database as it was.

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class TDatamodule1;

namespace compact {

// What a wine or a consumption shares with the purchase it comes from. Null texts read as
// empty texts, a null price as no price, a null date as no date.
struct PurchaseFacts {
    QString pays;
    QString region;
    QString appellation;
    QString couleur;
    QString millesime;
    QString proprietaire;
    QString domaine;
    QString lieu;
    std::optional<double> prix;
    QDate date;
};

struct Purchase {
    int cle = 0;
    PurchaseFacts facts;
    // Whether the purchase has a remark memo (an empty one counts); remark lines are compared
    // only then.
    bool hasRemarks = false;
};

// A cellar wine or a consumption.
struct LinkedRow {
    int cle = 0;
    PurchaseFacts facts;
    std::optional<int> link;
};

// The remark lines of one row, by key. Remarks are read only for the few rows a search compares:
// a purchase's from REMARQUE, a cellar wine's from REMARQUES, a consumption's from
// REMARQUE_ACHAT.
using RemarkReader = std::function<QStringList(int cle)>;

// Every purchase, indexed once by key and by the values a match compares.
class PurchaseIndex {
public:
    PurchaseIndex(std::vector<Purchase> purchases, RemarkReader purchaseRemarks);

    // The link the row should carry:
    //  - a link to an existing purchase that still agrees with the row is kept;
    //  - otherwise, when exactly one purchase agrees with the row in every compared value (the
    //    purchase date aside), the row is linked to it;
    //  - a link to a purchase that no longer exists is removed when no purchase agrees;
    //  - in every other case (several agree, or none agrees with a purchase that still exists,
    //    as after a price corrected in the purchase) the link stays as it is.
    std::optional<int> repairedLink(const LinkedRow& row, const RemarkReader& rowRemarks) const;

    // Whether the row agrees with the purchase it is linked to (the link check's first step).
    static bool linkIsSound(const PurchaseFacts& purchase, const PurchaseFacts& row);

private:
    const QStringList& remarksOf(const Purchase& purchase) const;

    std::vector<Purchase> purchases_;
    RemarkReader purchaseRemarks_;
    QHash<int, int> byKey_;
    QHash<QString, std::vector<int>> byFacts_;
    mutable QHash<int, QStringList> remarks_;
};

struct Rack {
    int cle = 0;
    QString cave;
    QString casier;
    int rows = 0;
    int cols = 0;
    int levels = 0;
    QString map;
};

struct WinePlaces {
    int cle = 0;
    QString places;
};

struct PlacesRepair {
    std::vector<std::pair<int, QString>> racks; // new cell map by rack key, changed ones only
    std::vector<std::pair<int, QString>> wines; // new place list by wine key, changed ones only
};

// Rebuilds the cell maps from the place lists. Racks and wines are taken in the order given
// (the caller gives them by key), so when two lines name one cell the first keeps it and the
// later line is dropped. A free-text line (its first 100 characters blank) marks nothing and
// stays as the user wrote it; a line naming a rack that does not exist, or a cell outside its rack, stays and marks nothing. A line
// that stays keeps its label (positions 107 onwards) when it reads as the line's own cellar, rack
// and cell in either form the program writes; any other label is rewritten in the editor's form.
// `mainCellar` names the cellar of a line whose numbers cannot be read.
PlacesRepair repairPlaces(const std::vector<Rack>& racks, const std::vector<WinePlaces>& wines,
                          const QString& mainCellar);

// The places step alone, inside the caller's action (on the data module's transaction): every
// wine's place list read, repaired as above, and the changed place lists and cell maps written.
// For places that came in from elsewhere, such as the tables of a migrated set.
PlacesRepair alignPlaces(TDatamodule1& module, const QString& mainCellar);

enum class Phase { CellarLinks, ConsumedLinks, Places, Writing };

struct Outcome {
    int cellarLinks = 0;   // cellar wines whose link changed
    int consumedLinks = 0; // consumptions whose link changed
    int wines = 0;         // wines whose place list changed
    int racks = 0;         // racks whose cell map changed
    int rowsWritten = 0;
    int indexesCreated = 0;
};

struct Progress {
    std::function<void(Phase)> phase;
    // Called after each row written, with the number written so far and the number to write.
    std::function<void(int written, int total)> written;
};

// Runs the whole repair as one action of the data module (phase 3 only when `places`). Throws
// fb::Error on a database failure, after the action was rolled back.
Outcome optimiseDatabase(TDatamodule1& module, bool places, const Progress& progress = {});

// The indexes that make following a purchase link quick, on databases made before they existed.
// Returns how many were created (in the transaction of the data module).
int ensurePurchaseLinkIndexes(TDatamodule1& module);

} // namespace compact
