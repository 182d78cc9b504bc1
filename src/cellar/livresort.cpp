/*
 * Holds the cellar book's column titles, widths and sort clauses in one table, sortTable, which
 * livreColumns, livreColumnTitle and livreOrderLine all read. Field names are matched ignoring
 * case. An unknown field gets its own name as title and an empty order line. Query lines are
 * "select *", the view name and an order line, kept as separate strings.
 */
#include "livresort.h"

namespace {

// One sortable column: its field, French and English titles, width, and three order-by clauses
// without the "order by " prefix.
struct SortRow {
    const char* field;
    const char* french;
    const char* english;
    int width;
    const char* ascending;
    const char* descendingOnClick;
    const char* descendingOnReopen;
};

// REGION and APPELLATION break ties differently after a click than after a reopen, so the
// descending lines are written out rather than derived from the ascending ones.
constexpr SortRow sortTable[] = {
    {"COULEUR", "Couleur", "Colour", 60, "couleur asc,appellation asc,millesime asc",
     "couleur desc,appellation asc,millesime asc", "couleur desc,appellation asc,millesime asc"},
    {"MILLESIME", "Année", "Year", 43, "millesime asc,couleur asc,appellation asc",
     "millesime desc,couleur asc,appellation asc", "millesime desc,couleur asc,appellation asc"},
    {"QUANTITE", "Qté", "Qty", 43, "quantite asc,couleur asc,appellation asc",
     "quantite desc,couleur asc,appellation asc", "quantite desc,couleur asc,appellation asc"},
    {"REGION", "Région", "Region", 125, "region asc,appellation asc,millesime asc",
     "region desc,appellation asc,millesime desc", "region desc,appellation asc,millesime asc"},
    {"APPELLATION", "Appellation", "Appellation", 140, "appellation asc,millesime asc,couleur asc",
     "appellation desc,millesime asc,couleur desc", "appellation desc,millesime desc,couleur desc"},
    {"DOMAINE", "Domaine", "Domain", 140, "domaine asc,appellation asc,millesime asc",
     "domaine desc,appellation asc,millesime asc", "domaine desc,appellation asc,millesime asc"},
    {"ANNEE_CONSO", "Apogée", "Ready", 43, "annee_conso asc,appellation asc,millesime asc",
     "annee_conso desc,appellation asc,millesime asc",
     "annee_conso desc,appellation asc,millesime asc"},
    {"PRIX_ACHAT", "Prix", "Price", 43, "prix_achat asc,couleur asc,millesime asc",
     "prix_achat desc,couleur asc,millesime asc", "prix_achat desc,couleur asc,millesime asc"},
};

// Linear search ignoring case. The returned pointer points into the static table, so it stays
// valid.
const SortRow* rowOf(const QString& field) {
    for (const SortRow& row : sortTable) {
        if (field.compare(QLatin1String(row.field), Qt::CaseInsensitive) == 0)
            return &row;
    }
    return nullptr;
}

const QString orderBy = QStringLiteral("order by ");

} // namespace

const QList<LivreColumn>& livreColumns() {
    // Built once on first call, in table order, with titles decoded as UTF-8 because of accented
    // titles such as "Année".
    static const QList<LivreColumn> columns = [] {
        QList<LivreColumn> list;
        for (const SortRow& row : sortTable) {
            list.append({QString::fromLatin1(row.field), QString::fromUtf8(row.french),
                         QString::fromUtf8(row.english), row.width});
        }
        return list;
    }();
    return columns;
}

QString livreColumnTitle(const QString& field, bool english) {
    const SortRow* row = rowOf(field);
    // An unknown field is shown under its own name.
    if (!row)
        return field;
    return QString::fromUtf8(english ? row->english : row->french);
}

// For example, ("region", DescendingOnClick) gives "order by region desc,appellation asc,millesime
// desc", while DescendingOnReopen ends in "millesime asc".
QString livreOrderLine(const QString& field, LivreOrder order) {
    const SortRow* row = rowOf(field);
    if (!row)
        return {};
    switch (order) {
    case LivreOrder::Ascending:
        return orderBy + QLatin1String(row->ascending);
    case LivreOrder::DescendingOnClick:
        return orderBy + QLatin1String(row->descendingOnClick);
    case LivreOrder::DescendingOnReopen:
        return orderBy + QLatin1String(row->descendingOnReopen);
    }
    // Reached only for a value outside the three enumerators.
    return {};
}

QString livreDefaultOrderLine() {
    return QStringLiteral("order by couleur asc,region asc,millesime asc");
}

// The order line is used as given, so an empty one from livreOrderLine leaves the query unsorted.
QStringList livreQueryLines(const QString& orderLine) {
    return {QStringLiteral("select *"), QStringLiteral("from vtro_cave"), orderLine};
}

QStringList livreDefaultQueryLines() {
    return {QStringLiteral("select *"), QStringLiteral("from VTRO_CAVE"), livreDefaultOrderLine()};
}
