#pragma once
// The wine fields a column of another program's file can be brought into, and the guess of
// which column goes where: first the known layouts (the exports of the web cellar services, of
// the label-scanning phone apps, and our own CSV export), recognised from their column names;
// otherwise each name matched loosely, in French and English, without regard to case, accents,
// blanks or punctuation.
//
// A column goes to one field, to the remarks as "Name: value", or is left out.

#include <QList>
#include <QString>
#include <QStringList>

enum class WineField {
    None,      // left out
    AsRemark,  // added to the remarks as "Name: value"
    Colour,    // COULEUR
    Country,   // PAYS
    Region,    // REGION
    Appellation,
    Vintage,   // MILLESIME
    Quantity,  // QUANTITE
    Owner,     // PROPRIETAIRE
    Domain,    // DOMAINE
    PurchaseDate,
    Price,     // PRIX_ACHAT
    Vendor,    // LIEU
    Format,    // VOLUME
    Mark,      // NOTE
    Ready,     // ANNEE_CONSO
    // The last good year takes its place here once the wine has such a field.
    Remarks,   // REMARQUES
    Rack,      // with Cell: where the bottles lie
    Cell,
};

struct WineFieldInfo {
    WineField field;
    const char* key; // stable name, for the remembered mappings
    QString french;
    QString english;
};

// Every target a column can be given, in the order the mapping list offers them.
const QList<WineFieldInfo>& wineFields();
const WineFieldInfo& wineFieldInfo(WineField field);
QString wineFieldName(WineField field); // in the language in force
WineField wineFieldOfKey(const QString& key);

// A column name reduced for comparison: case folded, accents removed, only letters and digits.
QString looseName(const QString& name);

enum class KnownLayout { None, CellarService, LabelApp, Vintrelo };

struct ColumnGuess {
    QList<WineField> fields; // one per column
    KnownLayout layout = KnownLayout::None;
};

// The fields of the columns named `headers`. A field is given to one column at most (the first
// that names it); the others of the same name go to the remarks.
ColumnGuess guessColumns(const QStringList& headers);

// The key under which a user's own mapping of these column names is remembered: the same names
// in any order give the same key.
QString mappingKey(const QStringList& headers);
// The mapping as remembered ("colour,none,remark,..."), and back; an unknown word or a count
// that does not match gives an empty list.
QString mappingText(const QList<WineField>& fields);
QList<WineField> mappingFromText(const QString& text, int columns);

// Remembered mappings in the settings store, under "Software\Vintrelo\Import".
QList<WineField> rememberedMapping(const QStringList& headers);
void rememberMapping(const QStringList& headers, const QList<WineField>& fields);
