#pragma once
// A thin RAII layer over Firebird's object API (firebird/Interface.h), used embedded: a local
// file path makes libfbclient load the engine in-process. Values cross the layer as QVariant:
// texts and text blobs as QString (ISO 8859-1 on the wire), binary blobs as QByteArray, DATE
// as QDate, integers as int/qlonglong, FLOAT/DOUBLE as double, NULL as an invalid QVariant.
//
// Every failure throws fb::Error carrying the engine's own text; the callers that the design
// names show it, nobody else swallows it.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Firebird {
class IAttachment;
class ITransaction;
class IStatement;
class IResultSet;
class IMessageMetadata;
} // namespace Firebird

namespace fb {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& text, int sqlCode = 0);
    QString text() const { return text_; }
    int sqlCode() const { return sqlCode_; }

private:
    QString text_;
    int sqlCode_;
};

// A text holds a character outside ISO 8859-1: refused before anything reaches the engine.
class EncodingError : public Error {
public:
    EncodingError(const QString& value, QChar offending);
    QString value() const { return value_; }
    QChar offending() const { return offending_; }

private:
    QString value_;
    QChar offending_;
};

// Whether a DATE column can hold the day: years 1 to 9999.
bool isStorableDate(const QDate& date);
// Whether a FLOAT column can hold the number: finite, and within single precision.
bool isStorableFloat(double value);

// Encodes to ISO 8859-1, throwing EncodingError for a character that has no place there.
QByteArray toLatin1Checked(const QString& text);
// The first character of `text` outside ISO 8859-1, or a null QChar when there is none.
QChar firstNonLatin1(const QString& text);

struct ConnectionParams {
    QString path;
    QString user;
    QString password;
    QString charset = QStringLiteral("ISO8859_1");
    int pageSize = 4096; // creation only
    // Creation only: the character set the file declares for text columns that name none, so
    // that every tool reads them right. Empty: none declared (NONE).
    QString defaultCharset = QString();
};

class Attachment {
public:
    Attachment() = default;
    ~Attachment();
    Attachment(Attachment&& other) noexcept;
    Attachment& operator=(Attachment&& other) noexcept;
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    static Attachment create(const ConnectionParams& params);
    static Attachment attach(const ConnectionParams& params);

    bool isOpen() const { return handle_ != nullptr; }
    void detach();
    Firebird::IAttachment* handle() const { return handle_; }

private:
    explicit Attachment(Firebird::IAttachment* handle) : handle_(handle) {}
    Firebird::IAttachment* handle_ = nullptr;
};

class Transaction {
public:
    explicit Transaction(Attachment& attachment);
    ~Transaction(); // rolls back when still active
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool isActive() const { return handle_ != nullptr; }
    void commit();
    void rollback();
    Firebird::ITransaction* handle() const { return handle_; }
    Attachment& attachment() const { return *attachment_; }

private:
    Attachment* attachment_;
    Firebird::ITransaction* handle_ = nullptr;
};

// Runs one statement that returns no rows, in its own prepare (DDL, SET GENERATOR, ...).
void executeImmediate(Transaction& transaction, const QString& sql);

class Statement {
public:
    Statement(Transaction& transaction, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int parameterCount() const;
    // Binds parameter i (0-based). QString into a text blob parameter is a text blob,
    // QByteArray a binary blob. An invalid QVariant is NULL. A bind closes the cursor of the
    // last run, if any: the next fetch starts from the first row of the new values.
    void bind(int index, const QVariant& value);
    void bindAll(const QVariantList& values);

    // Runs a statement that returns no cursor (insert, update, delete, or a singleton
    // such as INSERT ... RETURNING, whose values are then read with value()).
    void execute();

    // Opens the cursor on the first call, then moves to the next row; false at the end. Once
    // it has said false, fetching again without a new bind or execute throws fb::Error.
    bool fetch();
    void closeCursor();

    int columnCount() const;
    QString columnName(int column) const;       // alias when there is one, else the field name
    int columnIndex(const QString& name) const; // -1 when absent, case-insensitive
    // A binary blob column (pictures): lists skip reading these.
    bool isBinaryBlob(int column) const;
    // A text blob column (memos).
    bool isTextBlob(int column) const;
    // A CHAR or VARCHAR column, whose current value textBytes() gives without a copy.
    bool isShortText(int column) const;
    // The ISO 8859-1 bytes of a short text column in the current row (CHAR keeps its padding),
    // valid until the next fetch; false when the value is null.
    bool textBytes(int column, QByteArrayView& bytes) const;
    QVariant value(int column) const;
    QVariant value(const QString& name) const;
    QVariantList row() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// One line of progress from a backup or restore.
using ServiceProgress = std::function<void(const QString& line)>;

struct ServiceParams {
    QString user;
    QString password;
};

// Backs the database up into a backup file (gbak format) through the embedded service manager.
// Throws when the service reports an error or stops before it has written the whole file.
void backupDatabase(const ServiceParams& params, const QString& databasePath,
                    const QString& backupPath, const ServiceProgress& progress = {});
// Restores a backup file into a new database file (fails when the target exists unless
// replace is true). Throws when the service reports an error or stops before the end of the
// stream, as it does quietly for a stream that is cut short. The engine would wait on the
// terminal for the rest of such a stream: the process gives up its controlling terminal and,
// while the restore runs, its standard input reads from /dev/null.
void restoreDatabase(const ServiceParams& params, const QString& backupPath,
                     const QString& databasePath, bool replace,
                     const ServiceProgress& progress = {}, int pageSize = 4096);

} // namespace fb
