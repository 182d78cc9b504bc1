#include "livrelists.h"

#include "storage/placement.h"

QStringList livreCellarNames(const QStringList& placeMemos, bool placesManaged) {
    QStringList names;
    for (const QString& memo : placeMemos) {
        for (const QString& line : placement::splitPlaces(memo)) {
            QString cellar;
            if (placesManaged) {
                const placement::PlaceLine place = placement::readPlaceLine(line);
                if (!place.cellar.isEmpty() || !place.rack.isEmpty())
                    cellar = place.cellar;
            } else {
                cellar = placement::readFreeText(line).cellar;
            }
            if (!cellar.isEmpty() && !names.contains(cellar))
                names << cellar;
        }
    }
    return names;
}
