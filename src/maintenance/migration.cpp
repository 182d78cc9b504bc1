/*
 * Copies a set of the earlier program's Paradox tables and text lists into the current database
 * tables. migration5 finds each source file in the folder by a case-insensitive name and, inside
 * one ActionScope, hands it to the migrate function for its table, which empties that table and
 * writes each record through an Inserter bound to the current transaction. Per-column helpers turn
 * loose Paradox values into null or typed QVariants, and the converters reshape place memos, rack
 * maps and pictures. Tables that keep their source keys record their highest key in a HighestKeys,
 * used only after the commit to move the key generators; after a failure the generators are
 * instead raised to the keys found in the tables. A failing file or row comes back as a RowError
 * text in the MigrationResult.
 */
#include "migration.h"

#include <QDate>
#include <QDir>
#include <QImage>
#include <QVariant>
#include <map>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "database/Udata.h"
#include "database/database.h"
#include "database/schema.h"
#include "platform/paradox.h"
#include "storage/placement.h"

namespace {

// ---------------------------------------------------------------- values

QString text(const QVariant& v) {
    // Invalid and null values both read as an empty text, which textValue, yearValue and the
    // converters then treat as no value.
    if (!v.isValid() || v.isNull())
        return {};
    // A double holding a whole number is printed from its integer value, so 1998.0 gives "1998"
    // and passes yearValue, while 12.5 goes through toString.
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
    }
    return v.toString();
}

// A text column: blank stays null.
QVariant textValue(const QVariant& v) {
    // Only a text that is empty becomes null; a text of spaces alone is kept as it is, since
    // nothing is trimmed here.
    const QString s = text(v);
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// A four-character year: kept only when it is exactly four characters long.
QVariant yearValue(const QVariant& v) {
    const QString s = text(v);
    // For example 1998.0 and "1998" are kept, while "98" and "1998a" become null.
    return s.size() == 4 ? QVariant(s) : QVariant();
}

QVariant intValue(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return {};
    bool ok = false;
    // Text is trimmed before parsing, and the parsed double is truncated by the int cast, so "
    // 12.7" gives 12; text that does not parse gives null.
    const double d =
        v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
    return ok ? QVariant(int(d)) : QVariant();
}

QVariant doubleValue(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return {};
    bool ok = false;
    // Only text gets the decimal comma read as a point, so "12,50" gives 12.5; numeric values are
    // converted directly.
    const double d = v.typeId() == QMetaType::QString
                         ? v.toString().trimmed().replace(u',', u'.').toDouble(&ok)
                         : v.toDouble(&ok);
    return ok ? QVariant(d) : QVariant();
}

QVariant dateValue(const QVariant& v) {
    // Only a valid QDate, or a QDateTime reduced to its date, is kept; a text date or any other
    // type gives null instead of being parsed.
    if (v.typeId() == QMetaType::QDate && v.toDate().isValid())
        return v;
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return {};
}

QString mainCellar() {
    // The main cellar's name in the language chosen by the anglais flag; it becomes the cellar of
    // every migrated place line and rack.
    return lib_cave_principale[anglais != 0 ? 1 : 0];
}

// The source file of that name in the folder, whatever the case of its name; empty when none.
QString findFile(const QDir& dir, const QString& name) {
    // Hidden files are listed too, and the first entry equal to `name` ignoring case wins, so
    // "CELLAR.DB" is found for "cellar.db".
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return {};
}

// ---------------------------------------------------------------- one table

// A row that cannot be migrated: the file and the row, then the reason.
struct RowError {
    // The finished message, thrown as a value by eachRecord and migrateTextList and caught by
    // migration5 as the result's error.
    QString text;
};

// A file that cannot be read, with its name.
RowError fileError(const QString& fileName, const QString& error) {
    return RowError{QStringLiteral("%1 : %2").arg(fileName, error)};
}

// A row that cannot be written, with its file and its number counted from 1.
RowError rowError(const QString& fileName, qint64 row, const fb::Error& e) {
    // In English this reads "cellar.db, row 12 : " followed by the database error's text.
    return RowError{QStringLiteral("%1, %2 %3 : %4")
                        .arg(fileName, byLanguage(QStringLiteral("ligne"), QStringLiteral("row")))
                        .arg(row)
                        .arg(databaseErrorText(e))};
}

// Writes the rows of one target table, with one prepared statement.
class Inserter {
public:
    // For columns {A,B,C} the text is "INSERT INTO T (A,B,C) VALUES (?,?,?)", the repeated "?,"
    // losing its last comma. It is built on Datamodule1's current transaction, so every row joins
    // the migration's one transaction.
    Inserter(const QString& table, const QStringList& columns)
        : statement_(Datamodule1->transaction(),
                     QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                         columns.join(u',') + QStringLiteral(") VALUES (") +
                         QStringLiteral("?,").repeated(columns.size()).chopped(1) +
                         QLatin1Char(')')) {}
    // Values are bound by position, so each caller's value list must follow its column list item
    // for item.
    void insert(const QVariantList& values) {
        statement_.bindAll(values);
        statement_.execute();
    }

private:
    fb::Statement statement_;
};

void emptyTable(const QString& table) {
    // Every row goes before the table is refilled; this runs in the same transaction as the
    // inserts that follow it.
    Datamodule1->execSql(QStringLiteral("DELETE FROM ") + table);
}

// Reads every record of a Paradox table, handing each to `row`; a record that cannot be read,
// or a row that cannot be written, stops it with the file and the row named.
void eachRecord(const QString& path, const QString& fileName,
                const std::function<void(const paradox::Table&)>& row) {
    paradox::Table table(anglais != 0);
    if (!table.open(path))
        throw fileError(fileName, table.errorText());
    while (table.next()) {
        try {
            // Only a database error raised while writing a row becomes a row error; the number
            // given is the reader's record number plus one.
            row(table);
        } catch (const fb::Error& e) {
            throw rowError(fileName, table.recordNumber() + 1, e);
        }
    }
    // next() returning false with an error text set means the file broke off while being read
    // rather than ending, so a file error is thrown after the rows already written.
    if (!table.errorText().isEmpty())
        throw fileError(fileName, table.errorText());
}

QVariant pick(const paradox::Table& t, const char* french, const char* english) {
    // The column of a pair is chosen by language: the "_us" one in English mode, otherwise the
    // "_fr" one.
    return t.value(QString::fromLatin1(anglais != 0 ? english : french));
}

QVariant field(const paradox::Table& t, const char* name) {
    return t.value(QString::fromLatin1(name));
}

// The highest key migrated into each table that keeps its keys, and the highest purchase number
// the migrated wines and consumptions refer to.
struct HighestKeys {
    // Keyed by table name; an entry appears as soon as a keyed table is migrated, so a table whose
    // file held no keyed row is still listed, with 0.
    std::map<QString, int> keys;
    // Stays 0 when no wine or consumption names a purchase; a missing INDICE_ACHETE reads as 0
    // through toInt and never lowers it.
    int purchaseReferred = 0;
};

// Rows without an integer CLE are skipped; the others keep their key and their INDICE_ACHETE, and
// their PLACE memo is rewritten for the main cellar.
void migrateCellar(const QString& path, HighestKeys& highest) {
    emptyTable(QStringLiteral("VTRO_CAVE"));
    Inserter insert(QStringLiteral("VTRO_CAVE"),
                    {"CLE", "PAYS", "REGION", "APPELLATION", "COULEUR", "MILLESIME", "QUANTITE",
                     "PROPRIETAIRE", "DOMAINE", "DATE_ACHAT", "PRIX_ACHAT", "LIEU", "VOLUME",
                     "NOTE", "ANNEE_CONSO", "REMARQUES", "IMAGE", "INDICE_ACHETE", "PLACE"});
    const QString cellar = mainCellar();
    int& top = highest.keys[QStringLiteral("VTRO_CAVE")];
    eachRecord(path, QStringLiteral("cellar.db"), [&](const paradox::Table& t) {
        const QVariant cle = intValue(field(t, "cle"));
        if (!cle.isValid())
            return;
        // An empty converted memo is stored as a null PLACE rather than as an empty text.
        const QString places = migratedPlaces(text(field(t, "place")), cellar);
        const QVariant purchase = intValue(field(t, "indice_achete"));
        insert.insert({cle, textValue(field(t, "pays")), textValue(field(t, "region")),
                       textValue(field(t, "appellation")), textValue(field(t, "couleur")),
                       yearValue(field(t, "millesime")), intValue(field(t, "quantite")),
                       textValue(field(t, "proprietaire")), textValue(field(t, "domaine")),
                       dateValue(field(t, "date_achat")), doubleValue(field(t, "prix_achat")),
                       textValue(field(t, "lieu")), textValue(field(t, "volume")),
                       textValue(field(t, "note")), yearValue(field(t, "annee_conso")),
                       textValue(field(t, "remarque")),
                       migratedPicture(field(t, "image").toByteArray()), purchase,
                       places.isEmpty() ? QVariant() : QVariant(places)});
        // Reached only after the insert succeeded, so a row that failed does not raise the top
        // key.
        top = std::max(top, cle.toInt());
        highest.purchaseReferred = std::max(highest.purchaseReferred, purchase.toInt());
    });
}

// Appellations keep no key, so every record is written; the naming columns come from the language
// in force while both language variants of temperature, keeping and dishes are copied.
void migrateAppellations(const QString& path) {
    emptyTable(QStringLiteral("VTRO_APPELLATION"));
    Inserter insert(QStringLiteral("VTRO_APPELLATION"),
                    {"PAYS", "REGION", "APPELLATION", "COULEUR", "MILLESIME", "TEMPERATURE_FR",
                     "TEMPERATURE_US", "GARDE_FR", "GARDE_US", "METS_FR", "METS_US"});
    eachRecord(path, QStringLiteral("appellation.db"), [&](const paradox::Table& t) {
        insert.insert(
            {textValue(pick(t, "pays_fr", "pays_us")), textValue(pick(t, "region_fr", "region_us")),
             textValue(pick(t, "appellation_fr", "appellation_us")),
             textValue(pick(t, "couleur_fr", "couleur_us")), textValue(field(t, "millesimes")),
             textValue(field(t, "temperature_fr")), textValue(field(t, "temperature_us")),
             textValue(field(t, "garde_fr")), textValue(field(t, "garde_us")),
             textValue(field(t, "mets_fr")), textValue(field(t, "mets_us"))});
    });
}

void migrateDomains(const QString& path) {
    emptyTable(QStringLiteral("VTRO_DOMAINE"));
    Inserter insert(QStringLiteral("VTRO_DOMAINE"),
                    {"PAYS", "REGION", "APPELLATION", "PROPRIETAIRE", "DOMAINE"});
    eachRecord(path, QStringLiteral("domain.db"), [&](const paradox::Table& t) {
        // Domains whose region is blank after trimming are skipped; PAYS is not read from the file
        // but comes from cherche_region on the trimmed region.
        const QString region = text(pick(t, "region_fr", "region_us")).trimmed();
        if (region.isEmpty())
            return;
        insert.insert({cherche_region(region), region,
                       textValue(pick(t, "appellation_fr", "appellation_us")),
                       textValue(field(t, "proprietaire")), textValue(field(t, "domaine"))});
    });
}

// Same columns as the cellar without note, place or INDICE_ACHETE; purchases keep their CLE, and
// the highest one sets the purchase generator after the commit.
void migratePurchases(const QString& path, HighestKeys& highest) {
    emptyTable(QStringLiteral("VTRO_PURCHASE"));
    Inserter insert(QStringLiteral("VTRO_PURCHASE"),
                    {"CLE", "PAYS", "REGION", "APPELLATION", "COULEUR", "MILLESIME", "QUANTITE",
                     "PROPRIETAIRE", "DOMAINE", "DATE_ACHAT", "PRIX_ACHAT", "LIEU", "VOLUME",
                     "REMARQUE", "IMAGE"});
    int& top = highest.keys[QStringLiteral("VTRO_PURCHASE")];
    eachRecord(path, QStringLiteral("purchase.db"), [&](const paradox::Table& t) {
        const QVariant cle = intValue(field(t, "cle"));
        if (!cle.isValid())
            return;
        insert.insert({cle, textValue(field(t, "pays")), textValue(field(t, "region")),
                       textValue(field(t, "appellation")), textValue(field(t, "couleur")),
                       yearValue(field(t, "millesime")), intValue(field(t, "quantite")),
                       textValue(field(t, "proprietaire")), textValue(field(t, "domaine")),
                       dateValue(field(t, "date_achat")), doubleValue(field(t, "prix_achat")),
                       textValue(field(t, "lieu")), textValue(field(t, "volume")),
                       textValue(field(t, "remarque")),
                       migratedPicture(field(t, "image").toByteArray())});
        top = std::max(top, cle.toInt());
    });
}

// Consumptions keep their CLE and INDICE_ACHETE as wines do, and both feed HighestKeys; the file's
// "invites" column fills INVITE.
void migrateConsumptions(const QString& path, HighestKeys& highest) {
    emptyTable(QStringLiteral("VTRO_CONSUME"));
    Inserter insert(
        QStringLiteral("VTRO_CONSUME"),
        {"CLE",        "PAYS",           "REGION",         "APPELLATION", "COULEUR",
         "MILLESIME",  "QUANTITE",       "PROPRIETAIRE",   "DOMAINE",     "DATE_ACHAT",
         "PRIX_ACHAT", "LIEU",           "VOLUME",         "INVITE",      "NOTE",
         "DATE_CONSO", "REMARQUE_ACHAT", "REMARQUE_CONSO", "IMAGE",       "INDICE_ACHETE"});
    int& top = highest.keys[QStringLiteral("VTRO_CONSUME")];
    eachRecord(path, QStringLiteral("consumed.db"), [&](const paradox::Table& t) {
        const QVariant cle = intValue(field(t, "cle"));
        if (!cle.isValid())
            return;
        const QVariant purchase = intValue(field(t, "indice_achete"));
        insert.insert({cle,
                       textValue(field(t, "pays")),
                       textValue(field(t, "region")),
                       textValue(field(t, "appellation")),
                       textValue(field(t, "couleur")),
                       yearValue(field(t, "millesime")),
                       intValue(field(t, "quantite")),
                       textValue(field(t, "proprietaire")),
                       textValue(field(t, "domaine")),
                       dateValue(field(t, "date_achat")),
                       doubleValue(field(t, "prix_achat")),
                       textValue(field(t, "lieu")),
                       textValue(field(t, "volume")),
                       textValue(field(t, "invites")),
                       textValue(field(t, "note")),
                       dateValue(field(t, "date_conso")),
                       textValue(field(t, "remarque_achat")),
                       textValue(field(t, "remarque_conso")),
                       migratedPicture(field(t, "image").toByteArray()),
                       purchase});
        top = std::max(top, cle.toInt());
        highest.purchaseReferred = std::max(highest.purchaseReferred, purchase.toInt());
    });
}

void migrateMaturity(const QString& path) {
    emptyTable(QStringLiteral("VTRO_MATURE"));
    Inserter insert(QStringLiteral("VTRO_MATURE"), {"COULEUR", "REGION", "PAYS", "MATURITE"});
    eachRecord(path, QStringLiteral("maturity.db"), [&](const paradox::Table& t) {
        // Unlike domains, nothing is trimmed or skipped here: a blank region gives a null REGION,
        // and PAYS still comes from cherche_region on the text as read.
        const QString region = text(pick(t, "region_fr", "region_us"));
        insert.insert({textValue(pick(t, "couleur_fr", "couleur_us")), textValue(region),
                       cherche_region(region), intValue(field(t, "maturite"))});
    });
}

// Every rack is put in the main cellar with PROFONDEUR 1, and its map, converted by
// migratedRackMap, is stored as null when it comes out empty.
void migrateRacks(const QString& path) {
    emptyTable(QStringLiteral("VTRO_LOCATION"));
    Inserter insert(QStringLiteral("VTRO_LOCATION"),
                    {"CASIER", "LIGNE", "COLONNE", "CAVE", "PROFONDEUR", "RANGEMENT"});
    const QString cellar = mainCellar();
    eachRecord(path, QStringLiteral("location.db"), [&](const paradox::Table& t) {
        const QString map = migratedRackMap(text(field(t, "rangement")));
        insert.insert({textValue(field(t, "casier")), intValue(field(t, "ligne")),
                       intValue(field(t, "colonne")), cellar, 1,
                       map.isEmpty() ? QVariant() : QVariant(map)});
    });
}

struct TextList {
    const char* file;
    const char* table;
    const char* column;
};

// Each single-column list file with the table and column it fills; the region list alone is
// handled differently, recognised by its table name in migrateTextList.
const TextList textLists[] = {
    {"colour.dbf", "VTRO_COLOUR", "COULEUR"}, {"country.dbf", "VTRO_COUNTRY", "PAYS"},
    {"region.dbf", "VTRO_REGION", "REGION"},  {"mark.dbf", "VTRO_NOTE", "NOTE"},
    {"volume.dbf", "VTRO_FORMAT", "FORMAT"},
};

// The whole list is read before the table is emptied, so an unreadable file throws before anything
// is deleted; row numbers in errors are list positions counted from 1.
void migrateTextList(const QString& path, const TextList& list) {
    const QString fileName = QString::fromLatin1(list.file);
    QStringList values;
    QString error;
    if (!paradox::readTextList(path, values, &error))
        throw fileError(fileName, error);
    const QString table = QString::fromLatin1(list.table);
    // Regions also get PAYS from cherche_region, so their insert has two columns instead of the
    // list's one.
    const bool regions = table == QLatin1String("VTRO_REGION");
    emptyTable(table);
    Inserter insert(table, regions ? QStringList{"REGION", "PAYS"}
                                   : QStringList{QString::fromLatin1(list.column)});
    for (qsizetype i = 0; i < values.size(); ++i) {
        try {
            if (regions)
                insert.insert({values[i], cherche_region(values[i])});
            else
                insert.insert({values[i]});
        } catch (const fb::Error& e) {
            throw rowError(fileName, i + 1, e);
        }
    }
}

int generatorValue(const QString& generator) {
    // GEN_ID with an increment of 0 reads the generator's current value without moving it;
    // RDB$DATABASE has a single row, so exactly one value comes back.
    return Datamodule1
        ->scalar(QStringLiteral("SELECT GEN_ID(") + generator +
                 QStringLiteral(", 0) FROM RDB$DATABASE"))
        .toInt();
}

void raiseGenerator(const QString& generator, int atLeast) {
    // Raises only: a generator at 120 asked for at least 95 is left at 120.
    if (generatorValue(generator) < atLeast)
        Datamodule1->set_cle(generator, atLeast);
}

// Generators are outside transactions: they move only once the migration is committed. The
// tables that keep their keys continue from the highest key migrated; the purchase generator
// also passes the highest purchase number a migrated wine or consumption refers to, so that a
// new purchase never takes a number a wine already points to. The other tables took their keys
// from their generators, which are ahead of them already.
void generatorsAfterCommit(const HighestKeys& highest) {
    // Each migrated keyed table has its generator handed its top key through set_cle, whether that
    // is above or below the generator's current value.
    for (const auto& [table, top] : highest.keys)
        Datamodule1->set_cle(tableDef(table).generator, top);
    // The purchase generator is only raised: with purchase keys up to 40 and a wine pointing to
    // purchase 55, it ends at least at 55.
    raiseGenerator(tableDef(QStringLiteral("VTRO_PURCHASE")).generator, highest.purchaseReferred);
    Datamodule1->commitIfIdle();
}

// After a failure nothing was set, and the rows the migration took keys for were rolled back,
// which leaves generators ahead, never behind. Each is still raised to the highest key of its
// table (the purchase generator to the highest purchase number referred to), in case it was
// behind before.
void generatorsInStep() {
    for (const TableDef& t : schemaTables()) {
        // MAX(CLE) of an empty table is null, which toInt turns into 0, so that generator is
        // raised only if it is below 0.
        int top = Datamodule1->scalar(QStringLiteral("SELECT MAX(CLE) FROM ") + t.name).toInt();
        if (t.name == QLatin1String("VTRO_PURCHASE")) {
            // Purchase numbers that wines and consumptions refer to count as well, so the
            // generator stays at or above any number already in use.
            for (const char* referring : {"VTRO_CAVE", "VTRO_CONSUME"})
                top = std::max(top, Datamodule1
                                        ->scalar(QStringLiteral("SELECT MAX(INDICE_ACHETE) FROM ") +
                                                 QLatin1String(referring))
                                        .toInt());
        }
        raiseGenerator(t.generator, top);
    }
    Datamodule1->commitIfIdle();
}

} // namespace

// 26 names: the three files of each of the seven Paradox tables, then the five text lists.
const QStringList& earlierGenerationFiles() {
    static const QStringList names{
        "cellar.db",      "cellar.mb",   "cellar.px",   "appellation.db", "appellation.mb",
        "appellation.px", "consumed.db", "consumed.mb", "consumed.px",    "maturity.db",
        "maturity.mb",    "maturity.px", "purchase.db", "purchase.mb",    "purchase.px",
        "location.db",    "location.mb", "location.px", "domain.db",      "domain.mb",
        "domain.px",      "volume.dbf",  "mark.dbf",    "region.dbf",     "country.dbf",
        "colour.dbf"};
    return names;
}

// With a rack name in characters 1-20, the line becomes main cellar, rack name, position (21-24),
// " 1", then the main cellar again and the free text of 31-60, each fitted by longueur. With a
// blank rack it keeps only the main cellar and the free text, after 106 spaces.
QString migratedPlaceLine(const QString& oldLine, const QString& cellarName) {
    if (oldLine.trimmed().isEmpty())
        return {};
    const QString rack = oldLine.mid(0, 20);
    const QString second = longueur(oldLine.mid(30, 30), placement::nameWidth);
    const QString cellar = longueur(cellarName, placement::nameWidth);
    if (!rack.trimmed().isEmpty())
        return cellar + longueur(rack, placement::nameWidth) + longueur(oldLine.mid(20, 4), 4) +
               QStringLiteral(" 1") + cellar + second;
    return spaces(106) + cellar + second;
}

QString migratedPlaces(const QString& oldMemo, const QString& cellarName) {
    QStringList lines;
    // Blank lines convert to an empty text and are left out before joinPlaces joins the others.
    for (const QString& line : memoLines(oldMemo)) {
        const QString converted = migratedPlaceLine(line, cellarName);
        if (!converted.isEmpty())
            lines << converted;
    }
    return placement::joinPlaces(lines);
}

QString migratedRackMap(const QString& oldMap) {
    QStringList lines;
    for (const QString& line : memoLines(oldMap)) {
        if (line.trimmed().isEmpty())
            continue;
        // The first 8 characters are fitted to width 8 and the ninth follows the inserted "[ 1]":
        // "[ 3][12]X" gives "[ 3][12][ 1]X"; anything after the ninth character is dropped.
        lines << longueur(line.left(8), 8) + QStringLiteral("[ 1]") + line.mid(8, 1);
    }
    // There is no CR LF after the last line, and a map with no lines gives an empty text, which
    // migrateRacks stores as null.
    return lines.join(QStringLiteral("\r\n"));
}

QVariant migratedPicture(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return {};
    // Kept byte for byte: a kind the wine windows know (a bitmap in the earlier generation's
    // graphic header among them), or any picture the platform can read.
    if (GetGraphicType(bytes) != graphic_none || !QImage::fromData(bytes).isNull())
        return bytes;
    return {};
}

// A missing source leaves its table as it was; the tables go in a fixed order, and the first
// RowError or fb::Error stops the rest before the commit.
MigrationResult migration5(const QString& folder,
                           const std::function<void(const QString& fileName)>& showing) {
    const QDir dir(folder);
    HighestKeys highest;
    // Gives the file's path, or empty when there is none; `showing` is called only for files that
    // exist, with the expected lowercase name rather than the name found on disk.
    const auto source = [&](const char* name) {
        const QString path = findFile(dir, QString::fromLatin1(name));
        if (!path.isEmpty() && showing)
            showing(QString::fromLatin1(name));
        return path;
    };
    MigrationResult result;
    try {
        // Every deletion and insert runs inside this scope; only action.commit() below ends it
        // with the changes kept.
        ActionScope action(*Datamodule1);
        if (const QString p = source("cellar.db"); !p.isEmpty())
            migrateCellar(p, highest);
        if (const QString p = source("appellation.db"); !p.isEmpty())
            migrateAppellations(p);
        if (const QString p = source("domain.db"); !p.isEmpty())
            migrateDomains(p);
        if (const QString p = source("purchase.db"); !p.isEmpty())
            migratePurchases(p, highest);
        if (const QString p = source("consumed.db"); !p.isEmpty())
            migrateConsumptions(p, highest);
        if (const QString p = source("maturity.db"); !p.isEmpty())
            migrateMaturity(p);
        if (const QString p = source("location.db"); !p.isEmpty())
            migrateRacks(p);
        for (const TextList& list : textLists) {
            if (const QString p = source(list.file); !p.isEmpty())
                migrateTextList(p, list);
        }
        // Place lines and cell maps are converted as they stand, whatever the place option: the
        // earlier program did not always keep them in step, but bringing them into step here
        // would rewrite the lines the user kept. Bringing them into step is the optimisation's
        // work, when the user asks for it.
        action.commit();
        result.ok = true;
    } catch (const RowError& e) {
        result.error = e.text;
    } catch (const fb::Error& e) {
        result.error = databaseErrorText(e);
    }
    // The generators are handled after the transaction in both outcomes: set from the migrated
    // keys after success, or raised to the keys in the tables after a failure.
    try {
        if (result.ok)
            generatorsAfterCommit(highest);
        else
            generatorsInStep();
    } catch (const fb::Error& e) {
        // A generator failure after a committed migration reports its own error while the migrated
        // rows stay; after a failed migration the first error is kept.
        if (result.ok)
            result.error = databaseErrorText(e);
        result.ok = false;
    }
    return result;
}
