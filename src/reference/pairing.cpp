/*
 * Reads appellation rows with their dishes and the cellar's wines, picks the rows paired with one
 * dish, and lays them out as a printed report. readPairingRows gives the rows that pairingLines
 * searches. readCellarWines gives the keys pairingLines checks when a cellar set is passed, and
 * both sides build their keys with cellarWineKey so they match. pairingReport keeps the lines in
 * the order pairingLines gave them.
 */
#include "pairing.h"

#include <QCollator>
#include <algorithm>

#include "database/Udata.h"

QString PairingLine::text() const {
    // The sort compares this joined text, so lines order by colour first, then by country, region
    // and appellation.
    return couleur + u'|' + pays + u'|' + region + u'|' + appellation;
}

QList<PairingRow> readPairingRows(TDatamodule1& module, bool english) {
    FbQuery query(module);
    // english picks the _US temperature and dish columns; otherwise the _FR ones are read.
    query.setSql(english ? QStringLiteral("select COULEUR,PAYS,REGION,APPELLATION,TEMPERATURE_US,"
                                          "METS_US from VTRO_APPELLATION order by CLE")
                         : QStringLiteral("select COULEUR,PAYS,REGION,APPELLATION,TEMPERATURE_FR,"
                                          "METS_FR from VTRO_APPELLATION order by CLE"));
    query.open();
    QList<PairingRow> rows;
    rows.reserve(query.recordCount());
    for (int r = 0; r < query.recordCount(); ++r) {
        // The four names are trimmed so their keys match the trimmed cellar keys. The temperature
        // is kept as read, and the report trims it.
        rows.append(
            {query.valueAt(r, 0).toString().trimmed(), query.valueAt(r, 1).toString().trimmed(),
             query.valueAt(r, 2).toString().trimmed(), query.valueAt(r, 3).toString().trimmed(),
             query.valueAt(r, 4).toString(), dishRows(query.valueAt(r, 5).toString())});
    }
    return rows;
}

QString cellarWineKey(const QString& pays, const QString& region, const QString& appellation,
                      const QString& couleur) {
    // A unit separator between the trimmed names keeps the parts apart, so "A"+"BC" and "AB"+"C"
    // give different keys.
    return pays.trimmed() + QChar(0x1f) + region.trimmed() + QChar(0x1f) + appellation.trimmed() +
           QChar(0x1f) + couleur.trimmed();
}

QSet<QString> readCellarWines(TDatamodule1& module) {
    FbQuery query(module);
    query.setSql(QStringLiteral("select distinct PAYS,REGION,APPELLATION,COULEUR from VTRO_CAVE"));
    query.open();
    QSet<QString> keys;
    for (int r = 0; r < query.recordCount(); ++r) {
        keys.insert(cellarWineKey(query.valueAt(r, 0).toString(), query.valueAt(r, 1).toString(),
                                  query.valueAt(r, 2).toString(), query.valueAt(r, 3).toString()));
    }
    return keys;
}

QList<PairingLine> pairingLines(const QList<PairingRow>& rows, const QString& dish,
                                const QSet<QString>* cellar) {
    QList<PairingLine> lines;
    for (const PairingRow& row : rows) {
        // A row that names the dish twice gives two lines.
        for (const DishRow& d : row.dishes) {
            // Names compare exactly, letter case included; the type does not matter.
            if (d.dish != dish)
                continue;
            // A null cellar lets every row pass; with a set, a row passes only if its four names
            // match a cellar wine.
            if (cellar && !cellar->contains(
                              cellarWineKey(row.pays, row.region, row.appellation, row.couleur)))
                continue;
            lines.append({row.couleur, row.pays, row.region, row.appellation, row.temperature});
        }
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Stable, so lines whose texts differ only in letter case keep their row order.
    std::stable_sort(lines.begin(), lines.end(), [&](const PairingLine& a, const PairingLine& b) {
        return collator.compare(a.text(), b.text()) < 0;
    });
    return lines;
}

Report pairingReport(const QString& dish, const QList<PairingLine>& lines, bool english) {
    Report report;
    // The texts travel as variables: a dish named like a variable prints as typed.
    report.title = QStringLiteral("[Titre]");
    report.pageHeader = QStringLiteral("[imp_plat]");
    report.variables.insert(QStringLiteral("Titre"), english
                                                         ? QStringLiteral("Pairing dishes/wines")
                                                         : QStringLiteral("Mariage plats/vins"));
    report.variables.insert(QStringLiteral("imp_plat"),
                            (english ? QStringLiteral("Dish : ") : QStringLiteral("Plat : ")) +
                                dish.trimmed());
    report.documentName =
        english ? QStringLiteral("Pairing dishes-wines") : QStringLiteral("Mariage plats-vins");
    // Width shares of the page, with the appellation widest: 2.4 of the 6.4 in all.
    report.columns = {
        ReportColumn::share(english ? QStringLiteral("Colour") : QStringLiteral("Couleur"), 1.0),
        ReportColumn::share(english ? QStringLiteral("Country") : QStringLiteral("Pays"), 1.4),
        ReportColumn::share(english ? QStringLiteral("Region") : QStringLiteral("Région"), 1.6),
        ReportColumn::share(QStringLiteral("Appellation"), 2.4)};
    const QString temperatureLabel =
        english ? QStringLiteral("Temperature : ") : QStringLiteral("Température : ");
    for (const PairingLine& line : lines) {
        ReportRow row;
        row.cells = {line.couleur, line.pays, line.region, line.appellation};
        // The serving temperature under the wine's names.
        if (!line.temperature.trimmed().isEmpty())
            row.cells[3] += u'\n' + temperatureLabel + line.temperature.trimmed();
        report.rows.push_back(row);
    }
    return report;
}
