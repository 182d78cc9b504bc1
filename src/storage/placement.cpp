/*
 * Handles two fixed-width text formats. A rack's cell map has one line per cell, ordered by level,
 * then row, then column, each an address followed by one state character at index 12. CellMap
 * edits the map as a list of lines, while MapText edits it inside one string through line offsets.
 * A wine's place memo holds one line per bottle. Each line is either managed (cellar, rack and
 * two-character row, column and level at 0-based position 100) or free text (cellar and location
 * after blanks). The functions here read, write, count, remove and rename those lines.
 */
#include "storage/placement.h"

#include <algorithm>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "database/dataset.h"

// Returns a cell's 0-based position in level-row-column order, or 0 for an out-of-range
// coordinate. With 4 rows, 5 columns and 2 levels, row 2, column 3, level 2 gives 20 + 5 + 2 = 27.
// Callers check contains first, because 0 is also the first cell.
int indiceloc(int row, int col, int level, int rows, int cols, int levels) {
    if (row < 1 || row > rows || col < 1 || col > cols || level < 1 || level > levels)
        return 0;
    return (level - 1) * rows * cols + (row - 1) * cols + (col - 1);
}

namespace placement {

namespace {

// The three numbers end at 0-based position 105, so a shorter line has none. Free-text names start
// right after this position.
constexpr int numbersEnd = 106; // a managed line is longer than this

bool inside(Cell cell, int rows, int cols, int levels) {
    return cell.row >= 1 && cell.row <= rows && cell.col >= 1 && cell.col <= cols &&
           cell.level >= 1 && cell.level <= levels;
}

// from is 1-based, as are the positions readFreeText passes.
QString field(const QString& line, int from, int length) {
    return line.mid(from - 1, length).trimmed();
}

// A positive number, blanks around it ignored; 0 for a blank or damaged field.
int readNumber(QStringView text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

// The tag wants plain decimal; a damaged field is carried over as it stands.
QString plainNumber(const QString& text) {
    // " 7" gives "7", while "x" or " 0" stays as trimmed text.
    const int n = readNumber(text);
    return n > 0 ? QString::number(n) : text.trimmed();
}

// Row 3, column 12, level 1 gives "-R3-C12-H1".
QString editorTag(const QString& row, const QString& col, const QString& level) {
    return QStringLiteral("-R") + row + QStringLiteral("-C") + col + QStringLiteral("-H") + level;
}

// Strips line breaks of either convention; only a trailing empty line is dropped, since a
// map line's meaning is its position.
QStringList splitText(const QString& text) {
    // "a\r\n\r\nb\r\n" gives "a", "", "b". The inner blank line is kept so that later lines keep
    // their index.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// For numbers up to 99, this gives 12 characters of address, such as "[ 3][12][ 1]", with the
// state at index 12.
QString cellLine(Cell cell, CellState state) {
    return QString::asprintf("[%2d][%2d][%2d]", cell.row, cell.col, cell.level) +
           QChar(static_cast<char16_t>(state));
}

CellMap CellMap::blank(int rows, int cols, int levels) {
    CellMap map;
    map.rows_ = rows;
    map.cols_ = cols;
    map.levels_ = levels;
    // Uses the same order as indiceloc, so line i belongs to the cell that indiceloc maps to i.
    for (int l = 1; l <= levels; ++l)
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c)
                map.lines_ << cellLine({r, c, l}, CellState::Free);
    return map;
}

CellMap CellMap::parse(const QString& text, int rows, int cols, int levels) {
    CellMap map;
    map.rows_ = rows;
    map.cols_ = cols;
    map.levels_ = levels;
    // The text is kept as given. Missing or short lines read as Free, and setState never appends
    // missing lines.
    map.lines_ = splitText(text);
    return map;
}

bool CellMap::contains(Cell cell) const {
    return inside(cell, rows_, cols_, levels_);
}

CellState CellMap::state(Cell cell) const {
    if (!contains(cell))
        return CellState::Free;
    const int i = indiceloc(cell.row, cell.col, cell.level, rows_, cols_, levels_);
    // A missing or short line, or any character other than Bottle or Disabled, reads as Free.
    if (i >= lines_.size() || lines_[i].size() < 13)
        return CellState::Free;
    const QChar s = lines_[i].at(12);
    if (s == QChar(static_cast<char16_t>(CellState::Bottle)))
        return CellState::Bottle;
    if (s == QChar(static_cast<char16_t>(CellState::Disabled)))
        return CellState::Disabled;
    return CellState::Free;
}

bool CellMap::setState(Cell cell, CellState state) {
    if (!contains(cell))
        return false;
    const int i = indiceloc(cell.row, cell.col, cell.level, rows_, cols_, levels_);
    if (i >= lines_.size())
        return false;
    // A damaged line too short to hold its address gets it back, so that the state lands at
    // position 13 where every reader looks. The line is changed where it lies: a repair sets
    // the state of every cell of every rack.
    QString& line = lines_[i];
    if (line.size() >= 12) {
        line.resize(13);
        line[12] = QChar(static_cast<char16_t>(state));
    } else {
        line = cellLine(cell, state);
    }
    return true;
}

CellMap CellMap::resized(int rows, int cols, int levels) const {
    // Cells inside both the old and the new size keep their state, and cells only the new size has
    // are Free. Going from 4x5x2 to 3x6x2 keeps rows 1-3 and columns 1-5 and adds a Free column 6.
    CellMap map = blank(rows, cols, levels);
    const int keptLevels = std::min(levels, levels_);
    const int keptRows = std::min(rows, rows_);
    const int keptCols = std::min(cols, cols_);
    for (int l = 1; l <= keptLevels; ++l)
        for (int r = 1; r <= keptRows; ++r)
            for (int c = 1; c <= keptCols; ++c)
                map.setState({r, c, l}, state({r, c, l}));
    return map;
}

int CellMap::freeCount() const {
    return static_cast<int>(freeCells().size());
}

// Only cells inside the dimensions are counted, in map order.
QList<Cell> CellMap::freeCells() const {
    QList<Cell> cells;
    for (int l = 1; l <= levels_; ++l)
        for (int r = 1; r <= rows_; ++r)
            for (int c = 1; c <= cols_; ++c)
                if (state({r, c, l}) == CellState::Free)
                    cells << Cell{r, c, l};
    return cells;
}

MapText::MapText(QString text, int rows, int cols, int levels)
    : text_(std::move(text)), rows_(rows), cols_(cols), levels_(levels) {
    // Offsets are computed here and recomputed only when setState changes a line's length.
    findLines();
}

void MapText::findLines() {
    starts_.clear();
    ends_.clear();
    const QChar* data = text_.constData();
    const qsizetype size = text_.size();
    qsizetype start = 0;
    // The <= gives an entry to a last line without a break, and to the empty piece after a final
    // break. next then passes size and ends the loop. "a\r\nb" gives starts 0 and 3 and ends 1 and
    // 4, with the carriage return excluded.
    while (start <= size) {
        qsizetype end = start;
        while (end < size && data[end] != QLatin1Char('\n'))
            ++end;
        const qsizetype next = end + 1;
        if (end > start && data[end - 1] == QLatin1Char('\r'))
            --end;
        starts_.push_back(start);
        ends_.push_back(end);
        start = next;
    }
    // As splitText: trailing empty lines are no cells.
    while (!starts_.empty() && ends_.back() == starts_.back()) {
        starts_.pop_back();
        ends_.pop_back();
    }
}

QStringView MapText::line(int index) const {
    return QStringView(text_).mid(starts_[index], ends_[index] - starts_[index]);
}

bool MapText::contains(Cell cell) const {
    return inside(cell, rows_, cols_, levels_);
}

CellState MapText::state(Cell cell) const {
    if (!contains(cell))
        return CellState::Free;
    const int i = indiceloc(cell.row, cell.col, cell.level, rows_, cols_, levels_);
    if (i >= lineCount() || ends_[i] - starts_[i] < 13)
        return CellState::Free;
    const QChar s = text_.at(starts_[i] + 12);
    if (s == QChar(static_cast<char16_t>(CellState::Bottle)))
        return CellState::Bottle;
    if (s == QChar(static_cast<char16_t>(CellState::Disabled)))
        return CellState::Disabled;
    return CellState::Free;
}

bool MapText::setState(Cell cell, CellState state) {
    if (!contains(cell))
        return false;
    const int i = indiceloc(cell.row, cell.col, cell.level, rows_, cols_, levels_);
    if (i >= lineCount())
        return false;
    const QChar mark(static_cast<char16_t>(state));
    const qsizetype length = ends_[i] - starts_[i];
    // A well-formed line changes one character in place, so no offset moves.
    if (length == 13) {
        text_[starts_[i] + 12] = mark;
        return true;
    }
    // A line of another length is rebuilt as CellMap rebuilds it; the lines after it move.
    const QString rebuilt =
        length >= 12 ? line(i).left(12).toString() + mark : cellLine(cell, state);
    text_.replace(starts_[i], length, rebuilt);
    findLines();
    return true;
}

// Counts every line carrying the Free mark, whether inside the rack's dimensions or not, unlike
// CellMap::freeCells. Lines shorter than 13 are not counted.
int MapText::freeLineCount() const {
    int free = 0;
    const QChar mark(static_cast<char16_t>(CellState::Free));
    for (size_t i = 0; i < starts_.size(); ++i)
        if (ends_[i] - starts_[i] >= 13 && text_.at(starts_[i] + 12) == mark)
            ++free;
    return free;
}

QString mapText(int rows, int cols, int levels, const std::function<CellState(Cell)>& stateOf) {
    // "[ 7]" and "[12]" written once per number rather than formatted once per cell.
    const int highest = std::max({rows, cols, levels, 0});
    // Index 0 is unused. The max with 0 keeps the vector non-empty when every dimension is zero or
    // negative.
    std::vector<QString> numbers(static_cast<size_t>(highest) + 1);
    for (int n = 1; n <= highest; ++n)
        numbers[n] = QString::asprintf("[%2d]", n);
    QString text;
    // 13 characters per cell plus CRLF.
    text.reserve(qsizetype(rows) * cols * levels * 15);
    bool first = true;
    for (int l = 1; l <= levels; ++l) {
        for (int r = 1; r <= rows; ++r) {
            for (int c = 1; c <= cols; ++c) {
                // Lines are separated by CRLF with none after the last, and stateOf runs once per
                // cell in indiceloc's order.
                if (!first)
                    text += QLatin1String("\r\n");
                first = false;
                text += numbers[r];
                text += numbers[c];
                text += numbers[l];
                text += QChar(static_cast<char16_t>(stateOf({r, c, l})));
            }
        }
    }
    return text;
}

QString placeLine(const QString& cellar, const QString& rack, Cell cell, TagForm form) {
    const QString cave = cellar.trimmed();
    const QString casier = rack.trimmed();
    const QString r = QString::number(cell.row);
    const QString c = QString::number(cell.col);
    const QString l = QString::number(cell.level);
    // Two padded names, the three numbers, then a readable part: the padded cellar, the rack and a
    // tag. For row 3, column 12, level 1, the Editor tag is "-R3-C12-H1" and the other form's is "
    // R3-C12-I1".
    QString line = longueur(cave, nameWidth) + longueur(casier, nameWidth);
    if (form == TagForm::Editor)
        line += longueur(r, 2) + longueur(c, 2) + longueur(l, 2);
    else
        line += deuxcar(r) + deuxcar(c) + deuxcar(l);
    line += longueur(cave, nameWidth) + casier;
    if (form == TagForm::Editor)
        line += editorTag(r, c, l);
    else
        line += QStringLiteral(" R") + r + QStringLiteral("-C") + c + QStringLiteral("-I") + l;
    return line;
}

bool PlaceLine::belongsTo(const QString& rackCellar, const QString& rackName) const {
    // readPlaceLineRef has already trimmed the line's names, so only the arguments are trimmed
    // here.
    return cellar == rackCellar.trimmed() && rack == rackName.trimmed();
}

bool PlaceLine::isCell(const QString& rackCellar, const QString& rackName, Cell at) const {
    return managed && cell == at && belongsTo(rackCellar, rackName);
}

PlaceLineRef readPlaceLineRef(QStringView line) {
    PlaceLineRef place;
    // A line too short for the numbers is unmanaged and its names stay empty.
    if (line.size() <= numbersEnd)
        return place;
    place.cellar = line.mid(0, nameWidth).trimmed();
    place.rack = line.mid(nameWidth, nameWidth).trimmed();
    const Cell cell{readNumber(line.mid(100, 2)), readNumber(line.mid(102, 2)),
                    readNumber(line.mid(104, 2))};
    // A line is managed only with a non-blank name and three positive numbers. Otherwise cell
    // keeps its default while the names still hold what was read.
    place.managed = !(place.cellar.isEmpty() && place.rack.isEmpty()) && cell.row > 0 &&
                    cell.col > 0 && cell.level > 0;
    if (place.managed)
        place.cell = cell;
    return place;
}

PlaceLine readPlaceLine(const QString& line) {
    const PlaceLineRef ref = readPlaceLineRef(line);
    PlaceLine place;
    place.cellar = ref.cellar.toString();
    place.rack = ref.rack.toString();
    place.cell = ref.cell;
    place.managed = ref.managed;
    return place;
}

QString freeTextLine(const QString& cellar, const QString& location) {
    // The managed fields are left blank, so readPlaceLineRef finds no names and readFreeText reads
    // both values back.
    return spaces(numbersEnd) + longueur(cellar, nameWidth) + longueur(location, nameWidth);
}

FreeTextPlace readFreeText(const QString& line) {
    return {field(line, 107, nameWidth), field(line, 157, nameWidth)};
}

QStringList splitPlaces(const QString& memo) {
    QStringList lines = splitText(memo);
    // Unlike splitText, blank lines are dropped anywhere, so each remaining line stands for one
    // bottle.
    lines.removeIf([](const QString& line) { return line.trimmed().isEmpty(); });
    return lines;
}

void forEachPlaceLine(QStringView memo, const std::function<void(QStringView line)>& visit) {
    forEachMemoLine(memo, [&visit](QStringView line) {
        if (!line.trimmed().isEmpty())
            visit(line);
    });
}

QStringView cellarOfLine(QStringView line, bool placesManaged) {
    if (placesManaged)
        return line.left(100).trimmed().isEmpty() ? QStringView() : line.left(nameWidth).trimmed();
    return line.mid(106, nameWidth).trimmed();
}

QString joinPlaces(const QStringList& lines) {
    QString memo;
    for (const QString& line : lines)
        memo += line + QStringLiteral("\r\n");
    return memo;
}

int bottlesToStore(int quantity, const QString& memo) {
    // 6 bottles with 4 place lines leaves 2 to store, and 3 bottles with 5 lines gives 0 rather
    // than -2.
    return std::max(0, quantity - static_cast<int>(splitPlaces(memo).size()));
}

int indexOfCell(const QStringList& lines, const QString& cellar, const QString& rack, Cell cell) {
    // Only the first line naming the cell is found, so removeCell removes one line even when
    // several lines name the same cell.
    for (int i = 0; i < lines.size(); ++i)
        if (readPlaceLine(lines[i]).isCell(cellar, rack, cell))
            return i;
    return -1;
}

bool removeCell(QStringList& lines, const QString& cellar, const QString& rack, Cell cell) {
    const int i = indexOfCell(lines, cellar, rack, cell);
    if (i < 0)
        return false;
    lines.removeAt(i);
    return true;
}

int removeRack(QStringList& lines, const QString& cellar, const QString& rack) {
    return static_cast<int>(lines.removeIf(
        [&](const QString& line) { return readPlaceLine(line).belongsTo(cellar, rack); }));
}

int removeOutside(QStringList& lines, const QString& cellar, const QString& rack, int rows,
                  int cols, int levels) {
    // Keeps a line of this rack only if its cell is managed and inside the new size. Shrinking to
    // 3 rows drops a line for row 4, and other racks' lines stay.
    return static_cast<int>(lines.removeIf([&](const QString& line) {
        const PlaceLine place = readPlaceLine(line);
        return place.belongsTo(cellar, rack) &&
               !(place.managed && inside(place.cell, rows, cols, levels));
    }));
}

QString renamedLine(const QString& line, const QString& cellar, const QString& rack) {
    const QString cave = cellar.trimmed();
    const QString casier = rack.trimmed();
    // The six number characters are kept as they stand and padded. The tag is rebuilt in Editor
    // form from their plain values, so a line written in the other form comes back with an Editor
    // tag.
    const QString numbers = longueur(line.mid(100, 6), 6);
    return longueur(cave, nameWidth) + longueur(casier, nameWidth) + numbers +
           longueur(cave, nameWidth) + casier +
           editorTag(plainNumber(numbers.mid(0, 2)), plainNumber(numbers.mid(2, 2)),
                     plainNumber(numbers.mid(4, 2)));
}

int renameRack(QStringList& lines, const QString& oldCellar, const QString& oldRack,
               const QString& newCellar, const QString& newRack) {
    int renamed = 0;
    for (QString& line : lines) {
        if (readPlaceLine(line).belongsTo(oldCellar, oldRack)) {
            line = renamedLine(line, newCellar, newRack);
            ++renamed;
        }
    }
    return renamed;
}

QString displayPlace(const PlaceLine& place, std::optional<int> rackLevels) {
    const QString names = place.cellar + QLatin1Char('/') + place.rack;
    if (!place.managed)
        return names;
    const QString row = QString::number(place.cell.row);
    const QString col = QString::number(place.cell.col);
    QString text = names + QLatin1Char('/');
    // affiche_letter chooses between the ligne_aa form of the row followed directly by the column,
    // and row, hyphen, column.
    if (affiche_letter)
        text += ligne_aa(row).trimmed() + col;
    else
        text += row + QLatin1Char('-') + deuxcar(col);
    // The level is omitted only when the rack is known to have exactly one level. An unknown level
    // count still shows it.
    if (rackLevels.value_or(0) != 1)
        text += QLatin1Char('-') + QString::number(place.cell.level);
    return text;
}

QString displayFreeText(const QString& line) {
    const FreeTextPlace place = readFreeText(line);
    return place.cellar + QLatin1Char('/') + place.location;
}

QString exportEntry(const QString& line, bool placesManaged) {
    const PlaceLine place = readPlaceLine(line);
    // Managed lines come out in coordinate form with the names in parentheses and a closing ")."
    // Other lines use the free-text fields, and give an empty string when both fields are blank.
    if (placesManaged && place.managed) {
        return ligne_aa(QString::number(place.cell.row)).trimmed() +
               QString::number(place.cell.col) + QLatin1Char('-') +
               QString::number(place.cell.level) + QLatin1Char('(') + place.cellar +
               QLatin1Char('/') + place.rack + QStringLiteral(").");
    }
    const FreeTextPlace free = readFreeText(line);
    if (free.cellar.isEmpty() && free.location.isEmpty())
        return {};
    return free.location + QLatin1Char('(') + free.cellar + QStringLiteral(").");
}

} // namespace placement
