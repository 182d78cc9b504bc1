#pragma once
// A one-sheet .xlsx workbook written through libxlsxwriter. The cells are gathered under a
// temporary name in the target folder, and the workbook takes its final name only once it is
// complete, so an interrupted run never leaves a truncated workbook behind.

#include <QDate>
#include <QString>
#include <QStringList>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

class Workbook {
public:
    // Rows and columns are counted from 0. `dateFormat` is the spreadsheet's number format of
    // the date cells ("dd/mm/yyyy").
    Workbook(const QString& path, const QString& sheetName,
             const QString& dateFormat = QStringLiteral("dd/mm/yyyy"));
    ~Workbook(); // without save(), the temporary file is removed
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // False when the workbook could not be started (see errorText()); every write is then
    // ignored and save() fails.
    bool isValid() const { return book_ != nullptr && sheet_ != nullptr; }

    void setColumnWidth(int column, double width);
    // The texts of `row`, in bold, from column 0.
    void writeTitles(int row, const QStringList& titles);
    void writeText(int row, int column, const QString& text);
    void writeInteger(int row, int column, qint64 value);
    void writeDouble(int row, int column, double value);
    // A date cell. Spreadsheets count days from 1900: an earlier date is written as text in
    // the same format, so it still reads as the date it is.
    void writeDate(int row, int column, const QDate& date);

    // Writes the workbook and gives it its final name (replacing a file of that name).
    bool save();
    QString errorText() const { return error_; }

private:
    void fail(const QString& text);
    QString reserveTemporary(const QString& target);

    QString path_;
    QString temporary_;
    QString dateFormat_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* bold_ = nullptr;
    lxw_format* date_ = nullptr;
    QString error_;
};
