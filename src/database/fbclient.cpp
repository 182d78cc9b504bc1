/*
 * Wraps the Firebird object API for the rest of the program: one process-wide master interface,
 * per-call status objects and the guarded helper turn every engine failure into fb::Error.
 * Attachment, Transaction and Statement own their engine handles and give them up when destroyed,
 * swallowing errors there. A Statement is prepared in a Transaction of an Attachment and reaches
 * both through a pointer for every cursor and blob. Values cross the boundary through message
 * buffers laid out at prepare time: bind writes QVariants into the input buffer, fetch fills the
 * output buffer, and value decodes it, with text checked as ISO 8859-1 before any call. Backup and
 * restore run through the service manager and are judged by the verbose lines they report.
 */
#include "fbclient.h"

#include <QDateTime>
#include <QFile>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <firebird/Interface.h>
#include <ibase.h>
#include <limits>
#include <optional>
#include <sys/ioctl.h>
#include <unistd.h>

#include "base/vocabulary.h"

using namespace Firebird;

namespace fb {

namespace {

// One master interface for the process, fetched on first use; every other engine object here is
// reached from it.
IMaster* master() {
    static IMaster* m = fb_get_master_interface();
    return m;
}

// The status of a call. Fetching a list makes several calls per row (each blob is opened, read
// and closed), so the outermost call reuses one status object per thread rather than asking the
// engine for a new one each time; a call made while another is under way gets its own.
class Status {
public:
    // depth() counts the Status objects alive on this thread, so only the one made at depth 0
    // takes the shared status, and init() clears it so that an earlier call's error is not seen
    // again; a nested one asks the master for its own and disposes of it in the destructor.
    Status() : owned_(depth() > 0 ? master()->getStatus() : nullptr) {
        ++depth();
        if (owned_) {
            wrapper_.emplace(owned_);
        } else {
            IStatus* shared = sharedStatus();
            shared->init();
            wrapper_.emplace(shared);
        }
    }
    ~Status() {
        --depth();
        if (owned_)
            owned_->dispose();
    }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
    // Overloaded so that guarded can pass &status straight to a call that expects a
    // ThrowStatusWrapper*; the real address of a Status is never taken.
    ThrowStatusWrapper* operator&() { return &*wrapper_; }

private:
    static int& depth() {
        thread_local int d = 0;
        return d;
    }
    static IStatus* sharedStatus() {
        // Lives as long as the thread; the engine's exceptions carry clones of it.
        thread_local IStatus* s = master()->getStatus();
        return s;
    }
    IStatus* owned_;
    std::optional<ThrowStatusWrapper> wrapper_;
};

// Renders the engine's error vector as text of at most 2047 bytes, decoded with the local 8-bit
// encoding and trimmed.
QString formatStatus(const IStatus* status) {
    char buffer[2048];
    master()->getUtilInterface()->formatStatus(buffer, sizeof buffer, const_cast<IStatus*>(status));
    return QString::fromLocal8Bit(buffer).trimmed();
}

// Keeps the SQLCODE that the error vector maps to, so callers can tell errors apart by number as
// well as by text.
[[noreturn]] void rethrow(const FbException& e) {
    const int code = static_cast<int>(isc_sqlcode(e.getStatus()->getErrors()));
    throw Error(formatStatus(e.getStatus()), code);
}

// Runs a call of the object API and turns the engine's exception into fb::Error.
template <typename F> auto guarded(F&& f) -> decltype(f(std::declval<ThrowStatusWrapper*>())) {
    // Each guarded call builds its own Status before the engine call, and no FbException leaves
    // this function: it always arrives as fb::Error.
    Status status;
    try {
        return f(&status);
    } catch (const FbException& e) {
        rethrow(e);
    }
}

// The path in the 8-bit encoding that QFile uses for file names on this system.
QByteArray pathBytes(const QString& path) {
    return QFile::encodeName(path);
}

// Day 0 of ISC_DATE: bind stores daysTo from here and value adds the days back, so 1858-11-18 is
// stored as 1 and an earlier date as a negative count.
const QDate firebirdEpoch(1858, 11, 17);

// Owned metadata and builder pointers are released when they go out of scope.
template <typename T> struct Released {
    // Null until assigned; the destructor releases only a non-null pointer, so a Statement whose
    // preparation failed part way releases just the metadata it got.
    T* p = nullptr;
    ~Released() {
        if (p)
            p->release();
    }
    T* operator->() const { return p; }
};

// Owns one parameter block builder; kind selects the block (database attach or create, service
// attach or start), entries go in the order of the calls, and buffer() with length() hand the
// finished block to the engine.
struct Xpb {
    IXpbBuilder* builder = nullptr;
    explicit Xpb(unsigned kind) {
        builder = guarded([&](ThrowStatusWrapper* st) {
            return master()->getUtilInterface()->getXpbBuilder(st, kind, nullptr, 0);
        });
    }
    ~Xpb() { builder->dispose(); }
    void text(unsigned char tag, const QByteArray& value) {
        guarded([&](ThrowStatusWrapper* st) { builder->insertString(st, tag, value.constData()); });
    }
    void integer(unsigned char tag, int value) {
        guarded([&](ThrowStatusWrapper* st) { builder->insertInt(st, tag, value); });
    }
    void tag(unsigned char t) {
        guarded([&](ThrowStatusWrapper* st) { builder->insertTag(st, t); });
    }
    unsigned length() {
        return guarded([&](ThrowStatusWrapper* st) { return builder->getBufferLength(st); });
    }
    const unsigned char* buffer() {
        return guarded([&](ThrowStatusWrapper* st) { return builder->getBuffer(st); });
    }
};

// The same block serves attach and create; page size and default character set are added only when
// creating, and page size only when positive, so an attach never asks for them.
void fillDpb(Xpb& dpb, const ConnectionParams& params, bool creating) {
    dpb.text(isc_dpb_user_name, params.user.toUtf8());
    dpb.text(isc_dpb_password, params.password.toUtf8());
    if (!params.charset.isEmpty())
        dpb.text(isc_dpb_lc_ctype, params.charset.toLatin1());
    if (creating && params.pageSize > 0)
        dpb.integer(isc_dpb_page_size, params.pageSize);
    if (creating && !params.defaultCharset.isEmpty())
        dpb.text(isc_dpb_set_db_charset, params.defaultCharset.toLatin1());
}

} // namespace

Error::Error(const QString& text, int sqlCode)
    : std::runtime_error(text.toStdString()), text_(text), sqlCode_(sqlCode) {}

// Names the first character outside ISO 8859-1 and the whole value it was found in; both are kept
// for the caller.
EncodingError::EncodingError(const QString& value, QChar offending)
    : Error(QStringLiteral("The character \"%1\" cannot be stored (ISO 8859-1) in: %2")
                .arg(offending, value)),
      value_(value), offending_(offending) {}

// An invalid date fails too, and so does any year before 1 or after 9999, which QDate can
// represent but the database cannot.
bool isStorableDate(const QDate& date) {
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

// Finite and within the single-precision range: 1e38 passes, while 1e39, any infinity and NaN
// fail.
bool isStorableFloat(double value) {
    return std::isfinite(value) && std::fabs(value) <= double(std::numeric_limits<float>::max());
}

// Returns a null QChar when every character fits in one byte: é (U+00E9) passes, € (U+20AC) is
// returned.
QChar firstNonLatin1(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return c;
    }
    return QChar();
}

// Checks before converting because toLatin1 would quietly replace such characters instead of
// failing.
QByteArray toLatin1Checked(const QString& text) {
    const QChar bad = firstNonLatin1(text);
    if (!bad.isNull())
        throw EncodingError(text, bad);
    return text.toLatin1();
}

// ---------------------------------------------------------------- Attachment

Attachment::~Attachment() {
    // A destructor cannot throw, so a failed detach is swallowed; detach has already given up the
    // handle either way.
    try {
        detach();
    } catch (const Error&) {
        // A connection that cannot be closed cleanly is dropped; nothing else can be done here.
    }
}

// The moved-from object is left without a handle, so its destructor detaches nothing.
Attachment::Attachment(Attachment&& other) noexcept : handle_(other.handle_) {
    other.handle_ = nullptr;
}

// The current connection is closed first, its failure ignored, and only then is the other's handle
// taken over.
Attachment& Attachment::operator=(Attachment&& other) noexcept {
    if (this != &other) {
        try {
            detach();
        } catch (const Error&) {
        }
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

// The dispatcher is a reference-counted provider and is released on both the success and the
// failure path; the block and the path bytes stay alive until the call returns, since the engine
// reads their buffers during it.
Attachment Attachment::create(const ConnectionParams& params) {
    Xpb dpb(IXpbBuilder::DPB);
    fillDpb(dpb, params, true);
    const QByteArray path = pathBytes(params.path);
    IProvider* provider = master()->getDispatcher();
    IAttachment* handle = nullptr;
    try {
        handle = guarded([&](ThrowStatusWrapper* st) {
            return provider->createDatabase(st, path.constData(), dpb.length(), dpb.buffer());
        });
    } catch (...) {
        provider->release();
        throw;
    }
    provider->release();
    return Attachment(handle);
}

// Like create, but with an attach block, so page size and default character set are left out.
Attachment Attachment::attach(const ConnectionParams& params) {
    Xpb dpb(IXpbBuilder::DPB);
    fillDpb(dpb, params, false);
    const QByteArray path = pathBytes(params.path);
    IProvider* provider = master()->getDispatcher();
    IAttachment* handle = nullptr;
    try {
        handle = guarded([&](ThrowStatusWrapper* st) {
            return provider->attachDatabase(st, path.constData(), dpb.length(), dpb.buffer());
        });
    } catch (...) {
        provider->release();
        throw;
    }
    provider->release();
    return Attachment(handle);
}

// The handle is cleared before the engine is called, so a failure is never retried by the
// destructor; on failure the interface is released to free the local object, then the error goes
// on to the caller.
void Attachment::detach() {
    if (!handle_)
        return;
    IAttachment* h = handle_;
    handle_ = nullptr;
    try {
        guarded([&](ThrowStatusWrapper* st) { h->detach(st); });
    } catch (...) {
        h->release();
        throw;
    }
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Attachment& attachment) : attachment_(&attachment) {
    // Read committed with record versions: every statement sees what was committed before it.
    static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                        isc_tpb_rec_version, isc_tpb_wait};
    // The block asks for write access, read committed, record versions and waiting on locks; the
    // transaction starts here, so a Transaction object is active from construction until commit or
    // rollback.
    handle_ = guarded([&](ThrowStatusWrapper* st) {
        return attachment.handle()->startTransaction(st, sizeof tpb, tpb);
    });
}

// An uncommitted transaction is rolled back when it goes out of scope; after commit or rollback
// the handle is null and this does nothing.
Transaction::~Transaction() {
    try {
        rollback();
    } catch (const Error&) {
    }
}

// The handle is cleared only after a successful commit: if the commit throws, the transaction
// stays open and the destructor rolls it back.
void Transaction::commit() {
    if (!handle_)
        return;
    guarded([&](ThrowStatusWrapper* st) { handle_->commit(st); });
    handle_ = nullptr;
}

// Like detach: the handle is dropped before the call and the interface released if the rollback
// fails.
void Transaction::rollback() {
    if (!handle_)
        return;
    ITransaction* h = handle_;
    handle_ = nullptr;
    try {
        guarded([&](ThrowStatusWrapper* st) { h->rollback(st); });
    } catch (...) {
        h->release();
        throw;
    }
}

// Runs a statement with no parameters and no result, in dialect 3; characters outside ISO 8859-1
// throw EncodingError before the engine sees the text.
void executeImmediate(Transaction& transaction, const QString& sql) {
    const QByteArray text = toLatin1Checked(sql);
    guarded([&](ThrowStatusWrapper* st) {
        transaction.attachment().handle()->execute(st, transaction.handle(), 0, text.constData(),
                                                   SQL_DIALECT_V6, nullptr, nullptr, nullptr,
                                                   nullptr);
    });
}

// ---------------------------------------------------------------- Statement

struct Statement::Impl {
    // Borrowed: the Transaction must outlive the Statement, since cursors and blobs are opened
    // through it.
    Transaction* transaction = nullptr;
    IStatement* statement = nullptr;
    // Non-null only from the first fetch after a bind, execute or closeCursor until the rows run
    // out or closeCursor runs.
    IResultSet* cursor = nullptr;
    Released<IMessageMetadata> in;
    Released<IMessageMetadata> out;
    std::vector<unsigned char> inBuffer;
    std::vector<unsigned char> outBuffer;
    // Where one value lies in a message buffer: offset of the data, offset of its 16-bit null
    // flag, its length, its decimal scale (negative for digits after the point) and its blob
    // subtype.
    struct Column {
        unsigned type = 0;
        unsigned offset = 0;
        unsigned nullOffset = 0;
        unsigned length = 0;
        int scale = 0;
        int subType = 0;
    };
    std::vector<Column> inColumns;
    std::vector<Column> outColumns;
    std::vector<QString> names;
    // Set when fetch reached the end of the rows; cleared by closeCursor, and so by bind and
    // execute too.
    bool exhausted = false;

    // Metadata is read once at prepare time: the per-row paths touch only the buffers.
    static std::vector<Column> describe(IMessageMetadata* meta) {
        std::vector<Column> columns;
        const unsigned count = guarded([&](ThrowStatusWrapper* st) { return meta->getCount(st); });
        for (unsigned i = 0; i < count; ++i) {
            guarded([&](ThrowStatusWrapper* st) {
                Column c;
                // The low bit of a type code marks a nullable column; clearing it lets one case
                // per type match both forms.
                c.type = meta->getType(st, i) & ~1u;
                c.offset = meta->getOffset(st, i);
                c.nullOffset = meta->getNullOffset(st, i);
                c.length = meta->getLength(st, i);
                c.scale = meta->getScale(st, i);
                c.subType = meta->getSubType(st, i);
                columns.push_back(c);
            });
        }
        return columns;
    }

    IAttachment* attachment() const { return transaction->attachment().handle(); }

    // Reads the whole blob into memory in chunks of up to 65535 bytes until the engine reports no
    // more data; a partial segment is appended like a full one. The blob is closed on success and
    // released on failure.
    QByteArray readBlob(ISC_QUAD id) {
        IBlob* blob = guarded([&](ThrowStatusWrapper* st) {
            return attachment()->openBlob(st, transaction->handle(), &id, 0, nullptr);
        });
        QByteArray data;
        try {
            char chunk[65535];
            for (;;) {
                unsigned got = 0;
                const int result = guarded([&](ThrowStatusWrapper* st) {
                    return blob->getSegment(st, sizeof chunk, chunk, &got);
                });
                if (result == IStatus::RESULT_NO_DATA)
                    break;
                data.append(chunk, static_cast<qsizetype>(got));
            }
            guarded([&](ThrowStatusWrapper* st) { blob->close(st); });
        } catch (...) {
            blob->release();
            throw;
        }
        return data;
    }

    // Creates the blob in the statement's transaction and writes it in segments of at most 32768
    // bytes: 70000 bytes go as 32768, 32768 and 4464, and empty data still makes an empty blob.
    // The blob is written now, at bind time, and only its id goes into the parameter.
    ISC_QUAD writeBlob(const QByteArray& data) {
        ISC_QUAD id{};
        IBlob* blob = guarded([&](ThrowStatusWrapper* st) {
            return attachment()->createBlob(st, transaction->handle(), &id, 0, nullptr);
        });
        try {
            qsizetype pos = 0;
            while (pos < data.size()) {
                const unsigned n =
                    static_cast<unsigned>(std::min<qsizetype>(data.size() - pos, 32768));
                guarded([&](ThrowStatusWrapper* st) {
                    blob->putSegment(st, n, data.constData() + pos);
                });
                pos += n;
            }
            guarded([&](ThrowStatusWrapper* st) { blob->close(st); });
        } catch (...) {
            blob->release();
            throw;
        }
        return id;
    }
};

// Prepares the SQL once and reads both message layouts, so that bind, fetch and value afterwards
// touch only the buffers.
Statement::Statement(Transaction& transaction, const QString& sql) : d(std::make_unique<Impl>()) {
    d->transaction = &transaction;
    const QByteArray text = toLatin1Checked(sql);
    d->statement = guarded([&](ThrowStatusWrapper* st) {
        return transaction.attachment().handle()->prepare(st, transaction.handle(), 0,
                                                          text.constData(), SQL_DIALECT_V6,
                                                          IStatement::PREPARE_PREFETCH_METADATA);
    });
    // If anything after prepare fails, the statement is released here; the metadata already
    // obtained is released by the Released members as d is destroyed, since the destructor of an
    // object whose constructor threw does not run.
    try {
        d->in.p =
            guarded([&](ThrowStatusWrapper* st) { return d->statement->getInputMetadata(st); });
        d->out.p =
            guarded([&](ThrowStatusWrapper* st) { return d->statement->getOutputMetadata(st); });
        d->inBuffer.assign(
            guarded([&](ThrowStatusWrapper* st) { return d->in->getMessageLength(st); }), 0);
        d->outBuffer.assign(
            guarded([&](ThrowStatusWrapper* st) { return d->out->getMessageLength(st); }), 0);
        d->inColumns = Impl::describe(d->in.p);
        d->outColumns = Impl::describe(d->out.p);
        for (const Impl::Column& c : d->inColumns)
            *reinterpret_cast<short*>(&d->inBuffer[c.nullOffset]) = -1; // unbound means NULL
        const auto outCount = static_cast<unsigned>(d->outColumns.size());
        for (unsigned i = 0; i < outCount; ++i) {
            const char* alias =
                guarded([&](ThrowStatusWrapper* st) { return d->out->getAlias(st, i); });
            const char* field =
                guarded([&](ThrowStatusWrapper* st) { return d->out->getField(st, i); });
            // The alias is preferred and the field name used when the alias is empty, so
            // columnIndex finds a column by the name the SELECT gave it.
            d->names.push_back(QString::fromLatin1(alias && *alias ? alias : field));
        }
    } catch (...) {
        d->statement->release();
        d->statement = nullptr;
        throw;
    }
}

// Closes an open cursor, then frees the statement, only releasing the interface if freeing fails;
// errors are swallowed because a destructor cannot throw.
Statement::~Statement() {
    try {
        closeCursor();
    } catch (const Error&) {
    }
    if (d->statement) {
        try {
            guarded([&](ThrowStatusWrapper* st) { d->statement->free(st); });
        } catch (const Error&) {
            d->statement->release();
        }
    }
}

int Statement::parameterCount() const {
    return static_cast<int>(d->inColumns.size());
}

// Writes one value into the input buffer at the position read at prepare time; an invalid or null
// QVariant sets the null flag and leaves the old data in place.
void Statement::bind(int index, const QVariant& value) {
    if (index < 0 || index >= parameterCount())
        throw Error(QStringLiteral("no parameter %1").arg(index));
    // New values mean a new run: the next fetch opens a new cursor, whatever became of the last.
    closeCursor();
    const Impl::Column& c = d->inColumns[static_cast<size_t>(index)];
    const unsigned type = c.type;
    const unsigned length = c.length;
    const int scale = c.scale;
    unsigned char* at = &d->inBuffer[c.offset];
    short& isNull = *reinterpret_cast<short*>(&d->inBuffer[c.nullOffset]);

    if (!value.isValid() || value.isNull()) {
        isNull = -1;
        return;
    }
    isNull = 0;
    // factor is 10 to the power of minus the scale: a parameter of scale -2 gets factor 100, so
    // 12.34 is stored as 1234.
    double factor = 1;
    for (int s = scale; s < 0; ++s)
        factor *= 10;

    switch (type) {
    case SQL_VARYING:
    case SQL_TEXT: {
        // A text that is too long is refused before the buffer is touched rather than cut.
        const QByteArray bytes = toLatin1Checked(value.toString());
        if (static_cast<unsigned>(bytes.size()) > length)
            throw Error(QStringLiteral(
                            "string right truncation: \"%1\" is %2 characters long, at most %3 fit")
                            .arg(value.toString())
                            .arg(bytes.size())
                            .arg(length));
        // A VARYING value is a 16-bit length followed by the bytes; a TEXT value fills its whole
        // length, padded with spaces.
        if (type == SQL_VARYING) {
            *reinterpret_cast<unsigned short*>(at) = static_cast<unsigned short>(bytes.size());
            std::memcpy(at + 2, bytes.constData(), static_cast<size_t>(bytes.size()));
        } else {
            std::memset(at, ' ', length);
            std::memcpy(at, bytes.constData(), static_cast<size_t>(bytes.size()));
        }
        break;
    }
    // Scaled integers round to the nearest unit: with scale -1, 3.46 becomes 34.6 and is stored as
    // 35.
    case SQL_SHORT:
        *reinterpret_cast<short*>(at) = static_cast<short>(qRound64(value.toDouble() * factor));
        break;
    case SQL_LONG:
        *reinterpret_cast<int*>(at) = static_cast<int>(qRound64(value.toDouble() * factor));
        break;
    // With no scale the value is taken as a 64-bit integer directly, so numbers beyond 2^53 keep
    // every digit; only a scaled value goes through double.
    case SQL_INT64:
        *reinterpret_cast<qint64*>(at) =
            scale == 0 ? value.toLongLong() : qRound64(value.toDouble() * factor);
        break;
    case SQL_FLOAT: {
        // Beyond single precision the engine would keep an infinity, which every later sum
        // and every reader would then trip over.
        const double number = value.toDouble();
        if (!isStorableFloat(number))
            throw Error(
                QStringLiteral("The number %1 is beyond what the database can hold").arg(number));
        *reinterpret_cast<float*>(at) = static_cast<float>(number);
        break;
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        *reinterpret_cast<double*>(at) = value.toDouble();
        break;
    // A QDateTime gives its date; an invalid date binds NULL rather than failing, while a valid
    // one outside years 1 to 9999 throws.
    case SQL_TYPE_DATE: {
        const QDate date =
            value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        if (!date.isValid()) {
            isNull = -1;
            break;
        }
        if (!isStorableDate(date))
            throw Error(QStringLiteral("The date %1 is outside the years 1 to 9999 that the "
                                       "database can hold")
                            .arg(date.toString(Qt::ISODate)));
        *reinterpret_cast<ISC_DATE*>(at) = static_cast<ISC_DATE>(firebirdEpoch.daysTo(date));
        break;
    }
    // A QDate is taken at the start of its day and an invalid value binds NULL; the time is stored
    // in tenths of milliseconds, so 12:00 (43,200,000 ms) becomes 432,000,000.
    case SQL_TIMESTAMP: {
        const QDateTime when =
            value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
        if (!when.isValid()) {
            isNull = -1;
            break;
        }
        auto* ts = reinterpret_cast<ISC_TIMESTAMP*>(at);
        ts->timestamp_date = static_cast<ISC_DATE>(firebirdEpoch.daysTo(when.date()));
        ts->timestamp_time = static_cast<ISC_TIME>(when.time().msecsSinceStartOfDay() * 10);
        break;
    }
    // A QByteArray is stored as it is; any other value is converted to text and checked for ISO
    // 8859-1.
    case SQL_BLOB: {
        const QByteArray data = value.typeId() == QMetaType::QByteArray
                                    ? value.toByteArray()
                                    : toLatin1Checked(value.toString());
        *reinterpret_cast<ISC_QUAD*>(at) = d->writeBlob(data);
        break;
    }
    case SQL_BOOLEAN:
        *reinterpret_cast<FB_BOOLEAN*>(at) = value.toBool() ? FB_TRUE : FB_FALSE;
        break;
    default:
        throw Error(QStringLiteral("unsupported parameter type %1").arg(type));
    }
}

// Binds values to parameters 0, 1, 2 in order; an extra value throws in bind, and parameters
// beyond the list keep whatever they held before.
void Statement::bindAll(const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i)
        bind(i, values.at(i));
}

// Closes any cursor, then runs the statement once with the current input buffer, writing any
// output row into the output buffer.
void Statement::execute() {
    closeCursor();
    guarded([&](ThrowStatusWrapper* st) {
        d->statement->execute(st, d->transaction->handle(), d->in.p, d->inBuffer.data(), d->out.p,
                              d->outBuffer.data());
    });
}

// The cursor is opened lazily on the first fetch after bind, execute or closeCursor, with the
// values bound at that moment; each row then lands in the output buffer, where value and textBytes
// read it until the next fetch.
bool Statement::fetch() {
    if (!d->cursor) {
        // Reading on would silently give no row, as if the values bound had none.
        if (d->exhausted)
            throw Error(QStringLiteral("the rows of this statement were all read: bind its "
                                       "values again to read anew"));
        d->cursor = guarded([&](ThrowStatusWrapper* st) {
            return d->statement->openCursor(st, d->transaction->handle(), d->in.p,
                                            d->inBuffer.data(), d->out.p, 0);
        });
    }
    const int result = guarded(
        [&](ThrowStatusWrapper* st) { return d->cursor->fetchNext(st, d->outBuffer.data()); });
    if (result == IStatus::RESULT_OK)
        return true;
    // closeCursor clears exhausted, so the flag is set after it; the next fetch then throws until
    // values are bound again.
    closeCursor();
    d->exhausted = true;
    return false;
}

// Also clears the end-of-rows mark, so closing by hand lets fetch start a new run with the same
// values.
void Statement::closeCursor() {
    d->exhausted = false;
    if (!d->cursor)
        return;
    IResultSet* c = d->cursor;
    d->cursor = nullptr;
    try {
        guarded([&](ThrowStatusWrapper* st) { c->close(st); });
    } catch (...) {
        c->release();
        throw;
    }
}

int Statement::columnCount() const {
    return static_cast<int>(d->names.size());
}

QString Statement::columnName(int column) const {
    return d->names.at(static_cast<size_t>(column));
}

// Case-insensitive linear search; the first match wins when two columns share a name, and -1 means
// none.
int Statement::columnIndex(const QString& name) const {
    for (size_t i = 0; i < d->names.size(); ++i) {
        if (d->names[i].compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// Subtype 1 is text; every other subtype counts as binary.
bool Statement::isBinaryBlob(int column) const {
    const Impl::Column& c = d->outColumns.at(static_cast<size_t>(column));
    return c.type == SQL_BLOB && c.subType != 1;
}

bool Statement::isTextBlob(int column) const {
    const Impl::Column& c = d->outColumns.at(static_cast<size_t>(column));
    return c.type == SQL_BLOB && c.subType == 1;
}

bool Statement::isShortText(int column) const {
    const unsigned type = d->outColumns.at(static_cast<size_t>(column)).type;
    return type == SQL_VARYING || type == SQL_TEXT;
}

// Gives the raw bytes of a short text column without decoding, for callers that compare bytes
// first; the view points into the output buffer and holds only until the next fetch. A TEXT value
// keeps its padding spaces, and false means NULL.
bool Statement::textBytes(int column, QByteArrayView& bytes) const {
    const Impl::Column& c = d->outColumns.at(static_cast<size_t>(column));
    if (*reinterpret_cast<const short*>(&d->outBuffer[c.nullOffset]))
        return false;
    const auto* at = reinterpret_cast<const char*>(&d->outBuffer[c.offset]);
    if (c.type == SQL_VARYING)
        bytes = QByteArrayView(at + 2, *reinterpret_cast<const unsigned short*>(at));
    else
        bytes = QByteArrayView(at, static_cast<qsizetype>(c.length));
    return true;
}

// Decodes one column of the current row; a set null flag gives an invalid QVariant. Scaled
// integers come back as double (scale -2 with 1234 stored gives 12.34), unscaled ones stay
// integers.
QVariant Statement::value(int column) const {
    if (column < 0 || column >= columnCount())
        throw Error(QStringLiteral("no column %1").arg(column));
    const Impl::Column& c = d->outColumns[static_cast<size_t>(column)];
    const unsigned type = c.type;
    if (*reinterpret_cast<const short*>(&d->outBuffer[c.nullOffset]))
        return QVariant();
    const unsigned char* at = &d->outBuffer[c.offset];
    const int scale = c.scale;
    double divisor = 1;
    for (int s = scale; s < 0; ++s)
        divisor *= 10;

    switch (type) {
    case SQL_VARYING: {
        const unsigned short n = *reinterpret_cast<const unsigned short*>(at);
        return QString::fromLatin1(reinterpret_cast<const char*>(at + 2), n);
    }
    // The full declared length is decoded, trailing padding spaces included.
    case SQL_TEXT: {
        return QString::fromLatin1(reinterpret_cast<const char*>(at),
                                   static_cast<qsizetype>(c.length));
    }
    case SQL_SHORT:
        return scale < 0 ? QVariant(*reinterpret_cast<const short*>(at) / divisor)
                         : QVariant(static_cast<int>(*reinterpret_cast<const short*>(at)));
    case SQL_LONG:
        return scale < 0 ? QVariant(*reinterpret_cast<const int*>(at) / divisor)
                         : QVariant(*reinterpret_cast<const int*>(at));
    case SQL_INT64:
        return scale < 0
                   ? QVariant(static_cast<double>(*reinterpret_cast<const qint64*>(at)) / divisor)
                   : QVariant(static_cast<qlonglong>(*reinterpret_cast<const qint64*>(at)));
    case SQL_FLOAT:
        return QVariant(static_cast<double>(*reinterpret_cast<const float*>(at)));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return QVariant(*reinterpret_cast<const double*>(at));
    case SQL_TYPE_DATE:
        return QVariant(firebirdEpoch.addDays(*reinterpret_cast<const ISC_DATE*>(at)));
    // The time is in tenths of milliseconds, so it is divided by 10 and any finer digit is
    // dropped.
    case SQL_TIMESTAMP: {
        const auto* ts = reinterpret_cast<const ISC_TIMESTAMP*>(at);
        return QVariant(
            QDateTime(firebirdEpoch.addDays(ts->timestamp_date),
                      QTime::fromMSecsSinceStartOfDay(static_cast<int>(ts->timestamp_time / 10))));
    }
    // Each call opens and reads the blob anew; subtype 1 is decoded as ISO 8859-1 text, any other
    // subtype is returned as bytes.
    case SQL_BLOB: {
        const QByteArray data = d->readBlob(*reinterpret_cast<const ISC_QUAD*>(at));
        if (c.subType == 1)
            return QVariant(QString::fromLatin1(data));
        return QVariant(data);
    }
    case SQL_BOOLEAN:
        return QVariant(*reinterpret_cast<const FB_BOOLEAN*>(at) != FB_FALSE);
    default:
        throw Error(QStringLiteral("unsupported column type %1").arg(type));
    }
}

// Throws rather than returning an invalid QVariant, so a wrong name is never mistaken for NULL.
QVariant Statement::value(const QString& name) const {
    const int index = columnIndex(name);
    if (index < 0)
        throw Error(QStringLiteral("no column %1").arg(name));
    return value(index);
}

// Decodes every column in order, which reads every blob of the row.
QVariantList Statement::row() const {
    QVariantList values;
    values.reserve(columnCount());
    for (int i = 0; i < columnCount(); ++i)
        values << value(i);
    return values;
}

// ---------------------------------------------------------------- Services

namespace {

// Runs a service to its end. `lastStep` is the text of the line the service reports once its work
// is complete: a service can stop early and still end without an error (a restore from a stream
// that is cut short reports no error at all and leaves a database with empty tables), so a run
// that never reports it failed. A line that reports an error fails it too.
void runService(const ServiceParams& params, Xpb& start, const ServiceProgress& progress,
                const char* lastStep) {
    // The service attach block carries only the credentials; the caller's start block carries the
    // action and its options.
    Xpb attach(IXpbBuilder::SPB_ATTACH);
    attach.text(isc_spb_user_name, params.user.toUtf8());
    attach.text(isc_spb_password, params.password.toUtf8());
    IProvider* provider = master()->getDispatcher();
    IService* service = nullptr;
    try {
        service = guarded([&](ThrowStatusWrapper* st) {
            return provider->attachServiceManager(st, "service_mgr", attach.length(),
                                                  attach.buffer());
        });
    } catch (...) {
        provider->release();
        throw;
    }
    provider->release();

    // From here the service must be detached or released on every path; the catch below releases
    // it unless detach has already run.
    try {
        guarded(
            [&](ThrowStatusWrapper* st) { service->start(st, start.length(), start.buffer()); });
        // Each query asks only for the next line of the service's verbose output, with 16384 bytes
        // offered for the answer.
        const unsigned char items[] = {isc_info_svc_line};
        std::vector<unsigned char> results(16384);
        bool completed = false;
        QString failure;
        QString lastLine;
        for (;;) {
            guarded([&](ThrowStatusWrapper* st) {
                service->query(st, 0, nullptr, sizeof items, items,
                               static_cast<unsigned>(results.size()), results.data());
            });
            const unsigned char* p = results.data();
            bool gotLine = false;
            bool more = false;
            // The answer is a run of clusters: an item byte, and for a line a 2-byte little-endian
            // length and the text, up to isc_info_end.
            while (*p != isc_info_end) {
                const unsigned char item = *p++;
                if (item == isc_info_svc_line) {
                    const auto n = static_cast<int>(isc_portable_integer(p, 2));
                    p += 2;
                    // A line of length 0 carries no output and does not count as a line received.
                    if (n > 0) {
                        gotLine = true;
                        const QString line =
                            QString::fromLocal8Bit(reinterpret_cast<const char*>(p), n);
                        if (line.contains(QLatin1String(lastStep)))
                            completed = true;
                        // The last line holding ERROR: wins; it is thrown only after the service
                        // is detached.
                        if (line.contains(QLatin1String("ERROR:"), Qt::CaseSensitive))
                            failure = line.trimmed();
                        lastLine = line.trimmed();
                        if (progress)
                            progress(line);
                    }
                    p += n;
                } else if (item == isc_info_truncated || item == isc_info_data_not_ready ||
                           item == isc_info_svc_timeout) {
                    // Truncated, not ready or timed out: the service is still at work, so polling
                    // goes on even though no line came.
                    more = true;
                } else {
                    // An unknown item stops the parsing of this answer, since its length cannot be
                    // told.
                    break;
                }
            }
            // The service is done when an answer brings neither a line nor a sign that more is
            // coming.
            if (!gotLine && !more)
                break;
        }
        // Detached before the run is judged, so a failed or incomplete run still closes the
        // service; clearing the pointer keeps the catch from releasing it again.
        guarded([&](ThrowStatusWrapper* st) { service->detach(st); });
        service = nullptr;
        // An error line takes precedence over a missing last step; an incomplete run reports the
        // last line seen, in French or English as byLanguage picks.
        if (!failure.isEmpty())
            throw Error(failure);
        if (!completed)
            throw Error(byLanguage(QStringLiteral("le service s'est arrêté avant la fin de son "
                                                  "travail (%1)"),
                                   QStringLiteral("the service stopped before the end of its work "
                                                  "(%1)"))
                            .arg(lastLine));
    } catch (...) {
        if (service)
            service->release();
        throw;
    }
}

// The engine's restore asks on the terminal for the next part of a stream that ends early (on the
// standard input when it is a terminal, else on the process's controlling terminal) and waits
// there for an answer that nobody at a desktop gives. While the restore runs, the standard input
// reads from /dev/null, and the process gives up its controlling terminal for good (a desktop
// program has no use for it): the question then fails at once and the restore ends, reported as
// incomplete above.
class NoTerminal {
public:
    NoTerminal() {
        // Opening /dev/tty succeeds only when the process has a controlling terminal; O_NOCTTY
        // keeps this open from acquiring one.
        const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (tty >= 0) {
            // A session leader that gives its terminal up sends a hang-up to its own group.
            struct sigaction ignore {};
            struct sigaction previous {};
            // SIGHUP is ignored only around the TIOCNOTTY call, and the previous disposition is
            // put back right after.
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            ::sigaction(SIGHUP, &ignore, &previous);
            ::ioctl(tty, TIOCNOTTY);
            ::sigaction(SIGHUP, &previous, nullptr);
            ::close(tty);
        }
        const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (nothing < 0)
            return;
        // The standard input is saved on a close-on-exec descriptor numbered 3 or above, then
        // replaced by /dev/null; if the replacement fails the copy is closed, so the destructor
        // restores nothing.
        saved_ = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
        if (::dup2(nothing, STDIN_FILENO) < 0 && saved_ >= 0) {
            ::close(saved_);
            saved_ = -1;
        }
        ::close(nothing);
    }
    // Puts the saved standard input back; the controlling terminal given up is not regained.
    ~NoTerminal() {
        if (saved_ < 0)
            return;
        ::dup2(saved_, STDIN_FILENO);
        ::close(saved_);
    }
    NoTerminal(const NoTerminal&) = delete;
    NoTerminal& operator=(const NoTerminal&) = delete;

private:
    int saved_ = -1;
};

} // namespace

// A verbose backup; the run counts as complete only if a reported line holds the closing text
// passed to runService.
void backupDatabase(const ServiceParams& params, const QString& databasePath,
                    const QString& backupPath, const ServiceProgress& progress) {
    Xpb start(IXpbBuilder::SPB_START);
    start.tag(isc_action_svc_backup);
    start.text(isc_spb_dbname, pathBytes(databasePath));
    start.text(isc_spb_bkp_file, pathBytes(backupPath));
    start.tag(isc_spb_verbose);
    runService(params, start, progress, "closing file, committing, and finishing");
}

// Restores over an existing file when replace is set, else only into a new one; a positive
// pageSize sets the page size of the restored database.
void restoreDatabase(const ServiceParams& params, const QString& backupPath,
                     const QString& databasePath, bool replace, const ServiceProgress& progress,
                     int pageSize) {
    Xpb start(IXpbBuilder::SPB_START);
    start.tag(isc_action_svc_restore);
    start.text(isc_spb_bkp_file, pathBytes(backupPath));
    start.text(isc_spb_dbname, pathBytes(databasePath));
    start.integer(isc_spb_options, replace ? isc_spb_res_replace : isc_spb_res_create);
    if (pageSize > 0)
        start.integer(isc_spb_res_page_size, pageSize);
    start.tag(isc_spb_verbose);
    // Lives across runService, so the standard input points at /dev/null for the whole restore and
    // is put back when this function returns or throws.
    NoTerminal noAnswer;
    runService(params, start, progress, "finishing, closing, and going home");
}

} // namespace fb
