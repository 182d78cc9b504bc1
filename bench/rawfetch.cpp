/*
 * Runs any query through Firebird's object API alone and counts its rows, copying every value on
 * the way so the cost matches building a real list. It attaches with the given user and password
 * in ISO8859_1 and prepares the statement. Each output column's type, offsets and length are read
 * once, then rows are fetched one by one into a single message buffer. The strings built are
 * discarded and only the row count is returned, after the cursor, statement and transaction are
 * closed in turn.
 */
#include "rawfetch.h"

#include <QFile>
#include <firebird/Interface.h>
#include <string>
#include <vector>

using namespace Firebird;

// The reference: Firebird's object API with nothing of ours in between. Every column is copied
// out of the message buffer and every blob read whole, as any program showing the list must.
RawFetchResult rawFetch(const QString& path, const QString& user, const QString& password,
                        const QString& sql) {
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper status(master->getStatus());
    IProvider* provider = master->getDispatcher();
    IUtil* util = master->getUtilInterface();
    RawFetchResult result;

    IXpbBuilder* dpb = util->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&status, isc_dpb_user_name, user.toUtf8().constData());
    dpb->insertString(&status, isc_dpb_password, password.toUtf8().constData());
    dpb->insertString(&status, isc_dpb_lc_ctype, "ISO8859_1");
    const QByteArray file = QFile::encodeName(path);
    IAttachment* att = provider->attachDatabase(
        &status, file.constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
    dpb->dispose();
    ITransaction* tra = att->startTransaction(&status, 0, nullptr);
    IStatement* stmt = att->prepare(&status, tra, 0, sql.toLatin1().constData(), SQL_DIALECT_V6,
                                    IStatement::PREPARE_PREFETCH_METADATA);
    IMessageMetadata* meta = stmt->getOutputMetadata(&status);
    const unsigned count = meta->getCount(&status);
    std::vector<unsigned char> buffer(meta->getMessageLength(&status));
    struct Col {
        unsigned type, offset, nullOffset, length;
    };
    std::vector<Col> cols;
    for (unsigned i = 0; i < count; ++i)
        cols.push_back({meta->getType(&status, i) & ~1u, meta->getOffset(&status, i),
                        meta->getNullOffset(&status, i), meta->getLength(&status, i)});

    IResultSet* rs = stmt->openCursor(&status, tra, nullptr, nullptr, meta, 0);
    std::vector<std::vector<std::string>> rows;
    char segment[65535];
    while (rs->fetchNext(&status, buffer.data()) == IStatus::RESULT_OK) {
        std::vector<std::string> row(count);
        for (unsigned i = 0; i < count; ++i) {
            const Col& c = cols[i];
            // A null column stays an empty string.
            if (*reinterpret_cast<short*>(&buffer[c.nullOffset]))
                continue;
            const unsigned char* at = &buffer[c.offset];
            switch (c.type) {
            case SQL_VARYING:
                // A VARCHAR starts with its two-byte length, followed by that many bytes.
                row[i].assign(reinterpret_cast<const char*>(at + 2),
                              *reinterpret_cast<const unsigned short*>(at));
                break;
            case SQL_BLOB: {
                // A blob column holds only its id; the content is read segment by segment into the
                // value, up to 65535 bytes per call.
                ISC_QUAD id = *reinterpret_cast<const ISC_QUAD*>(at);
                IBlob* blob = att->openBlob(&status, tra, &id, 0, nullptr);
                unsigned got = 0;
                while (blob->getSegment(&status, sizeof segment, segment, &got) !=
                       IStatus::RESULT_NO_DATA)
                    row[i].append(segment, got);
                blob->close(&status);
                break;
            }
            default:
                // Other types are copied as their raw bytes of declared length, CHAR padding and
                // binary numbers alike.
                row[i].assign(reinterpret_cast<const char*>(at), c.length);
            }
        }
        rows.push_back(std::move(row));
    }
    rs->close(&status);
    stmt->free(&status);
    meta->release();
    tra->commit(&status);
    att->detach(&status);
    provider->release();
    status.dispose();
    result.rows = static_cast<int>(rows.size());
    return result;
}
