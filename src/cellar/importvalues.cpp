/*
 * Reads single cells from another program's file into the cellar's values. Names of colours,
 * countries, regions, formats and marks are matched against a ReferenceList, first directly and
 * then through synonym groups in several languages or, for formats, by bottle size in millilitres.
 * Prices, quantities, years and dates are read from typed workbook cells or from free text, with
 * thousands separators, currency symbols and day/month order worked out. Each reading returns a
 * value, an empty result or a sign that the cell was unreadable.
 */
#include "importvalues.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

#include "base/Uglobale.h"
#include "importfields.h"

// Adds the names in order through add(), so the first spelling of each loose name is the one kept.
ReferenceList::ReferenceList(const QStringList& names) {
    for (const QString& n : names)
        add(n);
}

QString ReferenceList::find(const QString& text) const {
    // Looks the text up by its loose form. It returns an empty string when nothing matches.
    return byLoose_.value(looseName(text));
}

void ReferenceList::add(const QString& name) {
    const QString key = looseName(name);
    // Names whose loose form is empty, or already present, are skipped. names_ therefore holds
    // each loose name once, in the order first seen.
    if (key.isEmpty() || byLoose_.contains(key))
        return;
    names_ << name;
    byLoose_.insert(key, name);
}

namespace importvalue {

namespace {

// Names of one thing in several languages: French first, English second, then the others.
using Synonyms = QList<const char*>;

const QList<Synonyms>& colourNames() {
    static const QList<Synonyms> all{
        {"Rouge", "Red", "Tinto", "Rosso", "Rot", "Tinta", "Vermelho", "Red wine", "Vin rouge",
         "Rotwein", "Vino tinto", "Vino rosso"},
        {"Blanc", "White", "Blanco", "Bianco", "Weiss", "Weiß", "Branco", "White wine",
         "Vin blanc", "Weisswein", "Weißwein", "Vino blanco", "Vino bianco"},
        {"Rosé", "Rose", "Rosado", "Rosato", "Blush", "Rosé wine", "Vin rosé"},
        {"Effervescent", "Sparkling", "Pétillant", "Mousseux", "Espumoso", "Spumante", "Sekt",
         "Cava", "Champagne", "Crémant", "Bulles", "Sparkling wine", "Vin effervescent"},
        {"Liquoreux", "Dessert", "Sweet", "Moelleux", "Doux", "Dolce", "Dulce", "Dessert wine",
         "Sweet wine", "Vin liquoreux"},
        {"Muté", "Fortified", "Vin doux naturel", "Porto", "Port", "Sherry", "Xérès", "Jerez",
         "Fortified wine", "Vin muté"},
        {"Orange", "Orange", "Macération", "Skin contact"},
    };
    return all;
}

const QList<Synonyms>& countryNames() {
    static const QList<Synonyms> all{
        {"France", "France", "Frankreich", "Francia"},
        {"Italie", "Italy", "Italia", "Italien"},
        {"Espagne", "Spain", "España", "Spanien"},
        {"Allemagne", "Germany", "Deutschland"},
        {"Portugal", "Portugal"},
        {"Etats-Unis", "United States", "USA", "US", "États-Unis", "United States of America",
         "America"},
        {"Argentine", "Argentina"},
        {"Chili", "Chile"},
        {"Australie", "Australia"},
        {"Nouvelle-Zélande", "New Zealand", "NZ"},
        {"Afrique du Sud", "South Africa", "Suid-Afrika"},
        {"Autriche", "Austria", "Österreich"},
        {"Suisse", "Switzerland", "Schweiz", "Svizzera"},
        {"Grèce", "Greece", "Hellas", "Ellada"},
        {"Hongrie", "Hungary", "Magyarország"},
        {"Liban", "Lebanon", "Lubnan"},
        {"Canada", "Canada"},
        {"Uruguay", "Uruguay"},
        {"Roumanie", "Romania", "Roumania", "România"},
        {"Israël", "Israel"},
        {"Royaume Uni", "United Kingdom", "UK", "England", "Angleterre", "Great Britain"},
        {"Brésil", "Brazil", "Brasil"},
        {"Maroc", "Morocco", "Marocco"},
        {"Algérie", "Algeria"},
        {"Tunisie", "Tunisia"},
        {"Turquie", "Turkey", "Türkiye"},
        {"Chine", "China"},
        {"Mexique", "Mexico", "México"},
        {"Slovénie", "Slovenia", "Slovenija"},
        {"Croatie", "Croatia", "Hrvatska"},
        {"Géorgie", "Georgia", "Sakartvelo"},
        {"Luxembourg", "Luxembourg", "Lëtzebuerg"},
        {"Chypre", "Cyprus"},
        {"Bulgarie", "Bulgaria", "Bulgariya"},
        {"République tchèque", "Czech Republic", "Czechia", "Česko"},
        {"Slovaquie", "Slovakia", "Slovensko"},
        {"Moldavie", "Moldova"},
        {"Inde", "India"},
    };
    return all;
}

const QList<Synonyms>& regionNames() {
    static const QList<Synonyms> all{
        {"Bourgogne", "Burgundy"},
        {"Rhône", "Rhone", "Vallée du Rhône", "Rhone Valley", "Côtes du Rhône", "Northern Rhone",
         "Southern Rhone"},
        {"Pays de Loire", "Loire Valley", "Loire", "Val de Loire", "Vallée de la Loire"},
        {"Jura/Savoie", "Jura/Savoie", "Jura", "Savoie", "Savoy"},
        {"Languedoc/Roussillon", "Languedoc/Roussillon", "Languedoc-Roussillon", "Languedoc",
         "Roussillon"},
        {"Sud Ouest", "Sud Ouest", "South West France", "Southwest France", "Sud-Ouest",
         "South West"},
        {"Corse", "Corsica"},
        {"Toscane", "Tuscany", "Toscana"},
        {"Piemonte", "Piemonte", "Piémont", "Piedmont"},
        {"Veneto", "Veneto", "Vénétie"},
        {"Sicile", "Sicily", "Sicilia"},
        {"Québec", "Quebec"},
        {"Californie", "California"},
        {"Mosel-Saar-Ruwer", "Mosel-Saar-Ruwer", "Mosel", "Moselle"},
        {"Penedes/Priorat", "Penedes/Priorat", "Penedès", "Priorat", "Priorato", "Catalunya",
         "Catalogne", "Catalonia"},
        {"Ribera de Duero", "Ribera de Duero", "Ribera del Duero"},
        {"Rias Baixas", "Rias Baixas", "Rías Baixas"},
    };
    return all;
}

// The group of synonyms a text belongs to; -1 when none.
int groupOf(const QList<Synonyms>& groups, const QString& loose) {
    // The index of each synonym table is built on first use and cached, keyed by the table's
    // address. Later lookups in that table are hash lookups.
    static QHash<const void*, QHash<QString, int>> indexes;
    QHash<QString, int>& index = indexes[&groups];
    if (index.isEmpty()) {
        for (qsizetype g = 0; g < groups.size(); ++g) {
            // A name whose loose form appears more than once keeps the group inserted last.
            for (const char* name : groups[g])
                index.insert(looseName(QString::fromUtf8(name)), static_cast<int>(g));
        }
    }
    return index.value(loose, -1);
}

// The list's entry, written in any language of its group; otherwise the text as written.
QString matchNamed(const QString& text, const ReferenceList& list, const QList<Synonyms>& groups) {
    const QString written = text.trimmed();
    if (written.isEmpty())
        return {};
    const QString direct = list.find(written);
    if (!direct.isEmpty())
        return direct;
    const int group = groupOf(groups, looseName(written));
    if (group < 0)
        return written;
    for (const QString& name : list.names()) {
        if (groupOf(groups, looseName(name)) == group)
            return name;
    }
    return written;
}

const QRegularExpression& sizePattern() {
    // Accepts a number with an optional dot or comma decimal part, an optional unit of volume and
    // an optional final dot. For example, "75 cl", "1,5 L" and "750".
    static const QRegularExpression re(
        QStringLiteral("^(\\d+(?:[.,]\\d+)?)\\s*(ml|cl|l|lt|ltr|litre|litres|liter|liters)?\\.?$"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

struct NamedSize {
    const char* loose;
    int ml;
};
// Loose names of bottle sizes with their volume in millilitres. millilitres() uses it when the
// text is not a number.
const NamedSize named_sizes[] = {
    {"bouteille", 750},     {"bottle", 750},         {"btl", 750},          {"standard", 750},
    {"12bout", 375},        {"demibouteille", 375},  {"halfb", 375},        {"halfbottle", 375},
    {"half", 375},          {"demi", 375},           {"fillette", 375},     {"magnum", 1500},
    {"dbmagnum", 3000},     {"doublemagnum", 3000},  {"jeroboam", 3000},    {"rehoboam", 4500},
    {"imperial", 6000},     {"imperiale", 6000},     {"methuselah", 6000},  {"mathusalem", 6000},
    {"salmanazar", 9000},   {"balthazar", 12000},    {"nabuchodonosor", 15000},
    {"nebuchadnezzar", 15000}, {"clavelin", 620},    {"pot", 460},          {"piccolo", 187},
    {"quart", 187},
};

// A text of digits with at most one dot, read without more ado: most prices are written so.
std::optional<double> simpleNumber(const QString& text) {
    // A text over 15 characters, or empty, goes straight to the full reader in plainNumber.
    if (text.isEmpty() || text.size() > 15)
        return std::nullopt;
    int dots = 0;
    for (const QChar c : text) {
        if (c == u'.')
            ++dots;
        else if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    // For example, "12.50" is read here, while "1,5" or ".5" are left to plainNumber.
    if (dots > 1 || text.front() == u'.' || text.back() == u'.')
        return std::nullopt;
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

std::optional<double> plainNumber(QString text) {
    if (const auto simple = simpleNumber(text))
        return simple;
    // Removes spaces, no-break spaces and apostrophes used to group thousands. For example, "1
    // 234,50 €" becomes "1234,50€".
    static const QRegularExpression blanks(QStringLiteral("[\\s\\x{00A0}\\x{202F}'’]"));
    text.remove(blanks);
    static const QRegularExpression currency(
        QStringLiteral("^(?:€|\\$|£|¥|CHF|EUR|USD|GBP|CAD|AUD|Fr\\.?)|(?:€|\\$|£|¥|CHF|EUR|USD|"
                       "GBP|CAD|AUD|Fr\\.?)$"),
        QRegularExpression::CaseInsensitiveOption);
    // Two passes are needed, because one pass only removes a symbol at the very start or end. For
    // example, "USD$12" loses "USD" in the first pass and "$" in the second.
    for (int k = 0; k < 2; ++k)
        text.remove(currency);
    if (text.isEmpty())
        return std::nullopt;
    const qsizetype comma = text.lastIndexOf(QLatin1Char(','));
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    // For example, "1.234,50" gives "1234.50", and "1,234.50" also gives "1234.50".
    if (comma >= 0 && dot >= 0) {
        // The last of the two is the decimal separator; the other groups thousands.
        if (comma > dot) {
            text.remove(QLatin1Char('.'));
            text.replace(QLatin1Char(','), QLatin1Char('.'));
        } else {
            text.remove(QLatin1Char(','));
        }
    } else if (comma >= 0) {
        // Several commas group thousands, as in "1,234,567", which becomes 1234567. A single comma
        // is read as the decimal separator, so "12,5" becomes 12.5.
        if (text.count(QLatin1Char(',')) > 1)
            text.remove(QLatin1Char(','));
        else
            text.replace(QLatin1Char(','), QLatin1Char('.'));
    } else if (text.count(QLatin1Char('.')) > 1) {
        // Several dots group thousands, so "1.234.567" becomes 1234567.
        text.remove(QLatin1Char('.'));
    }
    bool ok = false;
    // Parses with the C locale, so the result does not depend on the user's locale. Infinite
    // results are refused.
    const double v = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Loose forms that mean "no vintage", and "0", are read as an empty year rather than an unreadable
// one.
bool isNoYear(const QString& loose) {
    return loose == u"nv" || loose == u"sa" || loose == u"nonmillesime" ||
           loose == u"nonvintage" || loose == u"na" || loose == u"0";
}

QDate fromParts(int a, int b, int c, DateOrder order) {
    int day = order == DateOrder::DayFirst ? a : b;
    int month = order == DateOrder::DayFirst ? b : a;
    int year = c;
    if (c < 100) {
        // A two-digit year falls within 50 years before this year and 49 after it.
        const int base = QDate::currentDate().year() - 50;
        // For example, with base 1975, "10" gives 1910, which is below the base and so becomes
        // 2010, while "80" gives 1980. QDate is invalid when the day or month is out of range.
        year = base / 100 * 100 + c;
        if (year < base)
            year += 100;
    }
    return QDate(year, month, day);
}

const QRegularExpression& numericDate() {
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,4})[/.\\-](\\d{1,2})[/.\\-](\\d{1,4})(?:[ T].*)?$"));
    return re;
}

} // namespace

QString cellText(const QVariant& cell) {
    switch (cell.typeId()) {
    case QMetaType::Double: {
        const double v = cell.toDouble();
        // A whole number below 1e15 is shown without a decimal part, so 2010.0 gives "2010". Other
        // values keep 15 significant digits.
        if (std::floor(v) == v && std::fabs(v) < 1e15)
            return QString::number(static_cast<qint64>(v));
        return QString::number(v, 'g', 15);
    }
    case QMetaType::QDate:
        return cell.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return cell.toDateTime().toString(Qt::ISODate);
    case QMetaType::Bool:
        return cell.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return cell.toString();
    }
}

QString colour(const QString& text, const ReferenceList& colours) {
    return matchNamed(text, colours, colourNames());
}

QString country(const QString& text, const ReferenceList& countries) {
    return matchNamed(text, countries, countryNames());
}

QString region(const QString& text, const ReferenceList& regions) {
    return matchNamed(text, regions, regionNames());
}

std::optional<int> millilitres(const QString& text) {
    const QString t = text.trimmed();
    const QRegularExpressionMatch m = sizePattern().match(t);
    if (m.hasMatch()) {
        bool ok = false;
        // A decimal comma is turned into a dot before parsing. A zero or negative size is refused.
        const double n = QString(m.captured(1)).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok || n <= 0)
            return std::nullopt;
        const QString unit = m.captured(2).toLower();
        double ml = n;
        // For example, "75 cl" gives 750, "1,5 l" gives 1500 and "330ml" gives 330.
        if (unit == u"cl")
            ml = n * 10;
        else if (!unit.isEmpty() && unit != u"ml")
            ml = n * 1000;
        else if (unit.isEmpty() && n < 30)
            ml = n * 1000; // "1.5" is litres, "750" millilitres
        return static_cast<int>(std::lround(ml));
    }
    // A text that is not a number is matched by its loose form against named_sizes. For example,
    // "Magnum" gives 1500.
    const QString loose = looseName(t);
    for (const NamedSize& s : named_sizes) {
        if (loose == QLatin1String(s.loose))
            return s.ml;
    }
    return std::nullopt;
}

QString format(const QString& text, const ReferenceList& formats) {
    const QString written = text.trimmed();
    if (written.isEmpty())
        return {};
    const QString direct = formats.find(written);
    if (!direct.isEmpty())
        return direct;
    // A text that names a size is matched to the first list entry whose own name reads as the same
    // size. For example, "75cl" finds an entry "Bouteille" of 750 ml.
    const std::optional<int> ml = millilitres(written);
    if (ml) {
        for (const QString& name : formats.names()) {
            if (millilitres(name) == ml)
                return name;
        }
    }
    return written;
}

// Looks at the highest number in the column. Above 20 means Hundred, above 5 means Twenty, and
// anything else means Stars. For example, 4.5 gives Stars, 17 gives Twenty and 92 gives Hundred. A
// column with no non-negative number is read as Words.
RatingScale ratingScale(const QStringList& values) {
    double highest = -1;
    for (const QString& v : values) {
        if (const auto n = plainNumber(v))
            highest = std::max(highest, *n);
    }
    if (highest < 0)
        return RatingScale::Words;
    if (highest > 20)
        return RatingScale::Hundred;
    if (highest > 5)
        return RatingScale::Twenty;
    return RatingScale::Stars;
}

QString mark(const QString& text, RatingScale scale, const ReferenceList& marks) {
    const QString written = text.trimmed();
    if (written.isEmpty())
        return {};
    const QString direct = marks.find(written);
    if (!direct.isEmpty())
        return direct;
    const std::optional<double> n = plainNumber(written);
    // Words, a text that is not a number, or an empty list keep the text as written.
    if (!n || scale == RatingScale::Words || marks.names().isEmpty())
        return written;
    // From the lowest rating that still says something to the best one.
    double fraction = 0;
    switch (scale) {
    case RatingScale::Stars:
        fraction = (*n - 1.0) / 4.0;
        break;
    case RatingScale::Twenty:
        fraction = (*n - 10.0) / 10.0;
        break;
    case RatingScale::Hundred:
        fraction = (*n - 72.0) / 24.0;
        break;
    case RatingScale::Words:
        break;
    }
    const auto count = static_cast<int>(marks.names().size());
    // The fraction times the number of marks, floored and clamped, picks a mark. For example, 16
    // on Twenty with 5 marks gives 0.6 × 5 = 3, index 3. 100 on Hundred gives 4.67 and is clamped
    // to 4. 8 on Twenty gives a negative value and is clamped to 0.
    const int index = std::clamp(static_cast<int>(std::floor(fraction * count)), 0, count - 1);
    return marks.names()[index];
}

DateOrder dateOrder(const QStringList& values) {
    bool firstAbove12 = false;
    bool secondAbove12 = false;
    for (const QString& v : values) {
        const QRegularExpressionMatch m = numericDate().match(v.trimmed());
        // Dates written year first are skipped, because they do not show the day/month order.
        if (!m.hasMatch() || m.captured(1).size() == 4)
            continue;
        firstAbove12 = firstAbove12 || m.captured(1).toInt() > 12;
        secondAbove12 = secondAbove12 || m.captured(2).toInt() > 12;
    }
    // Month first is chosen only when some second part exceeds 12 and no first part does. For
    // example, "03/15/2010" gives MonthFirst. Every other mix, including none or both, gives
    // DayFirst.
    return secondAbove12 && !firstAbove12 ? DateOrder::MonthFirst : DateOrder::DayFirst;
}

std::optional<QDate> date(const QVariant& cell, DateOrder order) {
    switch (cell.typeId()) {
    case QMetaType::QDate:
        return cell.toDate().isValid() ? std::optional<QDate>(cell.toDate()) : std::nullopt;
    case QMetaType::QDateTime:
        return cell.toDateTime().isValid() ? std::optional<QDate>(cell.toDateTime().date())
                                           : std::nullopt;
    case QMetaType::Double: {
        // A day number of a workbook whose cell shows no date format.
        const double v = cell.toDouble();
        // Numbers outside the range checked here are refused. Otherwise the whole day count is
        // added to the base date, so 2 gives 1900-01-01.
        if (v < 1 || v > 2958465)
            return std::nullopt;
        return QDate(1899, 12, 30).addDays(static_cast<qint64>(v));
    }
    default:
        break;
    }
    const QString text = cell.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // "2010-03-15", as this program and most services write a date.
    if (text.size() == 10 && text[4] == u'-' && text[7] == u'-') {
        const QDate iso = QDate::fromString(text, Qt::ISODate);
        if (iso.isValid())
            return iso;
    }
    const QRegularExpressionMatch m = numericDate().match(text);
    if (m.hasMatch()) {
        const int a = m.captured(1).toInt();
        const int b = m.captured(2).toInt();
        const int c = m.captured(3).toInt();
        QDate d;
        // Once the numeric pattern matches, no other format is tried. A third part of 1 or 3
        // digits leaves d invalid, so the result is empty.
        if (m.captured(1).size() == 4)
            d = QDate(a, b, c); // year first: always year, month, day
        else if (m.captured(3).size() == 4 || m.captured(3).size() == 2)
            d = fromParts(a, b, c, order);
        if (d.isValid())
            return d;
        return std::nullopt;
    }
    // Month names are tried in English through the C locale first, then in French.
    const QLocale c = QLocale::c();
    for (const char* f : {"d MMM yyyy", "d MMMM yyyy", "MMM d, yyyy", "MMMM d, yyyy", "MMM d yyyy",
                          "d-MMM-yyyy", "d-MMM-yy"}) {
        const QDate d = c.toDate(text, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    const QLocale french(QLocale::French);
    for (const char* f : {"d MMMM yyyy", "d MMM yyyy"}) {
        const QDate d = french.toDate(text, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

Reading year(const QVariant& cell, QString& out) {
    out.clear();
    if (cell.typeId() == QMetaType::Double) {
        const double v = cell.toDouble();
        // A number cell counts only as a whole year from 1000 to 9999. For example, 2010.0 gives
        // "2010".
        if (std::floor(v) != v || v < 1000 || v > 9999)
            return Reading::Unreadable;
        out = QString::number(static_cast<int>(v));
        return Reading::Value;
    }
    if (cell.typeId() == QMetaType::QDate || cell.typeId() == QMetaType::QDateTime) {
        const QDate d = cell.typeId() == QMetaType::QDate ? cell.toDate()
                                                          : cell.toDateTime().date();
        out = QString::number(d.year());
        // out is filled even when the result is Unreadable.
        return d.isValid() && d.year() >= 1000 ? Reading::Value : Reading::Unreadable;
    }
    const QString text = cell.toString().trimmed();
    if (text.isEmpty())
        return Reading::Empty;
    if (text.size() == 4 && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
            return c >= u'0' && c <= u'9';
        }) && text[0] != u'0') {
        out = text;
        return Reading::Value;
    }
    if (isNoYear(looseName(text)))
        return Reading::Empty;
    // Accepts a year followed by ".0…", or a year span whose first year is kept. For example,
    // "2010.0" and "2010-12" both give "2010".
    static const QRegularExpression re(QStringLiteral("^(\\d{4})(?:\\.0+)?(?:\\s*[-/–]\\s*\\d{2,4})?$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return Reading::Unreadable;
    out = m.captured(1);
    return Reading::Value;
}

Reading quantity(const QVariant& cell, int& out) {
    out = 0;
    if (cell.typeId() == QMetaType::Double) {
        const double v = cell.toDouble();
        // A quantity must be a whole number from 0 to one million, whether it comes from a number
        // cell or from text.
        if (std::floor(v) != v || v < 0 || v > 1e6)
            return Reading::Unreadable;
        out = static_cast<int>(v);
        return Reading::Value;
    }
    const QString text = cell.toString().trimmed();
    if (text.isEmpty())
        return Reading::Empty;
    const std::optional<double> n = plainNumber(text);
    if (!n || std::floor(*n) != *n || *n < 0 || *n > 1e6)
        return Reading::Unreadable;
    out = static_cast<int>(*n);
    return Reading::Value;
}

Reading price(const QVariant& cell, double& out) {
    out = 0;
    if (cell.typeId() == QMetaType::Double) {
        out = cell.toDouble();
        // A number cell is taken as it is when finite and not negative. Text goes through
        // plainNumber, so "€ 12,50" gives 12.5.
        return std::isfinite(out) && out >= 0 ? Reading::Value : Reading::Unreadable;
    }
    const QString text = cell.toString().trimmed();
    if (text.isEmpty())
        return Reading::Empty;
    const std::optional<double> n = plainNumber(text);
    if (!n || *n < 0)
        return Reading::Unreadable;
    out = *n;
    return Reading::Value;
}

} // namespace importvalue
