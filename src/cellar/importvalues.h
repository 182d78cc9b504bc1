#pragma once
// The values of another program's file brought to the cellar's own words: colours, bottle sizes,
// countries and regions written in English, French or the country's own language matched to the
// reference lists; ratings on 100 points, 20 points or 5 stars turned into a mark of the list;
// dates, years, quantities and prices read in the forms such files use. A value with no match in
// its list is kept as written, and joins the list when the wine is imported.

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// A reference list as the import matches it: names compared with looseName().
class ReferenceList {
public:
    ReferenceList() = default;
    explicit ReferenceList(const QStringList& names); // in the list's own order (key order)
    const QStringList& names() const { return names_; }
    // The name as stored that reads as `text`; empty when none.
    QString find(const QString& text) const;
    void add(const QString& name);

private:
    QStringList names_;
    QHash<QString, QString> byLoose_;
};

namespace importvalue {

// The text of a cell as the file holds it: a number without a useless ".0", a date in ISO form.
QString cellText(const QVariant& cell);

// The list's colour for a colour written in any of the usual languages ("Red", "Tinto",
// "Rosso", "Sparkling"); when the list has none of that kind, the word as written, which joins
// the list.
QString colour(const QString& text, const ReferenceList& colours);
// Country and region: the list's entry written in any of the usual languages; otherwise as
// written.
QString country(const QString& text, const ReferenceList& countries);
QString region(const QString& text, const ReferenceList& regions);

// Millilitres of a bottle size: "750ml", "0,75 l", "75 cl", "1.5L", "Magnum", "Bouteille".
std::optional<int> millilitres(const QString& text);
// The list's format of that size; otherwise as written.
QString format(const QString& text, const ReferenceList& formats);

enum class RatingScale { Words, Stars, Twenty, Hundred };
// The scale of a column of ratings, from the largest number it holds.
RatingScale ratingScale(const QStringList& values);
// The mark of the list a rating reaches (the list in key order, worst first); a word that names
// a mark, that mark; another word as written; nothing for an empty rating.
QString mark(const QString& text, RatingScale scale, const ReferenceList& marks);

enum class DateOrder { DayFirst, MonthFirst };
// Month first only when the column shows it (a second number above 12, never a first one).
DateOrder dateOrder(const QStringList& values);
// A date: a workbook's own date, a workbook's day number, ISO "2010-03-15" (a time after it
// ignored), "15/03/2010", "15.03.10", "Mar 15, 2010". None when it is none of these.
std::optional<QDate> date(const QVariant& cell, DateOrder order);

enum class Reading { Empty, Value, Unreadable };
// A year ("2015", 2015, "2015-2020" taken as its first year); "NV" and the like read as empty.
Reading year(const QVariant& cell, QString& out);
// A whole number of bottles, 0 or more.
Reading quantity(const QVariant& cell, int& out);
// A price: currency signs, blanks and thousands separators allowed; a comma or a dot as the
// decimal separator.
Reading price(const QVariant& cell, double& out);

} // namespace importvalue
