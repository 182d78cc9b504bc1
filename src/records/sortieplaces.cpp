/*
 * Turns a wine's PLACE memo into the lines a take-out offers, then works out from the ticked lines
 * which rack slots to free and which PLACE lines remain, and checks the quantity consumed.
 * takeOutPlaces relies on the placeIndex each line got from takeOutLines to match list lines back
 * to PLACE lines.
 */
#include "sortieplaces.h"

#include "base/helpers.h"

namespace sortie {

namespace {

constexpr int nameWidth = 50;

QString positionText(int value) {
    // Zero or less shows as two blanks, so an unknown column or level keeps the fixed layout.
    return value > 0 ? deuxcar(QString::number(value)) : spaces(2);
}

QString rackText(const placement::PlaceLine& p) {
    const QString row = p.managed ? ligne_aa(QString::number(p.cell.row)) : QString();
    return longueur(p.cellar, nameWidth) + QLatin1Char(' ') + longueur(p.rack, nameWidth) +
           QLatin1Char(' ') + longueur(row, 2) + QLatin1Char('-') + positionText(p.cell.col) +
           QLatin1Char('-') + positionText(p.cell.level);
}

QString freeTextText(const placement::FreeTextPlace& p) {
    return longueur(p.cellar, nameWidth) + QLatin1Char(' ') + longueur(p.location, nameWidth);
}

// The line an unticked bottle keeps.
QString keptLine(const TakeOutLine& line, bool rackMode) {
    if (rackMode) {
        return line.rack.managed
                   ? placement::placeLine(line.rack.cellar, line.rack.rack, line.rack.cell)
                   : line.source;
    }
    const placement::FreeTextPlace& p = line.freeText;
    return p.cellar.isEmpty() && p.location.isEmpty()
               ? line.source
               : placement::freeTextLine(p.cellar, p.location);
}

} // namespace

QList<TakeOutLine> takeOutLines(const QString& place, bool rackMode) {
    QList<TakeOutLine> lines;
    const QStringList places = placement::splitPlaces(place);
    for (int i = 0; i < places.size(); ++i) {
        TakeOutLine line;
        // The index counts every PLACE line, skipped ones too, so list lines and PLACE lines can
        // differ in number.
        line.placeIndex = i;
        line.source = places[i];
        if (rackMode) {
            line.rack = placement::readPlaceLine(places[i]);
            if (line.rack.cellar.isEmpty() && line.rack.rack.isEmpty())
                continue;
            line.text = rackText(line.rack);
        } else {
            line.freeText = placement::readFreeText(places[i]);
            line.text = freeTextText(line.freeText);
        }
        lines << line;
    }
    return lines;
}

TakeOutPlaces takeOutPlaces(const QString& place, const QList<TakeOutLine>& lines,
                            const QList<bool>& ticked, bool rackMode, bool wholeStock) {
    TakeOutPlaces result;
    const QStringList places = placement::splitPlaces(place);
    QList<int> offered(places.size(), -1); // the list line of each PLACE line
    // Lines with an index outside PLACE are ignored, so they free nothing and keep nothing.
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].placeIndex >= 0 && lines[i].placeIndex < places.size())
            offered[lines[i].placeIndex] = i;
    }
    for (int p = 0; p < places.size(); ++p) {
        const int i = offered[p];
        if (i < 0) {
            if (!wholeStock)
                result.kept << places[p];
            continue;
        }
        const TakeOutLine& line = lines[i];
        // When the bottle is unticked and the stock does not all leave, it stays; otherwise only a
        // managed rack line has a slot to free.
        if (!wholeStock && !ticked.value(i, false))
            result.kept << keptLine(line, rackMode);
        else if (rackMode && line.rack.managed)
            result.freed << line.rack;
    }
    return result;
}

int takeOutCheck(const QString& consumed, int stock, int lineCount, int tickedCount) {
    bool ok = false;
    const int quantity = consumed.trimmed().toInt(&ok);
    if (!ok || quantity <= 0 || quantity > stock)
        return 16;
    // For example, stock 3 with three lines, "2" consumed and one line ticked gives 47; with only
    // two lines any ticking passes.
    if (lineCount > 0 && lineCount == stock && tickedCount != quantity)
        return 47;
    return 0;
}

} // namespace sortie
