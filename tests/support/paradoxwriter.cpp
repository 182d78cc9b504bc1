/*
 * Writes test fixtures in old on-disk formats: a Paradox table through pxlib's writer, with a blob
 * file beside it when needed, and a CR LF text list. Both pass text through encoded(), which turns
 * each character into one byte of the chosen code page. writeParadoxTable describes the columns to
 * pxlib and creates the file. It then fills one fixed-size record buffer per row, field by field
 * at consecutive offsets, and hands each buffer to pxlib.
 */
#include "paradoxwriter.h"

#include <QDate>
#include <QFile>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <paradox.h>
}

#include "platform/codepage.h"

namespace {

// ASCII passes straight through. Any other character is found by trying each byte 0x80–0xFF
// against codepage::decode: the first byte that decodes to it wins, and a character that no byte
// gives becomes '?'.
QByteArray encoded(const QString& text, int codePage) {
    QByteArray out;
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            out.append(char(c.unicode()));
            continue;
        }
        char found = '?';
        for (int b = 0x80; b < 0x100; ++b) {
            if (codepage::decode(QByteArray(1, char(b)), codePage) == QString(c)) {
                found = char(b);
                break;
            }
        }
        out.append(found);
    }
    return out;
}

} // namespace

bool writeParadoxTable(const QString& path, const QList<ParadoxColumn>& columns,
                       const QList<QVariantList>& rows, int codePage) {
    pxdoc_t* doc = PX_new();
    if (!doc)
        return false;
    // pxlib frees the field descriptions with the document.
    auto* fields = static_cast<pxfield_t*>(std::malloc(sizeof(pxfield_t) * size_t(columns.size())));
    // Set when any column is a memo, blob, formatted memo, OLE or graphic field; only then is a
    // blob file created.
    bool blobs = false;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        fields[i].px_fname = strdup(columns[i].name.toLatin1().constData());
        fields[i].px_ftype = char(columns[i].type);
        fields[i].px_flen = columns[i].length;
        fields[i].px_fdc = 0;
        const int t = columns[i].type;
        blobs = blobs || t == pxfMemoBLOb || t == pxfBLOb || t == pxfFmtMemoBLOb || t == pxfOLE ||
                t == pxfGraphic;
    }
    if (PX_create_file(doc, fields, int(columns.size()), QFile::encodeName(path).constData(),
                       pxfFileTypNonIndexDB) < 0) {
        PX_delete(doc);
        return false;
    }
    doc->px_head->px_doscodepage = codePage;
    if (blobs) {
        QString mb = path;
        // The blob file's name replaces the path's last three characters, so "wines.db" gives
        // "wines.mb"; the path must end in a three-character extension.
        mb.replace(mb.size() - 3, 3, QStringLiteral(".mb"));
        pxblob_t* blob = PX_new_blob(doc);
        if (!blob || PX_create_blob_file(blob, QFile::encodeName(mb).constData()) < 0) {
            PX_delete(doc);
            return false;
        }
    }
    const int size = PX_get_recordsize(doc);
    // One buffer of pxlib's record size is reused for every row and zeroed first, so a blank field
    // stays zero-filled.
    QByteArray record(size, '\0');
    bool ok = true;
    for (const QVariantList& row : rows) {
        record.fill('\0');
        char* at = record.data();
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const ParadoxColumn& c = columns[i];
            // A row shorter than the column list leaves its remaining fields blank, as an invalid
            // QVariant would.
            const QVariant v = i < row.size() ? row[i] : QVariant();
            const bool blank = !v.isValid() || v.isNull();
            switch (c.type) {
            case pxfAlpha: {
                QByteArray text = encoded(v.toString(), codePage);
                PX_put_data_alpha(doc, at, c.length, text.data());
                break;
            }
            case pxfShort:
                // A blank passes a length of 0 instead of the field's size, while `at` still
                // advances by the full column length below.
                PX_put_data_short(doc, at, blank ? 0 : 2, short(v.toInt()));
                break;
            case pxfLong:
            case pxfAutoInc:
                PX_put_data_long(doc, at, blank ? 0 : 4, v.toInt());
                break;
            case pxfDate:
                PX_put_data_long(doc, at, blank ? 0 : 4,
                                 blank ? 0 : int(v.toDate().toJulianDay() - 1721425));
                break;
            case pxfNumber:
            case pxfCurrency:
                PX_put_data_double(doc, at, blank ? 0 : 8, v.toDouble());
                break;
            case pxfLogical:
                PX_put_data_byte(doc, at, blank ? 0 : 1, char(v.toBool() ? 1 : 0));
                break;
            default: {
                // Blob-like columns take raw bytes when the value is a QByteArray, otherwise text
                // in the code page.
                QByteArray bytes = v.typeId() == QMetaType::QByteArray
                                       ? v.toByteArray()
                                       : encoded(v.toString(), codePage);
                ok =
                    ok && PX_put_data_blob(doc, at, c.length, bytes.data(), int(bytes.size())) == 0;
                break;
            }
            }
            // Fields lie back to back: lengths 10 and 4 put the third field at byte 14.
            at += c.length;
        }
        // Once ok is false, short-circuiting skips every later blob write and PX_put_record, so
        // rows after the first failure are not written; the file is still closed.
        ok = ok && PX_put_record(doc, record.data()) > 0;
    }
    PX_close(doc);
    PX_delete(doc);
    return ok;
}

bool writeTextList(const QString& path, const QStringList& values) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    for (const QString& v : values)
        f.write(encoded(v, 1252) + "\r\n");
    return f.error() == QFileDevice::NoError;
}
