#pragma once
// How long a wine keeps, read from the text an appellation gives for it in either language
// ("8 à 20 ans", "5-10 years", "10 ans", "jusqu'à 15 ans", "à boire jeune", "to drink young"):
// the years after the vintage from which the wine is ready and until which it keeps. A text
// that names no such years gives no bound at all.

#include <QString>
#include <optional>

struct KeepingTime {
    std::optional<int> from;  // years after the vintage the wine is ready
    std::optional<int> until; // years after the vintage it still keeps
    bool known() const { return from.has_value() || until.has_value(); }
    bool operator==(const KeepingTime&) const = default;
};

// A wine "to drink young" keeps this many years.
inline constexpr int keepingYearsWhenYoung = 2;

KeepingTime readKeepingTime(const QString& text);
