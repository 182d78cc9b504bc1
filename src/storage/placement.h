#pragma once
// Where the bottles lie, as two texts: a rack's cell map (RANGEMENT) and a wine's place list
// (PLACE). Every window that reads or writes a place goes through these functions, so the fixed
// layouts below live in one file.
//
// Cell map: one 13-character line per cell, "[rr][cc][ll]s" with each number "%2d" and s the
// state; lines ordered by level, then row, then column (column fastest).
//
// Place line, 1-based positions:
//     1- 50  cellar name, padded or cut to 50      101-102  row     (two characters)
//    51-100  rack name, padded or cut to 50        103-104  column
//                                                  105-106  level
//   107-156  cellar name again, padded to 50
//   157-     rack name whole, then a tag such as "-R3-C12-H1" or " R3-C12-I1"
// Positions 107 onwards exist only to make the line readable; no reader parses them.
// A free-text line (place management off) is 106 blanks, the cellar and the location, each
// padded to 50.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <optional>
#include <vector>

// 0-based line of cell (row, col, level) in the map of a rack of rows x cols x levels;
// 0 (the first cell's line) for a cell outside the rack, so callers must check bounds first.
int indiceloc(int row, int col, int level, int rows, int cols, int levels);

namespace placement {

struct Cell {
    int row = 0;
    int col = 0;
    int level = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// The state character at position 13 of a map line.
enum class CellState : char16_t { Free = u'-', Bottle = u'*', Disabled = u'0' };

// One line of a map: "[ 3][ 5][ 2]-".
QString cellLine(Cell cell, CellState state);

class CellMap {
public:
    CellMap() = default;
    // A map of rows x cols x levels cells, all free.
    static CellMap blank(int rows, int cols, int levels);
    // Reads a stored map (CR LF or LF line breaks) for a rack of the given dimensions. Lines are
    // taken by position, as indiceloc numbers them; the text is not required to match the
    // dimensions (see complete()).
    static CellMap parse(const QString& text, int rows, int cols, int levels);

    // The lines joined by CR LF, without a final line break.
    QString text() const { return lines_.join(QStringLiteral("\r\n")); }

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    int levels() const { return levels_; }
    int lineCount() const { return static_cast<int>(lines_.size()); }
    // True when the map has exactly one line per cell; the rack manager shows " ?" otherwise.
    bool complete() const { return lineCount() == rows_ * cols_ * levels_; }
    bool contains(Cell cell) const;

    // A cell without a line, or whose state is neither "*" nor "0", counts as free.
    CellState state(Cell cell) const;
    // Keeps the first 12 characters of the cell's line and puts the state after them. False
    // (nothing changed) when the cell is outside the rack or the map has no line for it.
    bool setState(Cell cell, CellState state);

    // A complete map of the new dimensions; cells that exist in both keep their state, new
    // cells are free.
    CellMap resized(int rows, int cols, int levels) const;

    int freeCount() const;
    QList<Cell> freeCells() const; // in map order

    // The same dimensions and the same lines.
    friend bool operator==(const CellMap&, const CellMap&) = default;

private:
    int rows_ = 0;
    int cols_ = 0;
    int levels_ = 0;
    QStringList lines_;
};

// ---- Stored texts read and changed in place. A rack may have 99 x 99 x 99 cells and a cellar
// tens of thousands of wines: these keep no object per line.

// A stored map whose lines are found once and never copied. Cells are read and changed exactly
// as CellMap reads and changes them (by position, a missing line counting as free).
class MapText {
public:
    MapText() = default;
    MapText(QString text, int rows, int cols, int levels);

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    int levels() const { return levels_; }
    int lineCount() const { return static_cast<int>(starts_.size()); }
    bool complete() const { return lineCount() == rows_ * cols_ * levels_; }
    bool contains(Cell cell) const;
    CellState state(Cell cell) const;
    bool setState(Cell cell, CellState state);
    // The lines whose state (position 13) is "-", as the rack manager counts free cells.
    int freeLineCount() const;
    // The text with its changes; line breaks are kept as they were.
    const QString& text() const { return text_; }

private:
    void findLines();
    QStringView line(int index) const;

    QString text_;
    int rows_ = 0;
    int cols_ = 0;
    int levels_ = 0;
    std::vector<qsizetype> starts_; // first character of each line
    std::vector<qsizetype> ends_;   // one past its last character, line break excluded
};

// The text of a complete map of rows x cols x levels, each cell in the state `stateOf` gives,
// lines joined by CR LF as CellMap::text() joins them.
QString mapText(int rows, int cols, int levels, const std::function<CellState(Cell)>& stateOf);

// Who writes the line decides the tag and the side of the blank completing a one-digit number:
// the wine editor, new wine, take-out, rename and optimisation write "5 " and "-R5-C1-H1";
// the rack view's drag and drop writes " 5" and " R5-C1-I1". Readers accept both.
enum class TagForm { Editor, RackView };

QString placeLine(const QString& cellar, const QString& rack, Cell cell,
                  TagForm form = TagForm::Editor);

// A place line as read. `managed` is true only for a line longer than 106 characters whose
// row, column and level are positive integers (blanks around them ignored) and whose names are
// not both blank. A free-text line, a line written while place management was off (blank
// numbers) or a damaged line reads as not managed, never as an error; its names are still
// given when the line is longer than 106 characters.
struct PlaceLine {
    QString cellar; // trimmed
    QString rack;   // trimmed
    Cell cell;      // {0, 0, 0} unless managed
    bool managed = false;

    // Names compared after trimming, as racks are identified.
    bool belongsTo(const QString& rackCellar, const QString& rackName) const;
    bool isCell(const QString& rackCellar, const QString& rackName, Cell at) const;
};

PlaceLine readPlaceLine(const QString& line);

// The same reading without a copy: the names are views into the line, trimmed.
struct PlaceLineRef {
    QStringView cellar;
    QStringView rack;
    Cell cell;
    bool managed = false;
    bool isCell(QStringView rackCellar, QStringView rackName, Cell at) const {
        return managed && cell == at && cellar == rackCellar.trimmed() &&
               rack == rackName.trimmed();
    }
};
PlaceLineRef readPlaceLineRef(QStringView line);

// Free-text place (place management off).
struct FreeTextPlace {
    QString cellar;
    QString location;
};
QString freeTextLine(const QString& cellar, const QString& location);
// Positions 107-156 and 157-206, trimmed; empty parts for a shorter line.
FreeTextPlace readFreeText(const QString& line);

// The lines of a PLACE memo; blank lines are dropped, as they name no bottle.
QStringList splitPlaces(const QString& memo);
// The same lines, visited in place without copying (for lists that read every wine's places).
void forEachPlaceLine(QStringView memo, const std::function<void(QStringView line)>& visit);
// Width of a cellar or rack name in a place line.
constexpr int nameWidth = 50;
// The cellar a line names, as the cellar lists show it: positions 1-50 when places are managed
// and positions 1-100 are not blank, positions 107-156 otherwise; trimmed; empty when none.
QStringView cellarOfLine(QStringView line, bool placesManaged);
// Each line ended by CR LF; an empty list gives an empty text.
QString joinPlaces(const QStringList& lines);

// QUANTITE minus the number of place lines, never below 0.
int bottlesToStore(int quantity, const QString& memo);

// Index of the first managed line naming that cell, -1 when none.
int indexOfCell(const QStringList& lines, const QString& cellar, const QString& rack, Cell cell);
// Removes the first line naming that cell; false when there is none.
bool removeCell(QStringList& lines, const QString& cellar, const QString& rack, Cell cell);
// Removes every line of the rack (a removed rack); returns how many.
int removeRack(QStringList& lines, const QString& cellar, const QString& rack);
// Removes every line of the rack that names no cell of a rack of rows x cols x levels (a shrunk
// rack); the unreadable lines of that rack go too. Returns how many.
int removeOutside(QStringList& lines, const QString& cellar, const QString& rack, int rows,
                  int cols, int levels);

// The line with new names, positions 101-106 kept as they are, and the editor's tag.
QString renamedLine(const QString& line, const QString& cellar, const QString& rack);
// Rewrites every line of rack (oldCellar, oldRack) with the new names; returns how many, so the
// caller saves only the wines that changed. Renaming a cellar is renaming each of its racks.
int renameRack(QStringList& lines, const QString& oldCellar, const QString& oldRack,
               const QString& newCellar, const QString& newRack);

// Cellar book print: "cellar/rack/C12-1" with row letters, "cellar/rack/3-12-1" without (a
// one-digit column keeps its leading blank). The level is shown unless the rack has one level;
// `rackLevels` is empty when the rack no longer exists. A line that is not managed shows only
// its names.
QString displayPlace(const PlaceLine& place, std::optional<int> rackLevels);
// "cellar/location".
QString displayFreeText(const QString& line);

// The cellar export's entry for one line: "C12-1(Cave/Casier)." when places are managed,
// "location(cellar)." when they are not. With places managed, a line that is not managed (one
// written while management was off) is given in the free-text form; a line with nothing in
// either form gives an empty text.
QString exportEntry(const QString& line, bool placesManaged);

} // namespace placement
