/*
 * Writes the workbook of every rack. It reads the racks, indexes them by cellar and name, then
 * scans every wine's place lines to mark which bottle fills each cell of each rack. Each bottle's
 * text and fill are built once per wine and shared by all of its cells. Then it writes one sheet
 * per level, the count of bottles under each column and their total. The database work ends with
 * commitIfIdle before the workbook is created, and the file is written only by save at the end.
 */
#include "rackworkbook.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "database/Udata.h"
#include "platform/workbook.h"
#include "rackstore.h"
#include "storage/placement.h"

namespace racks {

namespace {

// The font colour of the title style, in the same 0xRRGGBB form as Bottle::fill.
constexpr int kRed = 0xff0000;

// The text shown in each cell the wine occupies. A fill of -1 leaves the cell without a fill.
struct Bottle {
    QString text;
    int fill = -1; // 0xRRGGBB
};

QString field(const fb::Statement& st, int column) {
    return st.value(column).toString().trimmed();
}

} // namespace

// The colour is compared after trimming and lowering case, so "Rouge " and "RED" both give 255.
int bottleFillBgr(const QString& colour) {
    const QString c = colour.trimmed().toLower();
    if (c == QStringLiteral("blanc") || c == QStringLiteral("white"))
        return 65535;
    if (c == QStringLiteral("rouge") || c == QStringLiteral("red"))
        return 255;
    if (c == QStringLiteral("rosé") || c == QStringLiteral("rose"))
        return 4227327;
    return -1;
}

// Returns Nothing when there is no rack, no wine at all, or no rack with both rows and columns.
// Returns Failed with error set when save fails.
WorkbookOutcome writeRackWorkbook(TDatamodule1& dm, const QString& path, QString& error) {
    const std::vector<RackRow> racks = readRacks(dm);
    if (racks.empty())
        return WorkbookOutcome::Nothing;

    // Which racks a pair of names designates (two rows may carry the same names).
    QHash<QString, std::vector<size_t>> byName;
    for (size_t i = 0; i < racks.size(); ++i)
        byName[racks[i].cellar + QChar(0) + racks[i].name].push_back(i);
    // Per rack, per cell in map order: the bottle shown there, -1 for none.
    std::vector<std::vector<int>> cells(racks.size());
    // Each rack gets one slot per cell, indexed by indiceloc. The max with 0 keeps a negative
    // product from becoming a huge size.
    for (size_t i = 0; i < racks.size(); ++i)
        cells[i].assign(
            static_cast<size_t>(std::max(0, racks[i].rows * racks[i].cols * racks[i].levels)), -1);
    std::vector<Bottle> bottles;
    bool anyWine = false;
    {
        // Counts any wine, even one with no place. It is checked only after the commit, so the
        // transaction is still closed before an early return.
        anyWine = dm.scalar(QStringLiteral("SELECT FIRST 1 CLE FROM VTRO_CAVE")).isValid();
        fb::Statement st(dm.transaction(),
                         QStringLiteral("SELECT MILLESIME, COULEUR, APPELLATION, DOMAINE, PLACE "
                                        "FROM VTRO_CAVE WHERE PLACE IS NOT NULL ORDER BY CLE"));
        // Cleared and refilled for each line instead of building a new string.
        QString name; // one buffer for the names of every line
        while (st.fetch()) {
            int bottle = -1;
            placement::forEachPlaceLine(st.value(4).toString(), [&](QStringView line) {
                const placement::PlaceLineRef ref = placement::readPlaceLineRef(line);
                // Lines that are not managed rack places are skipped.
                if (!ref.managed)
                    return;
                name.clear();
                name.append(ref.cellar).append(QChar(0)).append(ref.rack);
                const auto found = byName.constFind(name);
                if (found == byName.constEnd())
                    return;
                // Every rack row carrying these names gets the bottle when the cell lies within
                // that row's dimensions.
                for (size_t i : *found) {
                    const RackRow& rack = racks[i];
                    const placement::Cell at = ref.cell;
                    if (at.row > rack.rows || at.col > rack.cols || at.level > rack.levels)
                        continue;
                    // The bottle is built on the wine's first fitting cell only. When two wines
                    // name the same cell, the later one in CLE order overwrites it.
                    if (bottle < 0) {
                        const QString colour = field(st, 1);
                        const int bgr = bottleFillBgr(colour);
                        bottles.push_back(
                            {QStringList{field(st, 0), colour, field(st, 2), field(st, 3)}.join(
                                 QLatin1Char(' ')),
                             bgr < 0 ? -1 : rgbFromBgr(bgr)});
                        bottle = static_cast<int>(bottles.size()) - 1;
                    }
                    cells[i][static_cast<size_t>(indiceloc(at.row, at.col, at.level, rack.rows,
                                                           rack.cols, rack.levels))] = bottle;
                }
            });
        }
    }
    dm.commitIfIdle();
    if (!anyWine)
        return WorkbookOutcome::Nothing;

    Workbook book(path);
    CellStyle title;
    title.bold = true;
    title.fontColour = kRed;
    CellStyle empty;
    empty.wrap = true;
    empty.border = true;
    // Racks with no rows or no columns get no sheet. A rack with levels 1 is named "Casier 3", and
    // level 2 of a two-level rack is named "Casier 3(2)".
    for (size_t i = 0; i < racks.size(); ++i) {
        const RackRow& rack = racks[i];
        const int rows = rack.rows;
        const int cols = rack.cols;
        if (rows < 1 || cols < 1)
            continue;
        for (int level = 1; level <= rack.levels; ++level) {
            book.addSheet(rack.levels > 1 ? QStringLiteral("%1(%2)").arg(rack.name).arg(level)
                                          : rack.name);
            // Row 0 holds the column numbers and column 0 holds the row labels, so rack cell (r,
            // c) is written at (r, c).
            book.setRowHeight(0, 20);
            book.setColumnWidth(0, 3);
            book.setColumnWidths(1, cols, 25);
            for (int c = 1; c <= cols; ++c)
                book.writeNumber(0, c, c, title);
            // Indexed by column number; slot 0 is unused.
            std::vector<int> perColumn(static_cast<size_t>(cols) + 1, 0);
            for (int r = 1; r <= rows; ++r) {
                book.setRowHeight(r, 52, empty);
                book.writeText(r, 0, ligne_aa(QString::number(r)).trimmed(), title);
                for (int c = 1; c <= cols; ++c) {
                    const int b =
                        cells[i]
                             [static_cast<size_t>(indiceloc(r, c, level, rows, cols, rack.levels))];
                    if (b < 0) {
                        book.writeBlank(r, c, empty);
                        continue;
                    }
                    CellStyle style = empty;
                    style.fill = bottles[static_cast<size_t>(b)].fill;
                    book.writeText(r, c, bottles[static_cast<size_t>(b)].text, style);
                    ++perColumn[static_cast<size_t>(c)];
                }
            }
            // Row rows + 1 is left empty as a gap before the counts.
            book.setRowHeight(rows + 1, 20);
            // Rack rows 1 to rows are spreadsheet rows 2 to rows + 1, because index 0 is the first
            // spreadsheet row. With 5 rows, each COUNTA spans rows 2 to 6.
            const QString firstRow = QString::number(2);
            const QString lastRow = QString::number(rows + 1);
            int total = 0;
            for (int c = 1; c <= cols; ++c) {
                const QString column = columnName(c);
                // The count computed here goes with the formula as its value.
                book.writeFormula(
                    rows + 2, c,
                    QStringLiteral("=COUNTA(%1%2:%1%3)").arg(column, firstRow, lastRow),
                    perColumn[static_cast<size_t>(c)], title);
                total += perColumn[static_cast<size_t>(c)];
            }
            // The COUNTA formulas sit at index rows + 2, which is spreadsheet row rows + 3. With 5
            // rows, the total is written at index 8 and sums row 8 from column B to the last
            // column.
            const QString countRow = QString::number(rows + 3);
            book.writeText(rows + 3, 1, QStringLiteral("Total ="), title);
            book.writeFormula(rows + 3, 2,
                              QStringLiteral("=SUM(B%1:%2%1)").arg(countRow, columnName(cols)),
                              total, title);
        }
    }
    // Every rack was skipped, so no file is saved.
    if (book.sheetCount() == 0)
        return WorkbookOutcome::Nothing;
    if (!book.save()) {
        error = book.errorText();
        return WorkbookOutcome::Failed;
    }
    return WorkbookOutcome::Written;
}

} // namespace racks
