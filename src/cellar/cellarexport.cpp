/*
 * Describes the export of the VTRO_CAVE table: its French and English titles, and its sixteen
 * columns in file order. Each column has its database name, the rule applied to its values and its
 * French and English headings. Five of them also carry a set flag and a number. The PLACE column,
 * last, has two converters of its own: one joins the placement entries of the memo, the other
 * writes one CSV line per place. The description is built on the first call, and that one object
 * is returned on every later call.
 */
#include "cellarexport.h"

#include "base/Uglobale.h"
#include "storage/placement.h"

namespace {

// One placement entry per line of the PLACE memo, joined without separator.
QString placementsText(const QVariant& memo) {
    QString text;
    // Each line of the memo is converted with select_loc as it stands, and the results are
    // concatenated with nothing between them.
    for (const QString& line : placement::splitPlaces(memo.toString()))
        text += placement::exportEntry(line, select_loc);
    return text;
}

// The CSV form: one line per place, "cellar/rack/row-column-level" for a bottle in a rack and
// "cellar/location" for a free-text place, as the import of other programs' files reads them.
QString placementsCsv(const QVariant& memo) {
    QString text;
    placement::forEachPlaceLine(memo.toString(), [&text](QStringView line) {
        // A newline goes before every place but the first, so the text never ends with a newline.
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        const placement::PlaceLineRef place = placement::readPlaceLineRef(line);
        // A place in a rack writes its cellar, rack and cell. For example, cellar "Cave", rack
        // "A", row 2, column 3, level 1 gives "Cave/A/2-3-1".
        if (place.managed) {
            text += place.cellar;
            text += QLatin1Char('/');
            text += place.rack;
            text += QLatin1Char('/') + QString::number(place.cell.row) + QLatin1Char('-') +
                    QString::number(place.cell.col) + QLatin1Char('-') +
                    QString::number(place.cell.level);
            // Returning here keeps a rack place from also being read as free text.
            return;
        }
        const placement::FreeTextPlace free = placement::readFreeText(line.toString());
        // A free-text place with no location writes the cellar alone, "Cave"; with a location
        // "Garage" it writes "Cave/Garage".
        text += free.location.isEmpty() ? free.cellar
                                        : free.cellar + QLatin1Char('/') + free.location;
    });
    return text;
}

} // namespace

const ExportDescription& cellarExport() {
    // A function-local static is built once, on the first call, and the language makes that
    // initialisation safe even when several threads call at once.
    static const ExportDescription description{
        QStringLiteral("VTRO_CAVE"),
        QStringLiteral("Livre de cave"),
        QStringLiteral("Cellar Book"),
        QStringLiteral("Export de la cave dans un fichier"),
        QStringLiteral("Export cellar book"),
        {
            {QStringLiteral("COULEUR"), ExportRule::Trimmed, QStringLiteral("Couleur"),
             QStringLiteral("Colour")},
            {QStringLiteral("PAYS"), ExportRule::Trimmed, QStringLiteral("Pays"),
             QStringLiteral("Country")},
            {QStringLiteral("REGION"), ExportRule::Trimmed, QStringLiteral("Région"),
             QStringLiteral("Region")},
            {QStringLiteral("APPELLATION"), ExportRule::Trimmed, QStringLiteral("Appellation"),
             QStringLiteral("Appellation"), true, 22},
            {QStringLiteral("MILLESIME"), ExportRule::Trimmed, QStringLiteral("Millésime"),
             QStringLiteral("Vintage"), true, 10},
            {QStringLiteral("DOMAINE"), ExportRule::NoSemicolon, QStringLiteral("Domaine"),
             QStringLiteral("Domain"), true, 24},
            {QStringLiteral("PROPRIETAIRE"), ExportRule::NoSemicolon,
             QStringLiteral("Propriétaire"), QStringLiteral("Producer"), true, 20},
            {QStringLiteral("REMARQUES"), ExportRule::Remark, QStringLiteral("Commentaires"),
             QStringLiteral("Comments")},
            {QStringLiteral("QUANTITE"), ExportRule::Integer, QStringLiteral("Quantité"),
             QStringLiteral("Quantity")},
            {QStringLiteral("PRIX_ACHAT"), ExportRule::Number, QStringLiteral("Prix d'achat"),
             QStringLiteral("Purchased price")},
            {QStringLiteral("DATE_ACHAT"), ExportRule::Date, QStringLiteral("Date d'achat"),
             QStringLiteral("Purchased date")},
            {QStringLiteral("LIEU"), ExportRule::Trimmed, QStringLiteral("Lieu d'achat"),
             QStringLiteral("Source/Vendor")},
            {QStringLiteral("ANNEE_CONSO"), ExportRule::Trimmed, QStringLiteral("Apogée"),
             QStringLiteral("Ready to drink"), true, 10},
            {QStringLiteral("NOTE"), ExportRule::Trimmed, QStringLiteral("Appéciation"),
             QStringLiteral("Opinion")},
            {QStringLiteral("VOLUME"), ExportRule::Trimmed, QStringLiteral("Format"),
             QStringLiteral("Bottle Format")},
            {QStringLiteral("PLACE"), ExportRule::Custom, QStringLiteral("Rangements"),
             QStringLiteral("Racks"), false, 0, placementsText, placementsCsv},
        }};
    // The reference points to the static object, so it stays valid for the rest of the program.
    return description;
}
