#include "caractlists.h"

#include <algorithm>

#include "base/vocabulary.h"
#include "database/dataset.h"

QList<DishRow> dishRows(const QString& memo) {
    QList<DishRow> rows;
    for (const QString& line : memoLines(memo)) {
        if (!line.isEmpty())
            rows.append({line.left(7), line.mid(8, 30).trimmed()});
    }
    return rows;
}

int dishRank(const QString& type) {
    const QString t = type.trimmed();
    if (t == u"Plats" || t == u"Courses")
        return 2;
    if (t == u"Fromage" || t == u"Cheeses")
        return 3;
    if (t == u"Dessert")
        return 4;
    return 1;
}

int CustomSortProc(const DishRow& a, const DishRow& b) {
    const int ra = dishRank(a.type);
    const int rb = dishRank(b.type);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (a.dish.isEmpty() || b.dish.isEmpty())
        return 0;
    return QString::localeAwareCompare(a.dish, b.dish);
}

void sortDishes(QList<DishRow>& rows) {
    // An insertion sort: with nameless rows tying with everything the comparison is not a
    // strict weak order, which std::sort may not be given.
    for (qsizetype i = 1; i < rows.size(); ++i) {
        DishRow row = rows[i];
        qsizetype j = i;
        while (j > 0 && CustomSortProc(row, rows[j - 1]) < 0) {
            rows[j] = rows[j - 1];
            --j;
        }
        rows[j] = std::move(row);
    }
}

QStringList vintageLines(const QString& millesime) {
    QStringList lines;
    for (const QString& line : memoLines(millesime)) {
        if (!line.isEmpty() && !line.startsWith(u','))
            lines << line.left(4) + u'|' + line.mid(5, 2) + QStringLiteral("/20");
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const QString& a, const QString& b) { return a.left(4) > b.left(4); });
    return lines;
}

int vintageLineOf(const QStringList& lines, const QString& year) {
    if (year.isEmpty())
        return -1;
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
