/*
 * Reads every record of a described table in key order and writes it as a semicolon-separated
 * text, a CSV with a header row, or a one-sheet workbook. exportTable runs the save dialog and the
 * replace questions, then exportfile fetches the rows through exportRows and picks a writer from
 * the filter entry. Each writer formats a field from its column's rule: exportField for the text
 * form, csvField for CSV, and exportCellText or a typed cell for the workbook. The text and CSV
 * writers go through QSaveFile, so a file of the same name is replaced only once the new bytes are
 * committed.
 */
#include "tableexport.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <charconv>
#include <cmath>

#include "Udata.h"
#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "platform/dates.h"
#include "platform/filechooser.h"
#include "platform/waitcursor.h"
#include "platform/workbook.h"

namespace {

// An invalid or null variant counts as empty, so Integer, Number and Date write nothing rather
// than 0 or a default date.
bool isEmptyValue(const QVariant& value) {
    return !value.isValid() || value.isNull();
}

QString numberText(double value) {
    // The columns are single precision: the float's shortest form gives back what was typed
    // (19.99, not 19.9899997711182).
    char buffer[64];
    // Without a precision, to_chars gives the shortest fixed-notation text that reads back as the
    // same float. An error from it falls back to 15 significant digits of the double.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value),
                                      std::chars_format::fixed);
    if (result.ec != std::errc())
        return QString::number(value, 'g', 15);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString customText(const ExportColumn& column, const QVariant& value) {
    return column.format ? column.format(value) : value.toString();
}

QString singleLine(const QString& text) {
    // Semicolons go first. A CR LF pair then becomes one blank before each lone CR or LF becomes a
    // blank, so "a\r\nb" gives "a b" and not "a  b".
    QString out = controle_virgule(text);
    out.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar& c : out) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return out.trimmed();
}

// Used only when a column's width is 0. Remark and Custom get 40, Integer 9, Number and Date 12,
// and the three plain text rules fall through to 16.
double defaultWidth(ExportRule rule) {
    switch (rule) {
    case ExportRule::Remark:
    case ExportRule::Custom:
        return 40;
    case ExportRule::Integer:
        return 9;
    case ExportRule::Number:
    case ExportRule::Date:
        return 12;
    case ExportRule::Trimmed:
    case ExportRule::NoSemicolon:
    case ExportRule::SingleLine:
        break;
    }
    return 16;
}

QString replaceQuestion(const QString& name) {
    return byLanguage(QStringLiteral("Voulez vous remplacer "),
                      QStringLiteral("Do you want to erase ")) +
           name + QStringLiteral(" ?");
}

// A name picked from the list already carries the ending the export appends; "cave.txt"
// chosen means the file cave.txt, not cave.txt.txt.
QString withoutExportEnding(const QString& name) {
    // Only the first ending that matches is removed, so "a.txt.csv" gives "a.txt". A name no
    // longer than its ending, such as ".txt" alone, is kept whole.
    for (const QLatin1String ending : {QLatin1String(".txt"), QLatin1String(".xlsx"),
                                       QLatin1String(".xls"), QLatin1String(".csv")}) {
        if (name.endsWith(ending, Qt::CaseInsensitive) && name.size() > ending.size())
            return name.left(name.size() - ending.size());
    }
    return name;
}

} // namespace

QString fileDateFormat(const QLocale& locale) {
    return shortDateFormat(locale);
}

QString workbookDateFormat(const QLocale& locale) {
    // Months are "m" there; a date format has no minutes to confuse them with.
    QString format = fileDateFormat(locale);
    // For example, "dd/MM/yyyy" becomes "dd/mm/yyyy".
    format.replace(QLatin1Char('M'), QLatin1Char('m'));
    return format;
}

QString controle_virgule(const QString& text) {
    QString out = text;
    // The text form uses ";" between fields, so a ";" inside a value would shift every field after
    // it.
    out.replace(QLatin1Char(';'), QLatin1Char('.'));
    return out;
}

ExportRows exportRows(TDatamodule1& module, const ExportDescription& description) {
    const TableDef& table = tableDef(description.table);
    QStringList fields;
    for (const ExportColumn& c : description.columns) {
        // Only the schema's own column names reach the statement.
        const ColumnDef* column = table.column(c.field);
        if (!column)
            throw fb::Error(
                QStringLiteral("the table %1 has no column %2").arg(table.name, c.field));
        fields << column->name;
    }
    ExportRows rows;
    {
        // The statement lives in its own block, so it is closed before commitIfIdle runs.
        fb::Statement st(module.transaction(), QStringLiteral("SELECT ") +
                                                   fields.join(QLatin1Char(',')) +
                                                   QStringLiteral(" FROM ") + table.name +
                                                   QStringLiteral(" ORDER BY CLE"));
        while (st.fetch())
            rows.push_back(st.row());
    }
    module.commitIfIdle();
    return rows;
}

QString exportField(const ExportColumn& column, const QVariant& value) {
    // A default ExportDateFormat works out the locale and format again on each call. exportText
    // builds one for the whole export instead.
    return exportField(column, value, ExportDateFormat{});
}

QString exportField(const ExportColumn& column, const QVariant& value,
                    const ExportDateFormat& dates) {
    switch (column.rule) {
    case ExportRule::Trimmed:
        return value.toString().trimmed();
    case ExportRule::NoSemicolon:
        return controle_virgule(value.toString()).trimmed();
    case ExportRule::SingleLine:
        return singleLine(value.toString());
    case ExportRule::Remark: {
        QString text;
        // Each line from memoLines has its ";" replaced and gets a "." with no separator between
        // lines. If memoLines gives "a;b" and "c", the field is "a.b.c.".
        for (const QString& line : memoLines(value.toString()))
            text += controle_virgule(line) + QLatin1Char('.');
        return text;
    }
    case ExportRule::Integer:
        return isEmptyValue(value) ? QString() : QString::number(value.toLongLong());
    case ExportRule::Number:
        return isEmptyValue(value) ? QString() : numberText(value.toDouble());
    case ExportRule::Date: {
        // Unlike the CSV and workbook forms, the text form writes an empty date as 30 December
        // 1899 in the file date format.
        const QDate date = isEmptyValue(value) ? QDate(1899, 12, 30) : value.toDate();
        return dates.locale.toString(date, dates.format);
    }
    case ExportRule::Custom:
        return customText(column, value);
    }
    return {};
}

// Text cells hold the stored text: no ";" replacement and no trimming. A Remark keeps its
// semicolons, but its lines are still joined with ".". export_excel writes Integer, Number and
// Date cells itself, so the default here serves only the text rules.
QString exportCellText(const ExportColumn& column, const QVariant& value) {
    switch (column.rule) {
    case ExportRule::Remark: {
        QString text;
        for (const QString& line : memoLines(value.toString()))
            text += line + QLatin1Char('.');
        return text;
    }
    case ExportRule::Custom:
        return customText(column, value);
    default:
        return value.toString();
    }
}

QByteArray exportText(const ExportDescription& description, const ExportRows& rows) {
    QString text;
    const ExportDateFormat dates;
    for (const QVariantList& row : rows) {
        for (size_t c = 0; c < description.columns.size(); ++c) {
            const ExportColumn& column = description.columns[c];
            // A row shorter than the columns yields an invalid variant, which each rule handles as
            // empty.
            text += exportField(column, row.value(static_cast<qsizetype>(c)), dates);
            // Without the separator, the next field follows directly in the same line.
            if (column.semicolon)
                text += QLatin1Char(';');
        }
        text += QLatin1String("\r\n");
    }
    return text.toUtf8();
}

QString csvField(const ExportColumn& column, const QVariant& value) {
    QString text;
    switch (column.rule) {
    case ExportRule::Integer:
        text = isEmptyValue(value) ? QString() : QString::number(value.toLongLong());
        break;
    case ExportRule::Number:
        text = isEmptyValue(value) ? QString() : numberText(value.toDouble());
        break;
    case ExportRule::Date:
        text = isEmptyValue(value) ? QString() : value.toDate().toString(Qt::ISODate);
        break;
    case ExportRule::Custom:
        // For a Custom column, csvFormat is used when set; otherwise the column's format is used,
        // and plain toString when there is no formatter either.
        text = column.csvFormat ? column.csvFormat(value) : customText(column, value);
        break;
    default:
        text = isEmptyValue(value) ? QString() : value.toString();
        break;
    }
    return csvQuoted(text);
}

QString csvQuoted(QString text) {
    // A field is quoted when it starts or ends with a blank, or holds a comma, a quote, a CR or an
    // LF. The loop stops at the first such character. For example, a"b becomes "a""b".
    bool quote = !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
    for (qsizetype i = 0; i < text.size() && !quote; ++i) {
        const char16_t c = text[i].unicode();
        quote = c == u',' || c == u'"' || c == u'\n' || c == u'\r';
    }
    if (!quote)
        return text;
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QByteArray exportCsv(const ExportDescription& description, const ExportRows& rows) {
    QString text;
    // The 160 characters per row only reserve capacity and do not change the output.
    text.reserve(static_cast<qsizetype>(rows.size()) * 160);
    QStringList titles;
    for (const ExportColumn& column : description.columns) {
        titles << csvQuoted(byLanguage(column.titleFr, column.titleEn));
    }
    text += titles.join(QLatin1Char(',')) + QLatin1String("\r\n");
    for (const QVariantList& row : rows) {
        for (size_t c = 0; c < description.columns.size(); ++c) {
            if (c > 0)
                text += QLatin1Char(',');
            text += csvField(description.columns[c], row.value(static_cast<qsizetype>(c)));
        }
        text += QLatin1String("\r\n");
    }
    // The three bytes are the UTF-8 byte-order mark. They come before the header row.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

bool export_csv(const ExportDescription& description, const ExportRows& rows, const QString& path,
                QString& error) {
    // When open fails, nothing is written and the old file stays. When commit fails, the old file
    // also stays and error holds the reason.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    file.write(exportCsv(description, rows));
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

bool export_texte(const ExportDescription& description, const ExportRows& rows, const QString& path,
                  QString& error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    file.write(exportText(description, rows));
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

bool export_excel(const ExportDescription& description, const ExportRows& rows, const QString& path,
                  QString& error) {
    // Titles go on row 0, and records start at row 1.
    Workbook book(path, byLanguage(description.sheetFr, description.sheetEn),
                  workbookDateFormat());
    QStringList titles;
    for (size_t c = 0; c < description.columns.size(); ++c) {
        const ExportColumn& column = description.columns[c];
        titles << byLanguage(column.titleFr, column.titleEn);
        book.setColumnWidth(static_cast<int>(c),
                            column.width > 0 ? column.width : defaultWidth(column.rule));
    }
    book.writeTitles(0, titles);
    int r = 1;
    for (const QVariantList& row : rows) {
        for (size_t c = 0; c < description.columns.size(); ++c) {
            const ExportColumn& column = description.columns[c];
            const QVariant value = row.value(static_cast<qsizetype>(c));
            const int col = static_cast<int>(c);
            switch (column.rule) {
            case ExportRule::Integer:
                if (!isEmptyValue(value))
                    book.writeInteger(r, col, value.toLongLong());
                break;
            case ExportRule::Number:
                if (!isEmptyValue(value))
                    book.writeDouble(r, col, numberText(value.toDouble()).toDouble());
                break;
            case ExportRule::Date:
                // An empty date stays an empty cell: day zero is no date a spreadsheet shows.
                if (!isEmptyValue(value))
                    book.writeDate(r, col, value.toDate());
                break;
            default:
                book.writeText(r, col, exportCellText(column, value));
                break;
            }
        }
        ++r;
    }
    if (!book.save()) {
        error = book.errorText();
        return false;
    }
    return true;
}

// Entry 4 writes CSV and entries 2 and 3 write .xlsx. Any other entry, 1 included, writes text.
bool exportfile(const ExportDescription& description, const QString& baseName, int filterEntry) {
    WaitCursor busy;
    QString error;
    try {
        const ExportRows rows = exportRows(*Datamodule1, description);
        // An empty table returns true with no file and no message.
        if (rows.empty())
            return true;
        const bool workbook = filterEntry == 2 || filterEntry == 3;
        const bool written =
            filterEntry == 4 ? export_csv(description, rows, baseName + QStringLiteral(".csv"), error)
            : workbook ? export_excel(description, rows, baseName + QStringLiteral(".xlsx"), error)
                       : export_texte(description, rows, baseName + QStringLiteral(".txt"), error);
        if (written)
            return true;
    } catch (const fb::Error& e) {
        // The busy cursor is released before any message is shown.
        busy.release();
        showDatabaseError(e);
        return false;
    }
    busy.release();
    // This is reached only when a writer returned false. error then holds that writer's reason.
    err(error, 0);
    return false;
}

void exportTable(QWidget* parent, const ExportDescription& description, QString& lastName) {
    // The working folder is restored to what it was before the dialog, whatever the dialog left as
    // current.
    const QString folder = QDir::currentPath();
    const SaveChoice choice = fileChooser().saveFile(
        parent, byLanguage(description.dialogTitleFr, description.dialogTitleEn), exportFilters(),
        lastName);
    QDir::setCurrent(folder);
    if (choice.cancelled())
        return;
    const QString base = withoutExportEnding(choice.path);
    // lastName keeps the name without its ending, so the next dialog proposes it as a base.
    lastName = base;

    // A "yes" lets the new file replace the old one once it is complete; the old one stays
    // until then, and stays for good when there is nothing to write.
    if (choice.filterIndex == 1 || choice.filterIndex == 4) {
        const QString text =
            base + (choice.filterIndex == 1 ? QStringLiteral(".txt") : QStringLiteral(".csv"));
        if (QFileInfo::exists(text) && confirm(replaceQuestion(text)) != confirm_yes)
            return;
    } else {
        const QString xls = base + QStringLiteral(".xls");
        // A workbook export writes only .xlsx. On "yes", an old .xls of the same base is deleted
        // at once, before anything is written. On "no", it stays and the export goes on to the
        // .xlsx question.
        if (QFileInfo::exists(xls) && confirm(replaceQuestion(xls)) == confirm_yes) {
            QFile old(xls);
            // A failed removal shows the system's reason and stops the export.
            if (!old.remove()) {
                err(old.errorString(), 0);
                return;
            }
        }
        const QString xlsx = base + QStringLiteral(".xlsx");
        if (QFileInfo::exists(xlsx) && confirm(replaceQuestion(xlsx)) != confirm_yes)
            return;
    }
    // The result is not used, because exportfile has already shown any failure.
    exportfile(description, base, choice.filterIndex);
}

QStringList exportFilters() {
    // filterList numbers the label and pattern pairs from 1: text 1, Excel 2, All 3, CSV 4.
    // exportTable and exportfile test these numbers.
    return filterList(
        byLanguage(QStringLiteral("Fichier Texte|*.txt|Fichier Excel|*.xls;*.xlsx|Tous|*.*|"
                                  "CSV (UTF-8)|*.csv"),
                   QStringLiteral("Text Files|*.txt|Excel Files|*.xls;*.xlsx|All|*.*|"
                                  "CSV (UTF-8)|*.csv")));
}
