#pragma once
// Reading the cells of a workbook written by a spreadsheet program: Office Open XML (.xlsx) and
// OpenDocument (.ods). Both are ZIP archives of XML parts; the parts are read with libzip into
// memory (each under a size cap, so that a small archive cannot unpack into gigabytes) and
// parsed with QXmlStreamReader. Cells come as the workbook stores them: a text as QString, a
// number as double, a date as QDate (QDateTime when it has a time of day), a boolean as bool;
// an empty cell as an invalid QVariant.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace sheetfile {

enum class Kind { None, Xlsx, Ods };
// What the file is, by its content (not its name).
Kind kindOf(const QString& path);

enum class Error {
    None,
    CannotRead,     // not an archive of that kind, or a damaged part
    NoSheet,        // no sheet of that number
    TooLarge,       // a part over its cap
    TooManyColumns, // a row longer than maxColumns
};

struct Sheet {
    QList<QVariantList> rows; // trailing empty cells and rows left out
    QList<int> rowNumbers;    // 1-based row of each entry (empty rows are skipped)
};

struct Limits {
    qint64 maxPartBytes = 256LL * 1024 * 1024;
    int maxColumns = 1000;
};

// The names of the sheets, in the workbook's order.
Error sheetNames(const QString& path, QStringList& names);
// The cells of sheet `index` (0-based).
Error readSheet(const QString& path, int index, Sheet& sheet, const Limits& limits = {});

} // namespace sheetfile
