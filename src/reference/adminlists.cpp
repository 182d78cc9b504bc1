#include "adminlists.h"

#include <QCollator>
#include <QSet>
#include <algorithm>

namespace {

const QCollator& displayCollator() {
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

} // namespace

void sortForDisplay(QStringList& texts) {
    std::sort(texts.begin(), texts.end(), [](const QString& a, const QString& b) {
        return displayCollator().compare(a, b) < 0;
    });
}

int displayPosition(const QStringList& sorted, const QString& text) {
    const auto at = std::lower_bound(
        sorted.begin(), sorted.end(), text,
        [](const QString& a, const QString& b) { return displayCollator().compare(a, b) < 0; });
    return int(at - sorted.begin());
}

QStringList filteredNames(const QList<AdminRow>& rows, const QString& pays, const QString& region,
                          const QString& couleur) {
    QSet<QString> seen;
    QStringList names;
    for (const AdminRow& row : rows) {
        if ((!pays.isEmpty() && row.pays != pays) || (!region.isEmpty() && row.region != region) ||
            (!couleur.isEmpty() && row.couleur != couleur))
            continue;
        if (!seen.contains(row.appellation)) {
            seen.insert(row.appellation);
            names << row.appellation;
        }
    }
    sortForDisplay(names);
    return names;
}

void DishSuggestions::addMemo(const QString& memo) {
    for (const DishRow& dish : dishRows(memo)) {
        const int kind = dishKindOf(dish.type);
        if (kind >= 0 && !dish.dish.isEmpty() && !kinds[size_t(kind)].contains(dish.dish))
            kinds[size_t(kind)] << dish.dish;
    }
}

void DishSuggestions::finish() {
    for (QStringList& list : kinds)
        sortForDisplay(list);
}

QStringList regionsForCountry(const QStringList& regions, const QList<AdminRow>& rows,
                              const QString& pays) {
    QStringList kept;
    for (const QString& region : regions) {
        const auto first = std::find_if(rows.begin(), rows.end(),
                                        [&](const AdminRow& row) { return row.region == region; });
        if (first == rows.end() || first->pays == pays)
            kept << region;
    }
    return kept;
}

int vintageRatingRefusal(const QString& year, const QString& rating,
                         const QList<VintageRating>& listed) {
    const QString y = year.trimmed();
    const QString r = rating.trimmed();
    if (y.isEmpty())
        return 22;
    if (y.size() != 4)
        return 29;
    if (r.isEmpty())
        return 28;
    if (r.toInt() > 20)
        return 27;
    for (const VintageRating& v : listed) {
        if (v.year == y)
            return 26;
    }
    return 0;
}
