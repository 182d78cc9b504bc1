#include "importplan.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include "base/vocabulary.h"
#include "database/Udata.h"

namespace {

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

QString appellationRow(const QString& colour, const QString& name) {
    return looseName(colour) + QChar(0x1F) + looseName(name);
}

// "C" -> 3, "AA" -> 27, "12" -> 12; 0 when it is neither.
int rowNumber(const QString& text) {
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
    static const QRegularExpression tagged(
        QStringLiteral("^R\\s*(\\d{1,2})\\s*[-/ ]?\\s*C\\s*(\\d{1,2})(?:\\s*[-/ ]?\\s*[HILN]\\s*(\\d{1,2}))?$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression plain(QStringLiteral(
        "^([A-Za-z]{1,2}|\\d{1,2})\\s*[-/.,: ]?\\s*(\\d{1,2})(?:\\s*[-/.,: ]\\s*(\\d{1,2}))?$"));
    const QString t = text.trimmed();
    QRegularExpressionMatch m = tagged.match(t);
    if (!m.hasMatch())
        m = plain.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const int row = rowNumber(m.captured(1));
    const int col = m.captured(2).toInt();
    const int level = m.captured(3).isEmpty() ? 1 : m.captured(3).toInt();
    if (row < 1 || col < 1 || level < 1)
        return std::nullopt;
    return placement::Cell{row, col, level};
}

QString reasonWithValue(const char* fr, const char* en, const QString& value) {
    return byLanguage(QString::fromUtf8(fr), QString::fromUtf8(en)).arg(value.left(60));
}

// Working state of one planning: the lists as they grow, the cells as they fill.
class Planner {
public:
    Planner(const ImportSource& source, const QList<WineField>& fields,
            const ImportReferences& refs)
        : source_(source), fields_(fields), refs_(refs), lists_(refs) {
        for (const QString& row : refs.appellationRows)
            appellationRows_.insert(row);
        for (qsizetype r = 0; r < refs.racks.size(); ++r) {
            const ImportRack& rack = refs.racks[r];
            maps_.push_back(placement::MapText(rack.map, rack.rows, rack.cols, rack.levels));
        }
        for (qsizetype c = 0; c < fields.size(); ++c) {
            const WineField f = fields[c];
            if (f != WineField::Mark && f != WineField::PurchaseDate)
                continue;
            QStringList values;
            for (const QVariantList& row : source.rows)
                values << importvalue::cellText(row.value(c));
            if (f == WineField::Mark)
                scale_ = importvalue::ratingScale(values);
            else
                dateOrder_ = importvalue::dateOrder(values);
        }
    }

    ImportPlan run() {
        for (qsizetype i = 0; i < source_.rows.size(); ++i)
            line(source_.rows[i], source_.lines.value(i, static_cast<int>(i) + 1));
        return std::move(plan_);
    }

private:
    void problem(int line, const QString& reason) { plan_.problems << LineProblem{line, reason}; }

    // The list's word for a value, the value added to the list when it is new.
    QString listed(ReferenceList& list, ListAddition::List kind, const QString& value,
                   const PlannedWine& wine) {
        if (value.isEmpty())
            return value;
        const QString found = list.find(value);
        if (!found.isEmpty())
            return found;
        list.add(value);
        ListAddition a;
        a.list = kind;
        a.name = value;
        a.country = wine.country;
        plan_.additions << a;
        return value;
    }

    QString cached(QHash<QString, QString>& cache, const QString& text,
                   const std::function<QString(const QString&)>& map) {
        const auto it = cache.constFind(text);
        if (it != cache.cend())
            return *it;
        const QString v = map(text);
        cache.insert(text, v);
        return v;
    }

    void line(const QVariantList& row, int lineNumber) {
        PlannedWine wine;
        wine.line = lineNumber;
        QStringList remarkLines;
        QString rackText;
        QString cellText;
        bool any = false;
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
        // Values read first; the lists are matched once the line is known to be readable.
        QString colour, country, region, appellation, format, mark, domain;
        QVariant vintageCell, readyCell, quantityCell, priceCell, dateCell;
        for (qsizetype c = 0; c < columns; ++c) {
            const QVariant cell = row.value(c);
            const QString text = importvalue::cellText(cell).trimmed();
            if (text.isEmpty())
                continue;
            any = true;
            switch (fields_[c]) {
            case WineField::None:
                break;
            case WineField::AsRemark:
                remarkLines << source_.headers.value(c) + QStringLiteral(": ") + text;
                break;
            case WineField::Colour: colour = text; break;
            case WineField::Country: country = text; break;
            case WineField::Region: region = text; break;
            case WineField::Appellation: appellation = text; break;
            case WineField::Vintage: vintageCell = cell; break;
            case WineField::Quantity: quantityCell = cell; break;
            case WineField::Owner: wine.owner = text; break;
            case WineField::Domain: domain = text; break;
            case WineField::PurchaseDate: dateCell = cell; break;
            case WineField::Price: priceCell = cell; break;
            case WineField::Vendor: wine.vendor = text; break;
            case WineField::Format: format = text; break;
            case WineField::Mark: mark = text; break;
            case WineField::Ready: readyCell = cell; break;
            case WineField::Remarks:
                // Remarks keep their own line breaks (and blanks), as memos store them: CR LF.
                remarkLines.prepend(importvalue::cellText(cell));
                break;
            case WineField::Rack: rackText = importvalue::cellText(cell).trimmed(); break;
            case WineField::Cell: cellText = importvalue::cellText(cell).trimmed(); break;
            }
        }
        if (!any)
            return; // a line with nothing in it names no wine

        if (colour.isEmpty())
            return problem(lineNumber, byLanguage(QStringLiteral("pas de couleur"),
                                                  QStringLiteral("no colour")));
        if (importvalue::year(vintageCell, wine.vintage) == importvalue::Reading::Unreadable)
            return problem(lineNumber,
                           reasonWithValue("millésime illisible : « %1 »",
                                           "vintage cannot be read: \"%1\"",
                                           importvalue::cellText(vintageCell)));
        if (importvalue::year(readyCell, wine.ready) == importvalue::Reading::Unreadable)
            return problem(lineNumber,
                           reasonWithValue("apogée illisible : « %1 »",
                                           "ready-to-drink year cannot be read: \"%1\"",
                                           importvalue::cellText(readyCell)));
        const importvalue::Reading q = importvalue::quantity(quantityCell, wine.quantity);
        if (q == importvalue::Reading::Unreadable)
            return problem(lineNumber,
                           reasonWithValue("quantité illisible : « %1 »",
                                           "quantity cannot be read: \"%1\"",
                                           importvalue::cellText(quantityCell)));
        if (q == importvalue::Reading::Empty)
            wine.quantity = 1;
        else if (wine.quantity == 0)
            return problem(lineNumber, byLanguage(QStringLiteral("aucune bouteille (quantité 0)"),
                                                  QStringLiteral("no bottle (quantity 0)")));
        double price = 0;
        const importvalue::Reading p = importvalue::price(priceCell, price);
        if (p == importvalue::Reading::Unreadable || (p == importvalue::Reading::Value &&
                                                      !fb::isStorableFloat(price)))
            return problem(lineNumber, reasonWithValue("prix illisible : « %1 »",
                                                       "price cannot be read: \"%1\"",
                                                       importvalue::cellText(priceCell)));
        if (p == importvalue::Reading::Value)
            wine.price = price;
        if (dateCell.isValid()) {
            wine.bought = importvalue::date(dateCell, dateOrder_);
            if (!wine.bought || !fb::isStorableDate(*wine.bought))
                return problem(lineNumber,
                               reasonWithValue("date d'achat illisible : « %1 »",
                                               "purchase date cannot be read: \"%1\"",
                                               importvalue::cellText(dateCell)));
        }

        wine.colour = cached(colourCache_, colour, [this](const QString& t) {
            return importvalue::colour(t, lists_.colours);
        });
        wine.country = cached(countryCache_, country, [this](const QString& t) {
            return importvalue::country(t, lists_.countries);
        });
        wine.region = cached(regionCache_, region, [this](const QString& t) {
            return importvalue::region(t, lists_.regions);
        });
        wine.format = cached(formatCache_, format, [this](const QString& t) {
            return importvalue::format(t, lists_.formats);
        });
        wine.mark = importvalue::mark(mark, scale_, lists_.marks);
        const QString appellationName = lists_.appellations.find(appellation);
        wine.appellation = appellationName.isEmpty() ? appellation : appellationName;
        const QString domainName = lists_.domains.find(domain);
        wine.domain = domainName.isEmpty() ? domain : domainName;

        places(wine, rackText, cellText, remarkLines);
        wine.remarks = remarkLines.join(QStringLiteral("\n"));
        wine.remarks.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        wine.remarks.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        wine.remarks.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));

        if (const QString bad = storable(wine); !bad.isEmpty()) {
            plan_.cells.resize(cellsBefore_);
            return problem(lineNumber, bad);
        }
        addToLists(wine);
        plan_.bottles += wine.quantity;
        plan_.wines.push_back(std::move(wine));
    }

    // Whether the database can hold the wine: the texts fit their columns and hold only
    // characters of its character set. Empty when it can, else the reason.
    QString storable(PlannedWine& wine) {
        struct Text {
            WineField field;
            const QString* value;
            int width;
        };
        const Text texts[] = {
            {WineField::Colour, &wine.colour, 50},     {WineField::Country, &wine.country, 50},
            {WineField::Region, &wine.region, 50},     {WineField::Appellation, &wine.appellation, 50},
            {WineField::Owner, &wine.owner, 255},      {WineField::Domain, &wine.domain, 255},
            {WineField::Vendor, &wine.vendor, 255},    {WineField::Format, &wine.format, 255},
            {WineField::Mark, &wine.mark, 255},        {WineField::Remarks, &wine.remarks, 0},
            {WineField::Rack, nullptr, 0},
        };
        for (const Text& t : texts) {
            const QString& value = t.value ? *t.value : wine.places.join(QString());
            if (t.width > 0 && value.size() > t.width)
                return byLanguage(QStringLiteral("%1 : texte trop long (%2 caractères au plus)"),
                                  QStringLiteral("%1: text too long (at most %2 characters)"))
                    .arg(wineFieldName(t.field))
                    .arg(t.width);
            const QChar bad = fb::firstNonLatin1(value);
            if (!bad.isNull())
                return byLanguage(
                           QStringLiteral("%1 : caractère « %2 » impossible à enregistrer dans "
                                          "la base"),
                           QStringLiteral("%1: character \"%2\" cannot be stored in the database"))
                    .arg(wineFieldName(t.field), QString(bad));
        }
        return {};
    }

    void addToLists(const PlannedWine& wine) {
        listed(lists_.colours, ListAddition::List::Colour, wine.colour, wine);
        listed(lists_.countries, ListAddition::List::Country, wine.country, wine);
        listed(lists_.regions, ListAddition::List::Region, wine.region, wine);
        listed(lists_.formats, ListAddition::List::Format, wine.format, wine);
        listed(lists_.marks, ListAddition::List::Mark, wine.mark, wine);
        if (!wine.appellation.isEmpty()) {
            lists_.appellations.add(wine.appellation);
            const QString key = appellationRow(wine.colour, wine.appellation);
            if (!appellationRows_.contains(key)) {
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
        if (!wine.domain.isEmpty() && lists_.domains.find(wine.domain).isEmpty()) {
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

    // The rack, from "cellar/rack" or a rack name alone (when only one rack has it); -1.
    int findRack(const QString& text) const {
        const qsizetype slash = text.indexOf(QLatin1Char('/'));
        int found = -1;
        for (qsizetype r = 0; r < refs_.racks.size(); ++r) {
            const ImportRack& rack = refs_.racks[r];
            const bool match =
                slash >= 0 ? looseName(rack.cellar) == looseName(text.left(slash)) &&
                                 looseName(rack.rack) == looseName(text.mid(slash + 1))
                           : looseName(rack.rack) == looseName(text);
            if (!match)
                continue;
            if (found >= 0)
                return -1; // two racks of that name in two cellars: the cellar must be said
            found = static_cast<int>(r);
        }
        return found;
    }

    // One place line per rack line of the cell; a place that names a free cell of an existing
    // rack is a bottle in that cell, any other is kept as free text.
    void places(PlannedWine& wine, const QString& rackText, const QString& cellText,
                QStringList& remarkLines) {
        cellsBefore_ = plan_.cells.size();
        if (rackText.isEmpty() && cellText.isEmpty())
            return;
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
                const qsizetype slash = rack.lastIndexOf(QLatin1Char('/'));
                if (slash > 0 && readCell(rack.mid(slash + 1))) {
                    cell = rack.mid(slash + 1);
                    rack = rack.left(slash);
                }
            }
            if (refs_.placesManaged && placeInRack(wine, rack, cell))
                continue;
            QString cellar = rack;
            QString location = cell;
            if (cell.isEmpty()) {
                const qsizetype slash = rack.indexOf(QLatin1Char('/'));
                if (slash >= 0) {
                    cellar = rack.left(slash);
                    location = rack.mid(slash + 1);
                }
            }
            cellar = cellar.trimmed();
            location = location.trimmed();
            if (cellar.size() > placement::nameWidth || location.size() > placement::nameWidth)
                remarkLines << byLanguage(QStringLiteral("Rangement : "),
                                          QStringLiteral("Place: ")) +
                                   cellar + QLatin1Char('/') + location;
            wine.places << placement::freeTextLine(cellar, location);
            ++plan_.freeTextPlaces;
        }
    }

    bool placeInRack(PlannedWine& wine, const QString& rackText, const QString& cellText) {
        const std::optional<placement::Cell> cell = readCell(cellText);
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
        wine.places << placement::placeLine(rack.cellar, rack.rack, *cell);
        plan_.cells << PlacedCell{r, *cell};
        ++plan_.placedBottles;
        return true;
    }

    const ImportSource& source_;
    const QList<WineField>& fields_;
    const ImportReferences& refs_;
    ImportReferences lists_;
    QSet<QString> appellationRows_;
    std::vector<placement::MapText> maps_;
    importvalue::RatingScale scale_ = importvalue::RatingScale::Words;
    importvalue::DateOrder dateOrder_ = importvalue::DateOrder::DayFirst;
    QHash<QString, QString> colourCache_, countryCache_, regionCache_, formatCache_;
    qsizetype cellsBefore_ = 0;
    ImportPlan plan_;
};

} // namespace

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

ImportPlan planImport(const ImportSource& source, const QList<WineField>& fields,
                      const ImportReferences& references) {
    return Planner(source, fields, references).run();
}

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
