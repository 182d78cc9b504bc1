// Translation of the stored reference words when the user switches language.
#include <QStringList>

#include "Udata.h"
#include "base/Uglobale.h"
#include "base/helpers.h"
#include "base/vocabulary.h"
#include "database.h"

namespace {

// Null and invalid values come back untouched, so an empty column stays NULL; any other value is
// read as text and trimmed before translation.
QVariant translated(const QVariant& value, int direction) {
    // A missing value stays missing; every present value is stored trimmed, translated or not.
    if (!value.isValid() || value.isNull())
        return value;
    return traduct(value.toString().trimmed(), direction);
}

// Rewrites the named columns of every row of one table with their translation; when places is set,
// the PLACE text is also rewritten, line by line, through translatePlaces, and a NULL place stays
// NULL.
void translateTable(TDatamodule1& dm, const QString& table, const QStringList& columns, bool places,
                    int direction) {
    QStringList all = columns;
    if (places)
        all << QStringLiteral("PLACE");
    FbQuery rows(dm);
    // Example for VTRO_REGION: SELECT CLE,PAYS,REGION FROM VTRO_REGION ORDER BY CLE.
    rows.setSql(QStringLiteral("SELECT CLE,") + all.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + table +
                QStringLiteral(" ORDER BY CLE"));
    rows.open();

    QStringList sets;
    for (const QString& c : all)
        sets << c + QStringLiteral(" = ?");
    // The SET list follows the order of the selected columns, with the key last, so the values
    // bound below must be appended in exactly that order: the columns, then PLACE, then CLE.
    fb::Statement update(dm.transaction(), QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
                                               sets.join(QLatin1Char(',')) + QStringLiteral(" WHERE CLE = ?"));
    for (int r = 0; r < rows.recordCount(); ++r) {
        QVariantList values;
        for (const QString& c : columns)
            values << translated(rows.valueAt(r, c), direction);
        if (places) {
            const QVariant place = rows.valueAt(r, QStringLiteral("PLACE"));
            values << (place.isNull() ? place : QVariant(translatePlaces(place.toString(), direction)));
        }
        values << rows.valueAt(r, QStringLiteral("CLE"));
        update.bindAll(values);
        update.execute();
    }
}

} // namespace

// Rebuilds a CRLF-separated PLACE text with the cellar name of each line translated. A trailing
// CRLF gives an empty last piece, which is dropped, and an empty text ends with no lines and is
// returned as given. Every rebuilt line ends with CRLF, so "A", CRLF, "B" comes back ending in
// CRLF as well.
QString translatePlaces(const QString& places, int direction) {
    QStringList lines = places.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return places;
    QString out;
    for (const QString& line : lines) {
        // Positions 1-50 and 107-156 hold the cellar name; everything else is kept as it is,
        // including a rack name and tag that run past position 206.
        out += longueur(traduct(line.mid(0, 50).trimmed(), direction), 50);
        // These pieces keep positions 51 to 106 and, further on, everything from position 157; a
        // line shorter than 50 gives empty pieces here.
        out += line.mid(50, 56);
        out += longueur(traduct(line.mid(106, 50).trimmed(), direction), 50);
        out += line.mid(156);
        out += QStringLiteral("\r\n");
    }
    return out;
}

// Translates the reference words of twelve tables inside one action, committed only after the last
// table; VTRO_CAVE is the only table whose PLACE text is rewritten too.
void fr2gb(int direction) {
    TDatamodule1& dm = *Datamodule1;
    ActionScope action(dm);
    translateTable(dm, QStringLiteral("VTRO_COLOUR"), {"COULEUR"}, false, direction);
    translateTable(dm, QStringLiteral("VTRO_COUNTRY"), {"PAYS"}, false, direction);
    translateTable(dm, QStringLiteral("VTRO_FORMAT"), {"FORMAT"}, false, direction);
    translateTable(dm, QStringLiteral("VTRO_NOTE"), {"NOTE"}, false, direction);
    translateTable(dm, QStringLiteral("VTRO_REGION"), {"PAYS", "REGION"}, false, direction);
    translateTable(dm, QStringLiteral("VTRO_MATURE"), {"COULEUR", "PAYS", "REGION"}, false, direction);
    translateTable(dm, QStringLiteral("VTRO_APPELLATION"), {"COULEUR", "PAYS", "REGION", "APPELLATION"}, false, direction);
    translateTable(dm, QStringLiteral("VTRO_LOCATION"), {"CAVE"}, false, direction);
    translateTable(dm, QStringLiteral("VTRO_DOMAINE"), {"PAYS", "REGION", "APPELLATION"}, false, direction);
    translateTable(dm, QStringLiteral("VTRO_CAVE"), {"PAYS", "REGION", "APPELLATION", "COULEUR", "NOTE", "VOLUME"},
                   true, direction);
    translateTable(dm, QStringLiteral("VTRO_PURCHASE"), {"PAYS", "REGION", "APPELLATION", "COULEUR", "VOLUME"},
                   false, direction);
    translateTable(dm, QStringLiteral("VTRO_CONSUME"),
                   {"PAYS", "REGION", "APPELLATION", "COULEUR", "NOTE", "VOLUME"}, false, direction);
    action.commit();
    // Active tables are refreshed after the commit so they show the rewritten words instead of the
    // ones read before.
    for (FbTable* t : dm.tables()) {
        if (t->active())
            t->refresh();
    }
}
