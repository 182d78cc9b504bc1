/*
 * Checks the texts of a wine entry before a record window saves them, and adds a typed appellation
 * or domain to the reference tables. Every check goes through firstFailing, which walks its list
 * in order and reports only the first failure through err. validateWine runs validateIdentity and
 * then one of two stock checks. addAppellation and addDomain each work on one table of Datamodule1
 * by locate, then append, setField and post, writing an empty text as a null field.
 */
#include "wineref.h"

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "database/Udata.h"

namespace {

// An empty text passes, since the loop never runs. Only the ASCII digits 0 to 9 count, so "199a"
// fails.
bool onlyDigits(const QString& text) {
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// An empty text is stored as no value, as an empty edit leaves its field.
QVariant textOrNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

namespace {

// Every condition is evaluated while the initializer list is built, before any message is shown.
// The order of the entries is the order in which they are reported.
struct Check {
    bool failed;
    int message;
    const char* fallback;
};

// Only the first failing entry is reported. With both the colour and the country empty, only
// message 3 is shown.
bool firstFailing(std::initializer_list<Check> checks) {
    for (const Check& c : checks) {
        if (c.failed) {
            err(QString::fromUtf8(c.fallback), c.message);
            return false;
        }
    }
    return true;
}

} // namespace

bool validateIdentity(const WineEntry& e) {
    // The texts are trimmed first, so " 2015 " passes as a vintage.
    const QString vintage = e.millesime.trimmed();
    const QString ready = e.anneeConso.trimmed();
    return firstFailing({
        {e.couleur.trimmed().isEmpty(), 3, "La couleur du vin n'est pas sélectionnée"},
        {e.pays.trimmed().isEmpty(), 4, "Le pays d'origine n'est pas sélectionné"},
        {e.region.trimmed().isEmpty(), 5, "La région d'origine n'est pas sélectionnée"},
        {e.appellation.trimmed().isEmpty(), 6, "L'appellation d'origine n'est pas sélectionnée"},
        {!vintage.isEmpty() && !onlyDigits(vintage), 7,
         "Le millésime saisi est incorrect (format aaaa)"},
        {!ready.isEmpty() && !onlyDigits(ready), 12, "L'année d'apogée saisie est incorrecte"},
    });
}

bool validateQuantity(const QString& quantity, int message, const char* fallback) {
    bool ok = false;
    // "0" reads as a number but fails n > 0. "abc" and "12.5" fail because ok stays false.
    const int n = quantity.trimmed().toInt(&ok);
    return firstFailing({{!(ok && n > 0), message, fallback}});
}

bool validateWine(const WineEntry& e, bool stockMustBePositive) {
    if (!validateIdentity(e))
        return false;
    if (stockMustBePositive)
        return validateQuantity(e.quantite, 8, "La quantité saisie est incorrecte");
    // The editor takes a stock of 0 (the wine leaves the cellar), but not an empty or
    // unreadable one, which would keep the wine with no stock and drop its places.
    bool stockOk = false;
    // Only whether the text reads as a whole number matters; the value itself is dropped, so "0"
    // passes.
    e.quantite.trimmed().toInt(&stockOk);
    return firstFailing({{!stockOk, 8, "La quantité saisie est incorrecte"}});
}

bool addAppellation(const QString& couleur, const QString& pays, const QString& region,
                    const QString& appellation) {
    FbTable& table = Datamodule1->base_appellation;
    const QString name = appellation.trimmed();
    const QString colour = couleur.trimmed();
    // Measured before the append, and by name alone. Adding "Chablis" in a second colour appends a
    // row but returns false.
    const bool newName = !table.locate({QStringLiteral("APPELLATION")}, {name});
    // Both columns must match for the row to count as present, so each colour of an appellation
    // gets its own row.
    if (!table.locate({QStringLiteral("COULEUR"), QStringLiteral("APPELLATION")}, {colour, name})) {
        table.append();
        table.setField(QStringLiteral("COULEUR"), textOrNull(colour));
        table.setField(QStringLiteral("PAYS"), textOrNull(pays.trimmed()));
        table.setField(QStringLiteral("REGION"), textOrNull(region.trimmed()));
        table.setField(QStringLiteral("APPELLATION"), textOrNull(name));
        table.post();
    }
    return newName;
}

bool addDomain(const QString& domaine, const QString& pays, const QString& region,
               const QString& appellation, const QVariant& proprietaire, bool withOrigin) {
    const QString name = domaine.trimmed();
    if (name.isEmpty())
        return false;
    FbTable& table = Datamodule1->base_domaine;
    // A name already in the table adds nothing and returns false.
    if (table.locate({QStringLiteral("DOMAINE")}, {name}))
        return false;
    table.append();
    if (withOrigin) {
        table.setField(QStringLiteral("PAYS"), textOrNull(pays.trimmed()));
        table.setField(QStringLiteral("REGION"), textOrNull(region.trimmed()));
        table.setField(QStringLiteral("APPELLATION"), textOrNull(appellation.trimmed()));
    }
    // Written as it stands, not through textOrNull, because it was checked above to be non-empty.
    table.setField(QStringLiteral("DOMAINE"), name);
    // A null owner leaves the field unwritten. A non-null empty value still writes an empty text.
    if (!proprietaire.isNull())
        table.setField(QStringLiteral("PROPRIETAIRE"), proprietaire.toString().trimmed());
    table.post();
    return true;
}
