#pragma once
// The cellar import: a text file of one wine per line, fields ended by ";", read into new rows
// of VTRO_CAVE. Values that do not fit the reference lists take fallback words; a line whose
// colour is unknown (or which holds a character the database cannot store) is refused, shown,
// and kept in "import.err" beside the file, which then takes the imported file's name.
//
// Durability: one import is one transaction, posted through one prepared statement, which also
// records the digest of the file. When the engine fails, nothing of the import stays and the
// file keeps its name. When the program ends between the commit and the renaming of the file
// (a crash, a kill), the file keeps its name but the database knows it: importing it again asks
// first, so its wines are neither lost nor added twice without the user's word. When a side
// file cannot be written or renamed, the wines posted so far are kept and the user is told how
// many, with the system's reason.

#include <QByteArray>
#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

// Fields of a line, in the order of the file: colour, country, region, appellation, vintage,
// domain, owner, remarks, quantity, price, purchase date, vendor, apogee, mark, format.
inline constexpr int import_field_count = 15;
// A field ends at a ";" that lies within this many characters from where the field starts.
inline constexpr int import_field_window = 100;

struct ImportField {
    QString text;
    int position = 0; // 1-based position of its first character in the line
};

// The next field from `position` (0-based). When a ";" lies within the window that starts at
// `position`, the field is the text before it and `position` moves past it; otherwise the
// field is missing and `position` does not move, so the next field is looked for from the
// same place.
std::optional<ImportField> readImportField(const QString& line, qsizetype& position);
using ImportFields = std::array<std::optional<ImportField>, import_field_count>;
ImportFields readImportFields(const QString& line);

// What a refusal shows of its line: the text before the first ";", or the first 29
// characters when no ";" lies within the first 100.
QString rejectedText(const QString& line);

// A file's bytes as lines of text. A file that holds a NUL byte is not text. Otherwise it is
// read as UTF-8 when it is valid UTF-8 (a leading byte-order mark dropped), else as
// Windows-1252, the 8-bit code page the cellar files were written in.
struct ImportText {
    bool isText = false;
    std::vector<QByteArray> rawLines; // each line as read, without its line end
    QStringList lines;
};
ImportText decodeImportText(const QByteArray& bytes);

// The purchase date of a line, in the system's short date format as the export writes it
// (one-digit day and month accepted, and the system's two-digit year), or in ISO 8601
// ("2010-04-03"). Texts of 6 characters or fewer, texts that are no date, and days outside the
// years the database holds (1 to 9999) give none.
std::optional<QDate> importDate(const QString& field, const QLocale& locale = QLocale());

struct ImportSummary {
    int accepted = 0;
    int rejected = 0;
    bool completed = false; // false when the import stopped (the user was told why)
};

// Imports the file into the cellar, shows each refused line and the summary, and leaves the
// side files as described above. When the file is the folder's "Import.sav" itself it is kept
// as it is: nothing is renamed, and the refused lines stay in "import.err".
ImportSummary importfile(const QString& path);
