/*
 * Defines the export descriptions of the purchase and consumption tables: the table name, the
 * French and English titles and the exported columns in file order. Two local helpers build the
 * columns: text for single-line fields with an optional width, and column for fields with another
 * rule. Each description is a function-local static built once, so the address kept in a list's
 * description stays valid.
 */
#include "historyexport.h"

namespace {

// Field names are plain ASCII and read as Latin-1, while titles carry accents and are read as
// UTF-8; every text column uses the SingleLine rule and keeps its fifth value true.
ExportColumn text(const char* field, const char* fr, const char* en, double width = 0) {
    return {QString::fromLatin1(field),
            ExportRule::SingleLine,
            QString::fromUtf8(fr),
            QString::fromUtf8(en),
            true,
            width};
}

// No width is passed here, so the width member keeps its default.
ExportColumn column(const char* field, ExportRule rule, const char* fr, const char* en,
                    bool semicolon = true) {
    return {QString::fromLatin1(field), rule, QString::fromUtf8(fr), QString::fromUtf8(en),
            semicolon};
}

} // namespace

const ExportDescription& purchaseExport() {
    static const ExportDescription description{
        QStringLiteral("VTRO_PURCHASE"),
        QStringLiteral("Vins achetés"),
        QStringLiteral("Wines purchased"),
        QStringLiteral("Export des vins achetés dans un fichier"),
        QStringLiteral("Export wines purchased"),
        {
            text("COULEUR", "Couleur", "Colour"),
            text("PAYS", "Pays", "Country"),
            text("REGION", "Région", "Region"),
            text("APPELLATION", "Appellation", "Appellation", 22),
            text("MILLESIME", "Millésime", "Vintage", 10),
            text("DOMAINE", "Domaine", "Domain", 24),
            text("PROPRIETAIRE", "Propriétaire", "Producer", 20),
            column("REMARQUE", ExportRule::Remark, "Commentaires", "Comments"),
            column("QUANTITE", ExportRule::Integer, "Quantité", "Quantity"),
            column("PRIX_ACHAT", ExportRule::Number, "Prix d'achat", "Purchased price"),
            column("DATE_ACHAT", ExportRule::Date, "Date d'achat", "Purchased date"),
            text("LIEU", "Lieu d'achat", "Source/Vendor"),
            text("VOLUME", "Format", "Bottle Format"),
        }};
    return description;
}

// The consumption columns draw on both the purchase and the consumption: the purchase remark,
// price and date, then the consumption date, guests and remark. REMARQUE_CONSO, the last column,
// is the only one built with its fifth value false.
const ExportDescription& consumptionExport() {
    static const ExportDescription description{
        QStringLiteral("VTRO_CONSUME"),
        QStringLiteral("Vins consomés"),
        QStringLiteral("Wines consumed"),
        QStringLiteral("Export des vins consomés dans un fichier"),
        QStringLiteral("Export wines consumed"),
        {
            text("COULEUR", "Couleur", "Colour"),
            text("PAYS", "Pays", "Country"),
            text("REGION", "Région", "Region"),
            text("APPELLATION", "Appellation", "Appellation", 22),
            text("MILLESIME", "Millésime", "Vintage", 10),
            text("DOMAINE", "Domaine", "Domain", 24),
            text("PROPRIETAIRE", "Propriétaire", "Producer", 20),
            column("REMARQUE_ACHAT", ExportRule::Remark, "Commentaires", "Comments"),
            column("QUANTITE", ExportRule::Integer, "Quantité", "Quantity"),
            column("PRIX_ACHAT", ExportRule::Number, "Prix d'achat", "Purchased price"),
            column("DATE_ACHAT", ExportRule::Date, "Date d'achat", "Purchased date"),
            text("LIEU", "Lieu d'achat", "Source/Vendor"),
            text("NOTE", "Appéciation", "Opinion"),
            text("VOLUME", "Format", "Bottle Format"),
            column("DATE_CONSO", ExportRule::Date, "Date de consommation", "Date consumed"),
            text("INVITE", "Invités", "Guests", 20),
            column("REMARQUE_CONSO", ExportRule::Remark, "Commentaires consommation",
                   "Comments when consumed", false),
        }};
    return description;
}
