#pragma once
// What an import from another program's file will do, worked out before anything is written:
// each line of the file turned into a wine with the cellar's own words, or refused with its line
// number and the reason; the values that will join the reference lists; the bottles that will
// lie in a rack cell and those whose place is kept as free text. The preview shows it, the
// import writes it (importrun.h).

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

#include "importfields.h"
#include "importvalues.h"
#include "storage/placement.h"

class TDatamodule1;

// The cells of the file: its column names and its lines. A file without a row of names has
// names made up ("Colonne 1" / "Column 1").
struct ImportSource {
    QStringList headers;
    QList<QVariantList> rows;
    QList<int> lines; // the line (or sheet row) of each row, 1-based
};

struct ImportRack {
    int key = 0; // CLE
    QString cellar;
    QString rack;
    int rows = 0;
    int cols = 0;
    int levels = 0;
    QString map; // RANGEMENT
};

// The reference lists and racks, as they are when the import is planned.
struct ImportReferences {
    ReferenceList colours;
    ReferenceList countries;
    ReferenceList regions;
    ReferenceList formats;
    ReferenceList marks;
    ReferenceList domains;
    ReferenceList appellations;
    QStringList appellationRows; // colour + U+001F + folded name, for each row that exists
    QList<ImportRack> racks;
    bool placesManaged = false;
};
// Throws fb::Error.
ImportReferences loadImportReferences(TDatamodule1& module, bool placesManaged);

struct PlannedWine {
    int line = 0;
    QString colour, country, region, appellation, vintage, owner, domain, vendor, format, mark,
        ready, remarks;
    int quantity = 1;
    std::optional<double> price;
    std::optional<QDate> bought;
    QStringList places; // PLACE lines
};

struct PlacedCell {
    int rack = 0; // index into ImportReferences::racks
    placement::Cell cell;
};

struct LineProblem {
    int line = 0;
    QString reason;
};

// A row the import adds to a reference list.
struct ListAddition {
    enum class List { Colour, Country, Region, Format, Mark, Appellation, Domain };
    List list = List::Colour;
    QString name;
    // Region: its country. Appellation: colour, country, region. Domain: country, region,
    // appellation, owner.
    QString colour, country, region, appellation, owner;
};

struct ImportPlan {
    int wineCount = 0;               // the wines that will come in
    std::vector<PlannedWine> wines; // all of them, or the first ones asked for
    QList<LineProblem> problems;
    QList<ListAddition> additions;
    QList<PlacedCell> cells; // the rack cells the wines take, marked when they are written
    int bottles = 0;
    int placedBottles = 0;  // in a rack cell
    int freeTextPlaces = 0; // kept as free text
};

// What each column becomes, kept between plannings of the same file against the same lists: a
// window that plans again after the user changed one column's field converts only that column.
// Clear it when the file or the lists change.
struct ImportColumnCache;
class PlanCache {
public:
    PlanCache();
    ~PlanCache();
    void clear();

private:
    friend ImportPlan planImport(const ImportSource&, const QList<WineField>&,
                                 const ImportReferences&, PlanCache*, int);
    std::unique_ptr<ImportColumnCache> columns_;
};

// With `keep` at 0 or more, only the first `keep` wines are kept whole in `wines` (a preview);
// the others are checked and counted all the same, so that the problems, the additions and the
// summary cover the whole file.
ImportPlan planImport(const ImportSource& source, const QList<WineField>& fields,
                      const ImportReferences& references, PlanCache* cache = nullptr,
                      int keep = -1);

// The wine's value of a field as the preview shows it.
QString plannedText(const PlannedWine& wine, WineField field);
