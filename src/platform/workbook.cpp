#include "workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <xlsxwriter.h>

namespace {

// Longest text a cell holds.
constexpr qsizetype max_cell_text = 32767;

QByteArray cellText(const QString& text) {
    return text.left(max_cell_text).toUtf8();
}

// A sheet name the format accepts: at most 31 characters, none of []:*?/\ .
QByteArray sheetNameOf(const QString& name) {
    QString clean = name;
    for (QChar& c : clean) {
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = QLatin1Char('_');
    }
    return clean.left(LXW_SHEETNAME_MAX).toUtf8();
}

} // namespace

// A new empty file beside the target, made as any new file of the user is (its permissions are
// what the umask leaves); libxlsxwriter then writes into it and keeps them.
QString Workbook::reserveTemporary(const QString& target) {
    const QFileInfo info(target);
    const QString stem = info.absolutePath() + QStringLiteral("/.") + info.fileName() + u'.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = stem +
                             QString::number(QRandomGenerator::global()->generate() % 1000000) +
                             QStringLiteral(".tmp");
        const QByteArray bytes = QFile::encodeName(name);
        const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST) {
            fail(QString::fromLocal8Bit(std::strerror(errno)));
            return {};
        }
    }
    fail(QStringLiteral("no temporary name is free in %1").arg(info.absolutePath()));
    return {};
}

Workbook::Workbook(const QString& path, const QString& sheetName, const QString& dateFormat)
    : path_(QFileInfo(path).absoluteFilePath()), dateFormat_(dateFormat) {
    // Reserve a name of our own next to the target; libxlsxwriter writes it at save().
    temporary_ = reserveTemporary(path_);
    if (temporary_.isEmpty())
        return;

    const QByteArray file = QFile::encodeName(temporary_);
    book_ = workbook_new(file.constData());
    if (!book_) {
        fail(QStringLiteral("the workbook could not be started"));
        return;
    }
    const QByteArray name = sheetNameOf(sheetName);
    sheet_ = workbook_add_worksheet(book_, name.isEmpty() ? nullptr : name.constData());
    if (!sheet_) {
        fail(QStringLiteral("the worksheet \"%1\" could not be added").arg(sheetName));
        return;
    }
    bold_ = workbook_add_format(book_);
    format_set_bold(bold_);
    date_ = workbook_add_format(book_);
    format_set_num_format(date_, dateFormat.toUtf8().constData());
}

Workbook::~Workbook() {
    if (book_)
        workbook_close(book_);
    if (!temporary_.isEmpty())
        QFile::remove(temporary_);
}

void Workbook::fail(const QString& text) {
    if (error_.isEmpty())
        error_ = text;
}

void Workbook::setColumnWidth(int column, double width) {
    if (isValid())
        worksheet_set_column(sheet_, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column),
                             width, nullptr);
}

void Workbook::writeTitles(int row, const QStringList& titles) {
    if (!isValid())
        return;
    for (int c = 0; c < titles.size(); ++c)
        worksheet_write_string(sheet_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(c),
                               cellText(titles[c]).constData(), bold_);
}

void Workbook::writeText(int row, int column, const QString& text) {
    if (!isValid() || text.isEmpty())
        return;
    const lxw_error e =
        worksheet_write_string(sheet_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                               cellText(text).constData(), nullptr);
    if (e != LXW_NO_ERROR)
        fail(QString::fromUtf8(lxw_strerror(e)));
}

void Workbook::writeInteger(int row, int column, qint64 value) {
    writeDouble(row, column, static_cast<double>(value));
}

void Workbook::writeDouble(int row, int column, double value) {
    if (!isValid())
        return;
    const lxw_error e = worksheet_write_number(sheet_, static_cast<lxw_row_t>(row),
                                               static_cast<lxw_col_t>(column), value, nullptr);
    if (e != LXW_NO_ERROR)
        fail(QString::fromUtf8(lxw_strerror(e)));
}

void Workbook::writeDate(int row, int column, const QDate& date) {
    if (!isValid() || !date.isValid())
        return;
    if (date < QDate(1900, 3, 1)) {
        // Before March 1900 the spreadsheet's day numbers are off by its phantom 29 February,
        // and before 1900 there are none.
        QString format = dateFormat_;
        format.replace(QLatin1Char('m'), QLatin1Char('M'));
        writeText(row, column, date.toString(format));
        return;
    }
    const double serial = static_cast<double>(QDate(1899, 12, 30).daysTo(date));
    const lxw_error e = worksheet_write_number(sheet_, static_cast<lxw_row_t>(row),
                                               static_cast<lxw_col_t>(column), serial, date_);
    if (e != LXW_NO_ERROR)
        fail(QString::fromUtf8(lxw_strerror(e)));
}

bool Workbook::save() {
    if (!isValid()) {
        fail(QStringLiteral("the workbook could not be started"));
        return false;
    }
    if (!error_.isEmpty())
        return false;
    const lxw_error e = workbook_close(book_);
    book_ = nullptr;
    sheet_ = nullptr;
    if (e != LXW_NO_ERROR) {
        fail(QString::fromUtf8(lxw_strerror(e)));
        return false;
    }
    std::error_code code;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(temporary_).toStdString()),
                            std::filesystem::path(QFile::encodeName(path_).toStdString()), code);
    if (code) {
        fail(QString::fromLocal8Bit(code.message()));
        return false;
    }
    temporary_.clear();
    return true;
}
