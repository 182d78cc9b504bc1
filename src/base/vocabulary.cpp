/*
 * Holds the two-language texts of the program. A message catalogue is read once, on first use,
 * from a built-in tab-separated resource. French texts are keyed by their number and English ones
 * by the number plus 1000, and loadchaine picks between them by anglais. Fixed word pairs and a
 * region-to-country table translate or classify stored reference words. The byLanguage overloads
 * choose between two texts given in the call.
 */
#include "base/vocabulary.h"

#include <QFile>
#include <QHash>
#include <QStringView>
#include <array>
#include <vector>

#include "base/Uglobale.h"

namespace {

// Messages 64 and 65 send the user to the maker's site when an update fails. The address is
// kept here, once, and appended to both languages when the catalogue is loaded, so the
// catalogue file holds only the wording and a move of the site touches one line.
constexpr QStringView maker_web_address = u"https://www.vintrelo.example";
constexpr std::array messages_ending_with_address{64, 65};

// Message numbers must lie between 1 and 999, so the English keys 1001 to 1999 never meet a French
// one.
constexpr int english_offset = 1000;

// The catalogue file holds one message per line: number, French, English, separated by tabs.
// Texts are taken as written (no trimming): 64 and 65 end with a blank before the address.
QHash<int, QString> readCatalogue() {
    // A missing resource leaves the hash empty, and every loadchaine call then returns its
    // fallback.
    QHash<int, QString> entries;
    QFile file(QStringLiteral(":/messages.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    const QString content = QString::fromUtf8(file.readAll());
    // Lines split on "\n" and lose a trailing "\r", so files with either line ending read alike.
    for (QStringView line : QStringView(content).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const auto fields = line.split(u'\t');
        // A line with any other count of tabs is skipped whole, including a text that itself holds
        // a tab.
        if (fields.size() != 3)
            continue;
        bool ok = false;
        const int n = fields[0].trimmed().toInt(&ok);
        // Numbers at 1000 or above are refused because their English key would fall outside the
        // English range.
        if (!ok || n <= 0 || n >= english_offset)
            continue;
        // A number given twice keeps the later line, since insert replaces.
        entries.insert(n, fields[1].toString());
        entries.insert(n + english_offset, fields[2].toString());
    }
    // The address is added only to entries that exist and are not empty, so an absent message
    // still falls back to the caller's text.
    for (const int n : messages_ending_with_address) {
        for (const int key : {n, n + english_offset}) {
            const auto it = entries.find(key);
            if (it != entries.end() && !it->isEmpty())
                it->append(maker_web_address);
        }
    }
    return entries;
}

// A static local, so the file is read at most once, on the first lookup.
const QHash<int, QString>& catalogue() {
    static const QHash<int, QString> entries = readCatalogue();
    return entries;
}

// Views into string literals, which live for the whole run.
struct WordPair {
    QStringView french;
    QStringView english;
};

// The stored reference words that change with the language. Order matters only in that the
// first match wins; no two pairs share a side.
constexpr std::array<WordPair, 49> word_pairs{{
    {u"Cave Principale", u"Main Cellar"},
    {u"Blanc", u"White"},
    {u"Rouge", u"Red"},
    {u"Rosé", u"Rose"},
    {u"Passable", u"Bad"},
    {u"Moyen", u"Average"},
    {u"Bon", u"Good"},
    {u"Très Bon", u"Very Good"},
    {u"Aucune", u"None"},
    {u"[Autre Appellation]", u"[Other Appellation]"},
    {u"Autre", u"Other"},
    {u"Espagne", u"Spain"},
    {u"Italie", u"Italy"},
    {u"Afrique du Sud", u"South Africa"},
    {u"Etats-Unis", u"United States"},
    {u"Slovénie", u"Slovenia"},
    {u"Allemagne", u"Germany"},
    {u"Liban", u"Lebanon"},
    {u"Brésil", u"Brasil"},
    {u"Nouvelle-Zélande", u"New Zealand"},
    {u"Hongrie", u"Hungary"},
    {u"Chili", u"Chile"},
    {u"Argentine", u"Argentina"},
    {u"Grèce", u"Greece"},
    {u"Suisse", u"Switzerland"},
    {u"Autriche", u"Austria"},
    {u"Roumanie", u"Roumania"},
    {u"Bulgarie", u"Bulgaria"},
    {u"Israël", u"Israel"},
    {u"Tunisie", u"Tunisia"},
    {u"Mexique", u"Mexico"},
    {u"Australie", u"Australia"},
    {u"Algerie", u"Algeria"},
    {u"Chine", u"China"},
    {u"Chypre", u"Cyprus"},
    {u"Inde", u"India"},
    {u"Maroc", u"Marocco"},
    {u"République tchèque", u"Czech Republic"},
    {u"Turquie", u"Turkey"},
    {u"Slovaquie", u"Slovakia"},
    {u"Royaume Uni", u"United Kingdom"},
    {u"Bourgogne", u"Burgundy"},
    {u"Pays de Loire", u"Loire Valley"},
    {u"Rhône", u"Rhone"},
    {u"Corse", u"Corsica"},
    {u"Bouteille", u"Bottle"},
    {u"1/2 Bout.", u"Half B."},
    {u"Genève", u"Geneva"},
    {u"Principale", u"Main"},
}};

// regions lists every spelling under which a wine may have been stored for that country.
struct CountryOfRegions {
    QStringView french;
    QStringView english;
    std::vector<QStringView> regions;
};

// Some regions appear under both their French and English (or accented and plain) names: a
// wine keeps the region text it was entered with, whatever the language is now.
const std::vector<CountryOfRegions>& regionTable() {
    static const std::vector<CountryOfRegions> table{
        {u"France",
         u"France",
         {u"Alsace", u"Beaujolais", u"Bordeaux", u"Burgundy", u"Bourgogne", u"Champagne",
          u"Corsica", u"Corse", u"Jura/Savoie", u"Languedoc/Roussillon", u"Loire Valley",
          u"Pays de Loire", u"Provence", u"Rhone", u"Rhône", u"Sud Ouest"}},
        {u"Canada",
         u"Canada",
         {u"Ontario", u"British Columbia", u"Québec", u"Quebec", u"Nova Scotia",
          u"Prince Edward Island", u"Newfoundland"}},
        {u"Allemagne",
         u"Germany",
         {u"Rheingau", u"Rheinhessen", u"Mosel-Saar-Ruwer", u"Franken", u"Pfalz", u"Baden"}},
        {u"Italie",
         u"Italy",
         {u"Friuli", u"Piemonte", u"Piemont", u"Veneto", u"Puglia", u"Toscane", u"Latium/Abruzzi",
          u"Calabria/Apulia", u"Emilie-Romagne", u"Sicilia", u"Ombrie", u"Trentin-Alto Adige"}},
        {u"Australie", u"Australia", {u"South Australia", u"Victoria", u"New South Wales"}},
        {u"Nouvelle-Zélande",
         u"New Zealand",
         {u"Aukland", u"Gisbourne", u"Hawkes Bay", u"Martinborough", u"Marlborough/Nelson",
          u"Canterbury", u"Central Otago"}},
        {u"Espagne",
         u"Spain",
         {u"Andaloucía", u"Aragón", u"C. Valenciana", u"Castilla-La Mancha", u"Castilla y Léon",
          u"Castilla y Leon", u"Cataluña", u"Extramatura", u"Galicia", u"Murcia", u"Navarra",
          u"País Vascos", u"Rioja", u"Ribera de Duero", u"Penedes/Priorat", u"Valdepenas", u"Rueda",
          u"Rias Baixas", u"Alto Ebro"}},
        {u"Etats-Unis",
         u"United States",
         {u"California", u"Erie", u"Long Island", u"Michigan", u"Oregon", u"Washington"}},
        {u"Suisse",
         u"Switzerland",
         {u"Geneva", u"Genève", u"Valais", u"Vaud", u"Vaux", u"Neuchâtel", u"Tessin"}},
        {u"Argentine", u"Argentina", {u"Mendoza", u"San Juan"}},
        {u"Chili", u"Chile", {u"Valle del Elqui", u"Rappel"}},
        {u"Hongrie", u"Hungary", {u"Hongrie"}},
        {u"Portugal", u"Portugal", {u"Douro"}},
    };
    return table;
}

} // namespace

QString loadchaine(int n, const QString& fallback) {
    // With anglais at 1, message 12 is looked up as 1012. A missing or empty entry yields the
    // fallback.
    const QString entry = catalogue().value(n + english_offset * anglais);
    return entry.isEmpty() ? fallback : entry;
}

// In each of these pairs, index 0 is French and index 1 is English, so they can be indexed by
// anglais.
const std::array<QString, 2> lib_autre_appel{QStringLiteral("[Autre Appellation]"),
                                             QStringLiteral("[Other Appellation]")};
const std::array<QString, 2> lib_autre{QStringLiteral("Autre"), QStringLiteral("Other")};
const std::array<QString, 2> lib_aucune{QStringLiteral("Aucune"), QStringLiteral("None")};
const std::array<QString, 2> lib_toutes{QStringLiteral("[Toutes]"), QStringLiteral("[All]")};
const std::array<QString, 2> lib_tous{QStringLiteral("[Tous]"), QStringLiteral("[All]")};
const std::array<QString, 2> lib_cave_principale{QStringLiteral("Cave Principale"),
                                                 QStringLiteral("Main Cellar")};

QString byLanguage(const QString& french, const QString& english) {
    return anglais != 0 ? english : french;
}

// Direction 1 maps French to English, and any other value maps English to French. Matching is
// exact and case-sensitive, so "Bon" never matches "Très Bon". A word found in no pair comes back
// unchanged.
QString traduct(const QString& text, int direction) {
    const bool toEnglish = direction == 1;
    for (const WordPair& pair : word_pairs) {
        if (text == (toEnglish ? pair.french : pair.english))
            return (toEnglish ? pair.english : pair.french).toString();
    }
    return text;
}

QString cherche_region(const QString& region) {
    // Only the blanks around the name are ignored. The comparison is exact, and the first country
    // listing the name wins.
    const QString name = region.trimmed();
    for (const CountryOfRegions& line : regionTable()) {
        for (const QStringView candidate : line.regions) {
            if (name == candidate)
                return (anglais != 0 ? line.english : line.french).toString();
        }
    }
    // An unlisted region, an empty one included, belongs to "Autre" or "Other".
    return byLanguage(lib_autre[0], lib_autre[1]);
}

// English is chosen only when anglais is exactly 1, whereas the QString overload takes any nonzero
// value. Both texts are read as UTF-8.
QString byLanguage(const char* french, const char* english) {
    return QString::fromUtf8(anglais == 1 ? english : french);
}
