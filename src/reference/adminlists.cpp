#include "adminlists.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <optional>
#include <vector>

namespace {

// The default locale's collator, letter case aside; made again when the default locale changes.
const QCollator& displayCollator() {
    static QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    if (collator.locale() != QLocale()) {
        collator = QCollator();
        collator.setCaseSensitivity(Qt::CaseInsensitive);
    }
    return collator;
}

// The text with each character folded as the C locale's collator folds it to leave letter case
// aside; none for a text with characters beyond the first plane, compared otherwise.
std::optional<QString> foldedForC(const QString& text) {
    QString folded(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (QChar::isSurrogate(u))
            return std::nullopt;
        folded[i] = QChar(char16_t(QChar::toCaseFolded(char32_t(u))));
    }
    return folded;
}

} // namespace

void sortForDisplay(QStringList& texts) {
    // One key per text rather than a collation per comparison: a list of thousands of names is
    // sorted in a fraction of the time, in the same order. The C locale's collator compares
    // code points of folded letters, which its collation keys would not do.
    const QCollator& collator = displayCollator();
    std::vector<std::pair<QString, qsizetype>> folded;
    std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
    if (collator.locale().language() == QLocale::C) {
        folded.reserve(size_t(texts.size()));
        for (qsizetype i = 0; i < texts.size(); ++i) {
            std::optional<QString> key = foldedForC(texts[i]);
            if (!key) {
                std::stable_sort(texts.begin(), texts.end(),
                                 [&collator](const QString& a, const QString& b) {
                                     return collator.compare(a, b) < 0;
                                 });
                return;
            }
            folded.emplace_back(std::move(*key), i);
        }
        std::stable_sort(folded.begin(), folded.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    } else {
        keys.reserve(size_t(texts.size()));
        for (qsizetype i = 0; i < texts.size(); ++i)
            keys.emplace_back(collator.sortKey(texts[i]), i);
        std::stable_sort(keys.begin(), keys.end(),
                         [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    }
    QStringList sorted;
    sorted.reserve(texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i)
        sorted << texts[folded.empty() ? keys[size_t(i)].second : folded[size_t(i)].second];
    texts = std::move(sorted);
}

int displayPosition(const QStringList& sorted, const QString& text) {
    const auto at = std::lower_bound(
        sorted.begin(), sorted.end(), text,
        [](const QString& a, const QString& b) { return displayCollator().compare(a, b) < 0; });
    return int(at - sorted.begin());
}

RankedNames rankNames(const QList<AdminRow>& rows) {
    QHash<QString, int> firstSeen;
    QStringList distinct;
    for (const AdminRow& row : rows) {
        if (!firstSeen.contains(row.appellation)) {
            firstSeen.insert(row.appellation, int(distinct.size()));
            distinct << row.appellation;
        }
    }
    RankedNames names;
    names.sorted = distinct;
    sortForDisplay(names.sorted);
    QList<int> rankOfDistinct(distinct.size());
    for (qsizetype i = 0; i < names.sorted.size(); ++i)
        rankOfDistinct[firstSeen.value(names.sorted[i])] = int(i);
    names.rankOfRow.reserve(rows.size());
    for (const AdminRow& row : rows)
        names.rankOfRow << rankOfDistinct[firstSeen.value(row.appellation)];
    return names;
}

QStringList filteredNames(const QList<AdminRow>& rows, const RankedNames& names,
                          const QString& pays, const QString& region, const QString& couleur) {
    std::vector<bool> shown(size_t(names.sorted.size()), false);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const AdminRow& row = rows[i];
        if ((!pays.isEmpty() && row.pays != pays) || (!region.isEmpty() && row.region != region) ||
            (!couleur.isEmpty() && row.couleur != couleur))
            continue;
        shown[size_t(names.rankOfRow[i])] = true;
    }
    QStringList picked;
    for (qsizetype i = 0; i < names.sorted.size(); ++i) {
        if (shown[size_t(i)])
            picked << names.sorted[i];
    }
    return picked;
}

void DishSuggestions::addMemo(const QString& memo) {
    for (const DishRow& dish : dishRows(memo)) {
        const int kind = dishKindOf(dish.type);
        if (kind >= 0 && !dish.dish.isEmpty() && !seen_[size_t(kind)].contains(dish.dish)) {
            seen_[size_t(kind)].insert(dish.dish);
            kinds[size_t(kind)] << dish.dish;
        }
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
