#pragma once
// The export of a whole table to a text file or a workbook, shared by the cellar book and the
// purchase and consumption histories: each describes what it writes (table, fields and how the
// text form writes them, workbook titles and sheet name) and hands the description to the same
// dialog flow and writers. A field whose text form only its own window knows (the cellar's
// placements) brings its own formatter.
//
// Text form: one line per record in key order, each field followed by ";" unless its column
// says otherwise, lines ended by CR LF, UTF-8. Workbook: one sheet, the titles in bold on row
// 1, one record per following row; text cells hold the stored text as it is.

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

class QWidget;
class TDatamodule1;

// The date format of the files the program writes and the import reads: the system's short date
// format, its year written in four digits so that 1899 and 1999 stay apart ("M/d/yy" is written
// "M/d/yyyy", "dd/MM/yyyy" stays as it is).
QString fileDateFormat(const QLocale& locale = QLocale());
// The same in the spreadsheet's number-format language.
QString workbookDateFormat(const QLocale& locale = QLocale());

// How a field is written. The workbook cell follows from it: Integer an integer cell, Number a
// floating-point cell, Date a date cell, every other rule a text cell.
enum class ExportRule {
    Trimmed,     // the text without surrounding blanks
    NoSemicolon, // every ";" replaced by "." (controle_virgule), then trimmed
    Remark,      // each line of the memo with its ";" replaced, followed by "."; no line break
    Integer,     // decimal integer; nothing for an empty value
    Number,      // "." as decimal point, the shortest form that reads back the stored value
    Date,        // fileDateFormat(); an empty date as day zero, 30 December 1899
    // One line of free text: trimmed, every ";" replaced by "." and every line break turned
    // into a blank, so that a value typed with either cannot shift the fields after it.
    SingleLine,
    Custom, // the column's own formatter, for the text form and the text cell alike
};

struct ExportColumn {
    QString field; // column of the table
    ExportRule rule = ExportRule::Trimmed;
    QString titleFr;
    QString titleEn;
    bool semicolon = true; // the text field is followed by ";"
    double width = 0;      // workbook column width; 0 for the usual width of its rule
    std::function<QString(const QVariant&)> format = {}; // the Custom rule's formatter
    // The Custom rule's text in the CSV form, when it differs from the text form.
    std::function<QString(const QVariant&)> csvFormat = {};
};

struct ExportDescription {
    QString table; // "VTRO_CAVE"
    QString sheetFr;
    QString sheetEn;
    QString dialogTitleFr;
    QString dialogTitleEn;
    std::vector<ExportColumn> columns;
};

// One record per entry, its values in the order of the description's columns.
using ExportRows = std::vector<QVariantList>;

// Every ";" of the text replaced by ".".
QString controle_virgule(const QString& text);

// Every record of the table in key order, whatever any window shows. Throws fb::Error.
ExportRows exportRows(TDatamodule1& module, const ExportDescription& description);

// The locale in force and its file date format, worked out once for all the dates of an export.
struct ExportDateFormat {
    QLocale locale;
    QString format = fileDateFormat(locale);
};

// One field as the text form writes it (without its ";"), and as a text cell holds it.
QString exportField(const ExportColumn& column, const QVariant& value);
QString exportField(const ExportColumn& column, const QVariant& value,
                    const ExportDateFormat& dates);
QString exportCellText(const ExportColumn& column, const QVariant& value);

// The bytes of the text file.
QByteArray exportText(const ExportDescription& description, const ExportRows& rows);

// The bytes of the CSV form, for other programs to read: UTF-8 with a byte-order mark, a header
// row of the titles in the language in force, fields quoted as RFC 4180 says when they hold a
// comma, a quote, a line break or surrounding blanks, lines ended by CR LF. Texts are written as
// stored (line breaks of memos included), numbers with a dot, dates as ISO 8601 ("2010-03-15"),
// an empty value as an empty field.
QByteArray exportCsv(const ExportDescription& description, const ExportRows& rows);
QString csvField(const ExportColumn& column, const QVariant& value);
// The text as a CSV field: quoted (its quotes doubled) when it must be.
QString csvQuoted(QString text);

// Write `path` (which keeps its name as given), replacing a file of that name once the new one
// is complete. False with the system's reason in `error` when it cannot be written.
bool export_texte(const ExportDescription& description, const ExportRows& rows, const QString& path,
                  QString& error);
bool export_excel(const ExportDescription& description, const ExportRows& rows, const QString& path,
                  QString& error);
bool export_csv(const ExportDescription& description, const ExportRows& rows, const QString& path,
                QString& error);

// Writes the table under `baseName` + ".txt" (filter entry 1), + ".xlsx" (entries 2 and 3) or
// + ".csv" (entry 4),
// with the busy cursor. An empty table writes nothing and says nothing; a failure is shown.
// True unless something failed.
bool exportfile(const ExportDescription& description, const QString& baseName, int filterEntry);

// The whole "Exporter" command: the save dialog (titled from the description, proposing
// `lastName`, which then keeps the name chosen), the replace questions, then exportfile.
void exportTable(QWidget* parent, const ExportDescription& description, QString& lastName);

// The filter entries of the export dialogs, in the language in force: text, workbook, all, and
// the CSV form last so that the first three keep their numbers.
QStringList exportFilters();
