#pragma once
// The checks a wine passes before a record window saves it, and the additions a save makes to
// the reference lists: an appellation or a domain the user typed joins VTRO_APPELLATION or
// VTRO_DOMAINE, so that it is offered the next time.

#include <QString>
#include <QVariant>

// The texts of the record window's controls that the checks read.
struct WineEntry {
    QString couleur;
    QString pays;
    QString region;
    QString appellation;
    QString millesime;
    QString anneeConso;
    QString quantite;
};

// Stops at the first failing check and shows its message: colour (3), country (4), region (5),
// appellation (6), vintage of digits only (7), ready-to-drink year of digits only (12) and, with
// `stockMustBePositive`, a stock above 0 (8), without it a stock that is a whole number (8; 0
// takes the wine out of the cellar). An empty vintage or year passes; the length of the vintage
// is not checked.
bool validateWine(const WineEntry& entry, bool stockMustBePositive);
// The same checks up to the ready-to-drink year (3 to 7, then 12), for the windows whose
// quantity is checked with a message of their own.
bool validateIdentity(const WineEntry& entry);
// A quantity typed is a whole number above 0; otherwise message `message` (`fallback` when the
// catalogue lacks it) and false.
bool validateQuantity(const QString& quantity, int message, const char* fallback);

// Adds the (colour, appellation) row, with its country and region, when the table lacks it.
// True when the name itself was unknown before, so that the caller lists it.
bool addAppellation(const QString& couleur, const QString& pays, const QString& region,
                    const QString& appellation);

// Adds the domain when its trimmed name is not empty and unknown. Its country, region and
// appellation are written only `withOrigin`; the owner only when the wine has one (`proprietaire`
// not null). True when a row was added.
bool addDomain(const QString& domaine, const QString& pays, const QString& region,
               const QString& appellation, const QVariant& proprietaire, bool withOrigin);
