#pragma once
// What the appellations window works out without a window: the rows' names for its filters,
// the dish suggestions of each kind, the regions offered for a country, and the checks of a
// vintage rating before it is listed.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>

#include "database/appellationmemos.h"

// The names of one appellation row, as the filters and the place check read them.
struct AdminRow {
    int cle = 0;
    QString pays;
    QString region;
    QString appellation;
    QString couleur;
};

// Sorts texts as the window's sorted lists show them (the locale's order, letter case aside).
void sortForDisplay(QStringList& texts);
// Where `text` goes in a list sorted for display.
int displayPosition(const QStringList& sorted, const QString& text);

// The rows' distinct names sorted for display once, and each row's place in that order, so that
// a filter change picks its names without sorting them again.
struct RankedNames {
    QStringList sorted;
    QList<int> rankOfRow; // the index in `sorted` of each row's name
};
RankedNames rankNames(const QList<AdminRow>& rows);

// The distinct names of the rows that pass the three filters; an empty filter lets every row
// pass. Sorted for display. `names` is rankNames(rows).
QStringList filteredNames(const QList<AdminRow>& rows, const RankedNames& names,
                          const QString& pays, const QString& region, const QString& couleur);

// The dish names of each kind named in the dish memos, each once, sorted for display.
struct DishSuggestions {
    std::array<QStringList, 4> kinds;
    void addMemo(const QString& memo);
    void finish();

private:
    std::array<QSet<QString>, 4> seen_;
};

// The regions a new appellation of `pays` may take: a region stays when no row has it, or when
// the first row (in key order) that has it is of that country.
QStringList regionsForCountry(const QStringList& regions, const QList<AdminRow>& rows,
                              const QString& pays);

// The check of a vintage rating before it is listed: 0 when it may be added, else the
// catalogue message (22 no year, 29 not four characters, 28 no rating, 27 over 20, 26 year
// already listed).
int vintageRatingRefusal(const QString& year, const QString& rating,
                         const QList<VintageRating>& listed);
