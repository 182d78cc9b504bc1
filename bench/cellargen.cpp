/*
 * Builds a synthetic cellar in one database action, drawing from a QRandomGenerator with a fixed
 * seed, so every run with the same CellarSize writes the same rows. Wines are drawn one by one.
 * Each wine takes its bottles' cells from a list of Rack values, marking them in that rack's cell
 * map and joining their place lines into the wine's PLACE. The same drawn values also feed one
 * purchase row and one consumption row per wine. Racks are written only after every wine, so each
 * map text carries all its bottles; the appellations follow, then the key generators are set and
 * the action committed.
 */
#include "cellargen.h"

#include <QBuffer>
#include <QDate>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <stdexcept>

#include "base/Uglobale.h"
#include "database/Udata.h"
#include "database/database.h"
#include "storage/placement.h"

namespace {

// The pools the wines are drawn from, each uniformly. The appellation rows at the end also take
// their region and colour from these lists, by index.
const QStringList colours{"Rouge", "Blanc", "Rosé"};
const QStringList regions{"Bordeaux",
                          "Bourgogne",
                          "Rhône",
                          "Alsace",
                          "Champagne",
                          "Pays de Loire",
                          "Languedoc/Roussillon",
                          "Provence",
                          "Sud Ouest",
                          "Jura/Savoie"};
const QStringList appellations{
    "Pauillac",  "Margaux",           "Saint-Julien",   "Pomerol",       "Chablis",
    "Meursault", "Gevrey-Chambertin", "Côte-Rôtie",     "Hermitage",     "Condrieu",
    "Riesling",  "Gewurztraminer",    "Sancerre",       "Vouvray",       "Bandol",
    "Cahors",    "Madiran",           "Château-Chalon", "Saint-Emilion", "Châteauneuf-du-Pape"};
const QStringList domains{"Domaine des Perrières", "Château Haut-Brion", "Domaine du Clos",
                          "Château d'Yquem",       "Domaine Leroy",      "Clos des Papes",
                          "Domaine Huet",          "Château Simone"};
const QStringList vendors{"Caviste du marché", "Salon des vins", "Au domaine", "Foire aux vins"};

// Renders a 480x640 label with its number drawn in the middle, and returns it as JPEG bytes at
// quality 85 for the wine's IMAGE column. The hue is (n * 37) % 360, so n = 200 gives hue 200.
QByteArray labelPicture(int n) {
    QImage image(480, 640, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((n * 37) % 360, 120, 200));
    QPainter p(&image);
    p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Étiquette %1").arg(n));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

// One rack being filled: the cellar and name written to VTRO_LOCATION and into place lines, and a
// 20x20x4 map whose cells are marked as bottles get placed.
struct Rack {
    QString cellar;
    QString name;
    placement::CellMap map;
    int next = 0; // cells are handed out in map order
};

} // namespace

void generateCellar(const QString& path, const CellarSize& size) {
    // database_path must point at the file's folder before check_database runs. A false result
    // aborts with std::runtime_error before anything is written.
    database_path = QFileInfo(path).absolutePath();
    if (!check_database())
        throw std::runtime_error("cannot create the benchmark database");
    TDatamodule1& dm = *Datamodule1;
    // Because the seed is fixed, the order of draws below decides the cellar. Adding or moving a
    // bounded() call changes every later wine.
    QRandomGenerator random(20261214);
    ActionScope action(dm);
    fb::Transaction& tr = dm.transaction();

    // Racks large enough for every placed bottle (at most 12 per wine).
    std::vector<Rack> racks;
    // Reserves 7 cells per wine. With 20000 wines that is 140000 cells; at 1600 cells a rack the
    // loop makes 88 racks, since 87 * 1600 = 139200 is still short. Every third rack, starting
    // with the first, goes in Cave Principale and the rest in Cave du Bas.
    const int cellsNeeded = size.wines * 7;
    const int perRack = 20 * 20 * 4;
    for (int i = 0; i * perRack < cellsNeeded; ++i) {
        racks.push_back(
            {i % 3 == 0 ? QStringLiteral("Cave Principale") : QStringLiteral("Cave du Bas"),
             QStringLiteral("Casier %1").arg(i + 1), placement::CellMap::blank(20, 20, 4), 0});
    }
    size_t rackIndex = 0;

    fb::Statement wine(tr, QStringLiteral("INSERT INTO VTRO_CAVE (CLE, PAYS, REGION, APPELLATION, "
                                          "COULEUR, MILLESIME, QUANTITE, PROPRIETAIRE, "
                                          "DOMAINE, DATE_ACHAT, PRIX_ACHAT, LIEU, VOLUME, NOTE, "
                                          "ANNEE_CONSO, REMARQUES, PLACE, IMAGE, INDICE_ACHETE) "
                                          "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    fb::Statement purchase(tr, QStringLiteral("INSERT INTO VTRO_PURCHASE (CLE, PAYS, REGION, "
                                              "APPELLATION, COULEUR, MILLESIME, QUANTITE, DOMAINE, "
                                              "PROPRIETAIRE, DATE_ACHAT, PRIX_ACHAT, LIEU, VOLUME, "
                                              "REMARQUE) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    fb::Statement consume(
        tr, QStringLiteral("INSERT INTO VTRO_CONSUME (PAYS, REGION, APPELLATION, COULEUR, "
                           "MILLESIME, QUANTITE, PROPRIETAIRE, "
                           "DOMAINE, DATE_ACHAT, PRIX_ACHAT, LIEU, VOLUME, INVITE, NOTE, "
                           "DATE_CONSO, REMARQUE_ACHAT, REMARQUE_CONSO, "
                           "INDICE_ACHETE) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));

    for (int n = 1; n <= size.wines; ++n) {
        const QString colour = colours[static_cast<int>(random.bounded(colours.size()))];
        const QString region = regions[static_cast<int>(random.bounded(regions.size()))];
        const QString appellation =
            appellations[static_cast<int>(random.bounded(appellations.size()))];
        const QString domain = domains[static_cast<int>(random.bounded(domains.size()))];
        const QString vendor = vendors[static_cast<int>(random.bounded(vendors.size()))];
        // Vintages run from 1985 to 2022 and quantities from 1 to 12. Placed bottles run from 1 up
        // to the quantity, prices from 5 up to 205, and purchase dates from 2000-01-01 up to 8999
        // days later.
        const int vintage = 1985 + static_cast<int>(random.bounded(38));
        const int quantity = 1 + static_cast<int>(random.bounded(12));
        const int placed = 1 + static_cast<int>(random.bounded(quantity));
        const double price = 5 + random.bounded(200.0);
        const QDate bought = QDate(2000, 1, 1).addDays(random.bounded(9000));

        QStringList remarks;
        // One to five remark lines, later joined with CRLF. Line r reads note r + 1 and keeping r
        // + 5 years.
        const int remarkLines = 1 + static_cast<int>(random.bounded(5));
        for (int r = 0; r < remarkLines; ++r)
            remarks << QStringLiteral("Note %1 : robe profonde, nez de fruits noirs, garde %2 ans")
                           .arg(r + 1)
                           .arg(r + 5);

        QStringList places;
        for (int b = 0; b < placed; ++b) {
            Rack* rack = &racks[rackIndex];
            // A rack whose counter has reached its map's line count hands over to the next rack,
            // wrapping to the first by modulo.
            if (rack->next >= rack->map.lineCount()) {
                rackIndex = (rackIndex + 1) % racks.size();
                rack = &racks[rackIndex];
            }
            // Turns the rack's running counter into a 1-based cell, with 400 cells per level and
            // the column moving fastest. Counter 437 gives level 2, row 2, column 18.
            const int line = rack->next++;
            const int level = line / 400 + 1;
            const int row = (line % 400) / 20 + 1;
            const int col = line % 20 + 1;
            const placement::Cell cell{row, col, level};
            rack->map.setState(cell, placement::CellState::Bottle);
            places << placement::placeLine(rack->cellar, rack->name, cell);
        }

        // Every picturesEvery-th wine gets a label (200, 400, ... with the default). A value of
        // zero or less gives none, and wines without a label bind a null QVariant.
        const QVariant picture = size.picturesEvery > 0 && n % size.picturesEvery == 0
                                     ? QVariant(labelPicture(n))
                                     : QVariant();
        // Values are bound by position, so their order must follow the statement's column list. n
        // is both the wine's CLE and its INDICE_ACHETE, and the consumption row carries n in
        // INDICE_ACHETE too.
        wine.bindAll({n, "France", region, appellation, colour, QString::number(vintage), quantity,
                      "Famille Martin", domain, bought, price, vendor, "Bouteille", "Bon",
                      QString::number(vintage + 8), remarks.join(QStringLiteral("\r\n")),
                      placement::joinPlaces(places), picture, n});
        wine.execute();
        // The purchase row repeats the wine with two more bottles than it holds. The matching
        // consumption below takes 2 bottles, dated 400 days after the purchase.
        purchase.bindAll({n, "France", region, appellation, colour, QString::number(vintage),
                          quantity + 2, domain, "Famille Martin", bought, price, vendor,
                          "Bouteille", remarks.join(QStringLiteral("\r\n"))});
        purchase.execute();
        consume.bindAll({"France", region, appellation, colour, QString::number(vintage), 2,
                         "Famille Martin", domain, bought, price, vendor, "Bouteille",
                         n % 3 ? QStringLiteral("Marie") : QStringLiteral("Paul"), "Très Bon",
                         bought.addDays(400), remarks.join(QStringLiteral("\r\n")),
                         QStringLiteral("Superbe avec un gigot"), n});
        consume.execute();
    }

    // Racks are written only after every wine, so each map text holds every bottle placed in it.
    // Each rack is written as 20 lines, 20 columns and 4 deep.
    fb::Statement rack(tr, QStringLiteral("INSERT INTO VTRO_LOCATION (CASIER, CAVE, LIGNE, "
                                          "COLONNE, PROFONDEUR, RANGEMENT) VALUES (?,?,?,?,?,?)"));
    for (const Rack& r : racks) {
        rack.bindAll({r.name, r.cellar, 20, 20, 4, r.map.text()});
        rack.execute();
    }

    fb::Statement appel(tr, QStringLiteral("INSERT INTO VTRO_APPELLATION (PAYS, REGION, "
                                           "APPELLATION, COULEUR, TEMPERATURE_FR, GARDE_FR, "
                                           "TEMPERATURE_US, GARDE_US, MILLESIME, METS_FR, METS_US) "
                                           "VALUES (?,?,?,?,?,?,?,?,?,?,?)"));
    // One reference row per appellation, with region and colour cycled by index. Each vintage line
    // is the year and a second number, 10 + (y * 7 + i) % 10, which is always two digits: i = 0
    // and y = 1990 give 1990,10.
    for (int i = 0; i < appellations.size(); ++i) {
        QStringList vintages;
        for (int y = 1990; y <= 2022; ++y)
            vintages << QStringLiteral("%1,%2").arg(y).arg(10 + (y * 7 + i) % 10, 2, 10,
                                                           QLatin1Char('0'));
        appel.bindAll({"France", regions[i % regions.size()], appellations[i],
                       colours[i % colours.size()], "16-18°C", "10 ans", "61-64°F", "10 years",
                       vintages.join(QStringLiteral("\r\n")),
                       QStringLiteral("Viande :Gigot d'agneau\r\nFromage:Comté"),
                       QStringLiteral("Meat   :Leg of lamb\r\nCheese :Comte")});
        appel.execute();
    }
    // Both generators are given size.wines, the highest CLE written into VTRO_CAVE and
    // VTRO_PURCHASE.
    dm.set_cle(QStringLiteral("GEN_VTRO_CAVE_ID"), size.wines);
    dm.set_cle(QStringLiteral("GEN_VTRO_PURCHASE_ID"), size.wines);
    // Nothing is committed until every table has been written.
    action.commit();
}
