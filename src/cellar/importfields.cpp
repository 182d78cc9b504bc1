/*
 * Maps the column names of another program's file to wine fields and remembers a user's own
 * mapping. Each name is first reduced by looseName. guessColumns then tries the known layouts in
 * turn, recognising one by how many of its marker names appear, and maps by that layout's table;
 * when none is recognised, it maps by the loose table. A real field goes to one column only.
 * wineFields gives every target a stable key, which mappingText and mappingFromText use.
 * rememberedMapping and rememberMapping store these keys in the settings store under a digest of
 * the sorted names, together with the names in file order, so that the fields follow their names.
 */
#include "importfields.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSet>

#include "base/vocabulary.h"
#include "platform/registry.h"

namespace {

// Settings path shared by rememberedMapping and rememberMapping; a mapping written under it is
// found again only under this same path.
const QString import_key = QStringLiteral("Software\\Vintrelo\\Import");

// A folded column name paired with its target, used both by the loose table and by each layout's
// own table.
struct NamedField {
    const char* name; // as looseName() gives it
    WineField field;
};

// Names other programs give their columns, in French, English and a few other languages.
const NamedField loose_names[] = {
    {"couleur", WineField::Colour},       {"color", WineField::Colour},
    {"colour", WineField::Colour},        {"winetype", WineField::Colour},
    {"typedevin", WineField::Colour},     {"type", WineField::Colour},
    {"pays", WineField::Country},         {"country", WineField::Country},
    {"pais", WineField::Country},         {"paese", WineField::Country},
    {"region", WineField::Region},        {"regione", WineField::Region},
    {"appellation", WineField::Appellation}, {"aoc", WineField::Appellation},
    {"aop", WineField::Appellation},      {"denomination", WineField::Appellation},
    {"millesime", WineField::Vintage},    {"vintage", WineField::Vintage},
    {"year", WineField::Vintage},         {"annee", WineField::Vintage},
    {"anno", WineField::Vintage},         {"jahrgang", WineField::Vintage},
    {"quantite", WineField::Quantity},    {"quantity", WineField::Quantity},
    {"qty", WineField::Quantity},         {"qte", WineField::Quantity},
    {"nombre", WineField::Quantity},      {"bouteilles", WineField::Quantity},
    {"bottles", WineField::Quantity},     {"stock", WineField::Quantity},
    {"count", WineField::Quantity},       {"nbbouteilles", WineField::Quantity},
    {"nb", WineField::Quantity},          {"nbre", WineField::Quantity},
    {"proprietaire", WineField::Owner},   {"owner", WineField::Owner},
    {"domaine", WineField::Domain},       {"domain", WineField::Domain},
    {"producteur", WineField::Domain},    {"producer", WineField::Domain},
    {"winery", WineField::Domain},        {"chateau", WineField::Domain},
    {"estate", WineField::Domain},        {"dateachat", WineField::PurchaseDate},
    {"datedachat", WineField::PurchaseDate}, {"purchasedate", WineField::PurchaseDate},
    {"purchaseddate", WineField::PurchaseDate}, {"datepurchased", WineField::PurchaseDate},
    {"boughton", WineField::PurchaseDate}, {"prix", WineField::Price},
    {"price", WineField::Price},          {"prixdachat", WineField::Price},
    {"purchaseprice", WineField::Price},  {"purchasedprice", WineField::Price},
    {"cost", WineField::Price},           {"cout", WineField::Price},
    {"prezzo", WineField::Price},         {"precio", WineField::Price},
    {"lieu", WineField::Vendor},          {"lieudachat", WineField::Vendor},
    {"vendor", WineField::Vendor},        {"store", WineField::Vendor},
    {"sourcevendor", WineField::Vendor},  {"fournisseur", WineField::Vendor},
    {"caviste", WineField::Vendor},       {"shop", WineField::Vendor},
    {"merchant", WineField::Vendor},      {"boughtfrom", WineField::Vendor},
    {"format", WineField::Format},        {"size", WineField::Format},
    {"bottlesize", WineField::Format},    {"bottleformat", WineField::Format},
    {"volume", WineField::Format},        {"contenance", WineField::Format},
    {"note", WineField::Mark},            {"rating", WineField::Mark},
    {"appreciation", WineField::Mark},    {"appeciation", WineField::Mark},
    {"opinion", WineField::Mark},         {"score", WineField::Mark},
    {"myrating", WineField::Mark},        {"yourrating", WineField::Mark},
    {"points", WineField::Mark},          {"apogee", WineField::Ready},
    {"readytodrink", WineField::Ready},   {"ready", WineField::Ready},
    {"drinkfrom", WineField::Ready},      {"aboire", WineField::Ready},
    {"remarques", WineField::Remarks},    {"remarque", WineField::Remarks},
    {"commentaires", WineField::Remarks}, {"commentaire", WineField::Remarks},
    {"comments", WineField::Remarks},     {"comment", WineField::Remarks},
    {"notes", WineField::Remarks},        {"remarks", WineField::Remarks},
    {"personalnote", WineField::Remarks}, {"mynotes", WineField::Remarks},
    {"casier", WineField::Rack},          {"rack", WineField::Rack},
    {"location", WineField::Rack},        {"emplacement", WineField::Rack},
    {"rangement", WineField::Rack},       {"rangements", WineField::Rack},
    {"racks", WineField::Rack},           {"case", WineField::Cell},
    {"cell", WineField::Cell},            {"bin", WineField::Cell},
    {"slot", WineField::Cell},            {"position", WineField::Cell},
};

// A recognisable export: guessColumns counts how many of `marks` appear among the folded names and
// takes the layout once the count reaches `needed`.
struct Layout {
    KnownLayout layout;
    // Names that only this layout uses together; enough of them recognise it.
    QList<const char*> marks;
    // Distinct mark names that must be present; a name repeated in the file still counts once,
    // because the names are checked through a set.
    int needed;
    QList<NamedField> fields; // its columns; a column it does not name goes to the remarks
};

// The web cellar services' export, the phone apps' export and ours (titles in both languages).
const QList<Layout>& layouts() {
    // Built once, on first use. The order is significant, because guessColumns takes the first
    // layout that reaches its threshold, so ours is tried before the two others. Within our layout
    // "producer" names the owner column, while the cellar service's layout and the loose table
    // give it to the domain.
    static const QList<Layout> all{
        {KnownLayout::Vintrelo,
         {"couleur", "colour", "millesime", "proprietaire", "lieudachat", "sourcevendor",
          "appeciation", "opinion", "rangements", "racks", "prixdachat", "purchasedprice",
          "dateachat", "datedachat", "purchaseddate", "bottleformat", "readytodrink"},
         6,
         {{"couleur", WineField::Colour},
          {"colour", WineField::Colour},
          {"pays", WineField::Country},
          {"country", WineField::Country},
          {"region", WineField::Region},
          {"appellation", WineField::Appellation},
          {"millesime", WineField::Vintage},
          {"vintage", WineField::Vintage},
          {"domaine", WineField::Domain},
          {"domain", WineField::Domain},
          {"proprietaire", WineField::Owner},
          {"producer", WineField::Owner},
          {"commentaires", WineField::Remarks},
          {"comments", WineField::Remarks},
          {"quantite", WineField::Quantity},
          {"quantity", WineField::Quantity},
          {"prixdachat", WineField::Price},
          {"purchasedprice", WineField::Price},
          {"datedachat", WineField::PurchaseDate},
          {"purchaseddate", WineField::PurchaseDate},
          {"lieudachat", WineField::Vendor},
          {"sourcevendor", WineField::Vendor},
          {"apogee", WineField::Ready},
          {"readytodrink", WineField::Ready},
          {"appeciation", WineField::Mark},
          {"opinion", WineField::Mark},
          {"format", WineField::Format},
          {"bottleformat", WineField::Format},
          {"rangements", WineField::Rack},
          {"racks", WineField::Rack}}},
        {KnownLayout::CellarService,
         {"iwine", "producer", "varietal", "beginconsume", "endconsume", "subregion", "bin",
          "masterregion", "designation", "vineyard"},
         3,
         {{"iwine", WineField::None},
          // Repeats of other columns, and the service's bookkeeping.
          {"currency", WineField::None},
          {"totalquantity", WineField::None},
          {"pending", WineField::None},
          {"locale", WineField::None},
          {"mastervarietal", WineField::None},
          {"sortproducer", WineField::None},
          {"sortwine", WineField::None},
          {"color", WineField::Colour},
          {"producer", WineField::Domain},
          {"vintage", WineField::Vintage},
          {"country", WineField::Country},
          {"region", WineField::Region},
          {"appellation", WineField::Appellation},
          {"quantity", WineField::Quantity},
          {"price", WineField::Price},
          {"size", WineField::Format},
          {"beginconsume", WineField::Ready},
          // The last good year goes here once the wine has one; until then, to the remarks.
          {"endconsume", WineField::AsRemark},
          {"location", WineField::Rack},
          {"bin", WineField::Cell},
          {"store", WineField::Vendor},
          {"purchasedate", WineField::PurchaseDate},
          {"mynotes", WineField::Remarks},
          {"note", WineField::Remarks},
          {"notes", WineField::Remarks}}},
        {KnownLayout::LabelApp,
         {"winery", "winename", "regionalwinestyle", "winetype", "yourrating", "personalnote",
          "usercellarcount", "averagerating", "linktowine"},
         3,
         {{"winery", WineField::Domain},
          {"vintage", WineField::Vintage},
          {"region", WineField::Region},
          {"country", WineField::Country},
          {"winetype", WineField::Colour},
          {"yourrating", WineField::Mark},
          {"personalnote", WineField::Remarks},
          {"usercellarcount", WineField::Quantity},
          {"linktowine", WineField::None},
          {"labelimage", WineField::None},
          {"scandate", WineField::None},
          {"scanreviewlocation", WineField::None},
          {"averagerating", WineField::None}}},
    };
    return all;
}

// Folded name to field, built once from loose_names; a name absent from it gives None, so an
// unknown column is left out when no layout is recognised.
const QHash<QString, WineField>& looseTable() {
    static const QHash<QString, WineField> table = [] {
        QHash<QString, WineField> t;
        for (const NamedField& n : loose_names)
            t.insert(QString::fromLatin1(n.name), n.field);
        return t;
    }();
    return table;
}

} // namespace

// None comes first, so wineFieldInfo falls back to it. The keys are what remembered mappings
// store: renaming one makes every stored mapping that uses it unreadable, because mappingFromText
// then returns an empty list.
const QList<WineFieldInfo>& wineFields() {
    static const QList<WineFieldInfo> fields{
        {WineField::None, "none", QStringLiteral("(ignorée)"), QStringLiteral("(left out)")},
        {WineField::AsRemark, "remark", QStringLiteral("(dans les remarques)"),
         QStringLiteral("(into the remarks)")},
        {WineField::Colour, "colour", QStringLiteral("Couleur"), QStringLiteral("Colour")},
        {WineField::Country, "country", QStringLiteral("Pays"), QStringLiteral("Country")},
        {WineField::Region, "region", QStringLiteral("Région"), QStringLiteral("Region")},
        {WineField::Appellation, "appellation", QStringLiteral("Appellation"),
         QStringLiteral("Appellation")},
        {WineField::Vintage, "vintage", QStringLiteral("Millésime"), QStringLiteral("Vintage")},
        {WineField::Quantity, "quantity", QStringLiteral("Quantité"), QStringLiteral("Quantity")},
        {WineField::Owner, "owner", QStringLiteral("Propriétaire"), QStringLiteral("Owner")},
        {WineField::Domain, "domain", QStringLiteral("Domaine"), QStringLiteral("Domain")},
        {WineField::PurchaseDate, "purchasedate", QStringLiteral("Date d'achat"),
         QStringLiteral("Purchase date")},
        {WineField::Price, "price", QStringLiteral("Prix d'achat"),
         QStringLiteral("Purchase price")},
        {WineField::Vendor, "vendor", QStringLiteral("Lieu d'achat"),
         QStringLiteral("Place of purchase")},
        {WineField::Format, "format", QStringLiteral("Format"), QStringLiteral("Bottle size")},
        {WineField::Mark, "mark", QStringLiteral("Appréciation"), QStringLiteral("Mark")},
        {WineField::Ready, "ready", QStringLiteral("Apogée"), QStringLiteral("Ready to drink")},
        {WineField::Remarks, "remarks", QStringLiteral("Remarques"), QStringLiteral("Remarks")},
        {WineField::Rack, "rack", QStringLiteral("Casier"), QStringLiteral("Rack")},
        {WineField::Cell, "cell", QStringLiteral("Case"), QStringLiteral("Cell")},
    };
    return fields;
}

// Linear search over the short table; a field missing from it yields the None entry rather than
// failing.
const WineFieldInfo& wineFieldInfo(WineField field) {
    for (const WineFieldInfo& info : wineFields()) {
        if (info.field == field)
            return info;
    }
    return wineFields().front();
}

// The French or English title, chosen through byLanguage from the two stored in the table.
QString wineFieldName(WineField field) {
    const WineFieldInfo& info = wineFieldInfo(field);
    return byLanguage(info.french, info.english);
}

// An unknown key and the key "none" both give None; mappingFromText tells them apart itself.
WineField wineFieldOfKey(const QString& key) {
    for (const WineFieldInfo& info : wineFields()) {
        if (key == QLatin1String(info.key))
            return info.field;
    }
    return WineField::None;
}

// Form D splits an accented letter into its base letter and a combining mark. The mark is neither
// a letter nor a number, so it is dropped together with blanks and punctuation. "Date d'achat"
// becomes "datedachat" and "Millésime" becomes "millesime". Case folding comes last, on what
// remains.
QString looseName(const QString& name) {
    const QString decomposed = name.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.isLetterOrNumber())
            out += c;
    }
    return out.toCaseFolded();
}

// Example: headers "iWine", "Producer", "Varietal", "Vintage". Our layout finds 0 of its marks (it
// needs 6), while the cellar service finds iwine, producer and varietal, which reaches its 3. The
// fields are then None, Domain, AsRemark (varietal is not in the layout's table) and Vintage.
ColumnGuess guessColumns(const QStringList& headers) {
    ColumnGuess guess;
    QStringList names;
    for (const QString& h : headers)
        names << looseName(h);
    const QSet<QString> present(names.cbegin(), names.cend());

    const Layout* layout = nullptr;
    for (const Layout& l : layouts()) {
        int found = 0;
        for (const char* mark : l.marks)
            found += present.contains(QString::fromLatin1(mark)) ? 1 : 0;
        // The first layout in the list that reaches its threshold wins; later layouts are not
        // looked at.
        if (found >= l.needed) {
            layout = &l;
            break;
        }
    }
    QSet<WineField> taken;
    // None and AsRemark may be given any number of times. Any other field goes to the first column
    // that asks for it, and later ones go to the remarks: with two "Price" columns, the first
    // gives Price and the second gives AsRemark.
    const auto give = [&](WineField field) {
        if (field == WineField::None || field == WineField::AsRemark)
            return field;
        if (taken.contains(field))
            return WineField::AsRemark;
        taken.insert(field);
        return field;
    };
    for (const QString& name : names) {
        WineField field = WineField::None;
        // Inside a known layout, a column its table does not name goes to the remarks. Without a
        // layout, an unknown name is left out.
        if (layout) {
            field = WineField::AsRemark;
            for (const NamedField& n : layout->fields) {
                if (name == QLatin1String(n.name)) {
                    field = n.field;
                    break;
                }
            }
        } else {
            field = looseTable().value(name, WineField::None);
        }
        // A name that folds to nothing (a blank or all-punctuation title) is left out without
        // taking its field.
        guess.fields << (name.isEmpty() ? WineField::None : give(field));
    }
    guess.layout = layout ? layout->layout : KnownLayout::None;
    return guess;
}

// Sorting makes the order of the columns irrelevant. U+001F never survives looseName, so it
// separates names without ambiguity: "ab","c" and "a","bc" give different keys. The key is the
// 40-character hexadecimal SHA-1 of the joined UTF-8 text.
QString mappingKey(const QStringList& headers) {
    QStringList names;
    for (const QString& h : headers)
        names << looseName(h);
    names.sort();
    return QString::fromLatin1(
        QCryptographicHash::hash(names.join(QChar(0x1F)).toUtf8(), QCryptographicHash::Sha1)
            .toHex());
}

// Keys contain no comma, so the joined text splits back into exactly one key per field.
QString mappingText(const QList<WineField>& fields) {
    QStringList keys;
    for (const WineField f : fields)
        keys << QString::fromLatin1(wineFieldInfo(f).key);
    return keys.join(QLatin1Char(','));
}

// Empty text splits into one empty word, which is not a known key, so it gives an empty list. The
// key "none" is accepted explicitly, because wineFieldOfKey returns None for unknown words too.
QList<WineField> mappingFromText(const QString& text, int columns) {
    const QStringList keys = text.split(QLatin1Char(','));
    if (keys.size() != columns)
        return {};
    QList<WineField> fields;
    for (const QString& key : keys) {
        const WineField f = wineFieldOfKey(key);
        if (f == WineField::None && key != QLatin1String("none"))
            return {};
        fields << f;
    }
    return fields;
}

// A mapping is remembered with the names in the file's order: the same names in another order
// are the same set, and the fields follow their names.
QList<WineField> rememberedMapping(const QStringList& headers) {
    // When the settings key cannot be opened, no mapping is remembered and the caller gets an
    // empty list.
    registry::Key key;
    if (!key.open(import_key, false))
        return {};
    // The stored value is "name/name/...:key,key,...", with the names in the order of the file
    // that was remembered. The names are folded to letters and digits only, so neither '/' nor ':'
    // can occur inside them.
    const QString stored = key.readString(mappingKey(headers));
    const qsizetype bar = stored.indexOf(QLatin1Char(':'));
    if (bar < 0)
        return {};
    const QStringList order = stored.left(bar).split(QLatin1Char('/'));
    const QList<WineField> fields =
        mappingFromText(stored.mid(bar + 1), static_cast<int>(order.size()));
    // A stored text that does not parse, or that has another number of names than this file has
    // columns, gives nothing.
    if (fields.isEmpty() || order.size() != headers.size())
        return {};
    QList<WineField> result;
    // Each stored position is used once, so repeated names take their stored fields in order.
    // Example: stored "pays/couleur:country,colour" and a file "Couleur","Pays" give colour, then
    // country.
    QList<bool> used(order.size(), false);
    for (const QString& h : headers) {
        const QString name = looseName(h);
        WineField f = WineField::None;
        for (qsizetype i = 0; i < order.size(); ++i) {
            if (!used[i] && order[i] == name) {
                used[i] = true;
                f = fields[i];
                break;
            }
        }
        result << f;
    }
    return result;
}

// The fields are taken as parallel to the headers. When the settings key cannot be opened, nothing
// is stored and nothing is reported.
void rememberMapping(const QStringList& headers, const QList<WineField>& fields) {
    registry::Key key;
    if (!key.open(import_key, true))
        return;
    QStringList order;
    for (const QString& h : headers)
        order << looseName(h);
    key.writeString(mappingKey(headers), order.join(QLatin1Char('/')) + QLatin1Char(':') +
                                             mappingText(fields));
}
