/*
 * Turns rows read from a file, plus a field for each column, into an import plan: the wines to
 * insert, the words to add to the reference lists, the rack cells taken and one problem for each
 * refused line. loadImportReferences first reads the lists and racks from the database. planImport
 * then converts each mapped column once, kept in a PlanCache by column and field, and a Planner
 * walks the rows in order. For each line the Planner gathers the converted cells, refuses the line
 * at its first problem, places bottles in free cells, and grows its own copy of the lists, so that
 * later lines reuse the words earlier lines added. plannedText renders a planned field for
 * display.
 */
#include "importplan.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <memory>

#include "base/vocabulary.h"
#include "database/Udata.h"

namespace {

// Runs a one-column query in the module's transaction; values are trimmed and blank ones are
// dropped.
QStringList column(TDatamodule1& module, const QString& sql) {
    QStringList names;
    fb::Statement st(module.transaction(), sql);
    while (st.fetch()) {
        const QString name = st.value(0).toString().trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

// Key of an appellation row: one name under two colours gives two keys. It is built the same way
// for the database rows and for the planner's check.
QString appellationRow(const QString& colour, const QString& name) {
    return looseName(colour) + QChar(0x1F) + looseName(name);
}

// "C" -> 3, "AA" -> 27, "12" -> 12; 0 when it is neither.
int rowNumber(const QString& text) {
    // Digits are tried first, so "12" is 12. Letters count like spreadsheet columns: "AZ" is
    // 26*1+26 = 52. A negative number such as "-3" is returned as read and then refused by
    // readCell.
    bool ok = false;
    const int n = text.toInt(&ok);
    if (ok)
        return n;
    const QString up = text.toUpper();
    if (up.size() == 1 && up[0] >= u'A' && up[0] <= u'Z')
        return up[0].unicode() - u'A' + 1;
    if (up.size() == 2 && up[0] >= u'A' && up[0] <= u'Z' && up[1] >= u'A' && up[1] <= u'Z')
        return 26 * (up[0].unicode() - u'A' + 1) + (up[1].unicode() - u'A' + 1);
    return 0;
}

// A cell written the usual ways: "3-12-1", "3-12", "3/12", "C12", "C12-1", "R3C12", "R3-C12-H1".
std::optional<placement::Cell> readCell(const QString& text) {
    // Example: "R3-C12-H1" gives row 3, column 12, level 1. The level part is optional.
    static const QRegularExpression tagged(
        QStringLiteral("^R\\s*(\\d{1,2})\\s*[-/ ]?\\s*C\\s*(\\d{1,2})(?:\\s*[-/ ]?\\s*[HILN]\\s*(\\d{1,2}))?$"),
        QRegularExpression::CaseInsensitiveOption);
    // The row is one or two letters or up to two digits. The separator before the column may be
    // absent ("C12"), but the level needs one ("3-12-1"). Example: "C12" gives row 3 (from the
    // letter), column 12.
    static const QRegularExpression plain(QStringLiteral(
        "^([A-Za-z]{1,2}|\\d{1,2})\\s*[-/.,: ]?\\s*(\\d{1,2})(?:\\s*[-/.,: ]\\s*(\\d{1,2}))?$"));
    const QString t = text.trimmed();
    // The tagged form is tried first; the plain form is tried only when it does not match.
    QRegularExpressionMatch m = tagged.match(t);
    if (!m.hasMatch())
        m = plain.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const int row = rowNumber(m.captured(1));
    const int col = m.captured(2).toInt();
    // A cell written without a level lies at level 1.
    const int level = m.captured(3).isEmpty() ? 1 : m.captured(3).toInt();
    // Zero is no position: "0-5" is not read as a cell.
    if (row < 1 || col < 1 || level < 1)
        return std::nullopt;
    return placement::Cell{row, col, level};
}

// The value is cut to 60 characters so that a long cell cannot swamp the message; `fr` and `en`
// are UTF-8 texts holding %1.
QString reasonWithValue(const char* fr, const char* en, const QString& value) {
    return byLanguage(QString::fromUtf8(fr), QString::fromUtf8(en)).arg(value.left(60));
}

// One column of the file turned into what its field takes, each distinct text read once. The
// conversion of a column depends only on the column, its field and the lists as they were when
// the import began, so that a window may keep it while the user maps the other columns.
struct ConvertedCell {
    QString text; // the value the wine takes (a list's word, a year, a remark line, ...)
    // Empty means a blank cell or a column left out; Unreadable means the text could not be read,
    // or could not be stored, for its field.
    importvalue::Reading reading = importvalue::Reading::Empty;
    // The number of bottles, set only for a Quantity column.
    int integer = 0;
    // The price, set only for a Price column.
    double number = 0;
    // The purchase date, set only for a PurchaseDate column.
    std::optional<QDate> date;
    QString written; // the cell as the file has it, for the message of an unreadable value
};
using ConvertedColumn = std::vector<ConvertedCell>;

// A cell that is blank after trimming is Empty whatever its field, and a column left out also
// gives Empty, so neither counts as content of the line. Appellation and domain take the list's
// spelling when the list knows the text, else the file's text.
ConvertedCell convertCell(const QVariant& cell, WineField field, const QString& header,
                          const ImportReferences& refs, importvalue::RatingScale scale,
                          importvalue::DateOrder order) {
    ConvertedCell out;
    const QString written = importvalue::cellText(cell);
    const QString text = written.trimmed();
    if (text.isEmpty())
        return out;
    out.reading = importvalue::Reading::Value;
    // The untrimmed text is kept only for an unreadable value, so the message shows the cell as
    // the file had it.
    const auto readIt = [&](importvalue::Reading r) {
        out.reading = r;
        if (r == importvalue::Reading::Unreadable)
            out.written = written;
    };
    switch (field) {
    case WineField::None:
        out.reading = importvalue::Reading::Empty;
        break;
    case WineField::AsRemark:
        out.text = header + QStringLiteral(": ") + text;
        break;
    case WineField::Colour: out.text = importvalue::colour(text, refs.colours); break;
    case WineField::Country: out.text = importvalue::country(text, refs.countries); break;
    case WineField::Region: out.text = importvalue::region(text, refs.regions); break;
    case WineField::Format: out.text = importvalue::format(text, refs.formats); break;
    case WineField::Mark: out.text = importvalue::mark(text, scale, refs.marks); break;
    case WineField::Appellation: {
        const QString found = refs.appellations.find(text);
        out.text = found.isEmpty() ? text : found;
        break;
    }
    case WineField::Domain: {
        const QString found = refs.domains.find(text);
        out.text = found.isEmpty() ? text : found;
        break;
    }
    case WineField::Vintage:
    case WineField::Ready:
        readIt(importvalue::year(cell, out.text));
        break;
    case WineField::Quantity:
        readIt(importvalue::quantity(cell, out.integer));
        break;
    case WineField::Price:
        readIt(importvalue::price(cell, out.number));
        // A price that reads but that the database column cannot hold is treated as unreadable.
        if (out.reading == importvalue::Reading::Value && !fb::isStorableFloat(out.number))
            readIt(importvalue::Reading::Unreadable);
        break;
    case WineField::PurchaseDate:
        out.date = importvalue::date(cell, order);
        // A date that does not read, or that lies outside what the database stores, refuses the
        // line.
        readIt(out.date && fb::isStorableDate(*out.date) ? importvalue::Reading::Value
                                                          : importvalue::Reading::Unreadable);
        break;
    case WineField::Remarks:
        // Remarks keep their own line breaks and blanks.
        out.text = written;
        break;
    case WineField::Owner:
    case WineField::Vendor:
    case WineField::Rack:
    case WineField::Cell:
        out.text = text;
        break;
    }
    return out;
}

// For a mark or a purchase date, the scale or the day/month order is decided once from all the
// distinct texts of the column, so every row is read the same way; the defaults are used only by
// those two fields. Cells held as strings are converted once for each distinct text, and later
// rows copy the first row's result. Cells of any other type are converted one by one.
std::shared_ptr<const ConvertedColumn> convertColumn(const ImportSource& source, int c,
                                                     WineField field,
                                                     const ImportReferences& refs) {
    auto column = std::make_shared<ConvertedColumn>();
    // One converted cell for each source row, indexed by row.
    column->resize(static_cast<size_t>(source.rows.size()));
    importvalue::RatingScale scale = importvalue::RatingScale::Words;
    importvalue::DateOrder order = importvalue::DateOrder::DayFirst;
    if (field == WineField::Mark || field == WineField::PurchaseDate) {
        QSet<QString> distinct;
        for (const QVariantList& row : source.rows)
            distinct.insert(importvalue::cellText(row.value(c)));
        const QStringList values(distinct.cbegin(), distinct.cend());
        if (field == WineField::Mark)
            scale = importvalue::ratingScale(values);
        else
            order = importvalue::dateOrder(values);
    }
    // Used only for the "Name: value" text of a column sent to the remarks; a column without a
    // title gives an empty name.
    const QString header = source.headers.value(c);
    QHash<QString, qsizetype> seen; // text -> the first row that had it
    for (qsizetype r = 0; r < source.rows.size(); ++r) {
        const QVariant cell = source.rows[r].value(c);
        ConvertedCell& out = (*column)[static_cast<size_t>(r)];
        if (cell.typeId() == QMetaType::QString) {
            const QString text = cell.toString();
            const auto it = seen.constFind(text);
            if (it != seen.cend()) {
                out = (*column)[static_cast<size_t>(*it)];
                continue;
            }
            seen.insert(text, r);
        }
        out = convertCell(cell, field, header, refs, scale, order);
    }
    return column;
}

} // namespace

// Keyed by (column index, field). The key names neither the source nor the references, so an entry
// is valid only while both stay the same; clear() empties the cache for a new file or new lists.
struct ImportColumnCache {
    QHash<QPair<int, int>, std::shared_ptr<const ConvertedColumn>> columns;
};

// The cache is defined in this file, so the destructor is defaulted here, where the type is
// complete.
PlanCache::PlanCache() : columns_(std::make_unique<ImportColumnCache>()) {}
PlanCache::~PlanCache() = default;
void PlanCache::clear() {
    columns_->columns.clear();
}

namespace {

// Working state of one planning: the lists as they grow, the cells as they fill.
class Planner {
public:
    // `lists_` starts as a copy of the references and grows as lines add words, while `refs_`
    // keeps the lists as they were at the start. Each rack gets a cell map from its stored text.
    // Columns that are not left out come from the cache when it has them; otherwise they are
    // converted and stored in the cache.
    Planner(const ImportSource& source, const QList<WineField>& fields,
            const ImportReferences& refs, ImportColumnCache* cache, int keep)
        : source_(source), fields_(fields), refs_(refs), lists_(refs), keep_(keep) {
        for (const QString& row : refs.appellationRows)
            appellationRows_.insert(row);
        for (qsizetype r = 0; r < refs.racks.size(); ++r) {
            const ImportRack& rack = refs.racks[r];
            maps_.push_back(placement::MapText(rack.map, rack.rows, rack.cols, rack.levels));
            const auto index = static_cast<int>(r);
            racksByNames_.insert(looseName(rack.cellar) + QChar(0x1F) + looseName(rack.rack), index);
            // Two racks of one name in two cellars: the name alone names neither.
            const QString alone = looseName(rack.rack);
            // The first rack of a name stores its index, and any later one of that name sets -1,
            // which stays. Example: "Cave A/Casier 1" and "Cave B/Casier 1" leave "casier1" at -1,
            // so only "cellar/rack" finds either.
            racksByName_.insert(alone, racksByName_.contains(alone) ? -1 : index);
        }
        for (qsizetype c = 0; c < fields.size(); ++c) {
            const WineField f = fields[c];
            if (f == WineField::None) {
                columns_.push_back(nullptr);
                continue;
            }
            const QPair<int, int> key(static_cast<int>(c), static_cast<int>(f));
            std::shared_ptr<const ConvertedColumn> column =
                cache ? cache->columns.value(key) : nullptr;
            if (!column) {
                column = convertColumn(source, static_cast<int>(c), f, refs);
                if (cache)
                    cache->columns.insert(key, column);
            }
            columns_.push_back(column);
        }
    }

    // Lines are numbered from `source_.lines`, or from the row index plus one where that list is
    // shorter. Space is reserved for `keep_` wines, or for every row when all are kept.
    ImportPlan run() {
        plan_.wines.reserve(static_cast<size_t>(keep_ < 0 ? source_.rows.size() : keep_));
        for (qsizetype i = 0; i < source_.rows.size(); ++i)
            line(i, source_.lines.value(i, static_cast<int>(i) + 1));
        return std::move(plan_);
    }

private:
    // Refused lines are kept in the order they are met.
    void problem(int line, const QString& reason) { plan_.problems << LineProblem{line, reason}; }

    // The list's word for a value (the list as it has grown), the value added to the list when
    // it is new. `match` finds a word of the list written another way.
    QString listed(ReferenceList& list, ListAddition::List kind, const QString& value,
                   const PlannedWine& wine,
                   QString (*match)(const QString&, const ReferenceList&) = nullptr) {
        // An empty value stays empty and is never added to a list.
        if (value.isEmpty())
            return value;
        // Most values repeat: each is looked for in its list once.
        QHash<QString, QString>& known = knownInList_[static_cast<int>(kind)];
        const auto it = known.constFind(value);
        if (it != known.cend())
            return *it;
        QString found = list.find(value);
        if (found.isEmpty() && match) {
            // A word added by an earlier line may be this one in another language.
            const QString again = match(value, list);
            // The converted word is used only when the list actually holds it; otherwise the value
            // itself is added.
            if (!list.find(again).isEmpty())
                found = list.find(again);
        }
        // A new word goes into the planner's copy of the list, so later lines find it, and it is
        // recorded as an addition with the country the wine has at that moment.
        if (found.isEmpty()) {
            list.add(value);
            ListAddition a;
            a.list = kind;
            a.name = value;
            a.country = wine.country;
            plan_.additions << a;
            found = value;
        }
        known.insert(value, found);
        return found;
    }

    // Results are memoised, failed readings (nullopt) included, since cell texts often repeat.
    std::optional<placement::Cell> cellOf(const QString& text) {
        const auto it = cellCache_.constFind(text);
        if (it != cellCache_.cend())
            return *it;
        const std::optional<placement::Cell> c = readCell(text);
        cellCache_.insert(text, c);
        return c;
    }

    // Cells beyond the mapped columns refuse the line only when one holds text, so trailing empty
    // fields are harmless. Example: 15 mapped columns and a row of 17 whose 16th cell is "x" give
    // "17 fields where the line of names has 15".
    void line(qsizetype index, int lineNumber) {
        const QVariantList& row = source_.rows[index];
        const auto columns = static_cast<qsizetype>(fields_.size());
        for (qsizetype c = columns; c < row.size(); ++c) {
            if (!importvalue::cellText(row[c]).trimmed().isEmpty()) {
                problem(lineNumber,
                        byLanguage(QStringLiteral("%1 champs alors que la ligne des noms en a %2"),
                                   QStringLiteral("%1 fields where the line of names has %2"))
                            .arg(row.size())
                            .arg(columns));
                return;
            }
        }
        PlannedWine wine;
        wine.line = lineNumber;
        QStringList remarkLines;
        QString rackText;
        QString cellText;
        const ConvertedCell* vintage = nullptr;
        const ConvertedCell* ready = nullptr;
        const ConvertedCell* quantity = nullptr;
        const ConvertedCell* price = nullptr;
        const ConvertedCell* bought = nullptr;
        bool any = false;
        const auto at = static_cast<size_t>(index);
        // A later column of the same field replaces an earlier one's value, "Name: value" lines
        // are appended, and the Remarks text is put before them.
        for (qsizetype c = 0; c < columns; ++c) {
            if (!columns_[static_cast<size_t>(c)])
                continue; // a column left out says nothing of the wine
            const ConvertedCell& cell = (*columns_[static_cast<size_t>(c)])[at];
            if (cell.reading == importvalue::Reading::Empty)
                continue;
            any = true;
            switch (fields_[c]) {
            case WineField::None: break;
            case WineField::AsRemark: remarkLines << cell.text; break;
            case WineField::Colour: wine.colour = cell.text; break;
            case WineField::Country: wine.country = cell.text; break;
            case WineField::Region: wine.region = cell.text; break;
            case WineField::Appellation: wine.appellation = cell.text; break;
            case WineField::Vintage: vintage = &cell; break;
            case WineField::Quantity: quantity = &cell; break;
            case WineField::Owner: wine.owner = cell.text; break;
            case WineField::Domain: wine.domain = cell.text; break;
            case WineField::PurchaseDate: bought = &cell; break;
            case WineField::Price: price = &cell; break;
            case WineField::Vendor: wine.vendor = cell.text; break;
            case WineField::Format: wine.format = cell.text; break;
            case WineField::Mark: wine.mark = cell.text; break;
            case WineField::Ready: ready = &cell; break;
            case WineField::Remarks: remarkLines.prepend(cell.text); break;
            case WineField::Rack: rackText = cell.text; break;
            case WineField::Cell: cellText = cell.text; break;
            }
        }
        // Only mapped columns count here, so a line with text only in left-out columns is skipped
        // without a problem.
        if (!any)
            return; // a line with nothing in it names no wine

        using importvalue::Reading;
        const auto unreadable = [](const ConvertedCell* c) {
            return c && c->reading == Reading::Unreadable;
        };
        // The checks run in this order, and the first one that fails refuses the line with its
        // reason alone.
        if (wine.colour.isEmpty())
            return problem(lineNumber, byLanguage(QStringLiteral("pas de couleur"),
                                                  QStringLiteral("no colour")));
        if (unreadable(vintage))
            return problem(lineNumber, reasonWithValue("millésime illisible : « %1 »",
                                                       "vintage cannot be read: \"%1\"",
                                                       vintage->written));
        if (unreadable(ready))
            return problem(lineNumber, reasonWithValue("apogée illisible : « %1 »",
                                                       "ready-to-drink year cannot be read: \"%1\"",
                                                       ready->written));
        if (unreadable(quantity))
            return problem(lineNumber, reasonWithValue("quantité illisible : « %1 »",
                                                       "quantity cannot be read: \"%1\"",
                                                       quantity->written));
        // With no quantity column, or a blank quantity on this line, the wine has one bottle.
        wine.quantity = quantity ? quantity->integer : 1;
        if (wine.quantity == 0)
            return problem(lineNumber, byLanguage(QStringLiteral("aucune bouteille (quantité 0)"),
                                                  QStringLiteral("no bottle (quantity 0)")));
        if (unreadable(price))
            return problem(lineNumber, reasonWithValue("prix illisible : « %1 »",
                                                       "price cannot be read: \"%1\"",
                                                       price->written));
        if (price)
            wine.price = price->number;
        if (unreadable(bought))
            return problem(lineNumber, reasonWithValue("date d'achat illisible : « %1 »",
                                                       "purchase date cannot be read: \"%1\"",
                                                       bought->written));
        if (bought)
            wine.bought = bought->date;
        if (vintage)
            wine.vintage = vintage->text;
        if (ready)
            wine.ready = ready->text;

        // A wine only counted needs no texts built: its pieces are checked as they are.
        const bool whole = keep_ < 0 || plan_.wineCount < keep_;
        // Run before the checks because it takes rack cells; if the line is then refused, those
        // cells are given back below.
        places(wine, rackText, cellText, remarkLines, whole);
        QChar badRemark;
        if (whole) {
            // Normalised in this order: "a\r\nb\rc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
            // Doing CR LF first keeps it from turning into two line ends.
            wine.remarks = remarkLines.join(QStringLiteral("\n"));
            if (wine.remarks.contains(QLatin1Char('\r')) ||
                wine.remarks.contains(QLatin1Char('\n'))) {
                // Memos end their lines with CR LF, whatever the file used.
                wine.remarks.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                wine.remarks.replace(QLatin1Char('\r'), QLatin1Char('\n'));
                wine.remarks.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
            }
            // A null character means that every character of the text can be stored.
            badRemark = fb::firstNonLatin1(wine.remarks);
        } else {
            // A counted wine checks each piece as it is, without building the joined text.
            for (const QString& piece : std::as_const(remarkLines)) {
                if (badRemark.isNull())
                    badRemark = fb::firstNonLatin1(piece);
            }
        }
        QChar badPlace;
        // Characters of the rack and cell texts are reported under the rack field.
        for (const QString& piece : {rackText, cellText}) {
            if (badPlace.isNull())
                badPlace = fb::firstNonLatin1(piece);
        }

        // The map states, the placed and free-text counts and the cell list are wound back to
        // where places() left them at its start. The lists are not touched yet, so a refused line
        // adds no word.
        if (const QString bad = storable(wine, badRemark, badPlace); !bad.isEmpty()) {
            // The cells this line took are given back.
            for (qsizetype k = cellsBefore_; k < plan_.cells.size(); ++k) {
                const PlacedCell& placed = plan_.cells[k];
                maps_[static_cast<size_t>(placed.rack)].setState(placed.cell,
                                                                 placement::CellState::Free);
            }
            plan_.placedBottles -= static_cast<int>(plan_.cells.size() - cellsBefore_);
            plan_.freeTextPlaces -= freeTextThisLine_;
            plan_.cells.resize(cellsBefore_);
            return problem(lineNumber, bad);
        }
        // Words are added only for an accepted line, after its texts have passed the checks.
        addToLists(wine);
        plan_.bottles += wine.quantity;
        ++plan_.wineCount;
        if (whole)
            plan_.wines.push_back(std::move(wine));
    }

    // Whether the database can hold the wine: the texts fit their columns and hold only
    // characters of its character set. Empty when it can, else the reason.
    QString storable(const PlannedWine& wine, QChar badRemark, QChar badPlace) const {
        // One text column of the wine with its width in characters.
        struct Text {
            WineField field;
            const QString* value;
            int width;
        };
        // Colour, country, region and appellation hold at most 50 characters; the others hold at
        // most 255. Remarks have no length check here.
        const Text texts[] = {
            {WineField::Colour, &wine.colour, 50},     {WineField::Country, &wine.country, 50},
            {WineField::Region, &wine.region, 50},     {WineField::Appellation, &wine.appellation, 50},
            {WineField::Owner, &wine.owner, 255},      {WineField::Domain, &wine.domain, 255},
            {WineField::Vendor, &wine.vendor, 255},    {WineField::Format, &wine.format, 255},
            {WineField::Mark, &wine.mark, 255},
        };
        const auto cannotHold = [](WineField field, QChar bad) {
            return byLanguage(
                       QStringLiteral("%1 : caractère « %2 » impossible à enregistrer dans la base"),
                       QStringLiteral("%1: character \"%2\" cannot be stored in the database"))
                .arg(wineFieldName(field), QString(bad));
        };
        // The first failing text gives the reason, and length is checked before characters.
        // Example: a country of 51 characters gives "Country: text too long (at most 50
        // characters)".
        for (const Text& t : texts) {
            const QString& value = *t.value;
            if (value.size() > t.width)
                return byLanguage(QStringLiteral("%1 : texte trop long (%2 caractères au plus)"),
                                  QStringLiteral("%1: text too long (at most %2 characters)"))
                    .arg(wineFieldName(t.field))
                    .arg(t.width);
            const QChar bad = fb::firstNonLatin1(value);
            if (!bad.isNull())
                return cannotHold(t.field, bad);
        }
        if (!badRemark.isNull())
            return cannotHold(WineField::Remarks, badRemark);
        if (!badPlace.isNull())
            return cannotHold(WineField::Rack, badPlace);
        return {};
    }

    // Colour, country, region and format may match a word another line added in another language;
    // marks match only as written. Country is resolved before region, so a new region records the
    // list's country.
    void addToLists(PlannedWine& wine) {
        using L = ListAddition::List;
        wine.colour = listed(lists_.colours, L::Colour, wine.colour, wine, importvalue::colour);
        wine.country =
            listed(lists_.countries, L::Country, wine.country, wine, importvalue::country);
        wine.region = listed(lists_.regions, L::Region, wine.region, wine, importvalue::region);
        wine.format = listed(lists_.formats, L::Format, wine.format, wine, importvalue::format);
        wine.mark = listed(lists_.marks, L::Mark, wine.mark, wine);
        // A new row is planned whenever this colour and name pair is unknown, even when the name
        // exists under another colour; it then takes the list's spelling of the name.
        if (!wine.appellation.isEmpty()) {
            const QString key = appellationRow(wine.colour, wine.appellation);
            if (!appellationRows_.contains(key)) {
                const QString spelled = lists_.appellations.find(wine.appellation);
                if (!spelled.isEmpty())
                    wine.appellation = spelled;
                lists_.appellations.add(wine.appellation);
                appellationRows_.insert(key);
                ListAddition a;
                a.list = ListAddition::List::Appellation;
                a.name = wine.appellation;
                a.colour = wine.colour;
                a.country = wine.country;
                a.region = wine.region;
                plan_.additions << a;
            }
        }
        // Each domain text is looked up once. A new domain is recorded with the wine's country,
        // region, appellation and owner.
        if (!wine.domain.isEmpty() && !knownDomains_.contains(wine.domain)) {
            knownDomains_.insert(wine.domain);
            if (lists_.domains.find(wine.domain).isEmpty()) {
                lists_.domains.add(wine.domain);
                ListAddition a;
                a.list = ListAddition::List::Domain;
                a.name = wine.domain;
                a.country = wine.country;
                a.region = wine.region;
                a.appellation = wine.appellation;
                a.owner = wine.owner;
                plan_.additions << a;
            }
        }
    }

    // The rack, from "cellar/rack" or a rack name alone (when only one rack has it); -1.
    int findRack(const QString& text) {
        // Memoised by the raw text, unknown racks (-1) included.
        const auto known = rackOfText_.constFind(text);
        if (known != rackOfText_.cend())
            return *known;
        // Split at the first '/'. Example: "Cave/Casier 2" looks up "cave", U+001F, "casier2"; a
        // text without '/' needs a rack name held by a single rack.
        const qsizetype slash = text.indexOf(QLatin1Char('/'));
        const int found =
            slash >= 0 ? racksByNames_.value(looseName(text.left(slash)) + QChar(0x1F) +
                                                 looseName(text.mid(slash + 1)),
                                             -1)
                       : racksByName_.value(looseName(text), -1);
        rackOfText_.insert(text, found);
        return found;
    }

    // One place line per rack line of the cell; a place that names a free cell of an existing
    // rack is a bottle in that cell, any other is kept as free text.
    void places(PlannedWine& wine, const QString& rackText, const QString& cellText,
                QStringList& remarkLines, bool whole) {
        // Marks where this line's cells and free-text places begin, so that a refusal can give
        // them back.
        cellsBefore_ = plan_.cells.size();
        freeTextThisLine_ = 0;
        if (rackText.isEmpty() && cellText.isEmpty())
            return;
        // Splitting never yields an empty list, so `back()` is always valid. Missing rack lines
        // repeat the last rack, and missing cell lines are empty. Example: rack "Casier 1" with
        // cells "3-1\n3-2" gives two places in Casier 1.
        const QStringList racks = rackText.split(QLatin1Char('\n'));
        const QStringList cells = cellText.split(QLatin1Char('\n'));
        const qsizetype count = std::max(racks.size(), cells.size());
        for (qsizetype i = 0; i < count; ++i) {
            QString rack = racks.value(i, racks.back()).trimmed();
            QString cell = cells.value(i).trimmed();
            if (rack.isEmpty() && cell.isEmpty())
                continue;
            // "cellar/rack/3-12-1": the cell written after the rack.
            if (cell.isEmpty()) {
                // Example: "Cave/Casier/3-12-1" gives rack "Cave/Casier" and cell "3-12-1". The
                // split is made only when the text after the last '/' reads as a cell, and never
                // at a leading '/'.
                const qsizetype slash = rack.lastIndexOf(QLatin1Char('/'));
                if (slash > 0 && cellOf(rack.mid(slash + 1))) {
                    cell = rack.mid(slash + 1);
                    rack = rack.left(slash);
                }
            }
            // Only when places are managed; a place that cannot go into a rack cell becomes free
            // text.
            if (refs_.placesManaged && placeInRack(wine, rack, cell, whole))
                continue;
            QString cellar = rack;
            QString location = cell;
            // With no cell, "cellar/location" is split at the first '/'; otherwise the rack text
            // is the cellar and the cell text is the location.
            if (cell.isEmpty()) {
                const qsizetype slash = rack.indexOf(QLatin1Char('/'));
                if (slash >= 0) {
                    cellar = rack.left(slash);
                    location = rack.mid(slash + 1);
                }
            }
            cellar = cellar.trimmed();
            location = location.trimmed();
            // Parts longer than the place width are also copied into the remarks as "Place:
            // cellar/location".
            if (cellar.size() > placement::nameWidth || location.size() > placement::nameWidth)
                remarkLines << byLanguage(QStringLiteral("Rangement : "),
                                          QStringLiteral("Place: ")) +
                                   cellar + QLatin1Char('/') + location;
            if (whole)
                wine.places << placement::freeTextLine(cellar, location);
            // Counted for every accepted or checked line, whether kept whole or only counted, and
            // wound back on refusal.
            ++plan_.freeTextPlaces;
            ++freeTextThisLine_;
        }
    }

    bool placeInRack(PlannedWine& wine, const QString& rackText, const QString& cellText,
                     bool whole) {
        // A bottle goes into a rack only when the cell reads, the rack is found, the cell lies
        // within the rack's rows, columns and levels, and the cell is still free. Cells taken by
        // earlier lines of this import count as taken: two lines naming "Casier 1" "3-12" place
        // the first there and keep the second as free text.
        const std::optional<placement::Cell> cell = cellOf(cellText);
        if (!cell)
            return false;
        const int r = findRack(rackText);
        if (r < 0)
            return false;
        placement::MapText& map = maps_[static_cast<size_t>(r)];
        const ImportRack& rack = refs_.racks[r];
        if (cell->row > rack.rows || cell->col > rack.cols || cell->level > rack.levels ||
            map.state(*cell) != placement::CellState::Free)
            return false;
        map.setState(*cell, placement::CellState::Bottle);
        if (whole)
            wine.places << placement::placeLine(rack.cellar, rack.rack, *cell);
        // Recorded so that a refusal of this line can free the cell again.
        plan_.cells << PlacedCell{r, *cell};
        ++plan_.placedBottles;
        return true;
    }

    // References to the caller's source, fields and references; they must outlive the planner.
    const ImportSource& source_;
    const QList<WineField>& fields_;
    const ImportReferences& refs_;
    // The lists as they grow during planning.
    ImportReferences lists_;
    // Keys made by appellationRow, for the rows loaded and those planned so far.
    QSet<QString> appellationRows_;
    // One cell map for each rack, in the order of `refs_.racks`, updated as bottles are placed.
    std::vector<placement::MapText> maps_;
    std::vector<std::shared_ptr<const ConvertedColumn>> columns_; // null for a column left out
    QHash<QString, int> racksByNames_; // folded cellar, U+001F, folded rack
    QHash<QString, int> racksByName_;  // folded rack; -1 when two cellars have one of that name
    QHash<QString, int> rackOfText_;
    QHash<QString, std::optional<placement::Cell>> cellCache_;
    // Keyed by the list kind as an int.
    QHash<int, QHash<QString, QString>> knownInList_;
    QSet<QString> knownDomains_;
    // How many accepted wines are kept whole; -1 keeps all.
    int keep_ = -1;
    // Rollback marks for the current line, set by places().
    qsizetype cellsBefore_ = 0;
    int freeTextThisLine_ = 0;
    ImportPlan plan_;
};

} // namespace

// Every list is read in key order, with blank and padded values cleaned by column(). Appellation
// names are kept even when blank, each alongside its colour-and-name row key. Racks carry key,
// cellar, rack, rows, columns, depth (as levels) and their untrimmed map text.
ImportReferences loadImportReferences(TDatamodule1& module, bool placesManaged) {
    ImportReferences refs;
    refs.placesManaged = placesManaged;
    refs.colours = ReferenceList(
        column(module, QStringLiteral("SELECT COULEUR FROM VTRO_COLOUR ORDER BY CLE")));
    refs.countries =
        ReferenceList(column(module, QStringLiteral("SELECT PAYS FROM VTRO_COUNTRY ORDER BY CLE")));
    refs.regions =
        ReferenceList(column(module, QStringLiteral("SELECT REGION FROM VTRO_REGION ORDER BY CLE")));
    refs.formats =
        ReferenceList(column(module, QStringLiteral("SELECT FORMAT FROM VTRO_FORMAT ORDER BY CLE")));
    refs.marks =
        ReferenceList(column(module, QStringLiteral("SELECT NOTE FROM VTRO_NOTE ORDER BY CLE")));
    refs.domains = ReferenceList(
        column(module, QStringLiteral("SELECT DOMAINE FROM VTRO_DOMAINE ORDER BY CLE")));
    {
        QStringList names;
        fb::Statement st(module.transaction(),
                         QStringLiteral("SELECT COULEUR, APPELLATION FROM VTRO_APPELLATION "
                                        "ORDER BY CLE"));
        while (st.fetch()) {
            const QString name = st.value(1).toString().trimmed();
            names << name;
            refs.appellationRows << appellationRow(st.value(0).toString().trimmed(), name);
        }
        refs.appellations = ReferenceList(names);
    }
    {
        fb::Statement st(module.transaction(),
                         QStringLiteral("SELECT CLE, CAVE, CASIER, LIGNE, COLONNE, PROFONDEUR, "
                                        "RANGEMENT FROM VTRO_LOCATION ORDER BY CLE"));
        while (st.fetch()) {
            refs.racks << ImportRack{st.value(0).toInt(),
                                     st.value(1).toString().trimmed(),
                                     st.value(2).toString().trimmed(),
                                     st.value(3).toInt(),
                                     st.value(4).toInt(),
                                     st.value(5).toInt(),
                                     st.value(6).toString()};
        }
    }
    module.commitIfIdle();
    return refs;
}

// A fresh planner for each call, so the lists always start as `references`; the cache only spares
// the column conversions.
ImportPlan planImport(const ImportSource& source, const QList<WineField>& fields,
                      const ImportReferences& references, PlanCache* cache, int keep) {
    return Planner(source, fields, references, cache ? cache->columns_.get() : nullptr, keep)
        .run();
}

// Text shown for one planned field: dates in the locale's short format, prices with two decimals,
// and remark line ends shown as " / ". Rack and cell both show the whole place list, joined by ",
// ". None and AsRemark show nothing.
QString plannedText(const PlannedWine& wine, WineField field) {
    switch (field) {
    case WineField::Colour: return wine.colour;
    case WineField::Country: return wine.country;
    case WineField::Region: return wine.region;
    case WineField::Appellation: return wine.appellation;
    case WineField::Vintage: return wine.vintage;
    case WineField::Quantity: return QString::number(wine.quantity);
    case WineField::Owner: return wine.owner;
    case WineField::Domain: return wine.domain;
    case WineField::PurchaseDate:
        return wine.bought ? QLocale().toString(*wine.bought, QLocale::ShortFormat) : QString();
    case WineField::Price: return wine.price ? QLocale().toString(*wine.price, 'f', 2) : QString();
    case WineField::Vendor: return wine.vendor;
    case WineField::Format: return wine.format;
    case WineField::Mark: return wine.mark;
    case WineField::Ready: return wine.ready;
    case WineField::Remarks: return QString(wine.remarks).replace(QStringLiteral("\r\n"), QStringLiteral(" / "));
    case WineField::Rack:
    case WineField::Cell: {
        QStringList shown;
        for (const QString& line : wine.places) {
            const placement::PlaceLine p = placement::readPlaceLine(line);
            shown << (p.managed ? placement::displayPlace(p, std::nullopt)
                                : placement::displayFreeText(line));
        }
        return shown.join(QStringLiteral(", "));
    }
    case WineField::None:
    case WineField::AsRemark:
        break;
    }
    return {};
}
