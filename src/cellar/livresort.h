#pragma once
// The cellar book's grid columns and the order lines its query is rebuilt with, in one table:
// a title click, a reopened window and a window without a saved layout each pick their line here.

#include <QString>
#include <QStringList>

struct LivreColumn {
    QString field;
    QString french;
    QString english;
    int width = 0; // designed width, before scaling
};

// Grid columns 1 to 8 in their designed order (column 0 is the hidden key CLE).
const QList<LivreColumn>& livreColumns();

// The field's column title in the language asked for; the field name itself for a field the
// book does not show by default (a saved layout may name any column of the cellar table).
QString livreColumnTitle(const QString& field, bool english);

// Which of the field's order lines is wanted. A descending order is not the same after a title
// click as when a window reopens with that column marked descending.
enum class LivreOrder { Ascending, DescendingOnClick, DescendingOnReopen };

// "order by ..." for a sortable field (case-insensitive name); empty for any other field.
QString livreOrderLine(const QString& field, LivreOrder order);

// The order of a window opened without a saved layout, with COULEUR marked ascending.
QString livreDefaultOrderLine();
inline constexpr const char* livre_default_sort_field = "COULEUR";

// The query text: "select *", "from vtro_cave" and the order line. The window's first query,
// the one it opens with no saved layout, names the table in capitals.
QStringList livreQueryLines(const QString& orderLine);
QStringList livreDefaultQueryLines();
