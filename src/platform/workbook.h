#pragma once
// An .xlsx workbook written through libxlsxwriter: one sheet (a list with its titles) or many
// (one per rack level), with column widths, row heights, fills, borders and formulas. The cells
// are gathered under a temporary name in the target folder, and the workbook takes its final
// name only once it is complete, so an interrupted run never leaves a truncated workbook behind.

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// How a cell looks. Colours are 0xRRGGBB numbers; -1 keeps the spreadsheet's default.
struct CellStyle {
    bool bold = false;
    int fontColour = -1;
    int fill = -1;
    bool wrap = false;
    bool border = false; // a thin line on the four sides
    bool centred = false;
    friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

class Workbook {
public:
    // A workbook of one sheet. Rows and columns are counted from 0. `dateFormat` is the
    // spreadsheet's number format of the date cells ("dd/mm/yyyy").
    Workbook(const QString& path, const QString& sheetName,
             const QString& dateFormat = QStringLiteral("dd/mm/yyyy"));
    // A workbook whose sheets are added one by one with addSheet().
    explicit Workbook(const QString& path);
    ~Workbook(); // without save(), the temporary file is removed
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // False when the workbook could not be started (see errorText()); every write is then
    // ignored and save() fails.
    bool isValid() const { return book_ != nullptr && !broken_; }

    // Adds a sheet after the others; the writes go to it from then on. The name given is
    // validSheetName() of the one wanted; it is returned.
    QString addSheet(const QString& wanted);
    int sheetCount() const { return static_cast<int>(sheetNames_.size()); }

    void setColumnWidth(int column, double width);
    void setColumnWidths(int first, int last, double width);
    // The height of a row in points, and the look of its cells that have none of their own.
    void setRowHeight(int row, double height);
    void setRowHeight(int row, double height, const CellStyle& rowStyle);
    // The texts of `row`, in bold, from column 0.
    void writeTitles(int row, const QStringList& titles);
    void writeText(int row, int column, const QString& text);
    void writeText(int row, int column, const QString& text, const CellStyle& style);
    // An empty cell that still shows its look (borders, fill).
    void writeBlank(int row, int column, const CellStyle& style);
    void writeInteger(int row, int column, qint64 value);
    void writeDouble(int row, int column, double value);
    void writeNumber(int row, int column, double value, const CellStyle& style);
    // A formula ("=SUM(B2:B9)") with the value it gives, which the workbook keeps so that a
    // reader that does not calculate still shows it.
    void writeFormula(int row, int column, const QString& formula, double value,
                      const CellStyle& style = {});
    // A date cell. Spreadsheets count days from 1900: an earlier date is written as text in
    // the same format, so it still reads as the date it is.
    void writeDate(int row, int column, const QDate& date);

    // Writes the workbook and gives it its final name (replacing a file of that name).
    bool save();
    QString errorText() const { return error_; }

private:
    void start(const QString& path);
    void fail(const QString& text);
    bool writable() const { return isValid() && sheet_ != nullptr; }
    lxw_format* format(const CellStyle& style);

    QString path_;
    QString temporary_;
    QString dateFormat_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* bold_ = nullptr;
    lxw_format* date_ = nullptr;
    std::vector<std::pair<CellStyle, lxw_format*>> formats_;
    QStringList sheetNames_;
    bool broken_ = false;
    QString error_;
};

// A sheet name the format accepts and that none of `taken` already holds (names compare
// without regard to case): each of []:*?/\ becomes "_", apostrophes at either end are dropped,
// an empty name becomes "Sheet", a name taken gets " (2)", " (3)"..., and the whole is cut to
// 31 characters (the suffix kept). "History" counts as taken: spreadsheets keep it for
// themselves.
QString validSheetName(const QString& wanted, const QStringList& taken);

// The letters of a 0-based column in A1 notation: 0 is "A", 25 "Z", 26 "AA".
QString columnName(int column);

// The spreadsheet's automation interface numbers colours as blue, green, red (65535 is
// yellow); the workbook wants red, green, blue.
int rgbFromBgr(int bgr);
