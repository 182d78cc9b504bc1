/*
 * Builds the printed reports of the purchase and consumption lists from the rows a query holds.
 * Each report takes its caption variables by language, lays out columns fixed in millimetres
 * around an appellation column that takes a share of the rest, and turns each query record into
 * one row of cells, a quantity amount and two detail lines. Then finish adds the shared title, the
 * bottle count summed over QUANTITE and the value total that historyValue computes over every
 * record.
 */
#include "historyreport.h"

#include <QLocale>

#include "base/helpers.h"
#include "base/vocabulary.h"
#include "database/dataset.h"
#include "database/querymodel.h"

namespace {

QString text(const FbQuery& query, int row, const char* field) {
    return QueryModel::displayText(query.valueAt(row, QLatin1String(field)));
}

QString price(const FbQuery& query, int row) {
    return QueryModel::displayText(query.valueAt(row, QStringLiteral("PRIX_ACHAT")), 2);
}

// Two values on one detail line, the empty ones left out.
QString pair(const QString& first, const QString& second) {
    // With one side empty the plain concatenation gives the other alone, and two empties give an
    // empty line; "Domaine A" and "" gives "Domaine A", while both filled gives "Domaine A  –
    // Owner B".
    if (first.isEmpty() || second.isEmpty())
        return first + second;
    return first + QStringLiteral("  \u2013  ") + second;
}

QString memo(const FbQuery& query, int row, const char* field) {
    QString text = query.valueAt(row, QLatin1String(field)).toString().trimmed();
    // Memos read with "\r\n" line ends would otherwise carry a stray carriage return on each line;
    // trimming also drops leading and trailing blank lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

// Read by people: thousands separators whatever the locale's default.
QString amount(double value) {
    QLocale locale;
    // Clearing OmitGroupSeparator forces the separator on: 12345.5 prints as "12,345.50" in an
    // English locale.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', 2);
}

QHash<QString, QString> commonVariables() {
    // The currency is read once and used both alone and inside the price caption, as "Prix (" +
    // currency + ")".
    const QString currency = new_devise();
    return {
        {QStringLiteral("imp_currency"), currency},
        {QStringLiteral("imp_couleur"), byLanguage("Couleur", "Colour")},
        {QStringLiteral("imp_pays"), byLanguage("Pays", "Country")},
        {QStringLiteral("imp_region"), byLanguage("Région", "Region")},
        {QStringLiteral("imp_appellation"), QStringLiteral("Appellation")},
        {QStringLiteral("imp_annee"), byLanguage("Année", "Vintage")},
        {QStringLiteral("imp_qte"), byLanguage("Qté", "Qty")},
        {QStringLiteral("imp_montant"),
         byLanguage("Prix (", "Price (") + currency + QLatin1Char(')')},
        {QStringLiteral("imp_total1"), byLanguage("Nombre de bouteilles :", "Number of bottles :")},
    };
}

void finish(Report& report, const FbQuery& query) {
    report.title = QStringLiteral("[Titre]");
    // The single QUANTITE amount sits at index 0, the position where each row puts its quantity,
    // and the summary's [Sum:QUANTITE] names it.
    report.amounts = {{QStringLiteral("QUANTITE"), 0}};
    // The value total is computed from the query here and written into the text as a number,
    // unlike the bottle count, which goes through the QUANTITE sum.
    report.summary = {QStringLiteral("[imp_total1] [Sum:QUANTITE]"),
                      QStringLiteral("[imp_total2] ") + amount(historyValue(query)) +
                          QStringLiteral(" [imp_currency]")};
    report.documentName = QStringLiteral("[Titre]");
}

} // namespace

double historyValue(const FbQuery& query) {
    PriceTotal total;
    // Each record adds its PRIX_ACHAT and QUANTITE, read as doubles, to the total; an empty query
    // adds nothing.
    for (int r = 0; r < query.recordCount(); ++r)
        total.add(query.valueAt(r, QStringLiteral("PRIX_ACHAT")).toDouble(),
                  query.valueAt(r, QStringLiteral("QUANTITE")).toDouble());
    return total.value();
}

QHash<QString, QString> purchaseReportVariables() {
    QHash<QString, QString> v = commonVariables();
    // "Titre" fills both the report's title and its document name, through the "[Titre]" that
    // finish sets.
    v.insert(QStringLiteral("Titre"),
             byLanguage("Liste des vins achetés", "List of wines purchased"));
    // Captions that only the purchase report's columns and second total use, added to the common
    // ones.
    v.insert(QStringLiteral("imp_dateachat"), byLanguage("Date achat", "Acquired"));
    v.insert(QStringLiteral("imp_total2"),
             byLanguage("Valeur des vins achetés :", "Purchased wines value :"));
    return v;
}

QHash<QString, QString> consumptionReportVariables() {
    QHash<QString, QString> v = commonVariables();
    v.insert(QStringLiteral("Titre"),
             byLanguage("Liste des vins consommés", "List of wines consumed"));
    v.insert(QStringLiteral("imp_volume"), byLanguage("Volume", "Format"));
    v.insert(QStringLiteral("imp_note"), byLanguage("Appréciation", "Opinion"));
    v.insert(QStringLiteral("imp_dateconso"), byLanguage("Date conso.", "Consumed"));
    v.insert(QStringLiteral("imp_total2"),
             byLanguage("Valeur des vins consommés :", "Consumed wines value :"));
    return v;
}

Report purchaseReport(const FbQuery& query) {
    Report report;
    report.variables = purchaseReportVariables();
    const auto right = Qt::AlignRight;
    const auto centre = Qt::AlignHCenter;
    // Seven fixed columns total 134 mm; the appellation takes the remaining width.
    report.columns = {ReportColumn::mm(QStringLiteral("[imp_couleur]"), 18),
                      ReportColumn::mm(QStringLiteral("[imp_pays]"), 20),
                      ReportColumn::mm(QStringLiteral("[imp_region]"), 26),
                      ReportColumn::share(QStringLiteral("[imp_appellation]"), 1),
                      ReportColumn::mm(QStringLiteral("[imp_annee]"), 16, centre),
                      ReportColumn::mm(QStringLiteral("[imp_qte]"), 10, right),
                      ReportColumn::mm(QStringLiteral("[imp_dateachat]"), 24, centre),
                      ReportColumn::mm(QStringLiteral("[imp_montant]"), 20, right)};
    for (int r = 0; r < query.recordCount(); ++r) {
        ReportRow row;
        row.amounts = {query.valueAt(r, QStringLiteral("QUANTITE")).toDouble()};
        // Eight cells, in the order of report.columns, the price last.
        row.cells = {text(query, r, "COULEUR"),    text(query, r, "PAYS"),
                     text(query, r, "REGION"),     text(query, r, "APPELLATION"),
                     text(query, r, "MILLESIME"),  text(query, r, "QUANTITE"),
                     text(query, r, "DATE_ACHAT"), price(query, r)};
        // The first detail line pairs domain and owner, the second place and remark.
        row.details = {pair(text(query, r, "DOMAINE"), text(query, r, "PROPRIETAIRE")),
                       pair(text(query, r, "LIEU"), memo(query, r, "REMARQUE"))};
        report.rows.push_back(std::move(row));
    }
    finish(report, query);
    return report;
}

Report consumptionReport(const FbQuery& query) {
    Report report;
    report.variables = consumptionReportVariables();
    // Landscape holds ten columns, whose fixed widths total 186 mm before the appellation's share.
    report.orientation = PageOrientation::Landscape;
    const auto right = Qt::AlignRight;
    const auto centre = Qt::AlignHCenter;
    report.columns = {ReportColumn::mm(QStringLiteral("[imp_couleur]"), 18),
                      ReportColumn::mm(QStringLiteral("[imp_pays]"), 22),
                      ReportColumn::mm(QStringLiteral("[imp_region]"), 28),
                      ReportColumn::share(QStringLiteral("[imp_appellation]"), 1),
                      ReportColumn::mm(QStringLiteral("[imp_annee]"), 16, centre),
                      ReportColumn::mm(QStringLiteral("[imp_qte]"), 10, right),
                      ReportColumn::mm(QStringLiteral("[imp_dateconso]"), 22, centre),
                      ReportColumn::mm(QStringLiteral("[imp_volume]"), 24),
                      ReportColumn::mm(QStringLiteral("[imp_montant]"), 20, right),
                      ReportColumn::mm(QStringLiteral("[imp_note]"), 26)};
    for (int r = 0; r < query.recordCount(); ++r) {
        ReportRow row;
        row.amounts = {query.valueAt(r, QStringLiteral("QUANTITE")).toDouble()};
        // Ten cells in column order: consumption date and volume come after quantity, and the
        // opinion comes last.
        row.cells = {
            text(query, r, "COULEUR"),     text(query, r, "PAYS"),      text(query, r, "REGION"),
            text(query, r, "APPELLATION"), text(query, r, "MILLESIME"), text(query, r, "QUANTITE"),
            text(query, r, "DATE_CONSO"),  text(query, r, "VOLUME"),    price(query, r),
            text(query, r, "NOTE")};
        row.details = {pair(text(query, r, "DOMAINE"), text(query, r, "PROPRIETAIRE")),
                       pair(text(query, r, "INVITE"), memo(query, r, "REMARQUE_CONSO"))};
        report.rows.push_back(std::move(row));
    }
    finish(report, query);
    return report;
}
