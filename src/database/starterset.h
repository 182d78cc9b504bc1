#pragma once
// The starter reference set shipped with the program: appellations with their serving advice,
// dishes and vintage ratings, and maturity rows, written in resources/reference/ as readable
// tables. A new database receives it when it is created; an existing cellar merges it from the
// appellations window without losing anything the user wrote.
//
// The tables name colours, countries and regions in French; they are stored in the language in
// force, through the same word pairs as the language switch.

#include <QList>
#include <QString>
#include <QStringList>

#include "appellationmemos.h"

class TDatamodule1;

struct StarterAppellation {
    QString pays;
    QString region;
    QString appellation;
    QString couleur;
    AppellationAdvice advice;
};

struct StarterMaturity {
    QString couleur;
    QString pays;
    QString region;
    int maturite = 0;
};

struct StarterSet {
    QList<StarterAppellation> appellations;
    QList<StarterMaturity> maturities;
    QStringList problems; // lines that could not be read, "file:line: why"
};

// Reads the four tables from their texts (UTF-8, tab-separated; "#" starts a comment line).
// The words are kept in French.
StarterSet parseStarterSet(const QString& profiles, const QString& vintages,
                           const QString& appellations, const QString& maturity);
// The set compiled into the program.
const StarterSet& builtInStarterSet();

struct StarterMergeSummary {
    int appellationsAdded = 0;
    int appellationsCompleted = 0; // existing rows that gained advice
    int appellationsSkipped = 0;   // rows of names the user keeps under another country or region
    QStringList skippedNames;      // those names, each once, in the set's order
    int maturitiesAdded = 0;
    int listEntriesAdded = 0; // colours, countries and regions
};

// Merges the set into the open database as one action, in the language in force. A word and its
// pair in the other language ("Bourgogne", "Burgundy") are the same word wherever they are
// compared, and a row takes the spelling its lists already hold:
// - a colour or a country missing from its list is added, and a region with its country when
//   no row has that region;
// - a row with the same colour, country, region and appellation keeps every value the user
//   wrote: only blank texts are filled and the memos gain the dishes and years they lack;
// - a row that does not exist is added, unless the user keeps that appellation name under
//   another country or region (the appellations window allows one place per name);
// - a maturity is added for each colour, country and region that has none.
// Throws fb::Error; nothing is kept then.
StarterMergeSummary mergeStarterSet(TDatamodule1& module, const StarterSet& set);
