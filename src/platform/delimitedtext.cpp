/*
 * Turns the bytes of a delimited text file into records of fields in steps. detect reads a
 * byte-order mark, or scans the bytes, to tell UTF-16, UTF-8 and Windows-1252 apart and to spot
 * binary data. decode makes text in the encoding it is given and drops a matching mark.
 * detectSeparator guesses tab, semicolon or comma from up to 30 sample lines. parse splits the
 * text on that separator, honouring quoted fields, and on any error returns an empty table
 * carrying the error and the failing record's first line.
 */
#include "delimitedtext.h"

#include <QStringDecoder>
#include <array>

#include "codepage.h"

namespace delimited {

namespace {

bool startsWith(const QByteArray& bytes, const char* prefix, qsizetype size) {
    return bytes.size() >= size && std::equal(prefix, prefix + size, bytes.constData());
}

// Length of the valid UTF-8 sequence at `i`, 0 when the bytes there are not one.
int utf8Sequence(const unsigned char* p, qsizetype left) {
    // Lead bytes C0, C1 and F5 to FF are rejected at once: they can only begin overlong or
    // out-of-range sequences.
    const unsigned char c = p[0];
    int length = 0;
    char32_t min = 0;
    char32_t code = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        min = 0x80;
        code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        min = 0x800;
        code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        min = 0x10000;
        code = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the data counts as invalid.
    if (left < length)
        return 0;
    for (int k = 1; k < length; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[k] & 0x3F);
    }
    // Rejects overlong forms (E0 80 80 decodes to 0, below 0x800), values above U+10FFFF and
    // UTF-16 surrogate halves.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// A control character no text file holds (tab, line ends, form feed and the old end-of-file
// mark excepted).
bool isBinaryByte(unsigned char c) {
    // 0x1A is tolerated because some editors append it as an end-of-file mark.
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1A;
}

} // namespace

Detection detect(const QByteArray& bytes) {
    Detection d;
    // A UTF-16 mark settles the encoding without scanning, so binary data is not looked for in
    // such files.
    if (startsWith(bytes, "\xFF\xFE", 2)) {
        d.encoding = Encoding::Utf16LE;
        return d;
    }
    if (startsWith(bytes, "\xFE\xFF", 2)) {
        d.encoding = Encoding::Utf16BE;
        return d;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype i = startsWith(bytes, "\xEF\xBB\xBF", 3) ? 3 : 0;
    int line = 1;
    qsizetype multibyte = 0;
    qsizetype invalid = 0;
    for (; i < size; ++i) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            // One stray control byte ends the scan with binary set, and the encoding keeps its
            // default.
            if (isBinaryByte(c)) {
                d.binary = true;
                return d;
            }
            if (c == '\n')
                ++line;
            continue;
        }
        // An invalid byte is skipped alone, and the next byte is tried as a new sequence.
        const int length = utf8Sequence(p + i, size - i);
        if (length == 0) {
            if (invalid++ == 0)
                d.firstBadLine = line;
            continue;
        }
        ++multibyte;
        i += length - 1;
    }
    // Pure ASCII lands here too and is read as UTF-8.
    if (invalid == 0) {
        d.encoding = Encoding::Utf8;
        d.firstBadLine = 0;
        return d;
    }
    d.encoding = Encoding::Windows1252;
    d.mixed = multibyte > 0;
    if (!d.mixed)
        d.firstBadLine = 0;
    return d;
}

QString decode(const QByteArray& bytes, Encoding encoding) {
    switch (encoding) {
    case Encoding::Utf8: {
        const qsizetype skip = startsWith(bytes, "\xEF\xBB\xBF", 3) ? 3 : 0;
        return QString::fromUtf8(QByteArrayView(bytes).sliced(skip));
    }
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        const bool little = encoding == Encoding::Utf16LE;
        const bool bom = startsWith(bytes, little ? "\xFF\xFE" : "\xFE\xFF", 2);
        // Stateless: the whole buffer is decoded in one call, with no state carried to later
        // input.
        QStringDecoder decoder(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                               QStringDecoder::Flag::Stateless);
        return decoder.decode(QByteArrayView(bytes).sliced(bom ? 2 : 0));
    }
    case Encoding::Windows1252:
        return codepage::decode(bytes, 1252);
    }
    // Reached only for a value outside the listed encodings.
    return {};
}

QChar detectSeparator(QStringView text) {
    constexpr std::array<char16_t, 3> candidates{u'\t', u';', u','};
    constexpr int sampleLines = 30;
    // Per candidate, how many times it appears on each sample line.
    std::array<QList<int>, 3> counts;
    std::array<int, 3> current{};
    bool quoted = false;
    int lines = 0;
    // Only lines holding at least one candidate are recorded, so lines without any candidate do
    // not use up the 30-line sample.
    const auto endLine = [&] {
        bool any = false;
        for (size_t k = 0; k < candidates.size(); ++k) {
            any = any || current[k] > 0;
        }
        if (any) {
            for (size_t k = 0; k < candidates.size(); ++k)
                counts[k] << current[k];
            ++lines;
        }
        current.fill(0);
    };
    for (qsizetype i = 0; i < text.size() && lines < sampleLines; ++i) {
        const QChar c = text[i];
        // A doubled quote toggles twice and leaves the state unchanged. A line break inside quotes
        // does not end a sample line.
        if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && (c == u'\n' || c == u'\r')) {
            // For "\r\n", the "\n" ends a second, empty line that endLine does not record.
            endLine();
        } else if (!quoted) {
            for (size_t k = 0; k < candidates.size(); ++k) {
                if (c == candidates[k])
                    ++current[k];
            }
        }
    }
    // Records a last line that has no line break after it.
    endLine();
    // The candidate found on the most lines the same (non-zero) number of times as on the first
    // line; ties go to the earlier candidate (a tab is rarely typed inside a value).
    int best = 2;
    int bestScore = -1;
    for (size_t k = 0; k < candidates.size(); ++k) {
        // A candidate absent from the first recorded line, usually the header, cannot win.
        if (counts[k].isEmpty() || counts[k].front() == 0)
            continue;
        const int first = counts[k].front();
        // Counts the lines matching the first line. Header "a;b;c" and row "1;2,5;3" give the
        // semicolon 2 both times, and the comma is skipped.
        const int score = static_cast<int>(std::count(counts[k].cbegin(), counts[k].cend(), first));
        if (score > bestScore) {
            best = static_cast<int>(k);
            bestScore = score;
        }
    }
    return QChar(candidates[static_cast<size_t>(best)]);
}

Table parse(QStringView text, QChar separator, const Limits& limits) {
    Table table;
    const qsizetype size = text.size();
    const QChar* data = text.data();
    qsizetype i = 0;
    int line = 1;
    // Leaves no partial result behind: the records are dropped and only the error and its line are
    // returned.
    const auto fail = [&](Error error, int at) {
        table.records.clear();
        table.lines.clear();
        table.error = error;
        table.errorLine = at;
        return table;
    };
    while (i < size) {
        // Blank lines name no record.
        if (data[i] == u'\r' || data[i] == u'\n') {
            if (data[i] == u'\r' && i + 1 < size && data[i + 1] == u'\n')
                ++i;
            ++i;
            ++line;
            continue;
        }
        const qsizetype recordStart = i;
        const int recordLine = line;
        QStringList fields;
        bool recordEnded = false;
        while (!recordEnded) {
            // Checked before each field, so a record may have exactly maxColumns fields, and a
            // separator after the last one fails.
            if (fields.size() >= limits.maxColumns)
                return fail(Error::TooManyColumns, recordLine);
            QString field;
            if (i < size && data[i] == u'"') {
                ++i;
                // chunk marks where the text not yet copied into field begins, so runs between
                // quotes are copied whole.
                qsizetype chunk = i;
                bool closed = false;
                while (i < size) {
                    if (data[i] == u'"') {
                        field.append(data + chunk, i - chunk);
                        // A doubled quote inside quotes stands for one literal quote.
                        if (i + 1 < size && data[i + 1] == u'"') {
                            field.append(u'"');
                            i += 2;
                            chunk = i;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    // Counts line breaks inside quotes so that later records keep their true line
                    // numbers. A "\r" followed by "\n" is left for the "\n" to count.
                    if (data[i] == u'\n' || (data[i] == u'\r' && (i + 1 >= size || data[i + 1] != u'\n')))
                        ++line;
                    ++i;
                    // The limit is measured in characters from the start of the record, quoted
                    // line breaks included.
                    if (i - recordStart > limits.maxLine)
                        return fail(Error::LineTooLong, recordLine);
                }
                if (!closed)
                    return fail(Error::UnclosedQuote, recordLine);
                // Text after the closing quote, up to the separator, is kept as it is.
                const qsizetype rest = i;
                while (i < size && data[i] != separator && data[i] != u'\r' && data[i] != u'\n')
                    ++i;
                field.append(data + rest, i - rest);
            } else {
                const qsizetype start = i;
                while (i < size && data[i] != separator && data[i] != u'\r' && data[i] != u'\n')
                    ++i;
                field = QString(data + start, i - start);
            }
            if (i - recordStart > limits.maxLine)
                return fail(Error::LineTooLong, recordLine);
            fields << field;
            // A trailing separator still starts a field, so "a,b," gives three fields, the last
            // one empty.
            if (i < size && data[i] == separator) {
                ++i;
                continue;
            }
            recordEnded = true;
            // Consumes the line end, or leaves i at size for a last line with no break.
            if (i < size) {
                if (data[i] == u'\r' && i + 1 < size && data[i + 1] == u'\n')
                    ++i;
                ++i;
                ++line;
            }
        }
        // records and lines stay in step: lines[k] is the line on which record k starts.
        table.records << fields;
        table.lines << recordLine;
    }
    return table;
}

} // namespace delimited
