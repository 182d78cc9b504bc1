/*
 * Reads Paradox data tables and their memo files. checkTable tests the header, the field
 * descriptions, the names and the whole chain of data blocks, reading each block head through a
 * callback, so that a damaged file is refused before pxlib opens it. Table::open runs that check,
 * hands the file to pxlib, records each field's name, kind and offset, and opens the .mb beside
 * the table when a blob field exists. Each next() has pxlib copy one record into record_, then
 * decode turns every field into a QVariant; blobData reads memo contents from the .mb itself,
 * checking every offset. close resets the shared state (values_, unreadable_, error_, current_),
 * and open calls it first, so one Table can be reused. readTextList separately splits a decoded
 * text file into trimmed, non-empty lines.
 */
#include "paradox.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTime>
#include <QtEndian>
#include <cstdio>

extern "C" {
#include <paradox.h>
}

#include "codepage.h"

namespace paradox {

namespace {

// Reads two bytes at p as little-endian; the caller must make sure both bytes exist.
quint16 le16(const char* p) {
    return qFromLittleEndian<quint16>(p);
}

quint32 le32(const char* p) {
    return qFromLittleEndian<quint32>(p);
}

// Where the parts of a header lie (the format's "common file header").
constexpr int offRecordSize = 0x00;
constexpr int offHeaderSize = 0x02;
constexpr int offFileType = 0x04;
constexpr int offBlockSize = 0x05;
constexpr int offRecords = 0x06;
constexpr int offFileBlocks = 0x0C;
constexpr int offFirstBlock = 0x0E;
constexpr int offLastBlock = 0x10;
constexpr int offFieldCount = 0x21;
constexpr int offEncryption = 0x25;
constexpr int offVersion = 0x39;
// Field descriptions start here, or after the 0x20-byte data header on versions that have one
// (hasDataHeader).
constexpr int commonHeaderSize = 0x58;
constexpr int dataHeaderSize = 0x20;
constexpr int offCodePage = 0x6A;
// A data block's head holds the next block's number in its first two bytes and the signed "used"
// count at byte 4, as read in checkTable.
constexpr int blockHeadSize = 6;
// pxlib keeps a field name in a buffer of 300 bytes with its terminating zero.
constexpr int longestFieldName = 299;

// Fields of these kinds keep a reference into the memo file, and open looks for the .mb only when
// one of them is present.
bool isBlobType(int type) {
    return type == Memo || type == Blob || type == FormattedMemo || type == Ole || type == Graphic;
}

// Whether a field of this kind may have this length.
bool validLength(int type, int length) {
    switch (type) {
    case Alpha:
        return length >= 1 && length <= 255;
    case Date:
    case Long:
    case Time:
    case AutoIncrement:
        return length == 4;
    case Short:
        return length == 2;
    case Currency:
    case Number:
    case Timestamp:
        return length == 8;
    case Logical:
        return length == 1;
    case Memo:
    case Blob:
    case FormattedMemo:
    case Ole:
    case Graphic:
        // The record keeps a leader of the data and 10 bytes that say where the rest lies.
        return length >= 10 && length <= 250;
    case Bcd:
        return length >= 0 && length <= 32; // number of decimals; the field takes 17 bytes
    case Bytes:
        return length >= 1 && length <= 255;
    default:
        return false;
    }
}

// For Bcd the declared length counts decimals, so the record slot is always 17 bytes. A Bcd field
// of length 2 adds 17 to the record sum in checkTable.
int recordLength(int type, int length) {
    return type == Bcd ? 17 : length;
}

bool isDataTable(int fileType) {
    return fileType == pxfFileTypIndexDB || fileType == pxfFileTypNonIndexDB;
}

// Versions below 5 have no data header, so their field descriptions begin right at 0x58.
bool hasDataHeader(int versionId) {
    return versionId >= 5;
}

int tableNameLength(int versionId) {
    return versionId >= 12 ? 261 : 79;
}

// Passed to PX_new3 to silence pxlib; failures are detected from its return values instead.
void ignoreMessages(pxdoc_t*, int, const char*, void*) {}

// The reasons reach the user, in the language of the interface, which the caller gives.
QString say(bool english, const char* french, const char* englishText) {
    return QString::fromUtf8(english ? englishText : french);
}

} // namespace

// ---------------------------------------------------------------- the checks

QString checkTable(const QByteArray& header, qint64 fileSize,
                   const std::function<QByteArray(qint64)>& readBlockHead, bool english) {
    // Every later bound is compared with headerSize, which the check at the header-size test keeps
    // within both the file and the bytes actually read.
    if (fileSize < commonHeaderSize || header.size() < commonHeaderSize)
        return say(english, "le fichier est trop court pour une table",
                   "the file is too short for a table");
    const int recordSize = le16(header.constData() + offRecordSize);
    const int headerSize = le16(header.constData() + offHeaderSize);
    const int fileType = quint8(header[offFileType]);
    const int blockKb = quint8(header[offBlockSize]);
    // Read as signed so that a count with its top bit set comes out negative and is refused by the
    // block-count test.
    const qint64 records = qint32(le32(header.constData() + offRecords));
    const int fileBlocks = le16(header.constData() + offFileBlocks);
    const int firstBlock = le16(header.constData() + offFirstBlock);
    const int lastBlock = le16(header.constData() + offLastBlock);
    // Signed for the same reason: a negative count fails the test of 1 to 255 fields.
    const int fieldCount = qint16(le16(header.constData() + offFieldCount));
    const int versionId = quint8(header[offVersion]);

    if (!isDataTable(fileType))
        return say(english, "le fichier n'est pas une table de données (type %1)",
                   "the file is not a data table (type %1)")
            .arg(fileType);
    if (versionId < 3 || versionId > 12)
        return say(english, "version de table inconnue %1", "unknown table version %1")
            .arg(versionId);
    // The size is in kilobytes: 2 gives 2048-byte blocks.
    if (blockKb != 1 && blockKb != 2 && blockKb != 3 && blockKb != 4 && blockKb != 8 &&
        blockKb != 16 && blockKb != 32)
        return say(english, "taille de bloc inconnue %1", "unknown block size %1").arg(blockKb);
    const int blockSize = blockKb * 0x400;
    // A record must fit in one block after the 6-byte head: 2048-byte blocks allow at most 2042
    // bytes.
    if (recordSize <= 0 || recordSize > blockSize - blockHeadSize)
        return say(english, "taille d'enregistrement impossible %1", "impossible record size %1")
            .arg(recordSize);
    if (headerSize < commonHeaderSize || headerSize > fileSize || headerSize > header.size())
        return say(english, "taille d'en-tête impossible %1", "impossible header size %1")
            .arg(headerSize);
    if (fieldCount < 1 || fieldCount > 255)
        return say(english, "nombre de champs impossible %1", "impossible number of fields %1")
            .arg(fieldCount);
    if (records < 0 || lastBlock > fileBlocks || firstBlock > fileBlocks)
        return say(english, "les nombres de blocs ne concordent pas",
                   "the block counts do not hold together");
    const quint32 encryption = le32(header.constData() + offEncryption);
    // Only 0 and 0xFF00FF00 are accepted as unencrypted; with the second, a version with a data
    // header must also have zero four bytes into that header.
    if (encryption != 0 && encryption != 0xFF00FF00u)
        return say(english, "la table est chiffrée", "the table is encrypted");
    if (encryption == 0xFF00FF00u && hasDataHeader(versionId) &&
        le32(header.constData() + commonHeaderSize + 4) != 0)
        return say(english, "la table est chiffrée", "the table is encrypted");

    // The field descriptions, the pointers, the table name and the field names follow one
    // another; all of them lie in the header.
    qsizetype at = hasDataHeader(versionId) ? commonHeaderSize + dataHeaderSize : commonHeaderSize;
    // Each description is two bytes: the kind, then the length.
    if (at + fieldCount * 2 > headerSize)
        return say(english, "la description des champs dépasse l'en-tête",
                   "the field descriptions run past the header");
    int sum = 0;
    for (int i = 0; i < fieldCount; ++i) {
        const int type = quint8(header[at + i * 2]);
        const int length = quint8(header[at + i * 2 + 1]);
        if (!validLength(type, length))
            return say(english, "le champ %1 a un type %2 ou une longueur %3 inconnus",
                       "field %1 has an unknown type %2 or length %3")
                .arg(i + 1)
                .arg(type)
                .arg(length);
        sum += recordLength(type, length);
    }
    // Example: Alpha 20, Long 4 and Bcd 2 sum to 20 + 4 + 17 = 41, which must equal the declared
    // record size.
    if (sum != recordSize)
        return say(english, "les champs ne remplissent pas l'enregistrement (%1 octets sur %2)",
                   "the fields do not fill the record (%1 of %2 bytes)")
            .arg(sum)
            .arg(recordSize);
    // Skips the descriptions, four bytes, then four bytes per field. With 3 fields starting at
    // 0x78, the name starts at 0x78 + 6 + 4 + 12 = 0x8E.
    at += fieldCount * 2 + 4 + fieldCount * 4;
    const int nameLength = tableNameLength(versionId);
    if (at + nameLength > headerSize)
        return say(english, "le nom de la table dépasse l'en-tête",
                   "the table name runs past the header");
    // The name occupies a fixed width and must hold its terminating zero within it.
    if (header.mid(at, nameLength).indexOf('\0') < 0)
        return say(english, "le nom de la table n'a pas de fin", "the table name has no end");
    at += nameLength;
    for (int i = 0; i < fieldCount; ++i) {
        const qsizetype end = header.indexOf('\0', at);
        // Each name must end before headerSize and have at most 299 bytes before its zero, which
        // fits pxlib's 300-byte buffer.
        if (end < 0 || end >= headerSize || end - at > longestFieldName)
            return say(english, "le nom du champ %1 n'a pas de fin",
                       "the name of field %1 has no end")
                .arg(i + 1);
        at = end + 1;
    }

    // The chain of data blocks, as pxlib will walk it.
    const int perBlock = (blockSize - blockHeadSize) / recordSize;
    QSet<int> seen;
    qint64 counted = 0;
    // Block numbers start at 1, and 0 ends the chain; le16 is unsigned, so the number is never
    // negative.
    int block = firstBlock;
    // pxlib follows the chain to its end, so the chain has to end: every block at most once.
    while (block > 0) {
        if (block > fileBlocks || seen.contains(block))
            return say(english, "la chaîne des blocs de données est rompue au bloc %1",
                       "the chain of data blocks is broken at block %1")
                .arg(block);
        seen.insert(block);
        // Block n lies after the header: with a header of 0x800 bytes and 2048-byte blocks, block
        // 3 starts at 0x800 + 2 × 2048 = 0x1800.
        const qint64 start = qint64(headerSize) + qint64(block - 1) * blockSize;
        const QByteArray head = readBlockHead(start);
        if (head.size() < blockHeadSize)
            return say(english, "le bloc de données %1 est au-delà de la fin du fichier",
                       "data block %1 lies past the end of the file")
                .arg(block);
        // "used" is the offset of the block's last record, so the count is used / recordSize + 1.
        // With 41-byte records, 82 gives 3 records and -41 gives 0, an empty block.
        const int used = qint16(le16(head.constData() + 4));
        if ((used % recordSize) != 0 && used >= 0)
            return say(english, "le bloc de données %1 contient une partie d'enregistrement",
                       "data block %1 holds part of a record")
                .arg(block);
        const int inBlock = used / recordSize + 1;
        if (used < -recordSize || inBlock < 0 || inBlock > perBlock)
            return say(english,
                       "le bloc de données %1 contient un nombre impossible d'enregistrements",
                       "data block %1 holds an impossible number of records")
                .arg(block);
        // All the records the block claims must lie inside the file.
        if (start + blockHeadSize + qint64(inBlock) * recordSize > fileSize)
            return say(english, "le bloc de données %1 est au-delà de la fin du fichier",
                       "data block %1 lies past the end of the file")
                .arg(block);
        counted += inBlock;
        // Follows the chain; seen stops a loop at the first repeated block.
        block = le16(head.constData());
    }
    // Example: blocks holding 49 and 12 records match a table that declares 61.
    if (counted != records)
        return say(english, "la table annonce %1 enregistrements mais ses blocs en contiennent %2",
                   "the table declares %1 records but its blocks hold %2")
            .arg(records)
            .arg(counted);
    return {};
}

// ---------------------------------------------------------------- Table

struct Table::Pxlib {
    // Owns the pxlib document and the stream given to PX_open_fp. The destructor closes and
    // deletes the document before closing the stream it reads.
    pxdoc_t* doc = nullptr;
    FILE* file = nullptr;
    ~Pxlib() {
        if (doc) {
            PX_close(doc);
            PX_delete(doc);
        }
        if (file)
            std::fclose(file);
    }
};

Table::Table(bool english) : english_(english) {}

Table::~Table() = default;

// With px_ reset, next() returns false until a later open succeeds.
void Table::close() {
    px_.reset();
    memo_.reset();
    memoSize_ = 0;
    fields_.clear();
    unreadable_.clear();
    offsets_.clear();
    values_.clear();
    recordCount_ = 0;
    current_ = -1;
    error_.clear();
}

// Keeps the reason for errorText() and returns false, so callers can write return fail(...).
bool Table::fail(const QString& text) {
    error_ = text;
    return false;
}

bool Table::open(const QString& path) {
    close();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    const qint64 size = file.size();
    // 0xFFFF is the largest header size the 16-bit field can declare; checkTable measures
    // headerSize against what was actually read.
    const QByteArray header = file.read(0xFFFF);
    const QString problem = checkTable(
        header, size,
        [&file](qint64 offset) {
            if (!file.seek(offset))
                return QByteArray();
            return file.read(blockHeadSize);
        },
        english_);
    if (!problem.isEmpty())
        return fail(problem);
    // pxlib reads through its own fopen stream, so the Qt file is no longer needed.
    file.close();

    px_ = std::make_unique<Pxlib>();
    px_->doc = PX_new3(ignoreMessages, nullptr, nullptr, nullptr, nullptr);
    px_->file = std::fopen(QFile::encodeName(path).constData(), "rb");
    // On any failure, resetting px_ lets Pxlib's destructor release whichever of the document and
    // stream exist.
    if (!px_->doc || !px_->file || PX_open_fp(px_->doc, px_->file) < 0) {
        px_.reset();
        return fail(
            say(english_, "la table ne peut pas être ouverte", "the table cannot be opened"));
    }
    pxhead_t* head = px_->doc->px_head;
    recordSize_ = head->px_recordsize;
    recordCount_ = head->px_numrecords;
    // A code page of 0 or less falls back to 1252.
    codePage_ = head->px_doscodepage > 0 ? head->px_doscodepage : 1252;
    int offset = 0;
    bool blobs = false;
    for (int i = 0; i < head->px_numfields; ++i) {
        const pxfield_t& f = head->px_fields[i];
        Field field;
        // A null name pointer from pxlib becomes an empty name.
        field.name = codepage::decode(QByteArrayView(f.px_fname ? f.px_fname : ""), codePage_);
        field.type = quint8(f.px_ftype);
        field.length = f.px_flen;
        fields_ << field;
        // Offsets are running sums of the lengths: lengths 20 and 4 give offsets 0 and 20.
        offsets_ << offset;
        offset += f.px_flen;
        blobs = blobs || isBlobType(field.type);
    }
    // pxlib writes each record into this buffer, and decode reads the fields from it.
    record_.resize(recordSize_);

    if (blobs) {
        // The memo file: same base name, ".mb" in any case.
        const QFileInfo info(path);
        const QDir dir = info.dir();
        QString memoPath;
        // The directory listing is compared without regard to case, so "TABLE.MB" matches table.db
        // even on a case-sensitive file system; the first match wins. No match is not an error
        // here: blobData fails later because memo_ is null.
        for (const QString& name : dir.entryList(QDir::Files)) {
            if (name.compare(info.completeBaseName() + QStringLiteral(".mb"),
                             Qt::CaseInsensitive) == 0) {
                memoPath = dir.filePath(name);
                break;
            }
        }
        if (!memoPath.isEmpty()) {
            memo_ = std::make_unique<QFile>(memoPath);
            if (!memo_->open(QIODevice::ReadOnly))
                return fail(memo_->errorString());
            memoSize_ = memo_->size();
            const QByteArray first = memo_->read(1);
            // A memo file is only accepted when its first byte is zero.
            if (first.size() != 1 || first[0] != 0)
                return fail(
                    say(english_, "%1 n'est pas un fichier de mémos", "%1 is not a memo file")
                        .arg(QFileInfo(memoPath).fileName()));
        }
    }
    return true;
}

// Linear search; when names differ only in case, the first one wins.
int Table::fieldIndex(const QString& name) const {
    for (int i = 0; i < fields_.size(); ++i) {
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool Table::next() {
    // Also false with no table open. current_ stops at the last record, so further calls keep
    // returning false.
    if (!px_ || current_ + 1 >= recordCount_)
        return false;
    // Advanced before the read, so recordNumber() names the failing record and the following call
    // moves past it.
    ++current_;
    int deleted = 0;
    pxdatablockinfo_t info;
    values_.clear();
    unreadable_.clear();
    if (!PX_get_record2(px_->doc, current_, record_.data(), &deleted, &info))
        return fail(
            say(english_, "l'enregistrement %1 ne peut pas être lu", "record %1 cannot be read")
                .arg(current_ + 1));
    // One slot per field. On a decode failure values_ is emptied, so value() is blank for every
    // field of that record.
    values_.resize(fields_.size());
    for (int i = 0; i < fields_.size(); ++i) {
        if (!decode(i, values_[i])) {
            values_.clear();
            return false;
        }
    }
    return true;
}

// The record slot holds a leader of length − 10 bytes, then a 4-byte pointer, a 4-byte size and a
// 2-byte modification number. For a 20-byte slot the pointer is at 10, the size at 14 and the
// number at 18.
bool Table::blobData(int field, const char* data, int length, QByteArray& bytes) {
    const int leader = length - 10;
    const quint32 pointer = le32(data + leader);
    const quint32 size = le32(data + leader + 4);
    const quint16 modification = le16(data + leader + 8);
    bytes.clear();
    // A size of zero is a blank value and needs no memo file.
    if (size == 0)
        return true;
    // Data that fits in the leader is taken from the record itself.
    if (size <= quint32(leader)) {
        bytes = QByteArray(data, int(size));
        return true;
    }
    const QString where = say(english_, "%1, enregistrement %2", "%1, record %2")
                              .arg(fields_[field].name)
                              .arg(current_ + 1);
    if (!memo_)
        return fail(
            say(english_, "le fichier des mémos est absent (%1)", "the memo file is missing (%1)")
                .arg(where));
    // The low byte is an index within a shared block; the rest is the block's offset. 0x00003002
    // gives the block at 0x3000 and index 2. Offsets below 4096 are refused.
    const qint64 block = pointer & 0xFFFFFF00u;
    const int index = int(pointer & 0xFF);
    if (block < 4096 || block + 12 > memoSize_ || !memo_->seek(block))
        return fail(say(english_, "un mémo est situé hors du fichier des mémos (%1)",
                        "a memo lies outside the memo file (%1)")
                        .arg(where));
    const QByteArray head = memo_->read(12);
    // Here the index must be 0xFF, the size and modification number must match the record, and the
    // data begins 9 bytes into the block.
    if (head.size() >= 9 && quint8(head[0]) == 2) {
        // A block of its own: type, number of 4 kB blocks, length, modification number.
        if (index != 0xFF || le32(head.constData() + 3) != size ||
            le16(head.constData() + 7) != modification || block + 9 + qint64(size) > memoSize_)
            return fail(say(english_, "un mémo ne correspond pas à son enregistrement (%1)",
                            "a memo does not match its record (%1)")
                            .arg(where));
        memo_->seek(block + 9);
        bytes = memo_->read(size);
    } else if (head.size() == 12 && quint8(head[0]) == 3) {
        // A block shared by small memos: a table of 64 entries of 5 bytes after the head.
        if (index >= 64 || !memo_->seek(block + 12 + index * 5))
            return fail(say(english_, "un mémo ne correspond pas à son enregistrement (%1)",
                            "a memo does not match its record (%1)")
                            .arg(where));
        const QByteArray entry = memo_->read(5);
        if (entry.size() != 5)
            return fail(say(english_, "un mémo est situé hors du fichier des mémos (%1)",
                            "a memo lies outside the memo file (%1)")
                            .arg(where));
        // Entry bytes: 0 is the start in 16-byte units, 1 the number of 16-byte units used, 2–3
        // the modification number, 4 the bytes used in the last unit. 0x17, 0x03, …, 0x05 gives a
        // start of 368 and (3 − 1) × 16 + 5 = 37 bytes.
        const int start = quint8(entry[0]) * 16;
        const int stored = (int(quint8(entry[1])) - 1) * 16 + quint8(entry[4]);
        // The data must come after the 12-byte head and the 320-byte table, and lie within both
        // the 4096-byte block and the file.
        if (stored != int(size) || le16(entry.constData() + 2) != modification ||
            start < 12 + 64 * 5 || start + stored > 4096 || block + start + stored > memoSize_)
            return fail(say(english_, "un mémo ne correspond pas à son enregistrement (%1)",
                            "a memo does not match its record (%1)")
                            .arg(where));
        memo_->seek(block + start);
        bytes = memo_->read(stored);
    } else {
        return fail(say(english_, "un mémo est situé dans un bloc qui n'en contient pas (%1)",
                        "a memo lies in a block that holds none (%1)")
                        .arg(where));
    }
    // Catches a short read at the end of the file.
    if (bytes.size() != qsizetype(size))
        return fail(
            say(english_, "un mémo est tronqué (%1)", "a memo is cut short (%1)").arg(where));
    return true;
}

// out stays invalid for a blank. false means the record cannot be read (a memo text failed), and
// error_ then holds the reason.
bool Table::decode(int field, QVariant& out) {
    out = QVariant();
    const Field& f = fields_[field];
    char* data = record_.data() + offsets_[field];
    pxdoc_t* doc = px_->doc;
    switch (f.type) {
    case Alpha: {
        // Zero bytes pad the text: it ends at the first zero or fills the whole field.
        const qsizetype end = QByteArrayView(data, f.length).indexOf('\0');
        const QByteArrayView text(data, end < 0 ? f.length : end);
        if (text.isEmpty())
            return true;
        out = codepage::decode(text, codePage_);
        return true;
    }
    case Short: {
        short int v = 0;
        // A result of 0 or less from pxlib is taken as a blank.
        if (PX_get_data_short(doc, data, 2, &v) <= 0)
            return true;
        out = int(v);
        return true;
    }
    case Long:
    case AutoIncrement:
    case Date:
    case Time: {
        long v = 0;
        // pxlib reads a blank as -2147483648 on 64-bit machines; the format cannot store that
        // value otherwise (its bytes are those of a blank).
        if (PX_get_data_long(doc, data, 4, &v) <= 0 || v == -2147483648L)
            return true;
        // Dates are days from 1 January of year 1 (0 is none), times milliseconds from midnight.
        if (f.type == Date)
            out = v <= 0 ? QVariant() : QVariant(QDate::fromJulianDay(v + 1721425));
        else if (f.type == Time)
            out = QTime::fromMSecsSinceStartOfDay(int(v % 86400000));
        else
            out = int(v);
        return true;
    }
    case Number:
    case Currency: {
        double v = 0;
        if (PX_get_data_double(doc, data, 8, &v) <= 0)
            return true;
        out = v;
        return true;
    }
    case Timestamp: {
        double v = 0;
        if (PX_get_data_double(doc, data, 8, &v) <= 0)
            return true;
        // Milliseconds from the same day zero: 86400000 + 3600000 gives 1 January of year 1 at
        // 01:00.
        const qint64 ms = qint64(v);
        const QDate day = QDate::fromJulianDay(ms / 86400000 + 1721425);
        out = QDateTime(day, QTime::fromMSecsSinceStartOfDay(int(ms % 86400000)));
        return true;
    }
    case Logical: {
        char v = 0;
        if (PX_get_data_byte(doc, data, 1, &v) <= 0)
            return true;
        out = v != 0;
        return true;
    }
    case Bcd: {
        char* text = nullptr;
        if (PX_get_data_bcd(doc, reinterpret_cast<unsigned char*>(data), f.length, &text) <= 0 ||
            !text)
            return true;
        QString s = QString::fromLatin1(text).replace(u',', u'.');
        doc->free(doc, text);
        out = s.toDouble();
        return true;
    }
    case Bytes: {
        const QByteArray bytes(data, f.length);
        // A field of only zero bytes is blank.
        out = bytes.count('\0') == bytes.size() ? QVariant() : QVariant(bytes);
        return true;
    }
    default:
        break;
    }
    // Memos, blobs and pictures.
    QByteArray bytes;
    // A failed memo text stops the record. Any other blob is marked unreadable, its value stays
    // blank and its error is cleared.
    if (!blobData(field, data, f.length, bytes)) {
        if (f.type == Memo || f.type == FormattedMemo)
            return false;
        // A picture that cannot be read is none; the rest of the record can be.
        error_.clear();
        unreadable_ << field;
        return true;
    }
    if (bytes.isEmpty())
        return true;
    if (f.type == Memo || f.type == FormattedMemo) {
        // Trailing zeros are dropped, so a memo of zeros alone reads as blank.
        while (bytes.endsWith('\0'))
            bytes.chop(1);
        out = bytes.isEmpty() ? QVariant() : QVariant(codepage::decode(bytes, codePage_));
        return true;
    }
    // A picture begins with 8 bytes of the format's own whose second half is the length of
    // the picture that follows.
    if (f.type == Graphic && bytes.size() > 8 &&
        le32(bytes.constData() + 4) == quint32(bytes.size() - 8))
        bytes.remove(0, 8);
    out = bytes;
    return true;
}

QVariant Table::value(int field) const {
    // The value is blank for -1 from fieldIndex, before the first next() and after a record
    // failed.
    if (field < 0 || field >= values_.size())
        return {};
    return values_[field];
}

QVariant Table::value(const QString& name) const {
    return value(fieldIndex(name));
}

// ---------------------------------------------------------------- text lists

bool readTextList(const QString& path, QStringList& values, QString* error) {
    values.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Splitting on '\n' and trimming also removes the '\r' of Windows line ends.
    const QString text = codepage::decodeWindowsOrUtf8(file.readAll());
    for (QString line : text.split(u'\n')) {
        line = line.trimmed();
        if (!line.isEmpty())
            values << line;
    }
    return true;
}

} // namespace paradox
