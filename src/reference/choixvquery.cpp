/*
 * Builds the text lines and the bound values of the wine-choice query; params follow the order of
 * the ? marks in lines. Without cellarOnly it reads the reference table with an optional WHERE.
 * With cellarOnly it joins cellar and reference rows on all four names, and because that join
 * already opens the WHERE, each filter is added with AND.
 */
#include "choixvquery.h"

namespace {

// Each column orders with the tie-breaks that keep equal keys in a stable order.
QString orderLine(const QString& field, bool descending) {
    // The field is matched with letter case aside; an unknown name gives an empty text, and then
    // no order line is added.
    const QString f = field.toUpper();
    const QString direction = descending ? QStringLiteral("desc") : QStringLiteral("asc");
    // Only the chosen column takes the direction; the tie-breaks stay ascending. For example,
    // ("pays", true) gives "order by pays desc,appellation asc,couleur asc".
    if (f == u"APPELLATION")
        return QStringLiteral("order by appellation %1, couleur asc").arg(direction);
    if (f == u"COULEUR")
        return QStringLiteral("order by couleur %1,appellation asc").arg(direction);
    if (f == u"PAYS")
        return QStringLiteral("order by pays %1,appellation asc,couleur asc").arg(direction);
    if (f == u"REGION")
        return QStringLiteral("order by region %1,appellation asc,couleur asc").arg(direction);
    return QString();
}

} // namespace

ChoixvQuery choixvQuery(bool cellarOnly, const QString& couleur, const QString& pays,
                        const QString& orderField, bool descending) {
    ChoixvQuery q;
    if (!cellarOnly) {
        q.lines << QStringLiteral("select Appellation,Pays,Couleur,Region")
                << QStringLiteral("FROM VTRO_APPELLATION");
        // The colour filter opens the WHERE, so the country filter joins it with AND; when it
        // stands alone, the country filter opens it.
        if (!couleur.isEmpty()) {
            q.lines << QStringLiteral("WHERE (COULEUR=?)");
            q.params << couleur;
            if (!pays.isEmpty()) {
                q.lines << QStringLiteral("AND (PAYS=?)");
                q.params << pays;
            }
        } else if (!pays.isEmpty()) {
            q.lines << QStringLiteral("WHERE (PAYS=?)");
            q.params << pays;
        }
    } else {
        // distinct gives one line per combination of appellation, country, colour and region,
        // however many cellar rows share it.
        q.lines << QStringLiteral("select distinct vtro_cave.appellation as Appellation,"
                                  "vtro_cave.Pays as Pays,vtro_cave.Couleur as Couleur,"
                                  "vtro_cave.Region as Region")
                << QStringLiteral("from VTRO_CAVE,VTRO_APPELLATION where "
                                  "(vtro_appellation.appellation=vtro_cave.appellation) and "
                                  "(vtro_appellation.pays=vtro_cave.pays) and "
                                  "(vtro_appellation.couleur=vtro_cave.couleur) and "
                                  "(vtro_appellation.region=vtro_cave.region)");
        if (!couleur.isEmpty()) {
            q.lines << QStringLiteral("AND (vtro_appellation.COULEUR=?)");
            q.params << couleur;
        }
        if (!pays.isEmpty()) {
            q.lines << QStringLiteral("AND (vtro_appellation.PAYS=?)");
            q.params << pays;
        }
    }
    const QString order = orderLine(orderField, descending);
    if (!order.isEmpty())
        q.lines << order;
    return q;
}
