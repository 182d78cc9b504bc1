/*
 * Builds an .xlsx file with libxlsxwriter under a reserved temporary name beside the target, then
 * renames it over the target in save(). start() reserves the name and creates the workbook with
 * its bold and date formats; the constructors or addSheet() set sheet_, which every write then
 * targets. Each write first checks writable() and records only the first error through fail();
 * save() refuses to write once any error is recorded. Cell styles become library formats through
 * format(), which creates each distinct style once and reuses it afterwards.
 */
#include "workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>
#include <xlsxwriter.h>

namespace {

// Longest text a cell holds.
constexpr qsizetype max_cell_text = 32767;

// Cuts by UTF-16 units before the UTF-8 conversion, so a longer text keeps only its first 32767
// units.
QByteArray cellText(const QString& text) {
    return text.left(max_cell_text).toUtf8();
}

// "History" is refused here whatever `taken` holds, so every name produced goes through this one
// test.
bool takenName(const QString& name, const QStringList& taken) {
    return name.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0 ||
           taken.contains(name, Qt::CaseInsensitive);
}

} // namespace

QString validSheetName(const QString& wanted, const QStringList& taken) {
    QString clean = wanted;
    for (QChar& c : clean) {
        // A control character would be refused by the format too, so it is replaced like the
        // forbidden punctuation.
        if (QStringLiteral("[]:*?/\\").contains(c) || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    while (clean.startsWith(QLatin1Char('\'')))
        clean.remove(0, 1);
    while (clean.endsWith(QLatin1Char('\'')))
        clean.chop(1);
    // A name of only spaces also becomes "Sheet", since it would leave nothing visible.
    if (clean.trimmed().isEmpty())
        clean = QStringLiteral("Sheet");
    // Keeps the suffix whole and cuts the base: with the 31-character limit, " (2)" leaves 27
    // characters of the base. Trailing apostrophes are trimmed only when there is no suffix,
    // because the suffix ends in ")".
    auto fitted = [](const QString& base, const QString& suffix) {
        QString head = base.left(LXW_SHEETNAME_MAX - suffix.size());
        // A cut may leave an apostrophe at the end, which the format refuses there.
        while (suffix.isEmpty() && head.endsWith(QLatin1Char('\'')))
            head.chop(1);
        return head + suffix;
    };
    QString name = fitted(clean, QString());
    // Tries " (2)", " (3)"… until a free name turns up: with "Level" taken, "level" becomes "Level
    // (2)".
    for (int n = 2; takenName(name, taken); ++n)
        name = fitted(clean, QStringLiteral(" (%1)").arg(n));
    return name;
}

QString columnName(int column) {
    QString name;
    // Bijective base 26: column 27 gives n = 28, so 'B' is prepended first, then n = 1 gives 'A',
    // making "AB".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

int rgbFromBgr(int bgr) {
    // Swaps the low and high bytes and keeps the middle one, so 0x00FFFF becomes 0xFFFF00.
    return ((bgr & 0xff) << 16) | (bgr & 0xff00) | ((bgr >> 16) & 0xff);
}

Workbook::Workbook(const QString& path, const QString& sheetName, const QString& dateFormat)
    : dateFormat_(dateFormat) {
    start(path);
    if (!book_)
        return;
    // The first sheet is checked against no other names, so only "History" can give it a suffix.
    const QByteArray name = validSheetName(sheetName, {}).toUtf8();
    sheet_ = workbook_add_worksheet(book_, name.constData());
    // broken_ makes isValid() false, so every later write and save() is refused.
    if (!sheet_) {
        fail(QStringLiteral("the worksheet \"%1\" could not be added").arg(sheetName));
        broken_ = true;
        return;
    }
    sheetNames_ << QString::fromUtf8(name);
}

Workbook::Workbook(const QString& path) : dateFormat_(QStringLiteral("dd/mm/yyyy")) {
    start(path);
}

void Workbook::start(const QString& path) {
    path_ = QFileInfo(path).absoluteFilePath();
    const QFileInfo target(path_);
    // Reserve a name of our own next to the target; libxlsxwriter writes it at save().
    QTemporaryFile reserve(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                           QStringLiteral(".XXXXXX"));
    // The file must outlive `reserve`, because libxlsxwriter writes to this name only when the
    // workbook is closed.
    reserve.setAutoRemove(false);
    if (!reserve.open()) {
        fail(reserve.errorString());
        return;
    }
    temporary_ = reserve.fileName();
    // Closed so that libxlsxwriter can open the name itself; the empty file only holds the name
    // until then.
    reserve.close();

    const QByteArray file = QFile::encodeName(temporary_);
    book_ = workbook_new(file.constData());
    if (!book_) {
        fail(QStringLiteral("the workbook could not be started"));
        return;
    }
    // The formats belong to the workbook and are freed with it, so they need no cleanup of their
    // own.
    bold_ = workbook_add_format(book_);
    format_set_bold(bold_);
    date_ = workbook_add_format(book_);
    // dateFormat_ is already set by both constructors when start() runs, so the date format gets
    // the caller's pattern.
    format_set_num_format(date_, dateFormat_.toUtf8().constData());
}

Workbook::~Workbook() {
    // workbook_close also writes the file, but without a successful save() the result is removed
    // just below.
    if (book_)
        workbook_close(book_);
    if (!temporary_.isEmpty())
        QFile::remove(temporary_);
}

void Workbook::fail(const QString& text) {
    // Only the first error is kept, since later failures usually follow from it.
    if (error_.isEmpty())
        error_ = text;
}

QString Workbook::addSheet(const QString& wanted) {
    if (!isValid())
        return {};
    // Checked against the sheets already added, so a repeated wanted name gets a numbered suffix.
    QString name = validSheetName(wanted, sheetNames_);
    QByteArray utf8 = name.toUtf8();
    // The library has the last word; a name it still refuses gives way to a plain numbered one
    // rather than to a workbook that stops half written.
    if (workbook_validate_sheet_name(book_, utf8.constData()) != LXW_NO_ERROR) {
        // The count gives the next position: with two sheets, the fallback is "Sheet 3".
        name = validSheetName(QStringLiteral("Sheet %1").arg(sheetNames_.size() + 1), sheetNames_);
        utf8 = name.toUtf8();
    }
    // sheet_ now points at the new sheet, so the writes no longer reach the earlier sheets.
    sheet_ = workbook_add_worksheet(book_, utf8.constData());
    if (!sheet_) {
        fail(QStringLiteral("the worksheet \"%1\" could not be added").arg(wanted));
        broken_ = true;
        return {};
    }
    sheetNames_ << name;
    return name;
}

lxw_format* Workbook::format(const CellStyle& style) {
    // The default style returns no format, which leaves the cell with the spreadsheet's default
    // look.
    if (style == CellStyle{})
        return nullptr;
    // A linear search is enough, since a workbook uses only a handful of distinct styles.
    for (const auto& [known, format] : formats_)
        if (known == style)
            return format;
    lxw_format* f = workbook_add_format(book_);
    if (style.bold)
        format_set_bold(f);
    if (style.fontColour >= 0)
        format_set_font_color(f, static_cast<lxw_color_t>(style.fontColour));
    if (style.fill >= 0) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, static_cast<lxw_color_t>(style.fill));
    }
    if (style.wrap) {
        format_set_text_wrap(f);
        format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
    }
    if (style.border)
        format_set_border(f, LXW_BORDER_THIN);
    if (style.centred) {
        // Horizontal and vertical alignment are separate settings, so centring takes both calls.
        format_set_align(f, LXW_ALIGN_CENTER);
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    }
    formats_.emplace_back(style, f);
    return f;
}

void Workbook::setColumnWidth(int column, double width) {
    setColumnWidths(column, column, width);
}

void Workbook::setColumnWidths(int first, int last, double width) {
    if (writable())
        worksheet_set_column(sheet_, static_cast<lxw_col_t>(first), static_cast<lxw_col_t>(last),
                             width, nullptr);
}

void Workbook::setRowHeight(int row, double height) {
    // An empty style gives a null format, so only the height changes.
    setRowHeight(row, height, CellStyle{});
}

void Workbook::setRowHeight(int row, double height, const CellStyle& rowStyle) {
    if (writable())
        worksheet_set_row(sheet_, static_cast<lxw_row_t>(row), height, format(rowStyle));
}

void Workbook::writeTitles(int row, const QStringList& titles) {
    if (!writable())
        return;
    for (int c = 0; c < titles.size(); ++c)
        worksheet_write_string(sheet_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(c),
                               cellText(titles[c]).constData(), bold_);
}

void Workbook::writeText(int row, int column, const QString& text) {
    writeText(row, column, text, CellStyle{});
}

void Workbook::writeText(int row, int column, const QString& text, const CellStyle& style) {
    if (!writable())
        return;
    // An empty text writes no string. It leaves a styled blank only when there is a look to show,
    // so borders and fills still appear.
    if (text.isEmpty()) {
        if (!(style == CellStyle{}))
            writeBlank(row, column, style);
        return;
    }
    const lxw_error e =
        worksheet_write_string(sheet_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                               cellText(text).constData(), format(style));
    if (e != LXW_NO_ERROR)
        fail(QString::fromUtf8(lxw_strerror(e)));
}

void Workbook::writeBlank(int row, int column, const CellStyle& style) {
    if (!writable())
        return;
    const lxw_error e = worksheet_write_blank(sheet_, static_cast<lxw_row_t>(row),
                                              static_cast<lxw_col_t>(column), format(style));
    if (e != LXW_NO_ERROR)
        fail(QString::fromUtf8(lxw_strerror(e)));
}

void Workbook::writeInteger(int row, int column, qint64 value) {
    // Spreadsheet numbers are doubles, so integers stay exact only up to 2^53 in magnitude.
    writeDouble(row, column, static_cast<double>(value));
}

void Workbook::writeDouble(int row, int column, double value) {
    writeNumber(row, column, value, CellStyle{});
}

void Workbook::writeNumber(int row, int column, double value, const CellStyle& style) {
    if (!writable())
        return;
    const lxw_error e = worksheet_write_number(
        sheet_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), value, format(style));
    if (e != LXW_NO_ERROR)
        fail(QString::fromUtf8(lxw_strerror(e)));
}

void Workbook::writeFormula(int row, int column, const QString& formula, double value,
                            const CellStyle& style) {
    if (!writable())
        return;
    const QByteArray text = formula.toUtf8();
    // The cached value is written with the formula, so a reader that does not recalculate still
    // shows it.
    const lxw_error e = worksheet_write_formula_num(sheet_, static_cast<lxw_row_t>(row),
                                                    static_cast<lxw_col_t>(column),
                                                    text.constData(), format(style), value);
    if (e != LXW_NO_ERROR)
        fail(QString::fromUtf8(lxw_strerror(e)));
}

void Workbook::writeDate(int row, int column, const QDate& date) {
    if (!writable() || !date.isValid())
        return;
    if (date < QDate(1900, 3, 1)) {
        // Before March 1900 the spreadsheet's day numbers are off by its phantom 29 February,
        // and before 1900 there are none.
        QString format = dateFormat_;
        // Qt reads 'm' as minutes, so "dd/mm/yyyy" becomes "dd/MM/yyyy" for QDate::toString.
        format.replace(QLatin1Char('m'), QLatin1Char('M'));
        writeText(row, column, date.toString(format));
        return;
    }
    // Counting from 30 December 1899 absorbs the phantom leap day: 1 March 1900 gives 61, and 1
    // January 2000 gives 36526.
    const double serial = static_cast<double>(QDate(1899, 12, 30).daysTo(date));
    const lxw_error e = worksheet_write_number(sheet_, static_cast<lxw_row_t>(row),
                                               static_cast<lxw_col_t>(column), serial, date_);
    if (e != LXW_NO_ERROR)
        fail(QString::fromUtf8(lxw_strerror(e)));
}

bool Workbook::save() {
    // A workbook with no sheet counts as not started, because libxlsxwriter cannot produce a file
    // without one.
    if (!isValid() || sheetNames_.isEmpty()) {
        fail(QStringLiteral("the workbook could not be started"));
        return false;
    }
    // On an earlier write error nothing is written; the destructor later discards the temporary
    // file.
    if (!error_.isEmpty())
        return false;
    const lxw_error e = workbook_close(book_);
    // Cleared at once so that the destructor does not close the workbook a second time, even if
    // the rename fails.
    book_ = nullptr;
    sheet_ = nullptr;
    if (e != LXW_NO_ERROR) {
        fail(QString::fromUtf8(lxw_strerror(e)));
        return false;
    }
    std::error_code code;
    // The rename replaces an existing target, so the target only ever holds a complete workbook.
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(temporary_).toStdString()),
                            std::filesystem::path(QFile::encodeName(path_).toStdString()), code);
    if (code) {
        fail(QString::fromLocal8Bit(code.message()));
        return false;
    }
    // Cleared only after the rename, so a failed rename still lets the destructor remove the
    // temporary file.
    temporary_.clear();
    return true;
}
