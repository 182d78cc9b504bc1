/*
 * Reads one worksheet of an .xlsx or .ods file into rows of QVariants, and lists a book's sheet
 * names. kindOf tells the format by the parts the zip archive holds, and readSheet and sheetNames
 * dispatch on it. The Office Open XML path reads the workbook and its relationships to find the
 * sheet's part, then the shared strings and date styles, and only then the sheet, whose cells
 * refer to both by index. The OpenDocument path streams content.xml once and skips every table but
 * the wanted one. Both keep only rows with data, each with its 1-based sheet row number beside it.
 */
#include "sheetreader.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <cmath>
#include <memory>
#include <zip.h>

namespace sheetfile {

namespace {

// zip_discard closes without writing anything back, which fits an archive opened read-only.
struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

// A null handle stands for any failure to open; the libzip error code is not passed on.
Archive openArchive(const QString& path) {
    int code = 0;
    return Archive(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code));
}

// One part of the archive; Error::CannotRead when it is missing or damaged.
Error readPart(zip_t* archive, const QString& name, qint64 cap, QByteArray& out) {
    const QByteArray utf8 = name.toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    // The size comes from the directory entry before anything is read, so a part over the cap is
    // refused with TooLarge before its buffer is allocated; an entry of unknown size counts as
    // unreadable.
    if (zip_stat(archive, utf8.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return Error::CannotRead;
    if (st.size > static_cast<zip_uint64_t>(cap))
        return Error::TooLarge;
    zip_file_t* file = zip_fopen(archive, utf8.constData(), 0);
    if (!file)
        return Error::CannotRead;
    // The whole part is read with one zip_fread into a buffer of exactly the stated size; a short
    // or failed read is CannotRead rather than a truncated part.
    out.resize(static_cast<qsizetype>(st.size));
    const zip_int64_t got = zip_fread(file, out.data(), st.size);
    zip_fclose(file);
    if (got < 0 || static_cast<zip_uint64_t>(got) != st.size)
        return Error::CannotRead;
    return Error::None;
}

bool hasPart(zip_t* archive, const char* name) {
    return zip_name_locate(archive, name, 0) >= 0;
}

// "B12" -> column 1 (0-based); -1 when the reference holds no letters.
int columnOfReference(QStringView reference) {
    // Letters add up in base 26 with A as 1: for "AB7", A gives 1 and B gives 1*26+2 = 28, so the
    // 0-based column is 27. More than three letters gives -1; the scan stops at the first
    // character outside A to Z.
    int column = 0;
    int letters = 0;
    for (const QChar c : reference) {
        if (c >= u'A' && c <= u'Z') {
            column = column * 26 + (c.unicode() - u'A' + 1);
            if (++letters > 3)
                return -1;
        } else {
            break;
        }
    }
    return letters == 0 ? -1 : column - 1;
}

int rowOfReference(QStringView reference) {
    // Skips the letters and parses the rest: "B12" gives 12; anything unparsable gives 0, which
    // callers take as no row.
    qsizetype i = 0;
    while (i < reference.size() && reference[i].isLetter())
        ++i;
    bool ok = false;
    const int row = reference.sliced(i).toInt(&ok);
    return ok ? row : 0;
}

// Whether a number format shows a date: it names days, months or years outside quoted text
// and brackets (colours, locales, elapsed times).
bool isDateFormat(const QString& code) {
    // A backslash escapes the next character, which is skipped. "[Red]#,##0" is not a date, its d
    // lying inside brackets; 0 "days" is not one either, its d being quoted; "yyyy-mm-dd" is one
    // at its first y.
    bool quoted = false;
    bool bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'\\') {
            ++i;
            continue;
        }
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'[')
            bracket = true;
        else if (!quoted && c == u']')
            bracket = false;
        else if (!quoted && !bracket) {
            const QChar l = c.toLower();
            if (l == u'd' || l == u'm' || l == u'y')
                return true;
        }
    }
    return false;
}

// Built-in number format ids treated as dates, so a style using one needs no numFmt entry of its
// own.
bool isBuiltInDate(int id) {
    return (id >= 14 && id <= 22) || (id >= 45 && id <= 47);
}

QVariant dateOfSerial(double serial, bool base1904) {
    // Serials count days from the base and the fraction is the time of day: 2.5 in the 1900 system
    // is the base plus 2 days, 1900-01-01, at 12:00 (43200 seconds). Serials outside the day range
    // stay plain numbers.
    const QDate base = base1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    const qint64 days = static_cast<qint64>(std::floor(serial));
    if (days < -700000 || days > 3000000)
        return serial;
    const QDate date = base.addDays(days);
    const double fraction = serial - static_cast<double>(days);
    const int seconds = static_cast<int>(std::lround(fraction * 86400.0));
    // A time that rounds to midnight at either end gives a bare QDate, so whole-day serials read
    // as dates.
    if (seconds <= 0 || seconds >= 86400)
        return date;
    return QDateTime(date, QTime(0, 0).addSecs(seconds));
}

// Stores a cell in its row, columns before it left empty.
Error putCell(QVariantList& row, int column, const QVariant& value, const Limits& limits) {
    if (column >= limits.maxColumns)
        return Error::TooManyColumns;
    // Pads with invalid QVariants up to the column: storing column 3 in a row of one cell adds two
    // empty cells, then the value. A filled column is overwritten, so a repeated reference keeps
    // its last value.
    while (row.size() < column)
        row << QVariant();
    if (row.size() == column)
        row << value;
    else
        row[column] = value;
    return Error::None;
}

void trimRow(QVariantList& row) {
    // Trailing empty cells go, so an all-empty row ends up empty and callers drop it.
    while (!row.isEmpty() && !row.back().isValid())
        row.removeLast();
}

// ---- Office Open XML

struct XlsxBook {
    QStringList names;
    QStringList parts; // the sheet part of each name, "xl/worksheets/sheet1.xml"
    bool base1904 = false;
};

Error readXlsxBook(zip_t* archive, const Limits& limits, XlsxBook& book) {
    QByteArray workbook;
    QByteArray rels;
    if (const Error e = readPart(archive, QStringLiteral("xl/workbook.xml"), limits.maxPartBytes,
                                 workbook);
        e != Error::None)
        return e;
    if (const Error e = readPart(archive, QStringLiteral("xl/_rels/workbook.xml.rels"),
                                 limits.maxPartBytes, rels);
        e != Error::None)
        return e;
    // Relationship id to part path. Targets are relative to xl/ unless they start with a slash,
    // which makes them archive-rooted: "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
    QHash<QString, QString> targets;
    QXmlStreamReader r(rels);
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement() || r.name() != u"Relationship")
            continue;
        QString target = r.attributes().value(QLatin1String("Target")).toString();
        if (target.startsWith(u'/'))
            target = target.mid(1);
        else
            target = QStringLiteral("xl/") + target;
        targets.insert(r.attributes().value(QLatin1String("Id")).toString(), target);
    }
    if (r.hasError())
        return Error::CannotRead;
    QXmlStreamReader w(workbook);
    while (!w.atEnd()) {
        w.readNext();
        if (!w.isStartElement())
            continue;
        if (w.name() == u"workbookPr") {
            const auto v = w.attributes().value(QLatin1String("date1904"));
            book.base1904 = v == u"1" || v == u"true";
        } else if (w.name() == u"sheet") {
            QString id;
            // The sheet's relationship id is a namespaced attribute; matching the local name finds
            // it whatever prefix the file binds.
            for (const QXmlStreamAttribute& a : w.attributes()) {
                if (a.name() == u"id")
                    id = a.value().toString();
            }
            book.names << w.attributes().value(QLatin1String("name")).toString();
            book.parts << targets.value(id);
        }
    }
    if (w.hasError())
        return Error::CannotRead;
    return Error::None;
}

Error readSharedStrings(zip_t* archive, const Limits& limits, QStringList& strings) {
    if (!hasPart(archive, "xl/sharedStrings.xml"))
        return Error::None;
    QByteArray bytes;
    if (const Error e = readPart(archive, QStringLiteral("xl/sharedStrings.xml"),
                                 limits.maxPartBytes, bytes);
        e != Error::None)
        return e;
    QXmlStreamReader r(bytes);
    QString current;
    // Depth of phonetic runs (rPh), whose t elements are not cell text and are skipped; the t
    // elements of a string's rich-text runs are concatenated in order.
    int phonetic = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (r.name() == u"si")
                current.clear();
            else if (r.name() == u"rPh")
                ++phonetic;
            else if (r.name() == u"t" && phonetic == 0)
                current += r.readElementText();
        } else if (r.isEndElement()) {
            // One entry per si, so a list index is the shared-string index cells use.
            if (r.name() == u"si")
                strings << current;
            else if (r.name() == u"rPh")
                --phonetic;
        }
    }
    return r.hasError() ? Error::CannotRead : Error::None;
}

// For each cell style, whether it shows a date.
Error readDateStyles(zip_t* archive, const Limits& limits, QList<bool>& dateStyles) {
    if (!hasPart(archive, "xl/styles.xml"))
        return Error::None;
    QByteArray bytes;
    if (const Error e =
            readPart(archive, QStringLiteral("xl/styles.xml"), limits.maxPartBytes, bytes);
        e != Error::None)
        return e;
    // Custom numFmt ids whose code shows a date. Only xf elements inside cellXfs count, since a
    // cell's s attribute indexes that list; those in cellStyleXfs are ignored. Each xf is checked
    // against the set as it is read, so numFmts must precede cellXfs.
    QSet<int> customDates;
    QXmlStreamReader r(bytes);
    bool cellXfs = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (r.name() == u"numFmt") {
                if (isDateFormat(r.attributes().value(QLatin1String("formatCode")).toString()))
                    customDates.insert(r.attributes().value(QLatin1String("numFmtId")).toInt());
            } else if (r.name() == u"cellXfs") {
                cellXfs = true;
            } else if (cellXfs && r.name() == u"xf") {
                const int id = r.attributes().value(QLatin1String("numFmtId")).toInt();
                dateStyles << (isBuiltInDate(id) || customDates.contains(id));
            }
        } else if (r.isEndElement() && r.name() == u"cellXfs") {
            cellXfs = false;
        }
    }
    return r.hasError() ? Error::CannotRead : Error::None;
}

Error readXlsxSheet(const QString& path, int index, Sheet& sheet, const Limits& limits) {
    // Every call opens the archive anew; the sheet part is read last because its cells refer to
    // strings and styles by index.
    const Archive archive = openArchive(path);
    if (!archive)
        return Error::CannotRead;
    XlsxBook book;
    if (const Error e = readXlsxBook(archive.get(), limits, book); e != Error::None)
        return e;
    if (index < 0 || index >= book.parts.size())
        return Error::NoSheet;
    QStringList strings;
    if (const Error e = readSharedStrings(archive.get(), limits, strings); e != Error::None)
        return e;
    QList<bool> dateStyles;
    if (const Error e = readDateStyles(archive.get(), limits, dateStyles); e != Error::None)
        return e;
    QByteArray bytes;
    if (const Error e = readPart(archive.get(), book.parts[index], limits.maxPartBytes, bytes);
        e != Error::None)
        return e;

    QXmlStreamReader r(bytes);
    QVariantList row;
    // rowNumber is the 1-based sheet row and nextColumn the 0-based column after the last cell
    // read; both stand in when a row or cell omits its r attribute.
    int rowNumber = 0;
    int nextColumn = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"row") {
            row.clear();
            nextColumn = 0;
            const int n = r.attributes().value(QLatin1String("r")).toInt();
            rowNumber = n > 0 ? n : rowNumber + 1;
        } else if (r.isEndElement() && r.name() == u"row") {
            trimRow(row);
            if (!row.isEmpty()) {
                sheet.rows << row;
                sheet.rowNumbers << rowNumber;
            }
        } else if (r.isStartElement() && r.name() == u"c") {
            const QXmlStreamAttributes a = r.attributes();
            const QString ref = a.value(QLatin1String("r")).toString();
            // A cell without a reference, or one holding no letters, takes the column after the
            // previous cell; the cell's own row number, when present, wins over the row's.
            int column = ref.isEmpty() ? nextColumn : columnOfReference(ref);
            if (column < 0)
                column = nextColumn;
            if (!ref.isEmpty() && rowOfReference(ref) > 0)
                rowNumber = rowOfReference(ref);
            const QString type = a.value(QLatin1String("t")).toString();
            const int style = a.value(QLatin1String("s")).toInt();
            QString raw;
            bool hasValue = false;
            // Reads to the cell's end tag, taking the value from v, or for an inline string the
            // text of each t it contains; a formula's f is passed over.
            while (!r.atEnd()) {
                r.readNext();
                if (r.isEndElement() && r.name() == u"c")
                    break;
                if (r.isStartElement() && r.name() == u"v") {
                    raw = r.readElementText();
                    hasValue = true;
                } else if (r.isStartElement() && r.name() == u"t") {
                    raw += r.readElementText(); // an inline string's runs
                    hasValue = true;
                }
            }
            QVariant value;
            if (hasValue) {
                // s indexes the shared strings (out of range gives empty text), str, inlineStr and
                // e keep the text, b is true for 1, d is an ISO date-time, and anything else is
                // tried as a number, which becomes a date only when its style marks a date style.
                if (type == u"s") {
                    const int k = raw.toInt();
                    value = k >= 0 && k < strings.size() ? strings[k] : QString();
                } else if (type == u"str" || type == u"inlineStr" || type == u"e") {
                    value = raw;
                } else if (type == u"b") {
                    value = raw == u"1";
                } else if (type == u"d") {
                    const QDateTime at = QDateTime::fromString(raw, Qt::ISODate);
                    value = at.isValid() && at.time() == QTime(0, 0) ? QVariant(at.date())
                                                                     : QVariant(at);
                } else {
                    bool ok = false;
                    const double number = raw.toDouble(&ok);
                    if (!ok)
                        value = raw;
                    else if (style >= 0 && style < dateStyles.size() && dateStyles[style])
                        value = dateOfSerial(number, book.base1904);
                    else
                        value = number;
                }
                // Empty text counts as no value, so nothing is stored and a blank row can be
                // dropped.
                if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
                    value = QVariant();
            }
            if (value.isValid()) {
                if (const Error e = putCell(row, column, value, limits); e != Error::None)
                    return e;
            }
            // Moves on even for cells without a value, so a following cell without reference lands
            // in the next column.
            nextColumn = column + 1;
        }
    }
    return r.hasError() ? Error::CannotRead : Error::None;
}

// ---- OpenDocument

QString odsCellText(QXmlStreamReader& r) {
    // Inside <table:table-cell>: paragraphs joined by line breaks, <text:s/> as blanks.
    QString text;
    // depth starts at 1 for the cell element the caller has just read, so the loop ends on the
    // cell's own end tag. Paragraphs "a" and "b" give "a", a line break, "b".
    int paragraphs = 0;
    int depth = 1;
    while (!r.atEnd() && depth > 0) {
        r.readNext();
        if (r.isStartElement()) {
            ++depth;
            if (r.name() == u"p") {
                if (paragraphs++ > 0)
                    text += u'\n';
            } else if (r.name() == u"s") {
                const int c = r.attributes().value(QLatin1String("text:c")).toInt();
                text += QString(c > 0 ? c : 1, u' ');
            } else if (r.name() == u"tab") {
                text += u'\t';
            } else if (r.name() == u"line-break") {
                text += u'\n';
            } else if (r.name() == u"annotation") {
                // skipCurrentElement consumes the annotation through its end tag, which the loop
                // then never sees, so the increment above is undone.
                r.skipCurrentElement();
                --depth;
            }
        } else if (r.isEndElement()) {
            --depth;
        } else if (r.isCharacters()) {
            text += r.text();
        }
    }
    return text;
}

QVariant odsValue(const QXmlStreamAttributes& a, const QString& text) {
    // Numeric, date and boolean cells take their value from attributes, with the shown text only
    // as a fallback when the attribute does not parse; every other type, string and time among
    // them, gives the text, or no value when empty.
    const auto type = a.value(QLatin1String("office:value-type"));
    if (type == u"float" || type == u"currency" || type == u"percentage") {
        bool ok = false;
        const double v = a.value(QLatin1String("office:value")).toDouble(&ok);
        return ok ? QVariant(v) : QVariant(text);
    }
    if (type == u"date") {
        // A date-value at midnight gives a QDate, any other time a QDateTime; a value neither
        // parse accepts falls back to the text.
        const QString v = a.value(QLatin1String("office:date-value")).toString();
        const QDateTime at = QDateTime::fromString(v, Qt::ISODate);
        if (at.isValid())
            return at.time() == QTime(0, 0) ? QVariant(at.date()) : QVariant(at);
        const QDate day = QDate::fromString(v, Qt::ISODate);
        return day.isValid() ? QVariant(day) : QVariant(text);
    }
    if (type == u"boolean")
        return a.value(QLatin1String("office:boolean-value")) == u"true";
    return text.isEmpty() ? QVariant() : QVariant(text);
}

Error readOds(const QString& path, int index, QStringList* names, Sheet* sheet,
              const Limits& limits) {
    const Archive archive = openArchive(path);
    if (!archive)
        return Error::CannotRead;
    QByteArray bytes;
    if (const Error e =
            readPart(archive.get(), QStringLiteral("content.xml"), limits.maxPartBytes, bytes);
        e != Error::None)
        return e;
    QXmlStreamReader r(bytes);
    int table = -1;
    bool found = false;
    int rowNumber = 0;
    int pendingRows = 0; // empty rows not yet known to lie before a row with data
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (r.qualifiedName() == u"table:table") {
            ++table;
            if (names)
                names->append(r.attributes().value(QLatin1String("table:name")).toString());
            // With names only (sheet null) each table is skipped once its name is taken; with a
            // sheet, only the table whose 0-based position equals index is read.
            if (!sheet || table != index) {
                r.skipCurrentElement();
                continue;
            }
            found = true;
            continue;
        }
        if (!sheet || table != index || r.qualifiedName() != u"table:table-row")
            continue;
        const int rowRepeat =
            std::max(1, r.attributes().value(QLatin1String("table:number-rows-repeated")).toInt());
        QVariantList row;
        int column = 0;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isEndElement() && r.qualifiedName() == u"table:table-row")
                break;
            if (!r.isStartElement())
                continue;
            const bool covered = r.qualifiedName() == u"table:covered-table-cell";
            if (r.qualifiedName() != u"table:table-cell" && !covered)
                continue;
            const QXmlStreamAttributes a = r.attributes();
            const int repeat = std::max(1, a.value(QLatin1String("table:number-columns-repeated")).toInt());
            // odsCellText leaves the reader past the cell's end tag; a covered cell, the hidden
            // part of a merged range, is read like any other.
            const QVariant value = odsValue(a, odsCellText(r));
            if (value.isValid()) {
                if (column + repeat > limits.maxColumns)
                    return Error::TooManyColumns;
                for (int k = 0; k < repeat; ++k) {
                    if (const Error e = putCell(row, column + k, value, limits); e != Error::None)
                        return e;
                }
            }
            // Empty cells repeated to the sheet's edge cost nothing: only a count moves.
            column = static_cast<int>(std::min<qint64>(qint64(column) + repeat, 1 << 20));
        }
        trimRow(row);
        if (row.isEmpty()) {
            // Empty rows are only counted, since a sheet often ends in an empty row repeated to
            // its last row; the count matters only if a row with data follows, and the cap keeps
            // it within int.
            pendingRows = static_cast<int>(std::min<qint64>(qint64(pendingRows) + rowRepeat, 1 << 24));
            continue;
        }
        // An empty row repeated three times, then a row with data: rowNumber becomes 0 + 3, and
        // the data row gets 4. Copies of a repeated data row are capped at 100000.
        rowNumber += pendingRows;
        pendingRows = 0;
        // A row repeated with data is rare (a copied line); each copy is a row of its own.
        for (int k = 0; k < std::min(rowRepeat, 100000); ++k) {
            ++rowNumber;
            sheet->rows << row;
            sheet->rowNumbers << rowNumber;
        }
    }
    if (r.hasError())
        return Error::CannotRead;
    // An index past the last table is NoSheet; listing names alone never is.
    if (sheet && !found)
        return Error::NoSheet;
    return Error::None;
}

} // namespace

// xl/workbook.xml means Office Open XML and content.xml OpenDocument; a file that is no zip, or
// holds neither part, is None.
Kind kindOf(const QString& path) {
    const Archive archive = openArchive(path);
    if (!archive)
        return Kind::None;
    if (hasPart(archive.get(), "xl/workbook.xml"))
        return Kind::Xlsx;
    if (hasPart(archive.get(), "content.xml"))
        return Kind::Ods;
    return Kind::None;
}

Error sheetNames(const QString& path, QStringList& names) {
    names.clear();
    switch (kindOf(path)) {
    case Kind::Xlsx: {
        const Archive archive = openArchive(path);
        XlsxBook book;
        const Error e = archive ? readXlsxBook(archive.get(), Limits{}, book) : Error::CannotRead;
        names = book.names;
        return e;
    }
    case Kind::Ods:
        return readOds(path, -1, &names, nullptr, Limits{});
    case Kind::None:
        break;
    }
    return Error::CannotRead;
}

Error readSheet(const QString& path, int index, Sheet& sheet, const Limits& limits) {
    // The sheet is cleared first and again on any error, so a caller never sees rows from a failed
    // read.
    sheet = {};
    Error e = Error::CannotRead;
    switch (kindOf(path)) {
    case Kind::Xlsx:
        e = readXlsxSheet(path, index, sheet, limits);
        break;
    case Kind::Ods:
        e = readOds(path, index, nullptr, &sheet, limits);
        break;
    case Kind::None:
        break;
    }
    if (e != Error::None)
        sheet = {};
    return e;
}

} // namespace sheetfile
