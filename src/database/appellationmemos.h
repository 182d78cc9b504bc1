#pragma once
// The two memos of an appellation row (VTRO_APPELLATION), read and written in one place:
//
// - the dish memo (METS_FR, METS_US): one line per dish, the type padded with blanks or cut to
//   7 characters, ":", the dish name trimmed, and CR LF after every line. Read back, characters
//   1 to 7 are the type and the 30 characters from position 9 on, trimmed, the name;
// - the vintage memo (MILLESIME): one line per rated vintage, "yyyy,nn" (the rating out of 20
//   on two digits), CR LF after every line. Read back, characters 1 to 4 are the year and 6 to
//   7 the rating; a line that begins with "," has no year and is skipped.
//
// The merge of a row's advice with reference advice (the starter set, the downloaded reference
// data) never replaces what the user wrote: blank values are filled, memos only gain lines.

#include <QList>
#include <QString>
#include <QStringList>

// ---- dishes

struct DishRow {
    QString type; // as stored, 7 characters ("Plats  ")
    QString dish; // trimmed
    friend bool operator==(const DishRow&, const DishRow&) = default;
};

// The four kinds of dish, in the order of the windows' type choices.
enum DishKind { dishStarter = 0, dishMain = 1, dishCheese = 2, dishDessert = 3 };

// The stored type word of a kind: French "Entrées", "Plats", "Fromage", "Dessert"; English
// "Starter", "Courses", "Cheeses", "Dessert". Written padded to 7 characters.
QString dishTypeWord(int kind, bool english);
// The kind of a stored 7-character type: exactly "Entrées"/"Starter", "Plats  "/"Courses",
// "Fromage"/"Cheeses" or "Dessert"; -1 for any other text.
int dishKindOf(const QString& storedType);
// 1 starters (and any unknown type), 2 mains, 3 cheeses, 4 desserts; the type is trimmed first.
int dishRank(const QString& type);
// Negative, zero or positive as `a` goes before, with or after `b`: by rank, then by dish name
// in the locale's order (case-sensitive). A row without a name ties with any row of its rank.
int CustomSortProc(const DishRow& a, const DishRow& b);
// Orders the rows by CustomSortProc, keeping the memo order among ties.
void sortDishes(QList<DishRow>& rows);

// One row per non-empty line of a dish memo, in memo order.
QList<DishRow> dishRows(const QString& memo);
// "type:name": the type padded or cut to 7 characters, the name trimmed.
QString dishLine(const DishRow& row);
// The memo of the rows, in their order, CR LF after every line; empty for no row.
QString dishMemo(const QList<DishRow>& rows);

// ---- vintages

struct VintageRating {
    QString year;   // characters 1 to 4
    QString rating; // characters 6 to 7, two digits
    friend bool operator==(const VintageRating&, const VintageRating&) = default;
};

// A rating out of 20 on two digits ("05", "20").
QString ratingText(int rating);
// One entry per line that has a year, in memo order.
QList<VintageRating> vintageRatings(const QString& memo);
// "yyyy,nn".
QString vintageLine(const VintageRating& rating);
// The memo of the ratings, in their order, CR LF after every line; empty for none.
QString vintageMemo(const QList<VintageRating>& ratings);

// ---- merging reference advice into a row

// The user's vintage memo with every reference line whose year it does not have yet, all lines
// then ordered by year, newest first. The user's lines and ratings are kept as written; the
// memo comes back unchanged when the reference brings no new year.
QString mergeVintageMemo(const QString& user, const QString& reference);
// The user's dish memo with every reference line whose trimmed text is not already one of its
// lines, all lines then ordered by dish type and name. Unchanged when nothing is added.
QString mergeDishMemo(const QString& user, const QString& reference);

// The advice columns of one appellation row.
struct AppellationAdvice {
    QString temperatureFr;
    QString gardeFr;
    QString temperatureUs;
    QString gardeUs;
    QString millesime;
    QString metsFr;
    QString metsUs;
    friend bool operator==(const AppellationAdvice&, const AppellationAdvice&) = default;
};

// Brings reference advice into a user's row: each text the user left blank takes the trimmed
// reference text, the memos are merged as above. True when anything changed.
bool mergeAdvice(AppellationAdvice& user, const AppellationAdvice& reference);
