#pragma once
// Delimited text files as other programs write them (spreadsheets, web services, phone apps):
// comma, semicolon or tab separated, fields quoted with '"' (a doubled quote inside a quoted
// field is one quote; separators and line breaks inside quotes belong to the field), lines ended
// by CR LF, LF or CR. The bytes are UTF-8 with or without a byte-order mark, UTF-16 with one, or
// the Windows Western page.
//
// Such a file comes from outside: everything here is bounded (file size, columns, field and line
// length) and a file that breaks a bound is refused whole with the line where it happened, never
// read in part.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace delimited {

enum class Encoding { Utf8, Utf16LE, Utf16BE, Windows1252 };

// What the bytes look like.
struct Detection {
    Encoding encoding = Encoding::Utf8;
    bool binary = false; // NUL bytes or other control characters: not a text file
    // Not valid UTF-8, yet holding valid UTF-8 sequences beside bytes that are not: a file
    // pieced together from files of two encodings. Read as the Windows page it would show both
    // wrongly in places, so the user is asked to choose.
    bool mixed = false;
    int firstBadLine = 0; // 1-based line of the first byte that is not UTF-8, when mixed
};
Detection detect(const QByteArray& bytes);

// The text of the bytes in that encoding, without a byte-order mark. Bytes that are not valid in
// it become U+FFFD.
QString decode(const QByteArray& bytes, Encoding encoding);

// The separator the text most likely uses: among tab, semicolon and comma (counted outside
// quotes on the first lines), the one found the same number of times on the most lines.
QChar detectSeparator(QStringView text);

struct Limits {
    qint64 maxBytes = 64LL * 1024 * 1024;
    int maxColumns = 1000;
    qsizetype maxLine = 1024 * 1024; // characters of one record, quoted line breaks included
};

enum class Error {
    None,
    UnclosedQuote,  // the file ends inside a quoted field
    TooManyColumns, // a record with more than maxColumns fields
    LineTooLong,    // a record of more than maxLine characters
};

struct Table {
    QList<QStringList> records;
    QList<int> lines; // 1-based line where each record starts
    Error error = Error::None;
    int errorLine = 0; // where the record at fault starts
};

// Reads every record. Blank lines are skipped. On an error the records read so far are dropped:
// a file is taken whole or not at all.
Table parse(QStringView text, QChar separator, const Limits& limits = {});

} // namespace delimited
