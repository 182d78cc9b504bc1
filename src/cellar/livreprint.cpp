/*
 * Builds the two printed lists of the cellar book from the rows of a query. livreReport makes one
 * report row per record, holding its cells and its quantity, and adds price times quantity in
 * whole cents for the total. livrePlaceText writes a wine's comments and places. It passes each
 * rack's level count, looked up through the RackLevels function from livreRackLevels, to
 * displayPlace. Captions appear as bracketed variables filled from livreReportVariables. The
 * globals select_loc and emplacement_uneligne decide how places are read and joined.
 */
#include "livreprint.h"

#include <QLocale>
#include <algorithm>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "database/Udata.h"
#include "database/filters.h"
#include "database/querymodel.h"
#include "storage/placement.h"

namespace {

QString text(const FbQuery& query, int row, const char* field) {
    return QueryModel::displayText(query.valueAt(row, QLatin1String(field)));
}

// Purchase price shown with two decimals.
QString price(const FbQuery& query, int row) {
    return QueryModel::displayText(query.valueAt(row, QStringLiteral("PRIX_ACHAT")), 2);
}

// Lines of a cell, skipping the fields that are empty so that a wine without an owner or a
// volume does not print blank lines.
QString stacked(const QStringList& parts) {
    // For example, {"", "Cellar A"} gives "Cellar A" with no leading blank line.
    QStringList kept;
    for (const QString& part : parts) {
        if (!part.isEmpty())
            kept << part;
    }
    return kept.join(QLatin1Char('\n'));
}

// The cellar value is read by people, so it keeps its thousands separators even where the
// locale's default leaves them out.
QString amount(double value) {
    QLocale locale;
    // Clearing OmitGroupSeparator forces grouping, so in an English locale 12345.5 prints as
    // "12,345.50".
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', 2);
}

} // namespace

RackLevels livreRackLevels(TDatamodule1& module) {
    QHash<QString, int> levels;
    FbQuery racks(module);
    racks.setSql(QStringLiteral("select CAVE, CASIER, PROFONDEUR from VTRO_LOCATION order by CLE"));
    racks.open();
    for (int r = 0; r < racks.recordCount(); ++r) {
        // The key is the trimmed cellar and rack joined by a newline, so cellar "AB" with rack "C"
        // and cellar "A" with rack "BC" stay distinct.
        const QString key = racks.valueAt(r, 0).toString().trimmed() + QLatin1Char('\n') +
                            racks.valueAt(r, 1).toString().trimmed();
        // When a cellar and rack pair repeats, the row with the lowest CLE wins, because the rows
        // are read in CLE order.
        if (!levels.contains(key))
            levels.insert(key, racks.valueAt(r, 2).toInt());
    }
    // The hash is captured by value, so the function keeps working after the query goes out of
    // scope. Lookups trim their arguments the same way the keys were trimmed.
    return [levels](const QString& cellar, const QString& rack) -> std::optional<int> {
        const auto found = levels.constFind(cellar.trimmed() + QLatin1Char('\n') + rack.trimmed());
        if (found == levels.cend())
            return std::nullopt;
        return found.value();
    };
}

QHash<QString, QString> livreReportVariables(bool shortReport) {
    const QString currency = new_devise();
    QHash<QString, QString> v{
        {QStringLiteral("imp_currency"), currency},
        {QStringLiteral("Titre"), byLanguage(QStringLiteral("Liste des vins en cave"),
                                             QStringLiteral("List of cellar wines"))},
        {QStringLiteral("imp_couleur"),
         byLanguage(QStringLiteral("Couleur"), QStringLiteral("Colour"))},
        {QStringLiteral("imp_pays"), byLanguage(QStringLiteral("Pays"), QStringLiteral("Country"))},
        {QStringLiteral("imp_region"),
         byLanguage(QStringLiteral("Région"), QStringLiteral("Region"))},
        {QStringLiteral("imp_appellation"), QStringLiteral("Appellation")},
        {QStringLiteral("imp_annee"),
         byLanguage(QStringLiteral("Année"), QStringLiteral("Vintage"))},
        {QStringLiteral("imp_qte"), byLanguage(QStringLiteral("Qté"), QStringLiteral("Qty"))},
        {QStringLiteral("imp_total0"),
         byLanguage(QStringLiteral("Nombre de vins :"), QStringLiteral("Number of wines :"))},
        {QStringLiteral("imp_total1"), byLanguage(QStringLiteral("Nombre de bouteilles :"),
                                                  QStringLiteral("Number of bottles :"))},
        {QStringLiteral("imp_total2"), byLanguage(QStringLiteral("Valeur des vins en cave :"),
                                                  QStringLiteral("Cellar wines value :"))},
    };
    // Only the short list has the domain and price columns that need these captions. With currency
    // "EUR" the price caption reads "Price (EUR)".
    if (shortReport) {
        v.insert(QStringLiteral("imp_domaine"),
                 byLanguage(QStringLiteral("Domaine"), QStringLiteral("Domain")));
        v.insert(QStringLiteral("imp_montant"),
                 byLanguage(QStringLiteral("Prix ("), QStringLiteral("Price (")) + currency +
                     QLatin1Char(')'));
    }
    return v;
}

QString livreQuotedEntry(const QString& entry) {
    // A blank, a comma or any control character triggers quoting. For example, "Rack A" becomes "
    // Rack  A ", while "B3" is returned unchanged.
    const bool quoted = std::any_of(entry.cbegin(), entry.cend(), [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char(',') || c.unicode() < 0x20;
    });
    if (!quoted)
        return entry;
    QString inner = entry;
    inner.replace(QLatin1Char(' '), QStringLiteral("  "));
    return QLatin1Char(' ') + inner + QLatin1Char(' ');
}

QString livrePlaceText(const QVariant& remarques, const QVariant& place, const RackLevels& levels) {
    QString value;
    if (!remarques.isNull()) {
        // At most the first two comment lines are kept, tabs removed, each ending with a newline,
        // ahead of the places.
        for (QString line : memoLines(remarques.toString()).mid(0, 2))
            value += line.remove(QLatin1Char('\t')) + QLatin1Char('\n');
    }

    QStringList entries;
    for (const QString& line : placement::splitPlaces(place.toString())) {
        // Without select_loc every line is shown as free text. With it, lines blank in their first
        // 100 characters are dropped, and the rest are read as rack places.
        if (!select_loc) {
            entries << placement::displayFreeText(line);
        } else if (!line.left(100).trimmed().isEmpty()) {
            const placement::PlaceLine p = placement::readPlaceLine(line);
            // Without a levels function no level count is passed to displayPlace.
            entries << placement::displayPlace(p, levels ? levels(p.cellar, p.rack) : std::nullopt);
        }
    }
    // Sorting ignores case. stable_sort keeps entries that differ only in case in their original
    // order.
    std::stable_sort(entries.begin(), entries.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });

    if (emplacement_uneligne) {
        value += entries.join(QLatin1Char('\n'));
    } else {
        QStringList quoted;
        for (const QString& entry : std::as_const(entries))
            quoted << livreQuotedEntry(entry);
        value += quoted.join(QLatin1Char(','));
    }
    return value;
}

Report livreReport(const FbQuery& query, bool shortReport, const RackLevels& levels) {
    Report report;
    report.title = QStringLiteral("[Titre]");
    report.variables = livreReportVariables(shortReport);
    report.amounts = {{QStringLiteral("QUANTITE"), 0}};

    const QString currency = report.variables.value(QStringLiteral("imp_currency"));
    // The total is summed in whole cents, so rounding does not drift over many rows. The quantity
    // is taken as an integer here but as a double for the row amount.
    qint64 cents = 0;
    for (int r = 0; r < query.recordCount(); ++r) {
        const double quantity = query.valueAt(r, QStringLiteral("QUANTITE")).toDouble();
        cents += priceCents(query.valueAt(r, QStringLiteral("PRIX_ACHAT")).toDouble()) *
                 query.valueAt(r, QStringLiteral("QUANTITE")).toLongLong();
        ReportRow row;
        // The single row amount lines up with the one entry, QUANTITE, in report.amounts.
        row.amounts = {quantity};
        if (shortReport) {
            row.cells = {text(query, r, "COULEUR"),
                         text(query, r, "PAYS"),
                         text(query, r, "REGION"),
                         text(query, r, "APPELLATION"),
                         text(query, r, "MILLESIME"),
                         text(query, r, "QUANTITE"),
                         price(query, r),
                         text(query, r, "DOMAINE")};
        } else {
            // The currency is appended only to a non-empty price, so an unpriced wine shows no
            // lone currency sign.
            const QString cost = price(query, r);
            row.cells = {
                text(query, r, "COULEUR"),
                text(query, r, "PAYS"),
                text(query, r, "REGION"),
                text(query, r, "APPELLATION"),
                text(query, r, "MILLESIME"),
                text(query, r, "QUANTITE"),
                stacked({text(query, r, "DOMAINE"), text(query, r, "PROPRIETAIRE")}),
                stacked({text(query, r, "VOLUME"), text(query, r, "LIEU")}),
                livrePlaceText(query.valueAt(r, QStringLiteral("REMARQUES")),
                               query.valueAt(r, QStringLiteral("PLACE")), levels),
                stacked({cost.isEmpty() ? cost : cost + QLatin1Char(' ') + currency,
                         text(query, r, "ANNEE_CONSO"), text(query, r, "NOTE")}),
            };
        }
        report.rows.push_back(std::move(row));
    }

    const auto right = Qt::AlignRight;
    const auto centre = Qt::AlignHCenter;
    if (shortReport) {
        // Eight columns for the eight short-list cells, in the same order.
        report.columns = {ReportColumn::mm(QStringLiteral("[imp_couleur]"), 18),
                          ReportColumn::mm(QStringLiteral("[imp_pays]"), 20),
                          ReportColumn::mm(QStringLiteral("[imp_region]"), 26),
                          ReportColumn::share(QStringLiteral("[imp_appellation]"), 1),
                          ReportColumn::mm(QStringLiteral("[imp_annee]"), 13, centre),
                          ReportColumn::mm(QStringLiteral("[imp_qte]"), 10, right),
                          ReportColumn::mm(QStringLiteral("[imp_montant]"), 20, right),
                          ReportColumn::share(QStringLiteral("[imp_domaine]"), 1)};
    } else {
        // The detailed list's ten columns are printed landscape in 8-point type. Its last four
        // columns have no caption.
        report.orientation = PageOrientation::Landscape;
        report.fontSize = 8;
        report.columns = {ReportColumn::mm(QStringLiteral("[imp_couleur]"), 18),
                          ReportColumn::mm(QStringLiteral("[imp_pays]"), 20),
                          ReportColumn::mm(QStringLiteral("[imp_region]"), 28),
                          ReportColumn::share(QStringLiteral("[imp_appellation]"), 1.2),
                          ReportColumn::mm(QStringLiteral("[imp_annee]"), 13, centre),
                          ReportColumn::mm(QStringLiteral("[imp_qte]"), 10, right),
                          ReportColumn::share(QString(), 1.2),
                          ReportColumn::mm(QString(), 28),
                          ReportColumn::share(QString(), 1.4),
                          ReportColumn::mm(QString(), 24, right)};
    }
    // [Count] and [Sum:QUANTITE] are left for the report to fill. The cellar value is computed
    // here, for example 1234567 cents printed as "12,345.67".
    report.summary = {QStringLiteral("[imp_total0] [Count]"),
                      QStringLiteral("[imp_total1] [Sum:QUANTITE]"),
                      QStringLiteral("[imp_total2] ") + amount(cents / 100.0) +
                          QStringLiteral(" [imp_currency]")};
    return report;
}
