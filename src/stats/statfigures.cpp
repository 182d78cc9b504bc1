/*
 * Builds the statistics window's figures from one grouped query over VTRO_CAVE. statQuery gives
 * the select, group-by and order-by parts for an axis. statGroups folds the query's rows into one
 * StatGroup for each run of equal axis values, and statTotals, pieSlices and statReport all read
 * those same groups. Money travels as cent sums in PriceTotal, so rows, groups and totals add the
 * same cents. The grouping holds only if rows arrive in the order statQuery's third part asks for.
 */
#include "statfigures.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "base/helpers.h"
#include "database/dataset.h"

namespace {

// The two grouped columns of one axis: the axis column, and the column that splits each axis value
// into detail rows.
struct AxisColumns {
    const char* axis;
    const char* second;
};

// Indexed by StatAxis. The second column is the region on the colour axis and the colour on every
// other axis, matching statColumnTitle's column 1.
constexpr AxisColumns axisColumns[statAxisCount] = {{"COULEUR", "REGION"},
                                                    {"PAYS", "COULEUR"},
                                                    {"REGION", "COULEUR"},
                                                    {"MILLESIME", "COULEUR"},
                                                    {"ANNEE_CONSO", "COULEUR"}};

// Each wine's value is its price rounded to whole cents (half away from zero) times its bottles,
// added in double precision: whole numbers, exact far beyond any cellar's value, and no price a
// price holds (single precision, up to about 3.4e38) overflows it. A fixed-point sum, or the
// engine's ROUND, works in 64-bit integers and fails from about 1e17.
const char* const valueSum =
    "sum(SIGN(PRIX_ACHAT)*FLOOR(ABS(PRIX_ACHAT*100)+0.5)*QUANTITE) as MONT_CENTS";

} // namespace

// An axis outside 0..statAxisCount-1 is clamped, so 7 gives the ready-year query and -1 the colour
// query. COL1 is cast to text so that every axis, numeric vintages included, yields a string
// label.
QStringList statQuery(int axis) {
    const AxisColumns c = axisColumns[std::clamp(axis, 0, statAxisCount - 1)];
    const QString a = QString::fromLatin1(c.axis);
    const QString b = QString::fromLatin1(c.second);
    // The pie's slices are the sums of each axis value's rows: one pass over the cellar gives
    // the grid and the pie, which therefore always agree.
    return {QStringLiteral("select CAST(%1 AS CHAR(50)) as COL1,%2 as COL2,Count(*) as CPT,"
                           "sum(QUANTITE) as QTE,%3 from VTRO_CAVE")
                .arg(a, b, QLatin1String(valueSum)),
            QStringLiteral("group by %1,%2").arg(a, b),
            // The rows of one axis value follow each other: the grid's groups and the printed
            // sub-totals never split.
            QStringLiteral("order by %1,%2").arg(a, b)};
}

// Makes one pass and opens a new group whenever the NULL flag or the trimmed label differs from
// the previous row's. A label that comes back after another one would open a second group, so this
// depends on statQuery's order by.
QList<StatGroup> statGroups(const FbQuery& grid) {
    QList<StatGroup> groups;
    for (int r = 0; r < grid.recordCount(); ++r) {
        const QVariant v = grid.valueAt(r, QStringLiteral("COL1"));
        // An invalid variant counts as NULL too. A NULL group's label stays a null QString and a
        // blank value gives an empty one, so only isNull tells them apart.
        const bool isNull = !v.isValid() || v.isNull();
        const QString label = isNull ? QString() : v.toString().trimmed();
        if (groups.isEmpty() || groups.back().isNull != isNull || groups.back().label != label)
            groups.append({label, isNull, {}, 0, 0, 0, {}});
        StatGroup& g = groups.back();
        StatRow row;
        row.col2 = grid.valueAt(r, QStringLiteral("COL2")).toString().trimmed();
        row.wines = grid.valueAt(r, QStringLiteral("CPT")).toInt();
        row.bottles = grid.valueAt(r, QStringLiteral("QTE")).toDouble();
        // MONT_CENTS stays in cents so that the group's PriceTotal adds cents and converts once.
        // g.value is refreshed after every row, so it holds the whole group's value once the
        // group's last row is read.
        const double cents = grid.valueAt(r, QStringLiteral("MONT_CENTS")).toDouble();
        row.value = PriceTotal::fromCents(cents).value();
        g.rows.append(row);
        g.wines += row.wines;
        g.bottles += row.bottles;
        g.total.addCents(cents);
        g.value = g.total.value();
    }
    return groups;
}

// Adds the groups' cent totals rather than their rounded values, so the grand total is the sum of
// every row's cents.
StatTotals statTotals(const QList<StatGroup>& groups) {
    StatTotals t;
    PriceTotal value;
    for (const StatGroup& g : groups) {
        t.wines += g.wines;
        t.bottles += g.bottles;
        value.add(g.total);
    }
    t.value = value.value();
    return t;
}

// Example with threshold 10 and groups of 50, 4, 3 and 0 bottles: 50 becomes its own slice, 4 and
// 3 gather into one slice of 7, and 0 is dropped. The gathered slice always comes last.
QList<PieSlice> pieSlices(const QList<StatGroup>& groups, double threshold,
                          const QString& otherLabel) {
    QList<PieSlice> slices;
    double gathered = 0;
    bool anyGathered = false;
    for (const StatGroup& g : groups) {
        if (g.bottles <= 0)
            continue;
        if (g.bottles < threshold) {
            gathered += g.bottles;
            anyGathered = true;
            continue;
        }
        slices.append({g.label, g.bottles, false});
    }
    // The gathered slice appears only if some group fell under the threshold, so there is never an
    // empty one.
    if (anyGathered)
        slices.append({otherLabel, gathered, true});
    return slices;
}

// Matches the trimmed label exactly, case included, so "rouge" gets the invalid colour.
QColor colourOfSlice(const QString& label) {
    const QString l = label.trimmed();
    if (l == u"Blanc" || l == u"White")
        return Qt::white;
    if (l == u"Rouge" || l == u"Red")
        return Qt::red;
    if (l == u"Rosé" || l == u"Rose")
        return QColor(255, 128, 128);
    return QColor();
}

// Results are whole numbers. 23 bottles of 25 gives "92 %" with percentages and "23" without. A
// total of zero or less gives "0 %" instead of dividing.
QString sliceText(double bottles, double total, bool percentages) {
    const QLocale locale;
    if (!percentages)
        return locale.toString(qlonglong(std::llround(bottles)));
    const double share = total > 0 ? 100.0 * bottles / total : 0.0;
    return QString::number(std::lround(share)) + QStringLiteral(" %");
}

QString statChartTitle(int axis, bool english) {
    static const char* const fr[] = {"Statistiques par couleur", "Statistiques par pays",
                                     "Statistiques par région", "Statistiques par millésime",
                                     "Statistiques par apogée"};
    static const char* const en[] = {"Statistics per colour", "Statistics per country",
                                     "Statistics per region", "Statistics per vintage",
                                     "Statistics per ready year"};
    const int a = std::clamp(axis, 0, statAxisCount - 1);
    return QString::fromUtf8(english ? en[a] : fr[a]);
}

// Column 1 names the axis's second column. Any other column number, not only 0, gets the axis
// title.
QString statColumnTitle(int axis, int column, bool english) {
    static const char* const fr[] = {"Couleur", "Pays", "Région", "Millésime", "Apogée"};
    static const char* const en[] = {"Colour", "Country", "Region", "Vintage", "Ready year"};
    const int a = std::clamp(axis, 0, statAxisCount - 1);
    if (column == 1) {
        if (a == statColour)
            return english ? QStringLiteral("Region") : QStringLiteral("Région");
        return english ? QStringLiteral("Colour") : QStringLiteral("Couleur");
    }
    return QString::fromUtf8(english ? en[a] : fr[a]);
}

QString moneyText(double value) {
    return QLocale().toString(value, 'f', 2);
}

Report statReport(const QList<StatGroup>& groups, int axis, bool english, const QString& currency) {
    Report report;
    const auto tr = [english](const char* fr, const char* en) {
        return QString::fromUtf8(english ? en : fr);
    };
    report.variables = {
        {QStringLiteral("titre"),
         tr("Statistiques sur le livre de cave", "Statistics on cellar book")},
        {QStringLiteral("imp_tbouteille"), tr("Bouteilles", "Bottles")},
        {QStringLiteral("imp_tvin"), tr("Vins", "Wines")},
        {QStringLiteral("imp_tmontant"), tr("Montant (", "Value (") + currency + u')'},
        {QStringLiteral("imp_tsoustotal"), tr("Sous Total :", "Sub Total :")},
        {QStringLiteral("imp_ttotal"), QStringLiteral("Total :")},
        {QStringLiteral("imp_dev"), currency},
    };
    report.title = QStringLiteral("[titre]");
    report.documentName = tr("Statistiques", "Statistics");
    report.columns = {
        ReportColumn::share(statColumnTitle(axis, 0, english), 1.6),
        ReportColumn::share(statColumnTitle(axis, 1, english), 1.6),
        ReportColumn::mm(report.variables.value("imp_tvin"), 18, Qt::AlignRight),
        ReportColumn::mm(report.variables.value("imp_tbouteille"), 24, Qt::AlignRight),
        ReportColumn::mm(report.variables.value("imp_tmontant"), 34, Qt::AlignRight)};
    // These names are the ones the [Sum:…] and [GroupSum:…] cells below refer to. Their order
    // matches each row's amounts: wines, bottles, value.
    report.amounts = {
        {QStringLiteral("cpt"), 0}, {QStringLiteral("qte"), 0}, {QStringLiteral("mont"), 2}};
    const QLocale locale;
    for (const StatGroup& g : groups) {
        for (const StatRow& r : g.rows) {
            ReportRow row;
            row.cells = {g.label, r.col2, locale.toString(r.wines),
                         locale.toString(qlonglong(std::llround(r.bottles))), moneyText(r.value)};
            row.amounts = {double(r.wines), r.bottles, r.value};
            report.rows.push_back(row);
        }
    }
    // Groups are told apart by the axis value and by being NULL (a sixth cell, not printed).
    size_t index = 0;
    // Walks the groups in the same order as the first loop, so index reaches exactly the report
    // row made for each detail row.
    for (const StatGroup& g : groups) {
        for (qsizetype i = 0; i < g.rows.size(); ++i)
            report.rows[index++].cells.append(g.isNull ? QStringLiteral("null") : QString());
    }
    // A NULL group keys as "null|" and an empty label as "|", so the two groups stay apart
    // although both print an empty label.
    report.groupKey = [](const ReportRow& row) {
        return row.cells.value(5) + u'|' + row.cells.value(0);
    };
    report.groupLabel = [](const ReportRow& row) { return row.cells.value(0); };
    // The group's heading, its sub-total and the totals stand under the columns they add up;
    // the value column's title names the currency.
    report.groupHeaderCells = {QStringLiteral("[Group]"), QString(), QString(),
                               QStringLiteral("[GroupSum:qte]"), QStringLiteral("[GroupSum:mont]")};
    report.groupFooterCells = {QStringLiteral("[imp_tsoustotal]"), QString(),
                               QStringLiteral("[GroupSum:cpt]"), QStringLiteral("[GroupSum:qte]"),
                               QStringLiteral("[GroupSum:mont]")};
    // Per the header, a group of one row gets no sub-total line, because its heading already shows
    // its bottles and value.
    report.groupFooterMinimumRows = 2;
    report.summaryCells = {QStringLiteral("[imp_ttotal]"), QString(), QStringLiteral("[Sum:cpt]"),
                           QStringLiteral("[Sum:qte]"), QStringLiteral("[Sum:mont]")};
    return report;
}
