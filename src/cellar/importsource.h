#pragma once
// Another program's file read into rows of cells: a CSV or TSV text (its encoding and separator
// detected, or as the user chose them) or a sheet of a workbook (.xlsx, .ods). A file that
// cannot be read gives a message that says why, in the language in force, and no rows.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "importplan.h"
#include "platform/delimitedtext.h"

struct SourceOptions {
    std::optional<delimited::Encoding> encoding; // detected when not given
    std::optional<QChar> separator;              // detected when not given
    bool headerRow = true;                       // the first row names the columns
    int sheet = 0;                               // of a workbook
};

struct SourceFile {
    bool workbook = false;
    delimited::Encoding encoding = delimited::Encoding::Utf8; // as read (text files)
    QChar separator = QLatin1Char(',');
    QStringList sheets;
    ImportSource source;
    QString digest;  // of the file's bytes, for the record of imported files
    QString error;   // empty when the file was read
};

// The largest file the import reads.
inline constexpr qint64 import_max_bytes = 64LL * 1024 * 1024;

SourceFile readImportFile(const QString& path, const SourceOptions& options = {});

// The same from bytes already in memory (a text file).
SourceFile readImportText(const QByteArray& bytes, const QString& name,
                          const SourceOptions& options = {});

// The made-up name of column `index` (0-based) of a file without a row of names.
QString madeUpColumnName(int index);
