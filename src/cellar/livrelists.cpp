#include "livrelists.h"

#include <QSet>

#include "storage/placement.h"

QStringList livreCellarNames(const QStringList& placeMemos, bool placesManaged) {
    QStringList names;
    QSet<QStringView> seen; // views into the memos, which outlive this function's loop
    QStringView previous;   // the bottles of a wine mostly lie in one cellar
    for (const QString& memo : placeMemos) {
        placement::forEachPlaceLine(memo, [&](QStringView line) {
            const QStringView cellar = placement::cellarOfLine(line, placesManaged);
            if (cellar.isEmpty() || cellar == previous)
                return;
            previous = cellar;
            if (!seen.contains(cellar)) {
                seen.insert(cellar);
                names << cellar.toString();
            }
        });
    }
    return names;
}

QStringList livreCellarNamesOfSlices(const QStringList& sliceSets) {
    QStringList names;
    QSet<QStringView> seen; // views into the sets
    for (const QString& set : sliceSets) {
        for (const QStringView slice : QStringView(set).split(QLatin1Char('\n'))) {
            // The slice starts where the line's cellar name does.
            const QStringView cellar = slice.left(placement::nameWidth).trimmed();
            if (!cellar.isEmpty() && !seen.contains(cellar)) {
                seen.insert(cellar);
                names << cellar.toString();
            }
        }
    }
    return names;
}
