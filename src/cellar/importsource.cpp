/*
 * Turns a file from another program into an ImportSource of header names and rows of cells, or
 * into an error message in the current language that ends with "Nothing was imported."
 * readImportFile checks the path and size, then either reads one sheet of a workbook through
 * sheetfile or passes the bytes to readImportText. readImportText rejects empty, binary and
 * mixed-encoding text, then decodes and parses it with the chosen or detected encoding and
 * separator. Both paths end in splitNames and store a digest of the bytes for the record of
 * imported files.
 */
#include "importsource.h"

#include <QFile>
#include <QFileInfo>

#include "base/vocabulary.h"
#include "database/importlog.h"
#include "platform/sheetreader.h"

namespace {

// Chooses the French or English text through byLanguage, after reading both from UTF-8.
QString tr2(const char* fr, const char* en) {
    return byLanguage(QString::fromUtf8(fr), QString::fromUtf8(en));
}

QString megabytes(qint64 bytes) {
    // Rounds up to whole megabytes. For example, 1 byte gives "1", exactly 64 MiB gives "64", and
    // one byte more gives "65", so a file just over the limit never appears equal to it.
    return QString::number((bytes + 1024 * 1024 - 1) / (1024 * 1024));
}

// The first row as names (blank names made up), the others as data.
void splitNames(const QList<QVariantList>& rows, const QList<int>& lines, bool headerRow,
                ImportSource& source) {
    // first is the index of the first data row. It stays 0 when there is no header row, or when
    // there are no rows at all.
    qsizetype first = 0;
    int width = 0;
    if (headerRow && !rows.isEmpty()) {
        const QVariantList& names = rows.front();
        for (qsizetype c = 0; c < names.size(); ++c) {
            const QString name = names[c].toString().trimmed();
            // A blank header is named after its position. For example, an empty third name becomes
            // madeUpColumnName(2), "Column 3".
            source.headers << (name.isEmpty() ? madeUpColumnName(static_cast<int>(c)) : name);
        }
        first = 1;
    } else {
        // Without a header row, the widest row sets how many columns get made-up names.
        for (const QVariantList& row : rows)
            width = std::max(width, static_cast<int>(row.size()));
        for (int c = 0; c < width; ++c)
            source.headers << madeUpColumnName(c);
    }
    // rows and lines are cut at the same index, so each data row keeps the source line number it
    // was read from.
    source.rows = rows.mid(first);
    source.lines = lines.mid(first);
}

// Builds the message for a parse error, filling in the failing line and the limit that was passed.
// It returns an empty string for Error::None.
QString tableError(const delimited::Table& table, const delimited::Limits& limits) {
    switch (table.error) {
    case delimited::Error::UnclosedQuote:
        return tr2("Ligne %1 : un guillemet ouvert n'est jamais fermé ; le fichier semble "
                   "tronqué.",
                   "Line %1: a quote is opened and never closed; the file seems cut short.")
            .arg(table.errorLine);
    case delimited::Error::TooManyColumns:
        return tr2("Ligne %1 : plus de %2 colonnes.", "Line %1: more than %2 columns.")
            .arg(table.errorLine)
            .arg(limits.maxColumns);
    case delimited::Error::LineTooLong:
        return tr2("Ligne %1 : plus de %2 caractères sur une seule ligne.",
                   "Line %1: more than %2 characters on one line.")
            .arg(table.errorLine)
            .arg(limits.maxLine);
    case delimited::Error::None:
        break;
    }
    return {};
}

} // namespace

QString madeUpColumnName(int index) {
    return tr2("Colonne %1", "Column %1").arg(index + 1);
}

SourceFile readImportText(const QByteArray& bytes, const QString& name,
                          const SourceOptions& options) {
    // Every early return leaves the source empty and sets the error. The digest is only set when
    // the text parsed.
    SourceFile file;
    const QString nothing = tr2(" Rien n'a été importé.", " Nothing was imported.");
    // A file of blanks only, or of only the three bytes compared here, counts as empty.
    if (bytes.trimmed().isEmpty() || bytes == "\xEF\xBB\xBF") {
        file.error = tr2("Le fichier « %1 » est vide.", "The file \"%1\" is empty.").arg(name) +
                     nothing;
        return file;
    }
    const delimited::Detection detected = delimited::detect(bytes);
    // A text detected as binary is refused only while no encoding was chosen. A chosen encoding
    // forces the text to be read.
    if (detected.binary && !options.encoding) {
        file.error = tr2("Le fichier « %1 » n'est ni un fichier texte ni un classeur.",
                         "The file \"%1\" is neither a text file nor a workbook.")
                         .arg(name) +
                     nothing;
        return file;
    }
    if (detected.mixed && !options.encoding) {
        // The detected encoding is kept alongside the error, even though nothing is read.
        file.encoding = detected.encoding;
        file.error = tr2("Le fichier « %1 » mêle deux encodages (UTF-8 et Windows-1252, dès la "
                         "ligne %2) : choisissez celui dans lequel il doit être lu.",
                         "The file \"%1\" mixes two encodings (UTF-8 and Windows-1252, from "
                         "line %2): choose the one it must be read in.")
                         .arg(name)
                         .arg(detected.firstBadLine);
        return file;
    }
    // A choice in the options wins over detection, for both the encoding and the separator.
    file.encoding = options.encoding.value_or(detected.encoding);
    const QString text = delimited::decode(bytes, file.encoding);
    file.separator = options.separator.value_or(delimited::detectSeparator(text));
    const delimited::Limits limits;
    const delimited::Table table = delimited::parse(text, file.separator, limits);
    if (table.error != delimited::Error::None) {
        file.error = tableError(table, limits) + nothing;
        return file;
    }
    QList<QVariantList> rows;
    rows.reserve(table.records.size());
    // Each parsed field becomes a QVariant holding a string, so text rows take the same shape as
    // workbook rows.
    for (const QStringList& record : table.records) {
        QVariantList row;
        row.reserve(record.size());
        for (const QString& field : record)
            row << field;
        rows << row;
    }
    splitNames(rows, table.lines, options.headerRow, file.source);
    file.digest = importDigest(bytes);
    return file;
}

SourceFile readImportFile(const QString& path, const SourceOptions& options) {
    SourceFile file;
    const QFileInfo info(path);
    const QString name = info.fileName();
    const QString nothing = tr2(" Rien n'a été importé.", " Nothing was imported.");
    // This message alone has no "Nothing was imported" suffix.
    if (!info.isFile()) {
        file.error = tr2("Fichier non trouvé", "File not found");
        return file;
    }
    // The size is checked from the file's metadata before anything is read. The read below is also
    // capped at the limit plus one byte.
    if (info.size() > import_max_bytes) {
        file.error = tr2("Le fichier « %1 » est trop gros (%2 Mo ; %3 Mo au plus).",
                         "The file \"%1\" is too large (%2 MB; at most %3 MB).")
                         .arg(name, megabytes(info.size()), megabytes(import_max_bytes)) +
                     nothing;
        return file;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        file.error = f.errorString();
        return file;
    }
    const QByteArray bytes = f.read(import_max_bytes + 1);
    f.close();

    // Only bytes starting with this signature, and a path that sheetfile recognises as a workbook
    // kind, take the workbook path. Anything else is read as text.
    if (bytes.startsWith("PK\x03\x04") && sheetfile::kindOf(path) != sheetfile::Kind::None) {
        file.workbook = true;
        // For a workbook, the digest is computed before any sheet is read, over the bytes read
        // above.
        file.digest = importDigest(bytes);
        // A sheet list that cannot be read, or is empty, ends the workbook path. The empty check
        // also keeps the clamp's upper bound below from dropping under 0.
        if (sheetfile::sheetNames(path, file.sheets) != sheetfile::Error::None ||
            file.sheets.isEmpty()) {
            file.error = tr2("Le classeur « %1 » ne peut pas être lu.",
                             "The workbook \"%1\" cannot be read.")
                             .arg(name) +
                         nothing;
            return file;
        }
        sheetfile::Sheet sheet;
        const sheetfile::Limits limits;
        // The requested sheet index is clamped to the sheets there are. For example, -1 gives 0,
        // and 9 with three sheets gives 2.
        switch (sheetfile::readSheet(path, std::clamp(options.sheet, 0, int(file.sheets.size()) - 1),
                                     sheet, limits)) {
        case sheetfile::Error::None:
            break;
        case sheetfile::Error::TooManyColumns:
            file.error = tr2("Une ligne du classeur a plus de %1 colonnes.",
                             "A row of the workbook has more than %1 columns.")
                             .arg(limits.maxColumns) +
                         nothing;
            return file;
        case sheetfile::Error::TooLarge:
            file.error = tr2("Le classeur « %1 » est trop gros une fois décompressé.",
                             "The workbook \"%1\" is too large once unpacked.")
                             .arg(name) +
                         nothing;
            return file;
        case sheetfile::Error::CannotRead:
        case sheetfile::Error::NoSheet:
            file.error = tr2("Le classeur « %1 » ne peut pas être lu.",
                             "The workbook \"%1\" cannot be read.")
                             .arg(name) +
                         nothing;
            return file;
        }
        splitNames(sheet.rows, sheet.rowNumbers, options.headerRow, file.source);
        return file;
    }
    return readImportText(bytes, name, options);
}
