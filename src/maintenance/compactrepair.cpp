/*
 * Repairs two kinds of data in the wine database. The first is each cellar and consumed row's link
 * INDICE_ACHETE to its purchase, which PurchaseIndex checks and re-derives from purchases indexed
 * by key and by their compared values. The second is the place lines of cellar wines together with
 * the cell maps of racks: repairPlaces rebuilds every map from the lines that name its cells.
 * optimiseDatabase reads everything and decides every change first, reporting the phases
 * CellarLinks, ConsumedLinks, the optional Places, and Writing. It then creates the link indexes,
 * writes only the rows that change and commits once. alignPlaces runs just the places repair and
 * writes it in the module's transaction without committing.
 */
#include "maintenance/compactrepair.h"

#include <QHash>
#include <QPair>
#include <algorithm>
#include <memory>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "database/Udata.h"
#include "database/dataset.h"
#include "database/fbclient.h"
#include "storage/placement.h"

namespace compact {

namespace {

QString textOf(const fb::Statement& st, int column) {
    return st.value(column).toString();
}

// A null column comes back as an invalid QVariant and becomes nullopt, so "no price" stays
// distinct from a price of 0.
std::optional<double> priceOf(const fb::Statement& st, int column) {
    const QVariant v = st.value(column);
    if (!v.isValid())
        return std::nullopt;
    return v.toDouble();
}

// Like priceOf: a null link is nullopt, not key 0.
std::optional<int> linkOf(const fb::Statement& st, int column) {
    const QVariant v = st.value(column);
    if (!v.isValid())
        return std::nullopt;
    return v.toInt();
}

// The compared columns, in the order readFacts expects them.
const QString factColumns =
    QStringLiteral("PAYS, REGION, APPELLATION, COULEUR, MILLESIME, PROPRIETAIRE, DOMAINE, LIEU, "
                   "PRIX_ACHAT, DATE_ACHAT");
// Must match the number of columns in factColumns; the readers find the column after the facts at
// 1 + factCount.
constexpr int factCount = 10;

PurchaseFacts readFacts(const fb::Statement& st, int from) {
    PurchaseFacts f;
    f.pays = textOf(st, from);
    f.region = textOf(st, from + 1);
    f.appellation = textOf(st, from + 2);
    f.couleur = textOf(st, from + 3);
    // A fixed-width column comes back padded: "" and "    " are both no vintage.
    f.millesime = textOf(st, from + 4);
    // Only the vintage is stripped of its trailing blanks; the other text fields are compared
    // exactly as read.
    while (f.millesime.endsWith(u' '))
        f.millesime.chop(1);
    f.proprietaire = textOf(st, from + 5);
    f.domaine = textOf(st, from + 6);
    f.lieu = textOf(st, from + 7);
    f.prix = priceOf(st, from + 8);
    // A null date becomes an invalid QDate, which linkIsSound and optimiseDatabase treat as "no
    // purchase date".
    f.date = st.value(from + 9).toDate();
    return f;
}

// The values a new link compares, the purchase date aside, as one hash key.
QString matchKey(const PurchaseFacts& f) {
    // The separator keeps fields apart, so "AB" + "C" does not give the same key as "A" + "BC".
    const QChar sep(0x1f);
    // Seventeen significant digits give different text for different doubles. A missing price gets
    // a marker that QString::number never produces.
    const QString price = f.prix ? QString::number(*f.prix, 'g', 17) : QStringLiteral("\x1e");
    return f.pays + sep + f.region + sep + f.appellation + sep + f.couleur + sep + f.millesime +
           sep + f.proprietaire + sep + f.domaine + sep + f.lieu + sep + price;
}

// The values a new link compares (the purchase date aside); the hash key above says the same,
// this is its exact form.
bool sameForNewLink(const PurchaseFacts& a, const PurchaseFacts& b) {
    // The same nine values as matchKey, compared directly, so the match does not rest on the hash
    // key alone.
    return a.pays == b.pays && a.appellation == b.appellation && a.couleur == b.couleur &&
           a.region == b.region && a.millesime == b.millesime && a.prix == b.prix &&
           a.proprietaire == b.proprietaire && a.domaine == b.domaine && a.lieu == b.lieu;
}

std::vector<Purchase> readPurchases(fb::Transaction& tr) {
    // The CASE column tells whether a purchase has a memo without reading the memo itself.
    fb::Statement st(tr, QStringLiteral("SELECT CLE, ") + factColumns +
                             QStringLiteral(", CASE WHEN REMARQUE IS NULL THEN 0 ELSE 1 END FROM "
                                            "VTRO_PURCHASE ORDER BY CLE"));
    std::vector<Purchase> purchases;
    while (st.fetch()) {
        Purchase p;
        p.cle = st.value(0).toInt();
        p.facts = readFacts(st, 1);
        // Column 11: the key is column 0 and the ten facts are columns 1 to 10.
        p.hasRemarks = st.value(1 + factCount).toInt() != 0;
        purchases.push_back(std::move(p));
    }
    return purchases;
}

// Reads one memo of one row by key, through a statement prepared once.
RemarkReader memoReader(fb::Transaction& tr, const QString& table, const QString& column) {
    // Held in a shared_ptr so the copyable std::function can carry the prepared statement. The
    // statement runs in `tr`, so the reader is used only while `tr` is.
    auto st = std::make_shared<fb::Statement>(tr, QStringLiteral("SELECT ") + column +
                                                      QStringLiteral(" FROM ") + table +
                                                      QStringLiteral(" WHERE CLE = ?"));
    return [st](int cle) {
        st->bind(0, cle);
        QStringList lines;
        // Every returned row is fetched; the last one's memo is kept, and a key with no row gives
        // an empty list.
        while (st->fetch())
            lines = memoLines(st->value(0).toString());
        return lines;
    };
}

struct CellarWine {
    LinkedRow row;
    QString places;
};

std::vector<CellarWine> readCellar(fb::Transaction& tr, bool places) {
    // PLACE is selected only when asked for; it is then column 12, after the link in column 11.
    fb::Statement st(tr, QStringLiteral("SELECT CLE, ") + factColumns +
                             QStringLiteral(", INDICE_ACHETE") +
                             (places ? QStringLiteral(", PLACE") : QString()) +
                             QStringLiteral(" FROM VTRO_CAVE ORDER BY CLE"));
    std::vector<CellarWine> wines;
    while (st.fetch()) {
        CellarWine w;
        w.row.cle = st.value(0).toInt();
        w.row.facts = readFacts(st, 1);
        w.row.link = linkOf(st, 1 + factCount);
        if (places)
            w.places = textOf(st, 2 + factCount);
        wines.push_back(std::move(w));
    }
    return wines;
}

std::vector<LinkedRow> readConsumed(fb::Transaction& tr) {
    // Consumed rows without a purchase date are not read at all, so their links are never changed.
    fb::Statement st(tr, QStringLiteral("SELECT CLE, ") + factColumns +
                             QStringLiteral(", INDICE_ACHETE FROM VTRO_CONSUME "
                                            "WHERE DATE_ACHAT IS NOT NULL ORDER BY CLE"));
    std::vector<LinkedRow> rows;
    while (st.fetch()) {
        LinkedRow r;
        r.cle = st.value(0).toInt();
        r.facts = readFacts(st, 1);
        r.link = linkOf(st, 1 + factCount);
        rows.push_back(std::move(r));
    }
    return rows;
}

std::vector<Rack> readRacks(fb::Transaction& tr) {
    fb::Statement st(tr, QStringLiteral("SELECT CLE, CAVE, CASIER, LIGNE, COLONNE, PROFONDEUR, "
                                        "RANGEMENT FROM VTRO_LOCATION ORDER BY CLE"));
    std::vector<Rack> racks;
    while (st.fetch()) {
        Rack r;
        r.cle = st.value(0).toInt();
        r.cave = textOf(st, 1);
        r.casier = textOf(st, 2);
        r.rows = st.value(3).toInt();
        r.cols = st.value(4).toInt();
        r.levels = st.value(5).toInt();
        r.map = textOf(st, 6);
        racks.push_back(std::move(r));
    }
    return racks;
}

bool indexExists(TDatamodule1& module, const QString& name, const QString& table) {
    // By name, or any one-column index on the link that someone made under another name.
    const QVariant byName = module.scalar(
        QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?"), {name});
    if (byName.toInt() > 0)
        return true;
    const QVariant byColumn = module.scalar(
        QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S ON "
                       "S.RDB$INDEX_NAME = I.RDB$INDEX_NAME WHERE I.RDB$RELATION_NAME = ? AND "
                       "I.RDB$SEGMENT_COUNT = 1 AND S.RDB$FIELD_NAME = 'INDICE_ACHETE'"),
        {table});
    return byColumn.toInt() > 0;
}

} // namespace

// ---------------------------------------------------------------- purchase links

PurchaseIndex::PurchaseIndex(std::vector<Purchase> purchases, RemarkReader purchaseRemarks)
    : purchases_(std::move(purchases)), purchaseRemarks_(std::move(purchaseRemarks)) {
    // The two lookups hold positions in purchases_: byKey_ by purchase key, and byFacts_ by
    // matchKey of the compared values.
    byKey_.reserve(static_cast<qsizetype>(purchases_.size()));
    byFacts_.reserve(static_cast<qsizetype>(purchases_.size()));
    for (int i = 0; i < static_cast<int>(purchases_.size()); ++i) {
        byKey_.insert(purchases_[i].cle, i);
        byFacts_[matchKey(purchases_[i].facts)].push_back(i);
    }
}

// A purchase without a date, or without a price, accepts any date or price in the row. For
// example, a purchase with no price and a row at 12.5 agree, but a purchase at 12.5 and a row with
// no price do not.
bool PurchaseIndex::linkIsSound(const PurchaseFacts& p, const PurchaseFacts& row) {
    if (p.pays != row.pays || p.appellation != row.appellation || p.couleur != row.couleur ||
        p.region != row.region)
        return false;
    if (p.date.isValid() && p.date != row.date)
        return false;
    // A purchase without a vintage, owner or domain wants none in the row: plain equality.
    if (p.millesime != row.millesime || p.proprietaire != row.proprietaire ||
        p.domaine != row.domaine)
        return false;
    return !p.prix || p.prix == row.prix;
}

const QStringList& PurchaseIndex::remarksOf(const Purchase& purchase) const {
    auto it = remarks_.find(purchase.cle);
    if (it == remarks_.end())
        it = remarks_.insert(purchase.cle, purchaseRemarks_(purchase.cle));
    return *it;
}

std::optional<int> PurchaseIndex::repairedLink(const LinkedRow& row,
                                               const RemarkReader& rowRemarks) const {
    const Purchase* linked = nullptr;
    // A link to a key with no purchase leaves `linked` null.
    if (row.link) {
        const auto it = byKey_.constFind(*row.link);
        if (it != byKey_.constEnd())
            linked = &purchases_[static_cast<size_t>(*it)];
    }
    // A sound current link is kept as it is, without searching for other candidates.
    if (linked && linkIsSound(linked->facts, row.facts))
        return row.link;

    // The bucket holds the purchases equal in every compared value; remark lines, when the
    // purchase has a memo, must then be the same, line by line (letter case counts).
    int agreeing = 0;
    const Purchase* match = nullptr;
    std::optional<QStringList> remarks;
    const auto bucket = byFacts_.constFind(matchKey(row.facts));
    if (bucket != byFacts_.constEnd()) {
        for (const int i : *bucket) {
            const Purchase& p = purchases_[static_cast<size_t>(i)];
            if (!sameForNewLink(p.facts, row.facts))
                continue;
            if (p.hasRemarks) {
                // The row's memo is read at most once, and only when a candidate purchase has a
                // memo.
                if (!remarks)
                    remarks = rowRemarks(row.cle);
                if (remarksOf(p) != *remarks)
                    continue;
            }
            match = &p;
            ++agreeing;
        }
    }
    // Exactly one agreeing purchase gives the new link. None agreeing, with a link to a purchase
    // that does not exist, clears the link. Otherwise the link stays: for example with two equal
    // purchases, or none agreeing while the linked purchase exists.
    if (agreeing == 1)
        return match->cle;
    if (agreeing == 0 && row.link && !linked)
        return std::nullopt;
    return row.link;
}

// ---------------------------------------------------------------- places

namespace {

// `text` cut or padded with blanks to `width`, as longueur gives it, added to `out`.
void appendFixed(QString& out, QStringView text, int width) {
    // "abc" at width 5 gives "abc" and two blanks; at width 2 it gives "ab".
    out += text.left(width);
    if (text.size() < width)
        out.resize(out.size() + width - text.size(), u' ');
}

// Whether `field` is `text` cut or padded with blanks to the field's width.
bool holdsFixed(QStringView field, QStringView text) {
    // A text at least as long as the field must begin with the whole field; a shorter one must be
    // followed only by blanks.
    if (text.size() >= field.size())
        return text.left(field.size()) == field;
    if (field.left(text.size()) != text)
        return false;
    for (const QChar c : field.mid(text.size()))
        if (c != u' ')
            return false;
    return true;
}

// Whether positions 107 onwards of a line already read as its own cellar name (as in positions
// 1 to 50), its rack name whole (cut or padded to 50 it is positions 51 to 100), and the tag of
// its cell in either form the program writes: "-R3-C12-H1" (the editor, new wine, take-out,
// rename) or " R3-C12-I1" (the rack view). Such a line is sound and stays as it is.
bool labelAgrees(QStringView line, const QString (&numbers)[3]) {
    // Position 107 counted from 1 is index 106. The rack name starts nameWidth characters later.
    constexpr int labelStart = 106;
    constexpr int rackStart = labelStart + placement::nameWidth;
    if (line.size() <= rackStart ||
        line.mid(labelStart, placement::nameWidth) != line.left(placement::nameWidth))
        return false;
    const QStringView rackField = line.mid(placement::nameWidth, placement::nameWidth);
    const auto tagOf = [&numbers](QStringView row, QStringView col, QStringView level) {
        QString t;
        t.reserve(12);
        t += row;
        t += numbers[0];
        t += col;
        t += numbers[1];
        t += level;
        t += numbers[2];
        return t;
    };
    // The numbers as read, normalised: row 3, column 12 and level 1 give "-R3-C12-H1" and "
    // R3-C12-I1".
    const QString tags[] = {tagOf(u"-R", u"-C", u"-H"), tagOf(u" R", u"-C", u"-I")};
    for (const QString& tag : tags) {
        // The rack part is whatever lies between rackStart and the tag, and it must be the rack
        // field cut or padded.
        if (line.size() - rackStart >= tag.size() && line.endsWith(tag) &&
            holdsFixed(rackField, line.mid(rackStart, line.size() - rackStart - tag.size())))
            return true;
    }
    return false;
}

} // namespace

PlacesRepair repairPlaces(const std::vector<Rack>& racks, const std::vector<WinePlaces>& wines,
                          const QString& mainCellar) {
    using placement::Cell;
    using placement::CellMap;
    using placement::CellState;

    // Every map freed of its bottles (disabled cells stay), or rebuilt when it has the wrong
    // number of lines; each beside the map as read, to write back only the maps that change.
    std::vector<CellMap> maps;
    std::vector<CellMap> stored;
    maps.reserve(racks.size());
    stored.reserve(racks.size());
    QHash<QPair<QString, QString>, int> byName;
    for (int i = 0; i < static_cast<int>(racks.size()); ++i) {
        const Rack& r = racks[static_cast<size_t>(i)];
        // The map as stored is kept unchanged beside the working copy for the comparison at the
        // end.
        stored.push_back(CellMap::parse(r.map, r.rows, r.cols, r.levels));
        CellMap map = stored.back();
        // A map with the wrong number of lines is replaced by a blank one of the rack's size,
        // which loses its disabled cells too.
        if (!map.complete()) {
            map = CellMap::blank(r.rows, r.cols, r.levels);
        } else {
            // Every bottle cell is freed; the place lines below mark the cells that still hold
            // one.
            for (int l = 1; l <= r.levels; ++l)
                for (int row = 1; row <= r.rows; ++row)
                    for (int c = 1; c <= r.cols; ++c)
                        if (map.state({row, c, l}) == CellState::Bottle)
                            map.setState({row, c, l}, CellState::Free);
        }
        maps.push_back(std::move(map));
        // Two racks of one name: lines find the first, as a lookup by name does.
        const QPair<QString, QString> name{r.cave.trimmed(), r.casier.trimmed()};
        if (!byName.contains(name))
            byName.insert(name, i);
    }

    // Each line is read and written again in place, a few hundred thousand of them in a large
    // cellar: pieces are read as views of the line and the new line is built in one string.
    PlacesRepair repair;
    for (const WinePlaces& wine : wines) {
        const QStringList lines = placement::splitPlaces(wine.places);
        if (lines.isEmpty())
            continue;
        QStringList kept;
        kept.reserve(lines.size());
        bool changed = false;
        for (const QString& line : lines) {
            const QStringView view(line);
            // A free-text place is the user's own words for where the bottle lies: it names no
            // rack cell, so it marks nothing, and it stays exactly as written.
            if (view.left(100).trimmed().isEmpty()) {
                kept << line;
                continue;
            }
            QString cave = view.left(placement::nameWidth).trimmed().toString();
            QString casier =
                view.mid(placement::nameWidth, placement::nameWidth).trimmed().toString();
            QString numbers[3];
            int values[3] = {0, 0, 0};
            bool readable = true;
            for (int k = 0; k < 3; ++k) {
                // Row, column and level are two characters each, at indexes 100, 102 and 104.
                const QStringView number = view.mid(100 + 2 * k, 2).trimmed();
                bool ok = false;
                values[k] = number.toInt(&ok);
                // A readable number is written back normalised, so " 3" or "03" becomes "3"; an
                // unreadable one stays as read, trimmed.
                numbers[k] = ok ? QString::number(values[k]) : number.toString();
                readable = readable && ok;
            }
            // A line with an unreadable number is rewritten under the main cellar with an empty
            // rack name, so it finds no rack.
            if (!readable) {
                cave = mainCellar;
                casier.clear();
            }
            const auto rack = byName.constFind({cave, casier});
            // The cell is marked as holding a bottle. When an earlier line, of this wine or
            // another, already marked it, this line is dropped.
            if (readable && rack != byName.constEnd()) {
                CellMap& map = maps[static_cast<size_t>(*rack)];
                const Cell cell{values[0], values[1], values[2]};
                // A cell outside the rack is no cell of it: the line marks nothing (indiceloc
                // would give the first cell's line).
                if (map.contains(cell)) {
                    const bool taken = map.state(cell) == CellState::Bottle;
                    map.setState(cell, CellState::Bottle);
                    if (taken) {
                        changed = true;
                        continue; // held by a bottle met earlier
                    }
                }
            }
            // Checked even when no rack of that name exists: a line whose label agrees is kept
            // word for word.
            if (readable && labelAgrees(view, numbers)) {
                kept << line;
                continue;
            }
            // The rewritten line keeps the first 106 characters, padded, then the cellar name at
            // nameWidth, the rack name and a tag in the editor's form, such as "-R3-C12-H1".
            QString written;
            written.reserve(106 + placement::nameWidth + casier.size() + 12);
            appendFixed(written, line, 106);
            appendFixed(written, cave, placement::nameWidth);
            written += casier;
            written += u"-R";
            written += numbers[0];
            written += u"-C";
            written += numbers[1];
            written += u"-H";
            written += numbers[2];
            // A line rebuilt into the same text does not count as a change.
            changed = changed || written != line;
            kept << written;
        }
        if (changed)
            repair.wines.emplace_back(wine.cle, placement::joinPlaces(kept));
    }

    for (size_t i = 0; i < racks.size(); ++i) {
        // Only maps that differ from the stored text are returned for writing.
        if (maps[i] != stored[i])
            repair.racks.emplace_back(racks[i].cle, maps[i].text());
    }
    return repair;
}

// ---------------------------------------------------------------- the database

int ensurePurchaseLinkIndexes(TDatamodule1& module) {
    int created = 0;
    // One index per table, named "<table>_INDICE_ACHETE", created only when indexExists finds
    // none; the count created is returned.
    for (const char* table : {"VTRO_CAVE", "VTRO_CONSUME"}) {
        const QString t = QString::fromLatin1(table);
        const QString name = t + QStringLiteral("_INDICE_ACHETE");
        if (indexExists(module, name, t))
            continue;
        fb::executeImmediate(module.transaction(), QStringLiteral("CREATE INDEX ") + name +
                                                       QStringLiteral(" ON ") + t +
                                                       QStringLiteral(" (INDICE_ACHETE)"));
        ++created;
    }
    return created;
}

PlacesRepair alignPlaces(TDatamodule1& module, const QString& mainCellar) {
    fb::Transaction& tr = module.transaction();
    std::vector<WinePlaces> wines;
    {
        fb::Statement st(tr, QStringLiteral("SELECT CLE, PLACE FROM VTRO_CAVE WHERE PLACE IS NOT "
                                            "NULL ORDER BY CLE"));
        while (st.fetch()) {
            QString places = textOf(st, 1);
            // Empty place texts are skipped, like NULL ones.
            if (!places.isEmpty())
                wines.push_back({st.value(0).toInt(), std::move(places)});
        }
    }
    // The updates run in the module's transaction; this function does not commit them.
    PlacesRepair repair = repairPlaces(readRacks(tr), wines, mainCellar);
    if (!repair.wines.empty()) {
        fb::Statement st(tr, QStringLiteral("UPDATE VTRO_CAVE SET PLACE = ? WHERE CLE = ?"));
        for (const auto& [cle, text] : repair.wines) {
            st.bindAll({text, cle});
            st.execute();
        }
    }
    if (!repair.racks.empty()) {
        fb::Statement st(tr,
                         QStringLiteral("UPDATE VTRO_LOCATION SET RANGEMENT = ? WHERE CLE = ?"));
        for (const auto& [cle, map] : repair.racks) {
            st.bindAll({map, cle});
            st.execute();
        }
    }
    return repair;
}

Outcome optimiseDatabase(TDatamodule1& module, bool places, const Progress& progress) {
    const auto phase = [&progress](Phase p) {
        if (progress.phase)
            progress.phase(p);
    };
    Outcome outcome;
    // The commit is reached only after every update has been executed.
    ActionScope action(module);
    fb::Transaction& tr = module.transaction();

    phase(Phase::CellarLinks);
    const PurchaseIndex purchases(readPurchases(tr), memoReader(tr, QStringLiteral("VTRO_PURCHASE"),
                                                                QStringLiteral("REMARQUE")));
    const RemarkReader wineRemarks =
        memoReader(tr, QStringLiteral("VTRO_CAVE"), QStringLiteral("REMARQUES"));
    std::vector<CellarWine> cellar = readCellar(tr, places);
    // Per wine: the new link when it changes, the new place list when it changes.
    QHash<int, std::optional<int>> wineLinks;
    for (const CellarWine& w : cellar) {
        // Wines without a purchase date keep their link as it is.
        if (!w.row.facts.date.isValid())
            continue;
        const std::optional<int> link = purchases.repairedLink(w.row, wineRemarks);
        // Only links that change are recorded; a nullopt value clears the link.
        if (link != w.row.link)
            wineLinks.insert(w.row.cle, link);
    }
    outcome.cellarLinks = static_cast<int>(wineLinks.size());

    phase(Phase::ConsumedLinks);
    std::vector<std::pair<int, std::optional<int>>> consumedLinks;
    const RemarkReader consumedRemarks =
        memoReader(tr, QStringLiteral("VTRO_CONSUME"), QStringLiteral("REMARQUE_ACHAT"));
    for (const LinkedRow& r : readConsumed(tr)) {
        const std::optional<int> link = purchases.repairedLink(r, consumedRemarks);
        if (link != r.link)
            consumedLinks.emplace_back(r.cle, link);
    }
    outcome.consumedLinks = static_cast<int>(consumedLinks.size());

    PlacesRepair placesRepair;
    if (places) {
        phase(Phase::Places);
        std::vector<WinePlaces> winePlaces;
        winePlaces.reserve(cellar.size());
        for (CellarWine& w : cellar) {
            if (!w.places.isEmpty())
                winePlaces.push_back({w.row.cle, std::move(w.places)});
        }
        // The main cellar's name, taken in the current language.
        placesRepair =
            repairPlaces(readRacks(tr), winePlaces, lib_cave_principale[anglais == 1 ? 1 : 0]);
    }
    // The place texts were moved out above; the rows are dropped before writing.
    cellar.clear();
    outcome.wines = static_cast<int>(placesRepair.wines.size());
    outcome.racks = static_cast<int>(placesRepair.racks.size());

    phase(Phase::Writing);
    // The indexes are created before any update runs.
    outcome.indexesCreated = ensurePurchaseLinkIndexes(module);

    QHash<int, QString> winePlaceText;
    for (auto& [cle, text] : placesRepair.wines)
        winePlaceText.insert(cle, text);
    // A wine whose link and places both change appears once; the keys are sorted so wines are
    // written in key order.
    QList<int> changedWines = wineLinks.keys();
    for (auto it = winePlaceText.cbegin(); it != winePlaceText.cend(); ++it)
        if (!wineLinks.contains(it.key()))
            changedWines << it.key();
    std::sort(changedWines.begin(), changedWines.end());

    // Each written row counts once toward `total`, the figure progress.written reports against.
    const int total =
        static_cast<int>(changedWines.size() + consumedLinks.size() + placesRepair.racks.size());
    const auto written = [&] {
        ++outcome.rowsWritten;
        if (progress.written)
            progress.written(outcome.rowsWritten, total);
    };
    const auto linkValue = [](const std::optional<int>& link) {
        // nullopt is bound as a null QVariant, so the column is set to NULL.
        return link ? QVariant(*link) : QVariant();
    };

    {
        // Each of the three statements is prepared on first use and reused for the later wines.
        std::optional<fb::Statement> linkOnly, placeOnly, both;
        for (const int cle : changedWines) {
            const auto link = wineLinks.constFind(cle);
            const auto place = winePlaceText.constFind(cle);
            if (link != wineLinks.constEnd() && place != winePlaceText.constEnd()) {
                if (!both)
                    both.emplace(tr, QStringLiteral("UPDATE VTRO_CAVE SET INDICE_ACHETE = ?, "
                                                    "PLACE = ? WHERE CLE = ?"));
                both->bindAll({linkValue(*link), *place, cle});
                both->execute();
            } else if (link != wineLinks.constEnd()) {
                if (!linkOnly)
                    linkOnly.emplace(
                        tr, QStringLiteral("UPDATE VTRO_CAVE SET INDICE_ACHETE = ? WHERE CLE = ?"));
                linkOnly->bindAll({linkValue(*link), cle});
                linkOnly->execute();
            } else {
                if (!placeOnly)
                    placeOnly.emplace(
                        tr, QStringLiteral("UPDATE VTRO_CAVE SET PLACE = ? WHERE CLE = ?"));
                placeOnly->bindAll({*place, cle});
                placeOnly->execute();
            }
            written();
        }
    }
    if (!consumedLinks.empty()) {
        fb::Statement st(tr,
                         QStringLiteral("UPDATE VTRO_CONSUME SET INDICE_ACHETE = ? WHERE CLE = ?"));
        for (const auto& [cle, link] : consumedLinks) {
            st.bindAll({linkValue(link), cle});
            st.execute();
            written();
        }
    }
    if (!placesRepair.racks.empty()) {
        fb::Statement st(tr,
                         QStringLiteral("UPDATE VTRO_LOCATION SET RANGEMENT = ? WHERE CLE = ?"));
        for (const auto& [cle, map] : placesRepair.racks) {
            st.bindAll({map, cle});
            st.execute();
            written();
        }
    }
    // One commit covers the indexes and all the updates.
    action.commit();
    return outcome;
}

} // namespace compact
