// csvreaderfuzz SEED FILES
// The reading of other programs' files alone, without the database: FILES buffers of CSV broken
// at random (quotes left open, separators and line ends anywhere, bytes of other encodings,
// NULs, byte-order marks, pieces cut out) detected, decoded and parsed with each separator, and
// as many random archives offered to the workbook reader. Built with the sanitizers by
// csvfuzz.sh; any fault the sanitizers see ends the run. Prints one "ok" line of counts, or a
// "FAULT" line when a parsed table breaks its own rules.
#include <QByteArrayList>
#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

#include "platform/delimitedtext.h"
#include "platform/sheetreader.h"

namespace {

QByteArray brokenCsv(QRandomGenerator& random) {
    const QByteArrayList cells{"Red",   "Rouge", "\"Bordeaux, rive\"", "2015", "NV",  "12,50",
                               "1e309", "750ml", "\"a\"\"b\"",        "\"x\ny\"", "\xE9t\xE9",
                               "\xC3\xA9t\xC3\xA9", "", "\"", "\r", "\n", "\t", ";", ","};
    const char separator = ",;\t"[random.bounded(3)];
    QByteArray text;
    if (random.bounded(4) == 0)
        text += random.bounded(2) ? "\xEF\xBB\xBF" : "\xFF\xFE";
    const int lines = int(random.bounded(300));
    for (int l = 0; l < lines; ++l) {
        const int count = int(random.bounded(20));
        for (int c = 0; c < count; ++c) {
            if (c > 0)
                text += separator;
            text += cells.at(int(random.bounded(cells.size())));
        }
        text += random.bounded(3) == 0 ? "\n" : "\r\n";
    }
    const int damage = int(random.bounded(8));
    for (int d = 0; d < damage && !text.isEmpty(); ++d) {
        const int at = int(random.bounded(text.size()));
        switch (random.bounded(5)) {
        case 0:
            text[at] = char(random.bounded(256));
            break;
        case 1:
            text.remove(at, int(random.bounded(64)));
            break;
        case 2:
            text.insert(at, QByteArray(int(random.bounded(4)) + 1, '"'));
            break;
        case 3:
            text.insert(at, '\0');
            break;
        default:
            text.truncate(at);
            break;
        }
    }
    return text;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: csvreaderfuzz SEED FILES\n");
        return 2;
    }
    QRandomGenerator random(QByteArray(argv[1]).toUInt());
    const int files = QByteArray(argv[2]).toInt();
    const delimited::Encoding encodings[] = {delimited::Encoding::Utf8, delimited::Encoding::Utf16LE,
                                             delimited::Encoding::Utf16BE,
                                             delimited::Encoding::Windows1252};
    long long records = 0;
    int refused = 0;
    int faults = 0;
    for (int f = 0; f < files; ++f) {
        const QByteArray bytes = brokenCsv(random);
        const delimited::Detection detection = delimited::detect(bytes);
        // Every encoding, as the user may choose any.
        for (const delimited::Encoding encoding : encodings) {
            const QString text = delimited::decode(bytes, encoding);
            const QChar guessed = delimited::detectSeparator(text);
            for (const QChar separator : {guessed, QChar(u','), QChar(u';'), QChar(u'\t')}) {
                delimited::Limits limits;
                limits.maxColumns = 1 + int(random.bounded(30));
                limits.maxLine = 1 + random.bounded(2000);
                const delimited::Table table = delimited::parse(text, separator, limits);
                if (table.error != delimited::Error::None) {
                    ++refused;
                    if (!table.records.isEmpty() || table.errorLine < 1) {
                        ++faults;
                        std::printf("FAULT file %d: a refused file kept records\n", f);
                    }
                    continue;
                }
                records += table.records.size();
                if (table.records.size() != table.lines.size()) {
                    ++faults;
                    std::printf("FAULT file %d: records and lines differ\n", f);
                }
                for (const QStringList& record : table.records) {
                    if (record.size() > limits.maxColumns) {
                        ++faults;
                        std::printf("FAULT file %d: a record over the column limit\n", f);
                    }
                }
            }
        }
        (void)detection;
    }
    // Random bytes and damaged archives to the workbook reader.
    QTemporaryDir dir;
    int archives = 0;
    for (int f = 0; f < files / 10 + 1; ++f) {
        QByteArray bytes = "PK\x03\x04";
        const int size = int(random.bounded(4096));
        for (int i = 0; i < size; ++i)
            bytes += char(random.bounded(256));
        const QString path = dir.filePath(QStringLiteral("f%1.xlsx").arg(f));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            return 2;
        out.write(bytes);
        out.close();
        QStringList names;
        sheetfile::Sheet sheet;
        sheetfile::sheetNames(path, names);
        sheetfile::readSheet(path, 0, sheet);
        ++archives;
    }
    std::printf("ok csvreaderfuzz files=%d parses=%d refused=%d records=%lld archives=%d\n", files,
                files * 16, refused, records, archives);
    return faults == 0 ? 0 : 1;
}
