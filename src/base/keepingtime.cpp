/*
 * Reads keeping times in three steps. plain flattens the text. A fixed "this year" phrase is
 * checked next. Then nine patterns are tried in a fixed order, and the first that matches gives
 * the bounds for its kind. A "drink young" phrase is tried only when no pattern matches. The
 * patterns are built once, on first use, inside patternAt.
 */
#include "base/keepingtime.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

// Lower case, without accents, typographic apostrophes and dashes made plain, blanks single:
// "Jusqu’à 15 ans" and "jusqu'a 15 ans" read alike.
QString plain(const QString& text) {
    // Form D splits "à" into "a" plus a non-spacing accent, which the loop then drops, so "à"
    // reads as "a" in every pattern.
    const QString decomposed = text.normalized(QString::NormalizationForm_D).toLower();
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (c == u'\u2019' || c == u'\u2018')
            out += u'\'';
        else if (c == u'\u2013' || c == u'\u2014' || c == u'\u2212')
            out += u'-';
        else
            out += c;
    }
    // simplified trims the ends and folds runs of blanks into one.
    return out.simplified();
}

// Years, or months counted in whole years (down for a start, up for an end).
int years(const QString& number, const QString& unit, bool end) {
    // Captures are only digits or empty. An empty capture gives 0 here.
    const int n = number.toInt();
    if (!unit.startsWith(QLatin1String("mo")))
        return n;
    // A start in months rounds down and an end rounds up: "18 mois" gives 1 as a start and (18 +
    // 11) / 12 = 2 as an end. An empty or other unit counts as years.
    return end ? (n + 11) / 12 : n / 12;
}

// unit captures the word, so it takes a group number in each pattern. anyUnit is the same words
// without a capture, so the optional first unit of a range uses no group.
const QString unit = QStringLiteral("(ans?|annees?|years?|yrs?|mois|months?)\\b");
const QString anyUnit = QStringLiteral("(?:ans?|annees?|years?|yrs?|mois|months?)\\b");

struct Pattern {
    QRegularExpression re;
    enum Kind { range, until, from, within } kind;
};

const Pattern& patternAt(int i) {
    static const Pattern patterns[] = {
        // "8 à 20 ans", "de 8 à 20 ans", "entre 8 et 20 ans", "5-10 years", "5 to 10 years"
        {QRegularExpression(QStringLiteral("(\\d{1,3})\\s*(?:%1\\s*)?(?:a|-|to|et|and|/)\\s*"
                                           "(\\d{1,3})\\s*%2")
                                .arg(anyUnit, unit)),
         Pattern::range},
        // "5-10": the numbers alone
        {QRegularExpression(QStringLiteral("^(\\d{1,3})\\s*(?:-|a|to|/)\\s*(\\d{1,3})()$")),
         Pattern::range},
        // "à boire dans les 3 ans", "drink within 3 years"
        {QRegularExpression(
             QStringLiteral("(?:dans les|d'ici|within|in the next)\\s*(\\d{1,3})\\s*%1").arg(unit)),
         Pattern::within},
        // "jusqu'à 15 ans", "up to 15 years", "15 ans maximum"
        {QRegularExpression(QStringLiteral("(?:jusqu'?\\s*a|up to|until|au plus|at most|maximum|"
                                           "max\\.?|moins de|less than|under)\\s*(\\d{1,3})\\s*%1")
                                .arg(unit)),
         Pattern::until},
        {QRegularExpression(
             QStringLiteral("(\\d{1,3})\\s*%1\\s*(?:maximum|max\\b|au plus|at most)").arg(unit)),
         Pattern::until},
        // "plus de 20 ans", "20 ans et plus", "10+ years", "at least 5 years"
        {QRegularExpression(QStringLiteral("(?:plus de|more than|over|au moins|at least|minimum|"
                                           "a partir de|des|from|after|apres)\\s*(\\d{1,3})\\s*%1")
                                .arg(unit)),
         Pattern::from},
        {QRegularExpression(QStringLiteral("(\\d{1,3})\\s*(?:\\+\\s*%1|%1\\s*(?:et plus|and more|"
                                           "or more|and over|\\+|minimum|au moins|at least))")
                                .arg(unit)),
         Pattern::from},
        // "10 ans", "10 years"; "10" alone
        {QRegularExpression(QStringLiteral("(\\d{1,3})\\s*%1").arg(unit)), Pattern::until},
        {QRegularExpression(QStringLiteral("^(\\d{1,3})()$")), Pattern::until},
    };
    return patterns[i];
}
// Must equal the number of entries in patternAt's array.
constexpr int patternCount = 9;

} // namespace

KeepingTime readKeepingTime(const QString& text) {
    const QString t = plain(text);
    if (t.isEmpty())
        return {};
    static const QRegularExpression young(
        QStringLiteral("\\b(?:boire|drink|drunk|consommer|consume)\\s+(?:jeune|young|early)\\b"));
    static const QRegularExpression thisYear(
        QStringLiteral("(?:dans l'annee|de l'annee|within (?:the|a|one) year|in the year)"));
    // Checked before the patterns because these phrases hold no number for them to catch.
    if (thisYear.match(t).hasMatch())
        return {0, 1};
    // Order matters. A range must be tried before the plain "10 ans" pattern, which would
    // otherwise take "8 a 20 ans" by its "20 ans" alone.
    for (int i = 0; i < patternCount; ++i) {
        const Pattern& p = patternAt(i);
        const QRegularExpressionMatch m = p.re.match(t);
        if (!m.hasMatch())
            continue;
        switch (p.kind) {
        case Pattern::range: {
            // The unit is group 3. In the numbers-alone pattern that group is an empty "()", so
            // the numbers count as years.
            const QString u = m.captured(3);
            int a = years(m.captured(1), u, false);
            int b = years(m.captured(2), u, true);
            // "20 a 8 ans" gives {8, 20}. "6 a 18 mois" gives {0, 2}.
            if (a > b)
                std::swap(a, b);
            return {a, b};
        }
        case Pattern::within:
            return {0, years(m.captured(1), m.captured(2), true)};
        case Pattern::until:
            return {std::nullopt, years(m.captured(1), m.captured(2), true)};
        case Pattern::from:
            // The second "from" pattern writes the unit group twice, once in each alternative.
            // "10+ ans" fills group 2, while "10 ans et plus" leaves it empty and fills group 3.
            return {years(m.captured(1), m.captured(2).isEmpty() ? m.captured(3) : m.captured(2),
                          false),
                    std::nullopt};
        }
    }
    // Tried last, so any stated number of years wins over the phrase.
    if (young.match(t).hasMatch())
        return {0, keepingYearsWhenYoung};
    return {};
}
