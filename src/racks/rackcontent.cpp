/*
 * Reads what one rack holds, for drawing it, and the hint text for a single wine.
 * readCellarContent takes the rack's size and disabled cells from the stored rack. It then scans
 * every wine in VTRO_CAVE: each place line that points at a cell of this rack puts the wine's key
 * there, and bottles with no place line are added to toStore. Each wine shown gets two pictures
 * from its colour; rackPicture matches substrings and columnPicture matches whole words.
 */
#include "rackcontent.h"

#include <QStringList>
#include <QVariant>

#include "database/Udata.h"
#include "rackstore.h"

namespace racks {

namespace {

QString lowered(const QString& colour) {
    return colour.trimmed().toLower();
}

QString hintValue(const QVariant& v) {
    return v.toString().trimmed();
}

} // namespace

// Later tests override earlier ones: "Rosé" gives Rose, "Blanc moelleux" gives White, and "Rouge"
// stays Red.
Picture rackPicture(const QString& colour) {
    const QString c = lowered(colour);
    Picture picture = Picture::Red;
    if (c.contains(QStringLiteral("rosé")) || c.contains(QStringLiteral("rose")))
        picture = Picture::Rose;
    if (c.contains(QStringLiteral("blanc")) || c.contains(QStringLiteral("white")))
        picture = Picture::White;
    return picture;
}

// The whole trimmed, lower-cased colour must match, so "Blanc moelleux" gives Red here, while
// rackPicture gives White.
Picture columnPicture(const QString& colour) {
    const QString c = lowered(colour);
    if (c == QStringLiteral("rosé") || c == QStringLiteral("rose"))
        return Picture::Rose;
    if (c == QStringLiteral("blanc") || c == QStringLiteral("white"))
        return Picture::White;
    return Picture::Red;
}

CellarContent readCellarContent(TDatamodule1& dm, const QString& cellar, const QString& rackName) {
    CellarContent content;
    const QString cave = cellar.trimmed();
    const QString casier = rackName.trimmed();
    // When the rack is not found, its size is left as CellarContent starts. Place lines are then
    // skipped while levels is 0, and only toStore fills.
    if (const std::optional<StoredRack> rack = readRack(dm, cave, casier)) {
        content.rows = rack->row.rows;
        content.cols = rack->row.cols;
        content.levels = rack->row.levels;
        // For example, 3 rows × 4 columns × 2 levels gives 24 cells; max keeps a negative product
        // from sizing the vectors.
        const int cells = std::max(0, content.rows * content.cols * content.levels);
        content.wineAt.assign(static_cast<size_t>(cells), 0);
        content.disabled.assign(static_cast<size_t>(cells), false);
        for (int l = 1; l <= content.levels; ++l)
            for (int r = 1; r <= content.rows; ++r)
                for (int c = 1; c <= content.cols; ++c)
                    if (rack->map.state({r, c, l}) == placement::CellState::Disabled)
                        content.disabled[content.cellIndex({r, c, l})] = true;
    }

    fb::Statement st(dm.transaction(), QStringLiteral("SELECT CLE, QUANTITE, COULEUR, PLACE FROM "
                                                      "VTRO_CAVE ORDER BY CLE"));
    while (st.fetch()) {
        const int key = st.value(0).toInt();
        const int quantity = st.value(1).toInt();
        const QString place = st.value(3).toString();
        int lines = 0;
        bool shown = false;
        placement::forEachPlaceLine(place, [&](QStringView line) {
            // Lines of every rack are counted, so quantity minus lines is the number of bottles
            // with no place: a quantity of 6 with 4 lines adds the key twice to toStore.
            ++lines;
            // Most lines name another rack: their names are enough to leave them.
            if (content.levels == 0 || line.size() <= 106 ||
                line.left(placement::nameWidth).trimmed() != cave ||
                line.mid(placement::nameWidth, placement::nameWidth).trimmed() != casier)
                return;
            const placement::PlaceLineRef ref = placement::readPlaceLineRef(line);
            // Out-of-range cells are ignored. When two wines name the same cell, the one with the
            // higher CLE, read later, is kept.
            if (ref.managed && ref.cellar == cave && ref.rack == casier &&
                content.contains(ref.cell)) {
                content.wineAt[content.cellIndex(ref.cell)] = key;
                shown = true;
            }
        });
        for (int missing = quantity - lines; missing > 0; --missing) {
            content.toStore.push_back(key);
            shown = true;
        }
        // Pictures are kept only for wines that appear in this rack or in toStore.
        if (shown) {
            const QString colour = st.value(2).toString();
            content.pictures.insert(key, {rackPicture(colour), columnPicture(colour)});
        }
    }
    return content;
}

// Invalid and null fields are left out, so a missing field leaves no empty line.
QString WineHint::rackText() const {
    QStringList lines;
    for (const QVariant* v : {&vintage, &colour, &appellation, &domain})
        if (v->isValid() && !v->isNull())
            lines << hintValue(*v);
    return lines.join(QLatin1Char('\n'));
}

// Always four lines, one per field, even when a field is empty.
QString WineHint::columnText() const {
    return QStringList{hintValue(vintage), hintValue(colour), hintValue(appellation),
                       hintValue(domain)}
        .join(QLatin1Char('\n'));
}

WineHint readWineHint(TDatamodule1& dm, int key) {
    WineHint hint;
    fb::Statement st(dm.transaction(),
                     QStringLiteral("SELECT MILLESIME, COULEUR, APPELLATION, DOMAINE FROM "
                                    "VTRO_CAVE WHERE CLE = ?"));
    st.bind(0, key);
    // When no wine has this key, found stays false and every field stays an invalid QVariant.
    if (!st.fetch())
        return hint;
    hint.found = true;
    hint.vintage = st.value(0);
    hint.colour = st.value(1);
    hint.appellation = st.value(2);
    hint.domain = st.value(3);
    return hint;
}

} // namespace racks
