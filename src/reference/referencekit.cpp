/*
 * Builds the pieces the reference windows share: buttons and labels named for the caption table,
 * single-pick grids, and the column lists of a list keyed on "CLE" for its query model and its
 * grid. queryColumn runs a query and reads back its first column, then leaves the query closed
 * with no parameters. restoreSavedLayout applies a usable saved layout to a grid and turns the
 * grid's sorted column into an order line through the caller's function. fitGridColumns widens
 * columns to their titles and contents, then sets a filter that, at the first Show of the
 * viewport, shares out any overflow through fittedWidths.
 */
#include "referencekit.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <algorithm>
#include <numeric>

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

// Closing first lets the query take new lines even when an earlier caller left it open; filtering
// is turned off before the open.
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
    // Parameters are cleared so the next user of this shared query does not inherit them.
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

// The key column comes first with an empty title, so fields[i] sits at model column i + 1.
QList<QueryModel::Column> keyedModelColumns(const QStringList& fields, const FieldTitle& title) {
    QList<QueryModel::Column> columns{{QStringLiteral("CLE"), QString()}};
    for (const QString& f : fields)
        columns.append({f, title(f)});
    return columns;
}

QList<GridColumn> keyedGridColumns(const QStringList& fields, const FieldTitle& title,
                                   const QList<int>& widths) {
    // The key column has width 0 and its flag false, and widths.value(i) gives 0 to a field past
    // the end of `widths`.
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
        // Column 0 is the hidden key and a negative value means no sort, so only a sort on a shown
        // field yields an order line; otherwise orderLine stays empty.
        const int sorted = grid->sortedColumn();
        if (sorted > 0)
            result.orderLine = orderLine(grid->columnField(sorted), grid->sortState(sorted));
    }
    return result;
}

// Checked in order colour, country, region; only the first missing one is reported, with its own
// code (3, 4 or 5) passed to err.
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

namespace {

// Widths that add up to `available` at most: the columns give up what they have beyond their
// least width, each in proportion to that excess; when even the least widths do not fit, all
// shrink alike.
QList<int> fittedWidths(const QList<int>& wanted, const QList<int>& least, int available) {
    const auto sum = [](const QList<int>& widths) {
        return std::accumulate(widths.begin(), widths.end(), 0);
    };
    const int total = sum(wanted);
    // An empty list, or one that already fits, comes back unchanged.
    if (total <= available || wanted.isEmpty())
        return wanted;
    QList<int> fitted;
    const int floor = sum(least);
    if (floor < available) {
        // Example: wanted {100, 60}, least {40, 30}, available 100: total 160, floor 70, keep = 30
        // / 90; the columns get 40 + 20 = 60 and 30 + 10 = 40. Truncation can leave the sum a few
        // pixels under `available`.
        const double keep = double(available - floor) / double(total - floor);
        for (int i = 0; i < wanted.size(); ++i)
            fitted << least[i] + int((wanted[i] - least[i]) * keep);
    } else {
        // Example: least {80, 40}, available 60: floor 120, so the columns get 40 and 20; std::max
        // keeps each at one pixel or more.
        for (int i = 0; i < wanted.size(); ++i)
            fitted << std::max(1, int(double(least[i]) * available / floor));
    }
    return fitted;
}

// The grid's shown columns brought inside its view, when the view first shows at the window's
// opening size.
class FitColumnsOnShow : public QObject {
public:
    // Parented to the grid, so the filter goes with the grid if it never sees a Show.
    explicit FitColumnsOnShow(DataGrid* grid) : QObject(grid), grid_(grid) {}

protected:
    // Returning false lets the Show reach the viewport as usual; deleteLater makes the fit run
    // only once.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            fit();
            deleteLater();
        }
        return false;
    }

private:
    void fit() {
        QTableView* view = grid_->view();
        const QFontMetrics titles(view->horizontalHeader()->font());
        QList<int> columns, wanted, least;
        // Starts at 1 to skip the key column; columns of width 0 are hidden and left as they are.
        for (int c = 1; c < grid_->columnCount(); ++c) {
            if (grid_->columnWidth(c) <= 0)
                continue;
            columns << c;
            wanted << grid_->columnWidth(c);
            // The title whole, with a little room around it.
            least << std::min(wanted.back(), titles.horizontalAdvance(grid_->columnTitle(c)) + 16);
        }
        const QList<int> widths = fittedWidths(wanted, least, view->viewport()->width());
        if (widths == wanted)
            return;
        for (int i = 0; i < columns.size(); ++i)
            grid_->setColumnPixelWidth(columns[i], widths[i]);
    }

    DataGrid* grid_;
};

} // namespace

void fitGridColumns(DataGrid* grid) {
    QAbstractItemModel* model = grid->model();
    QTableView* view = grid->view();
    if (!model)
        return;
    for (int c = 1; c < grid->columnCount(); ++c) {
        int logical = -1;
        // The grid column is matched to the model column whose UserRole header equals its field,
        // ignoring case; the last match wins, and a field with no match is left unchanged.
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
        // Never narrows a column: the result is the largest of its width, its title plus 28, and
        // its contents plus 8.
        grid->setColumnPixelWidth(c, std::max({grid->columnWidth(c), title, contents + 8}));
    }
    view->horizontalHeader()->setStretchLastSection(true);
    // Widened, the columns may add up to more than the window gives the grid: they are brought
    // back inside it once the window has its size.
    view->viewport()->installEventFilter(new FitColumnsOnShow(grid));
}

// Only ever makes rows taller: the default row height becomes at least the font height plus 6.
void fitGridRows(DataGrid* grid) {
    QHeaderView* rows = grid->view()->verticalHeader();
    rows->setDefaultSectionSize(
        std::max(rows->defaultSectionSize(), grid->view()->fontMetrics().height() + 6));
}
