#include "cellarimport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <cmath>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "cellarexport.h"
#include "database/Udata.h"
#include "database/importlog.h"
#include "platform/waitcursor.h"

namespace {

// Windows-1252 above 0x7F where it differs from ISO 8859-1. Its five unassigned bytes keep
// their ISO 8859-1 meaning, as Windows itself converts them.
constexpr char16_t windows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromWindows1252(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        *out++ = QChar(u >= 0x80 && u < 0xA0 ? windows1252[u - 0x80] : static_cast<char16_t>(u));
    }
    return text;
}

// The names of a reference list as the import compares them: trimmed, case folded.
QString folded(const QString& text) {
    return text.trimmed().toCaseFolded();
}

QString appellationKey(const QString& country, const QString& region, const QString& colour,
                       const QString& appellation) {
    const QChar separator(0x1F);
    return country + separator + region + separator + colour + separator +
           appellation.trimmed().toUpper();
}

// Every reference list the lines are checked against, read once per import.
struct ReferenceLists {
    QSet<QString> colours;
    QSet<QString> countries;
    QSet<QString> regions;
    QSet<QString> marks;
    QSet<QString> formats;
    // Country, region, colour and upper-cased name -> the name as stored, first row by key.
    QHash<QString, QString> appellations;
};

QSet<QString> foldedColumn(TDatamodule1& dm, const QString& sql) {
    QSet<QString> names;
    fb::Statement st(dm.transaction(), sql);
    while (st.fetch())
        names.insert(folded(st.value(0).toString()));
    return names;
}

ReferenceLists loadReferenceLists(TDatamodule1& dm) {
    ReferenceLists lists;
    lists.colours = foldedColumn(dm, QStringLiteral("SELECT COULEUR FROM VTRO_COLOUR"));
    lists.countries = foldedColumn(dm, QStringLiteral("SELECT PAYS FROM VTRO_COUNTRY"));
    lists.regions = foldedColumn(dm, QStringLiteral("SELECT REGION FROM VTRO_REGION"));
    lists.marks = foldedColumn(dm, QStringLiteral("SELECT NOTE FROM VTRO_NOTE"));
    lists.formats = foldedColumn(dm, QStringLiteral("SELECT FORMAT FROM VTRO_FORMAT"));
    fb::Statement st(dm.transaction(), QStringLiteral("SELECT PAYS, REGION, COULEUR, APPELLATION "
                                                      "FROM VTRO_APPELLATION ORDER BY CLE"));
    while (st.fetch()) {
        const QString name = st.value(3).toString();
        const QString key = appellationKey(st.value(0).toString(), st.value(1).toString(),
                                           st.value(2).toString(), name);
        if (!lists.appellations.contains(key))
            lists.appellations.insert(key, name);
    }
    dm.commitIfIdle();
    return lists;
}

// Columns in the order of the file's fields; the key comes from the generator, as
// get_next_cle_cave gives it, in the same statement.
const QString insert_sql = QStringLiteral(
    "INSERT INTO VTRO_CAVE (CLE, COULEUR, PAYS, REGION, APPELLATION, MILLESIME, DOMAINE, "
    "PROPRIETAIRE, REMARQUES, QUANTITE, PRIX_ACHAT, DATE_ACHAT, LIEU, ANNEE_CONSO, NOTE, VOLUME) "
    "VALUES (GEN_ID(GEN_VTRO_CAVE_ID, 1), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

struct LineResult {
    bool accepted = false;
    QVariantList values; // in the order of insert_sql's parameters
    // A refusal: where and what, and why.
    int position = 1;
    QString text;
    QString reason;
};

QVariant textOrNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QVariant quantityOf(const std::optional<ImportField>& field) {
    bool ok = false;
    const int n = field ? field->text.trimmed().toInt(&ok) : 0;
    return ok && n != 0 ? n : 1;
}

QVariant priceOf(const std::optional<ImportField>& field) {
    if (!field || field->text.isEmpty())
        return {};
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double price = c.toDouble(field->text.trimmed(), &ok);
    // A price the database cannot hold ("1e39") is as unreadable as "12,50".
    return ok && fb::isStorableFloat(price) ? QVariant(price) : QVariant();
}

// A member of a reference list: its trimmed text, or `otherwise`.
QVariant listed(const std::optional<ImportField>& field, const QSet<QString>& list,
                const QVariant& otherwise) {
    if (field && !field->text.isEmpty() && list.contains(folded(field->text)))
        return field->text.trimmed();
    return otherwise;
}

// The formats a purchase date is read in, worked out once for an import: the system's short
// date format as the export writes it, with one-digit days and months accepted; then ISO 8601,
// which reads the same everywhere; then the system's own two-digit year.
struct ImportDateFormats {
    QLocale locale;
    QString loose;
    QString twoDigits;

    explicit ImportDateFormats(const QLocale& from) : locale(from) {
        static const QRegularExpression twoDigitDay(QStringLiteral("(?<!d)dd(?!d)"));
        static const QRegularExpression twoDigitMonth(QStringLiteral("(?<!M)MM(?!M)"));
        static const QRegularExpression shortYear(QStringLiteral("(?<!y)yy(?!y)"));
        loose = fileDateFormat(locale);
        loose.replace(twoDigitDay, QStringLiteral("d")).replace(twoDigitMonth, QStringLiteral("M"));
        twoDigits = locale.dateFormat(QLocale::ShortFormat);
        twoDigits.replace(twoDigitDay, QStringLiteral("d"))
            .replace(twoDigitMonth, QStringLiteral("M"));
        if (!twoDigits.contains(shortYear))
            twoDigits = QString(loose).replace(QStringLiteral("yyyy"), QStringLiteral("yy"));
    }
};

std::optional<QDate> readImportDate(const QString& field, const ImportDateFormats& formats) {
    const QString text = field.trimmed();
    if (text.size() <= 6)
        return std::nullopt;
    QDate date = formats.locale.toDate(text, formats.loose);
    if (!date.isValid())
        date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid()) {
        date = formats.locale.toDate(text, formats.twoDigits);
        if (!date.isValid())
            return std::nullopt;
        // A two-digit year falls within 50 years before this year and 49 after it.
        const int base = QDate::currentDate().year() - 50;
        int year = base / 100 * 100 + date.year() % 100;
        if (year < base)
            year += 100;
        date = QDate(year, date.month(), date.day());
    }
    // A day the database cannot hold (a negative year, say) is as unreadable as no date.
    if (!fb::isStorableDate(date))
        return std::nullopt;
    return date;
}

LineResult convertLine(const QString& line, const ReferenceLists& lists,
                       const ImportDateFormats& dates) {
    LineResult result;
    const ImportFields f = readImportFields(line);
    if (!f[0] || !lists.colours.contains(folded(f[0]->text))) {
        result.text = rejectedText(line);
        result.reason =
            byLanguage(QStringLiteral("Couleur incorrecte"), QStringLiteral("Incorrect colour"));
        return result;
    }
    const QString colour = f[0]->text.trimmed();
    const QString country = listed(f[1], lists.countries, lib_autre[anglais]).toString();
    const QString region = listed(f[2], lists.regions, lib_autre[anglais]).toString();
    QString appellation = lib_autre_appel[anglais];
    if (f[3])
        appellation = lists.appellations.value(appellationKey(country, region, colour, f[3]->text),
                                               appellation);
    const auto fourCharacters = [](const std::optional<ImportField>& field, bool trim) {
        const QString text = field ? (trim ? field->text.trimmed() : field->text) : QString();
        return text.size() == 4 ? QVariant(text) : QVariant();
    };
    const auto unchanged = [](const std::optional<ImportField>& field) {
        return field ? textOrNull(field->text) : QVariant();
    };
    const std::optional<QDate> bought = f[10] ? readImportDate(f[10]->text, dates) : std::nullopt;

    result.values = {colour,
                     country,
                     region,
                     appellation,
                     fourCharacters(f[4], true),
                     unchanged(f[5]),
                     unchanged(f[6]),
                     unchanged(f[7]),
                     quantityOf(f[8]),
                     priceOf(f[9]),
                     bought ? QVariant(*bought) : QVariant(),
                     unchanged(f[11]),
                     fourCharacters(f[12], false),
                     listed(f[13], lists.marks, lib_aucune[anglais]),
                     listed(f[14], lists.formats, QVariant())};

    // A character the database cannot hold refuses the line here, with the field it is in,
    // rather than failing the statement.
    for (qsizetype i = 0; i < result.values.size(); ++i) {
        const QVariant& v = result.values[i];
        if (v.typeId() != QMetaType::QString)
            continue;
        const QChar bad = fb::firstNonLatin1(v.toString());
        if (bad.isNull())
            continue;
        const auto& field = f[static_cast<size_t>(i)];
        result.position = field ? field->position : 1;
        result.text = field ? field->text : v.toString();
        result.reason =
            byLanguage(QStringLiteral("caractère « %1 » impossible à enregistrer dans la base"),
                       QStringLiteral("character \"%1\" cannot be stored in the database"))
                .arg(bad);
        result.values.clear();
        return result;
    }
    result.accepted = true;
    return result;
}

// "Error line 3": how a message about one line of the file starts.
QString lineHeading(int line) {
    return byLanguage(QStringLiteral("Erreur ligne "), QStringLiteral("Error line ")) +
           QString::number(line);
}

QString afferreur(int line, const LineResult& refused) {
    return lineHeading(line) + QStringLiteral(" position ") + QString::number(refused.position) +
           QStringLiteral("\n\n") + refused.text + QStringLiteral(" (") + refused.reason +
           QLatin1Char(')');
}

// From this refusal of an import on, each box offers to show no more of them.
constexpr int quiet_offer_from = 3;

bool sameFile(const QString& a, const QString& b) {
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

// Moves `from` to `to`, replacing nothing; false with the system's reason.
bool moveFile(const QString& from, const QString& to, QString& error) {
    QFile file(from);
    if (file.rename(to))
        return true;
    error = file.errorString();
    return false;
}

bool removeFile(const QString& path, QString& error) {
    QFile file(path);
    if (!file.exists() || file.remove())
        return true;
    error = file.errorString();
    return false;
}

QString alreadyImportedQuestion(const ImportRecord& earlier) {
    return byLanguage(
               QStringLiteral("Ce fichier a déjà été importé le %1 (%2, %3 vin(s) ajouté(s)).\n\n"
                              "L'importer de nouveau ajouterait ses vins une seconde fois. "
                              "Voulez-vous l'importer de nouveau ?"),
               QStringLiteral("This file was already imported on %1 (%2, %3 wine(s) added).\n\n"
                              "Importing it again would add its wines a second time. Do you "
                              "want to import it again?"))
        .arg(QLocale().toString(earlier.date, QLocale::ShortFormat), earlier.fileName,
             QString::number(earlier.lines));
}

QString summaryText(const ImportSummary& summary) {
    return byLanguage(QStringLiteral("%1 ligne(s) importée(s) avec succès\n\n%2 ligne(s) en échec"),
                      QStringLiteral("%1 line(s) imported with success\n\n%2 line(s) canceled"))
        .arg(summary.accepted)
        .arg(summary.rejected);
}

} // namespace

std::optional<ImportField> readImportField(const QString& line, qsizetype& position) {
    const qsizetype end = line.indexOf(QLatin1Char(';'), position);
    if (end < 0 || end - position >= import_field_window)
        return std::nullopt;
    ImportField field{line.mid(position, end - position), static_cast<int>(position) + 1};
    position = end + 1;
    return field;
}

ImportFields readImportFields(const QString& line) {
    ImportFields fields;
    qsizetype position = 0;
    for (auto& field : fields)
        field = readImportField(line, position);
    return fields;
}

QString rejectedText(const QString& line) {
    qsizetype position = 0;
    if (const auto first = readImportField(line, position))
        return first->text;
    return line.left(29);
}

ImportText decodeImportText(const QByteArray& bytes) {
    ImportText text;
    if (bytes.contains('\0'))
        return text;
    text.isText = true;
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (data[i] != '\r' && data[i] != '\n')
            continue;
        text.rawLines.emplace_back(data + start, i - start);
        if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        text.rawLines.emplace_back(data + start, size - start);

    if (!text.rawLines.empty() && text.rawLines.front().startsWith("\xEF\xBB\xBF"))
        text.rawLines.front().remove(0, 3);
    bool utf8 = true;
    text.lines.reserve(static_cast<qsizetype>(text.rawLines.size()));
    for (const QByteArray& raw : text.rawLines) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString line = decoder.decode(raw);
        if (decoder.hasError()) {
            utf8 = false;
            break;
        }
        text.lines << line;
    }
    if (!utf8) {
        text.lines.clear();
        for (const QByteArray& raw : text.rawLines)
            text.lines << fromWindows1252(raw);
    }
    return text;
}

std::optional<QDate> importDate(const QString& field, const QLocale& locale) {
    return readImportDate(field, ImportDateFormats(locale));
}

ImportSummary importfile(const QString& path) {
    ImportSummary summary;
    const QFileInfo chosen(path);
    const QDir folder = chosen.absoluteDir();
    const QString errorFile = folder.filePath(QStringLiteral("import.err"));
    const QString saveFile = folder.filePath(QStringLiteral("Import.sav"));

    QByteArray bytes;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return summary;
        bytes = file.readAll();
    }
    const ImportText text = decodeImportText(bytes);
    if (!text.isText) {
        err(byLanguage(QStringLiteral(
                           "Le fichier « %1 » n'est pas un fichier texte : rien n'a été importé."),
                       QStringLiteral("The file \"%1\" is not a text file: nothing was imported."))
                .arg(chosen.fileName()),
            0);
        return summary;
    }

    TDatamodule1& dm = *Datamodule1;
    // A file whose wines are already in the cellar (imported before, or imported just before
    // a crash left it under its name) would add them twice: the user decides.
    const QString digest = importDigest(bytes);
    // The record of imported files is a safeguard, not a condition: a program killed while the
    // engine made it can leave a file where the engine can never make it, and imports must
    // still go in.
    std::optional<ImportRecord> earlier;
    bool logReady = false;
    try {
        prepareImportLog(dm);
        earlier = findImport(dm, digest);
        logReady = true;
    } catch (const fb::Error&) {
        // The import's own action, below, finds the engine's state and says what is wrong.
    }
    if (earlier && confirm(alreadyImportedQuestion(*earlier)) != confirm_yes)
        return summary;

    // The user's own copy is never moved away when it is the file that was chosen.
    const bool keepChosen = sameFile(path, saveFile);
    // The error file of this import would overwrite the file being read: put it aside first.
    const bool readingErrorFile = !keepChosen && sameFile(path, errorFile);
    if (readingErrorFile) {
        QString fileError;
        if (!(removeFile(saveFile, fileError) && moveFile(path, saveFile, fileError))) {
            err(fileError, 0);
            return summary;
        }
    }

    WaitCursor busy;
    bool quiet = false;
    // Shows a refused line and keeps it in the error file; the system's reason when the error
    // file cannot be written.
    const auto reject = [&](int lineNumber, const LineResult& refused, const QByteArray& raw) {
        if (!quiet) {
            busy.release();
            const QString message = afferreur(lineNumber, refused);
            if (summary.rejected + 1 >= quiet_offer_from) {
                quiet =
                    confirm(message + QStringLiteral("\n\n") +
                            byLanguage(
                                QStringLiteral("Ne plus afficher les lignes en échec de cet "
                                               "import ?"),
                                QStringLiteral("Stop showing the failed lines of this import?"))) ==
                    confirm_yes;
            } else {
                err(message, 0);
            }
            busy.set();
        }
        ++summary.rejected;
        QFile file(errorFile);
        const QIODevice::OpenMode mode = summary.rejected == 1
                                             ? QIODevice::WriteOnly | QIODevice::Truncate
                                             : QIODevice::WriteOnly | QIODevice::Append;
        if (!file.open(mode) || file.write(raw + "\r\n") < 0)
            return file.errorString();
        return QString();
    };

    // A stop after something was posted keeps it, and says how far the import went.
    const auto stop = [&](const QString& reason) {
        busy.release();
        err(reason + QStringLiteral("\n\n") + summaryText(summary), 0);
        return summary;
    };

    // The line being posted when the engine refused, so that the user can find it.
    int failedLine = 0;
    try {
        const ReferenceLists lists = loadReferenceLists(dm);
        const ImportDateFormats dates{QLocale()};
        ActionScope action(dm);
        QString fileError;
        {
            fb::Statement insert(dm.transaction(), insert_sql);
            for (qsizetype i = 0; i < text.lines.size() && fileError.isEmpty(); ++i) {
                const LineResult result = convertLine(text.lines[i], lists, dates);
                if (result.accepted) {
                    failedLine = static_cast<int>(i) + 1;
                    insert.bindAll(result.values);
                    insert.execute();
                    failedLine = 0;
                    ++summary.accepted;
                } else {
                    fileError = reject(static_cast<int>(i) + 1, result,
                                       text.rawLines[static_cast<size_t>(i)]);
                }
            }
        }
        // In the same transaction as the wines: they and the record of their file are kept
        // together or not at all.
        if (logReady && summary.accepted > 0)
            recordImport(dm, digest, {chosen.fileName(), QDate::currentDate(), summary.accepted});
        action.commit();
        if (!fileError.isEmpty())
            return stop(fileError);
    } catch (const fb::Error& e) {
        busy.release();
        summary.accepted = 0;
        const QString where =
            failedLine > 0 ? lineHeading(failedLine) + QStringLiteral("\n\n") : QString();
        err(where + databaseErrorText(e) + QStringLiteral("\n\n") +
                byLanguage(QStringLiteral("Rien n'a été importé."),
                           QStringLiteral("Nothing was imported.")),
            0);
        return summary;
    }

    QString fileError;
    if (!keepChosen && !readingErrorFile &&
        !(removeFile(saveFile, fileError) && moveFile(path, saveFile, fileError)))
        return stop(fileError);
    if (summary.rejected > 0 && !keepChosen && !readingErrorFile &&
        !moveFile(errorFile, path, fileError))
        return stop(fileError);

    busy.release();
    summary.completed = true;
    err(summaryText(summary), 0);
    return summary;
}
