/*
 * Deletes and duplicates wines of the cellar book, each as one ActionScope that is committed only
 * after every row has been written. Deletion walks the given keys and, with places managed, frees
 * the rack cells named by a wine's place lines before removing its row. Duplication copies the
 * source row into a hash, then appends a copy of the wine and a matching purchase row, and posts
 * both before committing. On fb::Error both cancel any table left in edit or insert mode and
 * rethrow to the caller.
 */
#include "livremend.h"

#include "database/Udata.h"
#include "storage/placement.h"

namespace {

// Frees the cell a place line names, as taking the bottle out would.
void freeCell(FbTable& racks, const QString& line) {
    // Free-text lines and lines whose cellar and rack match no rack row are skipped. The rack row
    // is found by its CAVE and CASIER pair.
    const placement::PlaceLine place = placement::readPlaceLine(line);
    if (!place.managed || !racks.locate({QStringLiteral("CAVE"), QStringLiteral("CASIER")},
                                        {place.cellar, place.rack}))
        return;
    // The rack's RANGEMENT text is parsed against its LIGNE, COLONNE and PROFONDEUR values so that
    // the cell named by the line can be addressed.
    placement::CellMap map = placement::CellMap::parse(
        racks.text(QStringLiteral("RANGEMENT")), racks.value(QStringLiteral("LIGNE")).toInt(),
        racks.value(QStringLiteral("COLONNE")).toInt(),
        racks.value(QStringLiteral("PROFONDEUR")).toInt());
    // When setState returns false the rack row is never put in edit mode, so nothing is posted for
    // it.
    if (!map.setState(place.cell, placement::CellState::Free))
        return;
    racks.edit();
    racks.setField(QStringLiteral("RANGEMENT"), map.text());
    racks.post();
}

// A failed post leaves the table in edit or insert mode; the next action must not inherit it.
void cancelPending(std::initializer_list<FbTable*> tables) {
    for (FbTable* t : tables) {
        if (t->state() == FbTable::State::Edit || t->state() == FbTable::State::Insert)
            t->cancel();
    }
}

// Purchase columns filled from the wine column of the same name. REMARQUE and IMAGE are set
// separately, because REMARQUE takes the wine's REMARQUES.
const char* const purchaseFields[] = {"PAYS",       "REGION",   "APPELLATION",  "COULEUR",
                                      "MILLESIME",  "QUANTITE", "PROPRIETAIRE", "DOMAINE",
                                      "PRIX_ACHAT", "LIEU",     "VOLUME"};

} // namespace

void livreDeleteWines(TDatamodule1& module, const QList<int>& keys, bool placesManaged) {
    FbTable& wines = module.base_cave;
    FbTable& racks = module.base_location;
    try {
        ActionScope action(module);
        for (const int key : keys) {
            // A key with no wine row is skipped rather than failing the whole action.
            if (!wines.locateKey(key))
                continue;
            const QVariant places = wines.value(QStringLiteral("PLACE"));
            // The cells are freed before deleteRecord, while the place text is still read from the
            // current row.
            if (placesManaged && !places.isNull()) {
                for (const QString& line : placement::splitPlaces(places.toString()))
                    freeCell(racks, line);
            }
            wines.deleteRecord();
        }
        action.commit();
    } catch (const fb::Error&) {
        cancelPending({&wines, &racks});
        throw;
    }
}

int livreDuplicateWine(TDatamodule1& module, int key, const QDate& today) {
    FbTable& wines = module.base_cave;
    FbTable& purchases = module.base_achete;
    if (!wines.locateKey(key))
        return -1;
    // Every column is read while the source row is current, before append starts the new row.
    QHash<QString, QVariant> source;
    for (const ColumnDef& c : wines.def().columns)
        source.insert(c.name, wines.value(c.name));

    try {
        ActionScope action(module);
        const int purchaseKey = module.get_next_cle_achat();

        wines.append();
        for (const ColumnDef& c : wines.def().columns) {
            // CLE is not copied; the copy's key is read back after post. PLACE stays empty because
            // the copy has no placed bottles. INDICE_ACHETE is set to the new purchase key just
            // below.
            if (c.name == QLatin1String("CLE") || c.name == QLatin1String("PLACE") ||
                c.name == QLatin1String("INDICE_ACHETE"))
                continue;
            wines.setField(c.name, source.value(c.name));
        }
        wines.setField(QStringLiteral("INDICE_ACHETE"), purchaseKey);

        purchases.append();
        purchases.setField(QStringLiteral("CLE"), purchaseKey);
        purchases.setField(QStringLiteral("DATE_ACHAT"), today);
        for (const char* field : purchaseFields) {
            const QString name = QString::fromLatin1(field);
            purchases.setField(name, source.value(name));
        }
        purchases.setField(QStringLiteral("REMARQUE"), source.value(QStringLiteral("REMARQUES")));
        purchases.setField(QStringLiteral("IMAGE"), source.value(QStringLiteral("IMAGE")));

        wines.post();
        // The key is read right after post, while the new row is current.
        const int copy = wines.value(QStringLiteral("CLE")).toInt();
        purchases.post();
        action.commit();
        return copy;
    } catch (const fb::Error&) {
        cancelPending({&wines, &purchases});
        throw;
    }
}
