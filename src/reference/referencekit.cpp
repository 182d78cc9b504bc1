#include "referencekit.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <algorithm>

#include "base/Uglobale.h"
#include "base/helpers.h"
#include "database/dataset.h"
#include "platform/datagrid.h"
#include "platform/icons.h"
#include "platform/savedlayout.h"

QPushButton* referenceButton(const char* name, QWidget* parent, const char* icon) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    if (icon) {
        button->setIcon(vintreloIcon(QString::fromLatin1(icon)));
        button->setIconSize(QSize(22, 22));
    }
    return button;
}

QLabel* referenceLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

int designed(int pixels) {
    return scale_ecran ? scale(pixels) : pixels;
}

std::function<int(int)> designScale() {
    return [](int a) { return designed(a); };
}

QStringList queryColumn(FbQuery& query, const QStringList& lines, const QVariantList& params) {
    query.close();
    query.setSqlLines(lines);
    query.setParams(params);
    query.setFiltered(false);
    query.open();
    QStringList values;
    for (int r = 0; r < query.recordCount(); ++r)
        values << query.valueAt(r, 0).toString().trimmed();
    query.close();
    query.setParams({});
    return values;
}

DataGrid* referenceGrid(const char* name, QWidget* parent) {
    auto* grid = new DataGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setScale(designScale());
    grid->setFooterVisible(false);
    if (scale_ecran)
        grid->setRowHeight(16);
    grid->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    return grid;
}

QList<QueryModel::Column> keyedModelColumns(const QStringList& fields, const FieldTitle& title) {
    QList<QueryModel::Column> columns{{QStringLiteral("CLE"), QString()}};
    for (const QString& f : fields)
        columns.append({f, title(f)});
    return columns;
}

QList<GridColumn> keyedGridColumns(const QStringList& fields, const FieldTitle& title,
                                   const QList<int>& widths) {
    QList<GridColumn> columns{{QStringLiteral("CLE"), QString(), 0, false}};
    for (int i = 0; i < fields.size(); ++i)
        columns.append({fields[i], title(fields[i]), widths.value(i), true});
    return columns;
}

RestoredLayout restoreSavedLayout(DataGrid* grid, const QString& listName, int count,
                                  const QStringList& fields, const FieldTitle& title,
                                  const OrderLine& orderLine) {
    RestoredLayout result;
    if (const auto saved = usableSavedLayout(listName, count, fields)) {
        result.restored = true;
        grid->applySavedLayout(*saved, title);
        const int sorted = grid->sortedColumn();
        if (sorted > 0)
            result.orderLine = orderLine(grid->columnField(sorted), grid->sortState(sorted));
    }
    return result;
}

bool placeChosen(const QComboBox* colour, const QComboBox* country, const QComboBox* region) {
    if (colour->currentIndex() < 0) {
        err(QStringLiteral("La couleur du vin n'est pas sélectionnée"), 3);
        return false;
    }
    if (country->currentIndex() < 0) {
        err(QStringLiteral("Le pays d'origine n'est pas sélectionné"), 4);
        return false;
    }
    if (region->currentIndex() < 0) {
        err(QStringLiteral("La région d'origine n'est pas sélectionnée"), 5);
        return false;
    }
    return true;
}

void fitGridColumns(DataGrid* grid) {
    QAbstractItemModel* model = grid->model();
    QTableView* view = grid->view();
    if (!model)
        return;
    for (int c = 1; c < grid->columnCount(); ++c) {
        int logical = -1;
        for (int m = 0; m < model->columnCount(); ++m) {
            if (model->headerData(m, Qt::Horizontal, Qt::UserRole)
                    .toString()
                    .compare(grid->columnField(c), Qt::CaseInsensitive) == 0)
                logical = m;
        }
        if (logical < 0)
            continue;
        const int title = view->fontMetrics().horizontalAdvance(grid->columnTitle(c)) + 28;
        const int contents = static_cast<QAbstractItemView*>(view)->sizeHintForColumn(logical);
        grid->setColumnPixelWidth(c, std::max({grid->columnWidth(c), title, contents + 8}));
    }
    view->horizontalHeader()->setStretchLastSection(true);
}

void fitGridRows(DataGrid* grid) {
    QHeaderView* rows = grid->view()->verticalHeader();
    rows->setDefaultSectionSize(
        std::max(rows->defaultSectionSize(), grid->view()->fontMetrics().height() + 6));
}
