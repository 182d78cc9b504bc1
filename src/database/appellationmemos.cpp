/*
 * Reads, writes and merges two kinds of memo kept per appellation: dish pairings, as lines of a
 * type and a dish name, and vintage ratings, as lines of a year and a two-digit rating. Lines are
 * read with forEachMemoLine, empty lines are dropped, and memos are written back with every line
 * ended by CR LF. The merge functions keep everything the user wrote and add only the reference
 * lines the user lacks. A merge that adds nothing returns the user's memo text untouched.
 */
#include "appellationmemos.h"

#include <QSet>

#include <algorithm>

#include "base/helpers.h"
#include "dataset.h"

namespace {

// Every written line ends with CR LF, including the last one.
const QString crlf = QStringLiteral("\r\n");

// The memo's non-empty lines, as written.
QStringList nonEmptyLines(const QString& memo) {
    QStringList lines;
    forEachMemoLine(memo, [&](QStringView line) {
        if (!line.isEmpty())
            lines << line.toString();
    });
    return lines;
}

// The lines (QString or QStringView), each ended by CR LF, in one allocation.
template <typename Lines> QString joinLines(const Lines& lines) {
    qsizetype size = 0;
    for (const auto& line : lines)
        size += line.size() + crlf.size();
    QString memo;
    memo.reserve(size);
    for (const auto& line : lines) {
        memo += line;
        memo += crlf;
    }
    return memo;
}

DishRow parseDishLine(const QString& line) {
    // The type is the first seven characters and the eighth is skipped as the separator. The dish
    // is at most 30 characters from the ninth, trimmed. "Plats  :Boeuf" gives "Plats  " and
    // "Boeuf".
    return {line.left(7), line.mid(8, 30).trimmed()};
}

} // namespace

QString dishTypeWord(int kind, bool english) {
    switch (kind) {
    case dishMain:
        return english ? QStringLiteral("Courses") : QStringLiteral("Plats");
    case dishCheese:
        return english ? QStringLiteral("Cheeses") : QStringLiteral("Fromage");
    case dishDessert:
        return QStringLiteral("Dessert");
    default:
        // Any unknown kind gets the starter word.
        return english ? QStringLiteral("Starter") : QStringLiteral("Entrées");
    }
}

int dishKindOf(const QString& storedType) {
    // The stored types are compared as written, so the French main-course word matches only with
    // its two padding spaces. An unknown type gives -1.
    if (storedType == u"Entrées" || storedType == u"Starter")
        return dishStarter;
    if (storedType == u"Plats  " || storedType == u"Courses")
        return dishMain;
    if (storedType == u"Fromage" || storedType == u"Cheeses")
        return dishCheese;
    if (storedType == u"Dessert")
        return dishDessert;
    return -1;
}

int dishRank(const QString& type) {
    // Types are trimmed here, unlike dishKindOf. Any type that is not a main course, cheese or
    // dessert ranks with starters as 1.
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
    // A row without a dish name ties with every row of its rank, so it stays where insertionSort
    // finds it.
    if (a.dish.isEmpty() || b.dish.isEmpty())
        return 0;
    return QString::localeAwareCompare(a.dish, b.dish);
}

namespace {

// An insertion sort: with nameless rows tying with everything the comparison is not a strict
// weak order, which std::sort may not be given.
template <typename T, typename Less> void insertionSort(QList<T>& items, Less less) {
    for (qsizetype i = 1; i < items.size(); ++i) {
        T item = items[i];
        qsizetype j = i;
        // Stable: an item moves only before strictly greater neighbours, so ties keep their input
        // order.
        while (j > 0 && less(item, items[j - 1])) {
            items[j] = items[j - 1];
            --j;
        }
        items[j] = std::move(item);
    }
}

} // namespace

void sortDishes(QList<DishRow>& rows) {
    insertionSort(rows,
                  [](const DishRow& a, const DishRow& b) { return CustomSortProc(a, b) < 0; });
}

QList<DishRow> dishRows(const QString& memo) {
    QList<DishRow> rows;
    for (const QString& line : nonEmptyLines(memo))
        rows.append(parseDishLine(line));
    return rows;
}

QString dishLine(const DishRow& row) {
    // The type, a colon and the trimmed dish, the layout that parseDishLine reads back by
    // position.
    return longueur(row.type, 7) + u':' + row.dish.trimmed();
}

QString dishMemo(const QList<DishRow>& rows) {
    QStringList lines;
    for (const DishRow& row : rows)
        lines << dishLine(row);
    return joinLines(lines);
}

QString ratingText(int rating) {
    // Two digits with a leading zero: 7 gives "07".
    return QStringLiteral("%1").arg(rating, 2, 10, QLatin1Char('0'));
}

QList<VintageRating> vintageRatings(const QString& memo) {
    QList<VintageRating> ratings;
    for (const QString& line : nonEmptyLines(memo)) {
        // A line starting with a comma has no year and is skipped. The year is the first four
        // characters and the rating the two after the comma: "2015,18" gives "2015" and "18".
        if (!line.startsWith(u','))
            ratings.append({line.left(4), line.mid(5, 2)});
    }
    return ratings;
}

QString vintageLine(const VintageRating& rating) {
    return rating.year + u',' + rating.rating;
}

QString vintageMemo(const QList<VintageRating>& ratings) {
    QStringList lines;
    for (const VintageRating& rating : ratings)
        lines << vintageLine(rating);
    return joinLines(lines);
}

QString mergeVintageMemo(const QString& user, const QString& reference) {
    // The lines are looked at in place, a line's year being its first four characters: a merge
    // of thousands of memos copies nothing but the memos it changes.
    const auto year = [](QStringView line) { return line.left(4); };
    // The views point into user and reference, which outlive the call, so no line is copied until
    // joinLines.
    QList<QStringView> lines;
    forEachMemoLine(user, [&](QStringView line) {
        if (!line.isEmpty())
            lines << line;
    });
    QSet<QStringView> years;
    for (QStringView line : std::as_const(lines))
        years.insert(year(line));
    bool added = false;
    forEachMemoLine(reference, [&](QStringView line) {
        // A reference year the user already has is skipped, and so is a second reference line for
        // a year just added. For example, with user "2010,15" and reference "2012,17" and
        // "2010,12", only the 2012 line is added.
        if (line.isEmpty() || line.startsWith(u',') || years.contains(year(line)))
            return;
        lines << line;
        years.insert(year(line));
        added = true;
    });
    if (!added)
        return user;
    // Years are compared as four-character text, newest first. With the example above the result
    // is "2012,17" then "2010,15".
    std::stable_sort(lines.begin(), lines.end(),
                     [&](QStringView a, QStringView b) { return year(a) > year(b); });
    return joinLines(lines);
}

QString mergeDishMemo(const QString& user, const QString& reference) {
    QStringList lines = nonEmptyLines(user);
    QStringList trimmed;
    for (const QString& line : std::as_const(lines))
        trimmed << line.trimmed();
    bool added = false;
    for (const QString& line : nonEmptyLines(reference)) {
        // Lines are compared trimmed, so padding differences do not make a reference line count as
        // new.
        if (trimmed.contains(line.trimmed()))
            continue;
        lines << line;
        trimmed << line.trimmed();
        added = true;
    }
    if (!added)
        return user;
    // The lines keep the user's own spelling; only their order changes.
    insertionSort(lines, [](const QString& a, const QString& b) {
        return CustomSortProc(parseDishLine(a), parseDishLine(b)) < 0;
    });
    return joinLines(lines);
}

bool mergeAdvice(AppellationAdvice& user, const AppellationAdvice& reference) {
    // The copy lets the return value report whether any field was filled or any memo grew.
    const AppellationAdvice before = user;
    const auto fill = [](QString& mine, const QString& theirs) {
        // Only a blank field is filled, and it takes the reference text trimmed; a field the user
        // wrote is never replaced.
        if (mine.trimmed().isEmpty() && !theirs.trimmed().isEmpty())
            mine = theirs.trimmed();
    };
    fill(user.temperatureFr, reference.temperatureFr);
    fill(user.gardeFr, reference.gardeFr);
    fill(user.temperatureUs, reference.temperatureUs);
    fill(user.gardeUs, reference.gardeUs);
    user.millesime = mergeVintageMemo(user.millesime, reference.millesime);
    user.metsFr = mergeDishMemo(user.metsFr, reference.metsFr);
    user.metsUs = mergeDishMemo(user.metsUs, reference.metsUs);
    return !(user == before);
}
