#pragma once
// Reading Paradox tables (.db, with their memos and pictures in the .mb beside them) through
// pxlib, and the one-value-per-line text lists that go with them.
//
// The files come from outside and may be damaged: the header and the chain of data blocks are
// checked here before pxlib sees the file, and memo blocks are read here with every offset and
// size checked against the file, so a damaged file is refused with a reason and never read out
// of bounds (a picture that cannot be read is the exception: it reads as blank). Texts are
// converted from the code page the table declares. A blank value (text, number, date, memo) reads
// as an invalid QVariant.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QFile;

namespace paradox {

// The field kinds of the format (the numbers are the format's own).
enum FieldType {
    Alpha = 0x01,
    Date = 0x02,
    Short = 0x03,
    Long = 0x04,
    Currency = 0x05,
    Number = 0x06,
    Logical = 0x09,
    Memo = 0x0C,
    Blob = 0x0D,
    FormattedMemo = 0x0E,
    Ole = 0x0F,
    Graphic = 0x10,
    Time = 0x14,
    Timestamp = 0x15,
    AutoIncrement = 0x16,
    Bcd = 0x17,
    Bytes = 0x18,
};

struct Field {
    QString name;
    int type = 0;
    int length = 0; // bytes in the record
};

// Values by kind: Alpha and memos QString; Short, Long and AutoIncrement int; Number, Currency
// and Bcd double; Date QDate; Time QTime; Timestamp QDateTime; Logical bool; Blob, Ole, Bytes
// and Graphic QByteArray (a graphic without the format's own 8-byte prefix).
class Table {
public:
    // The reasons a table cannot be read are given in English, or in French when `english` is
    // false: the caller passes the language of the interface.
    explicit Table(bool english = true);
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Opens the table and, when it has blob fields and the file exists, the .mb beside it
    // (same base name, any case). False, with the reason in errorText(), when either is not a
    // table that can be read.
    bool open(const QString& path);
    void close();

    const QList<Field>& fields() const { return fields_; }
    // The index of a field by name, without regard to case; -1 when the table has none.
    int fieldIndex(const QString& name) const;
    int recordCount() const { return recordCount_; }
    int codePage() const { return codePage_; }

    // Moves to the next record (the first on the first call); false at the end, or on a record
    // that cannot be read (errorText() then tells why).
    bool next();
    // The current record's number, from 0.
    int recordNumber() const { return current_; }
    QVariant value(int field) const;
    QVariant value(const QString& name) const;
    // Whether the current record's picture or binary blob in that field could not be read from
    // the memo file (missing, damaged, cut short): it then reads as blank and the record stays
    // readable. A memo text that cannot be read stops the reading instead.
    bool unreadable(int field) const { return unreadable_.contains(field); }

    QString errorText() const { return error_; }

private:
    bool fail(const QString& text);
    bool decode(int field, QVariant& out);
    bool blobData(int field, const char* data, int length, QByteArray& bytes);

    struct Pxlib;
    std::unique_ptr<Pxlib> px_;
    QList<Field> fields_;
    QList<int> offsets_; // of each field in the record
    int recordSize_ = 0;
    int recordCount_ = 0;
    int codePage_ = 1252;
    int current_ = -1;
    QByteArray record_;
    QVariantList values_;
    QList<int> unreadable_; // of the current record
    qint64 memoSize_ = 0;
    std::unique_ptr<QFile> memo_;
    QString error_;
    bool english_ = true;
};

// The checks made before pxlib opens a file, on its first bytes and its size: empty when the
// header and the block chain hold together, else the reason. `readBlock` gives the 6-byte head
// of a data block at a file offset (empty past the end of the file).
QString checkTable(const QByteArray& header, qint64 fileSize,
                   const std::function<QByteArray(qint64 offset)>& readBlockHead,
                   bool english = true);

// A text list: one value per line, in the Windows code page (or UTF-8 when the file is valid
// UTF-8), blank lines skipped, values trimmed. False when the file cannot be read.
bool readTextList(const QString& path, QStringList& values, QString* error = nullptr);

} // namespace paradox
