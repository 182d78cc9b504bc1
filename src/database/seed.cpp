// The built-in reference lists of a new database.
#include <QStringList>

#include "Udata.h"
#include "base/Uglobale.h"
#include "base/vocabulary.h"
#include "database.h"

namespace {

// A list is filled only when it has no row at all. A list that already holds some entries, even
// just one, is left exactly as it is. The items are appended and posted one at a time, in the
// order they are given.
void fillWhenEmpty(FbTable& table, const QString& column, const QStringList& items) {
    if (!table.isEmpty())
        return;
    for (const QString& item : items) {
        table.append();
        table.setField(column, item);
        table.post();
    }
}

// Only five of these names differ between the two languages; every other name is the same in both.
QStringList regions(bool english) {
    const QString bourgogne = english ? QStringLiteral("Burgundy") : QStringLiteral("Bourgogne");
    const QString corse = english ? QStringLiteral("Corsica") : QStringLiteral("Corse");
    const QString loire = english ? QStringLiteral("Loire Valley") : QStringLiteral("Pays de Loire");
    const QString rhone = english ? QStringLiteral("Rhone") : QStringLiteral("Rhône");
    const QString quebec = english ? QStringLiteral("Quebec") : QStringLiteral("Québec");
    return {QStringLiteral("Alsace"), QStringLiteral("Beaujolais"), QStringLiteral("Bordeaux"), bourgogne,
            QStringLiteral("Champagne"), corse, QStringLiteral("Jura/Savoie"),
            QStringLiteral("Languedoc/Roussillon"), loire, QStringLiteral("Provence"), rhone,
            QStringLiteral("Sud Ouest"),
            QStringLiteral("Ontario"), QStringLiteral("British Columbia"), quebec, QStringLiteral("Nova Scotia"),
            QStringLiteral("Prince Edward Island"), QStringLiteral("Newfoundland"),
            QStringLiteral("California"),
            QStringLiteral("South Australia"), QStringLiteral("Victoria"), QStringLiteral("New South Wales"),
            QStringLiteral("Rheingau"), QStringLiteral("Rheinhessen"), QStringLiteral("Mosel-Saar-Ruwer"),
            QStringLiteral("Pfalz"), QStringLiteral("Baden"),
            QStringLiteral("Friuli"), QStringLiteral("Piemonte"), QStringLiteral("Veneto"), QStringLiteral("Toscane"),
            QStringLiteral("Latium/Abruzzi"), QStringLiteral("Calabria/Apulia"),
            QStringLiteral("Aukland"), QStringLiteral("Gisbourne"), QStringLiteral("Hawkes Bay"),
            QStringLiteral("Martinborough"), QStringLiteral("Marlborough/Nelson"), QStringLiteral("Canterbury"),
            QStringLiteral("Central Otago"),
            QStringLiteral("Rioja"), QStringLiteral("Penedes/Priorat"), QStringLiteral("Ribera de Duero"),
            QStringLiteral("Valdepenas"), QStringLiteral("Rueda"), QStringLiteral("Rias Baixas"),
            QStringLiteral("Navarra"),
            QStringLiteral("Erie"), QStringLiteral("Long Island"), QStringLiteral("Michigan"), QStringLiteral("Oregon"),
            QStringLiteral("Washington"),
            QStringLiteral("Genève"), QStringLiteral("Valais"), QStringLiteral("Vaud")};
}

} // namespace

// Seeds the colour, country, format, note and region lists of a new database. Each list is filled
// only if it is empty. All five are written under one action that is committed once, at the end.
void rempli_base_vide() {
    // The lists are seeded in English only when anglais is exactly 1; any other value seeds the
    // French words.
    const bool english = anglais == 1;
    TDatamodule1& dm = *Datamodule1;
    ActionScope action(dm);

    fillWhenEmpty(dm.base_couleur, QStringLiteral("COULEUR"),
                  english ? QStringList{QStringLiteral("White"), QStringLiteral("Red"), QStringLiteral("Rose")}
                          : QStringList{QStringLiteral("Blanc"), QStringLiteral("Rouge"), QStringLiteral("Rosé")});

    fillWhenEmpty(
        dm.base_pays, QStringLiteral("PAYS"),
        english ? QStringList{"Algeria",        "Argentina",     "Australia",   "Austria",     "Brasil",
                              "Bulgaria",       "Canada",        "Chile",       "China",       "Cyprus",
                              "Czech Republic", "France",        "Germany",     "Greece",      "Hungary",
                              "India",          "Italy",         "Israel",      "Lebanon",     "Luxembourg",
                              "Marocco",        "Mexico",        "New Zealand", "Portugal",    "Roumania",
                              "Slovakia",       "Slovenia",      "Spain",       "South Africa", "Switzerland",
                              "Tunisia",        "Turkey",        "United Kingdom", "United States", "Uruguay",
                              "Zimbabwe"}
                : QStringList{"Afrique du Sud", "Allemagne",  "Algérie",    "Argentine",        "Australie",
                              "Autriche",       "Brésil",     "Bulgarie",   "Canada",           "Chili",
                              "Chine",          "Chypre",     "Espagne",    "Etats-Unis",       "France",
                              "Grèce",          "Hongrie",    "Israël",     "Inde",             "Italie",
                              "Liban",          "Luxembourg", "Maroc",      "Mexique",          "Nouvelle-Zélande",
                              "Portugal",       "République tchèque", "Roumanie", "Royaume Uni", "Slovaquie",
                              "Slovénie",       "Suisse",     "Tunisie",    "Turquie",          "Uruguay",
                              "Zimbabwe"});

    fillWhenEmpty(dm.base_volume, QStringLiteral("FORMAT"),
                  english ? QStringList{"Bottle", "Half B.", "Magnum", "Db Magnum", "Vintrelo", "Imperial"}
                          : QStringList{"Bouteille", "1/2 Bout.", "Magnum", "Db Magnum", "Vintrelo", "Impérial"});

    fillWhenEmpty(dm.base_note, QStringLiteral("NOTE"),
                  english ? QStringList{"Bad", "Average", "Good", "Very Good"}
                          : QStringList{"Passable", "Moyen", "Bon", "Très Bon"});

    // Regions are not seeded through fillWhenEmpty, because each row needs a second field. PAYS is
    // filled from cherche_region() for that region's name.
    FbTable& region = dm.base_region;
    if (region.isEmpty()) {
        for (const QString& name : regions(english)) {
            region.append();
            region.setField(QStringLiteral("REGION"), name);
            region.setField(QStringLiteral("PAYS"), cherche_region(name));
            region.post();
        }
    }
    // Nothing written above is committed until this line runs.
    action.commit();
}
