/*
 * Turns an appellation's vintage ratings into the lines of the characteristics window's list,
 * finds which line a given year selects, and gathers the texts the printed sheet substitutes for
 * its report variables; the sheet takes the same "year|rating/20" lines the list shows.
 */
#include "caractlists.h"

#include <algorithm>

#include "base/vocabulary.h"

QStringList vintageLines(const QString& millesime) {
    QStringList lines;
    for (const VintageRating& rating : vintageRatings(millesime))
        lines << rating.year + u'|' + rating.rating + QStringLiteral("/20");
    // The sort compares only the four-character year, as strings, and is stable, so "2015|17/20"
    // comes before "2009|15/20" and lines of the same year keep the order vintageRatings gave
    // them.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const QString& a, const QString& b) { return a.left(4) > b.left(4); });
    return lines;
}

int vintageLineOf(const QStringList& lines, const QString& year) {
    if (year.isEmpty())
        return -1;
    // Scanning from the end makes the last line of a repeated year the one selected.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (lines[i].left(4) == year)
            return int(i);
    }
    return -1;
}

QHash<QString, QString> caractReportVariables(const CaractSheet& sheet) {
    QStringList dishes;
    for (const DishRow& row : sheet.dishes)
        dishes << row.type + QStringLiteral(" : ") + row.dish;
    QStringList vintages;
    // mid(5, 5) skips "year|" and keeps the rating, so "2015|17/20" prints as "2015 : 17/20".
    for (const QString& line : sheet.vintages)
        vintages << line.left(4) + QStringLiteral(" : ") + line.mid(5, 5);
    return {
        {QStringLiteral("Titre"),
         sheet.appellation.trimmed() + QStringLiteral(" - ") + sheet.couleur},
        {QStringLiteral("imp_temp"), byLanguage(QStringLiteral("Température de service : "),
                                                QStringLiteral("Serving temperature : ")) +
                                         sheet.temperature},
        {QStringLiteral("imp_garde"),
         byLanguage(QStringLiteral("Période de garde : "), QStringLiteral("Aging : ")) +
             sheet.garde},
        {QStringLiteral("imp_plat"),
         byLanguage(QStringLiteral("Plats :"), QStringLiteral("Dishes :"))},
        {QStringLiteral("imp_annee"),
         byLanguage(QStringLiteral("Millésimes"), QStringLiteral("Vintages :"))},
        {QStringLiteral("imp_listplat"), dishes.join(u'\n')},
        {QStringLiteral("imp_listannee"), vintages.join(u'\n')},
    };
}
