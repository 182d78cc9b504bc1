/*
 * Orders names as the window shows them, and works out the filter, suggestion, region and rating
 * results from rows already read. displayOrder is the one sorter: sortForDisplay, rankNames and,
 * through sortForDisplay, DishSuggestions::finish all use it, while displayPosition searches a
 * list sorted with the same collator. rankNames sorts each distinct appellation once, so
 * filteredNames only marks ranks and reads them back in order. DishSuggestions gathers names
 * through addMemo, and its lists are in display order only after finish runs once all memos are
 * in.
 */
#include "adminlists.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <array>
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
    // The locale is compared on every call, so a change of the default locale takes effect at the
    // next sort or search; the static collator is rebuilt in place.
    if (collator.locale() != QLocale()) {
        collator = QCollator();
        collator.setCaseSensitivity(Qt::CaseInsensitive);
    }
    return collator;
}

// The text with each character folded as the C locale's collator folds it to leave letter case
// aside; none for a text with characters beyond the first plane, compared otherwise.
std::optional<QString> foldedForC(const QString& text) {
    // The first page of characters, which names are written in, folded once.
    static const std::array<char16_t, 256> latin1 = [] {
        // Only the 256 code points below 256 are folded ahead of time; any other character is
        // folded each time it is met.
        std::array<char16_t, 256> folded{};
        for (char32_t u = 0; u < 256; ++u)
            folded[u] = char16_t(QChar::toCaseFolded(u));
        return folded;
    }();
    // The result keeps the input's length, one unit per unit, so out[i] always matches text[i].
    QString folded(text.size(), Qt::Uninitialized);
    QChar* out = folded.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 256) {
            out[i] = QChar(latin1[u]);
            continue;
        }
        // A surrogate is half of a character beyond the first plane; returning none sends the
        // whole list to the collator instead.
        if (QChar::isSurrogate(u))
            return std::nullopt;
        out[i] = QChar(char16_t(QChar::toCaseFolded(char32_t(u))));
    }
    return folded;
}

// The order in which the texts are shown: the index of each text, first shown first.
std::vector<qsizetype> displayOrder(const QStringList& texts) {
    // One key per text rather than a collation per comparison: a list of thousands of names is
    // sorted in a fraction of the time, in the same order. The C locale's collator compares
    // code points of folded letters, which its collation keys would not do.
    const QCollator& collator = displayCollator();
    std::vector<qsizetype> order;
    order.reserve(size_t(texts.size()));
    // C locale: the keys are folded texts compared by code unit. For example, "abc" and "ABD" fold
    // to "abc" and "abd", so "abc" comes first.
    if (collator.locale().language() == QLocale::C) {
        std::vector<std::pair<QString, qsizetype>> folded;
        folded.reserve(size_t(texts.size()));
        for (qsizetype i = 0; i < texts.size(); ++i) {
            std::optional<QString> key = foldedForC(texts[i]);
            // A single text with a surrogate sends the whole list to a collation per comparison,
            // so all texts follow one rule; keys already folded are dropped.
            if (!key) {
                for (qsizetype j = 0; j < texts.size(); ++j)
                    order.push_back(j);
                std::stable_sort(order.begin(), order.end(),
                                 [&collator, &texts](qsizetype a, qsizetype b) {
                                     return collator.compare(texts[a], texts[b]) < 0;
                                 });
                return order;
            }
            folded.emplace_back(std::move(*key), i);
        }
        // Stable, so texts with equal keys, such as "Rouge" and "rouge", keep their input order.
        std::stable_sort(folded.begin(), folded.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& key : folded)
            order.push_back(key.second);
    } else {
        // Other locales: one collation key per text, and the keys compare as the collator compares
        // the texts.
        std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
        keys.reserve(size_t(texts.size()));
        for (qsizetype i = 0; i < texts.size(); ++i)
            keys.emplace_back(collator.sortKey(texts[i]), i);
        std::stable_sort(keys.begin(), keys.end(),
                         [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
        for (const auto& key : keys)
            order.push_back(key.second);
    }
    return order;
}

} // namespace

// Duplicates each keep their own place, and texts equal to the collator stay in input order.
void sortForDisplay(QStringList& texts) {
    QStringList sorted;
    sorted.reserve(texts.size());
    for (const qsizetype i : displayOrder(texts))
        sorted << texts[i];
    texts = std::move(sorted);
}

// Binary search with the current collator, so `sorted` must already be in display order under it.
// An equal entry gives the position of the first one; for example, "beaujolais" in
// {"Alsace","Bordeaux"} gives 1.
int displayPosition(const QStringList& sorted, const QString& text) {
    const auto at = std::lower_bound(
        sorted.begin(), sorted.end(), text,
        [](const QString& a, const QString& b) { return displayCollator().compare(a, b) < 0; });
    return int(at - sorted.begin());
}

RankedNames rankNames(const QList<AdminRow>& rows) {
    QHash<QString, int> firstSeen;
    firstSeen.reserve(rows.size());
    QStringList distinct;
    std::vector<int> distinctOfRow;
    distinctOfRow.reserve(size_t(rows.size()));
    // Maps each row to its name's index among the distinct names in first-seen order; for example,
    // rows A, B, A give distinct {A,B} and distinctOfRow {0,1,0}.
    for (const AdminRow& row : rows) {
        auto known = firstSeen.constFind(row.appellation);
        if (known == firstSeen.constEnd()) {
            known = firstSeen.insert(row.appellation, int(distinct.size()));
            distinct << row.appellation;
        }
        distinctOfRow.push_back(known.value());
    }
    RankedNames names;
    names.sorted.reserve(distinct.size());
    std::vector<int> rankOfDistinct(size_t(distinct.size()));
    // Turns each distinct index into its rank in display order. With distinct {"Pomerol","Alsace"}
    // the ranks are {1,0}, so rows Pomerol, Alsace, Pomerol get rankOfRow {1,0,1}.
    for (const qsizetype i : displayOrder(distinct)) {
        rankOfDistinct[size_t(i)] = int(names.sorted.size());
        names.sorted << distinct[i];
    }
    names.rankOfRow.reserve(rows.size());
    for (const int d : distinctOfRow)
        names.rankOfRow << rankOfDistinct[size_t(d)];
    return names;
}

QStringList filteredNames(const QList<AdminRow>& rows, const RankedNames& names,
                          const QString& pays, const QString& region, const QString& couleur) {
    // One flag per sorted name, indexed through rankOfRow, which must hold one rank per row. A
    // name shared by several passing rows is picked once, and reading the flags in rank order
    // gives sorted output with no new sort.
    std::vector<bool> shown(size_t(names.sorted.size()), false);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const AdminRow& row = rows[i];
        // Filters compare exactly, letter case included, and a row must match every non-empty
        // filter.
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
        // A negative kind and an empty name are skipped. seen_ keeps only the first occurrence of
        // a name within its kind, and the lists grow in memo order until finish sorts them.
        if (kind >= 0 && !dish.dish.isEmpty() && !seen_[size_t(kind)].contains(dish.dish)) {
            seen_[size_t(kind)].insert(dish.dish);
            kinds[size_t(kind)] << dish.dish;
        }
    }
}

// Run after the last addMemo; names added later are appended unsorted.
void DishSuggestions::finish() {
    for (QStringList& list : kinds)
        sortForDisplay(list);
}

QStringList regionsForCountry(const QStringList& regions, const QList<AdminRow>& rows,
                              const QString& pays) {
    QStringList kept;
    for (const QString& region : regions) {
        // Only the earliest row in `rows` with this region decides, so a region found under two
        // countries is offered only for the country of that earlier row.
        const auto first = std::find_if(rows.begin(), rows.end(),
                                        [&](const AdminRow& row) { return row.region == region; });
        if (first == rows.end() || first->pays == pays)
            kept << region;
    }
    return kept;
}

// The checks run in a fixed order and the first refusal wins: for example, year "19" with an empty
// rating gives 29, not 28.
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
    // toInt gives 0 for a text that is not a number, so a rating such as "abc" or "-5" passes this
    // check.
    if (r.toInt() > 20)
        return 27;
    for (const VintageRating& v : listed) {
        // Only the new year is trimmed; it must equal the listed year text exactly.
        if (v.year == y)
            return 26;
    }
    return 0;
}
