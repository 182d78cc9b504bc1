/*
 * A table widget that shows a model through a QTableView, whose visible columns, their order,
 * titles and widths come from the grid's own column list. applyColumns maps each grid column to
 * the model column whose UserRole header equals its field. It moves the sections into grid order,
 * hides any section no grid column claims, and sizes the rest; it runs again whenever the columns
 * or the model's shape change. Grid column 0 is always hidden, its title click is ignored, and it
 * is saved with width 0. A title click only sets the single sort mark and emits titleClicked,
 * leaving the model's order to the listener. A footer draws per-field sums, and layouts are saved
 * to and read from registry values, one key per list.
 */
#include "datagrid.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "registry.h"

namespace {

// layoutKey appends the list name to this root.
const QString kGridRoot = QStringLiteral("Software\\Vintrelo\\Grid\\");
// A "Count" beyond this is a damaged value, not a grid.
constexpr int kMaxSavedColumns = 256;

// Whole numbers below 1e15 print with no decimals and locale grouping; anything else prints with
// two decimals. In an English locale, 1234.0 gives "1,234" and 12.5 gives "12.50". The bound keeps
// llround within the range of a long long.
QString formatSum(double sum) {
    const QLocale locale;
    if (std::abs(sum - std::round(sum)) < 1e-9 && std::abs(sum) < 1e15)
        return locale.toString(qlonglong(std::llround(sum)));
    return locale.toString(sum, 'f', 2);
}

} // namespace

// Draws each title from the grid's own columns (the model's header text is only a default) and
// the one sort mark, without ever letting the view sort the model.
class DataGrid::Header : public QHeaderView {
public:
    Header(DataGrid* grid) : QHeaderView(Qt::Horizontal), grid_(grid) {}

protected:
    // Sections mapped to no grid column keep the model's own header text and sort mark.
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logical) const override {
        QHeaderView::initStyleOptionForIndex(option, logical);
        const int column = grid_->gridColumnOf(logical);
        if (column < 0)
            return;
        const Column& c = grid_->columns_[column];
        option->text = c.title;
        // The style draws "SortDown" for an ascending order, as Qt's own headers do.
        option->sortIndicator = c.sortState == sortAscending    ? QStyleOptionHeader::SortDown
                                : c.sortState == sortDescending ? QStyleOptionHeader::SortUp
                                                                : QStyleOptionHeader::None;
    }

private:
    DataGrid* grid_;
};

// The footer line: one cell under each column, aligned with the sections as they scroll.
class DataGrid::Footer : public QWidget {
public:
    Footer(DataGrid* grid) : QWidget(grid), grid_(grid) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x80, 0x00, 0x00));
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(Qt::white);
        // sectionViewportPosition is relative to the table's viewport. Adding the viewport's x in
        // grid coordinates, and subtracting the footer's own x, places each cell under its
        // section, including while scrolled.
        const int offset = grid_->view_->viewport()->mapTo(grid_, QPoint(0, 0)).x() - x();
        for (int i = 0; i < grid_->columns_.size(); ++i) {
            const QString text = grid_->footerText(i);
            const int logical = grid_->columns_[i].logical;
            // Nothing is drawn for a column without a sum, an unmapped one, or a hidden one.
            if (text.isEmpty() || logical < 0 || grid_->header_->isSectionHidden(logical))
                continue;
            const QRect cell(offset + grid_->header_->sectionViewportPosition(logical), 0,
                             grid_->header_->sectionSize(logical), height());
            // A 3-pixel inset on each side, with the sum right-aligned like a number.
            p.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter, text);
        }
    }

private:
    DataGrid* grid_;
};

DataGrid::DataGrid(QWidget* parent)
    : QWidget(parent), view_(new QTableView(this)), header_(new Header(this)),
      footer_(new Footer(this)), scale_([](int a) { return a; }) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_);
    layout->addWidget(footer_);

    view_->setHorizontalHeader(header_);
    header_->setSectionsClickable(true);
    header_->setSectionsMovable(false);
    header_->setSectionResizeMode(QHeaderView::Interactive);
    header_->setHighlightSections(false);
    view_->verticalHeader()->hide();
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSortingEnabled(false);
    view_->setAlternatingRowColors(true);
    view_->setWordWrap(false);
    // A first footer height taken from the default row height; setFooterHeight and setListHeights
    // replace it.
    footer_->setFixedHeight(view_->verticalHeader()->defaultSectionSize() + 4);

    connect(header_, &QHeaderView::sectionClicked, this, &DataGrid::onTitleClicked);
    connect(header_, &QHeaderView::sectionResized, this,
            [this](int logical, int, int newSize) { onSectionResized(logical, newSize); });
    // Both connections repaint the footer whenever section geometry or horizontal scrolling moves
    // the sections it must line up with.
    connect(header_, &QHeaderView::geometriesChanged, footer_, qOverload<>(&QWidget::update));
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_,
            qOverload<>(&QWidget::update));
    connect(view_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { emit rowDoubleClicked(index.row()); });
    // Lets eventFilter see presses in the viewport before the view does.
    view_->viewport()->installEventFilter(this);
}

DataGrid::~DataGrid() = default;

bool DataGrid::eventFilter(QObject* watched, QEvent* event) {
    // The windows act on the current row when no row is marked. A click in the empty part below
    // the rows would unmark every row and leave the current one chosen without a highlight, so
    // that the next command acted on a wine the user no longer sees chosen: that click does
    // nothing, and the chosen row stays highlighted.
    if (watched == view_->viewport() && (event->type() == QEvent::MouseButtonPress ||
                                         event->type() == QEvent::MouseButtonDblClick)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Only a left press or double click on no cell is swallowed; returning true keeps the view
        // from ever receiving it. Other buttons, and clicks on rows, pass on.
        if (mouse->button() == Qt::LeftButton &&
            !view_->indexAt(mouse->position().toPoint()).isValid())
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DataGrid::setModel(QAbstractItemModel* model) {
    // Cuts every connection made to the previous model, so it no longer drives this grid's footer,
    // columns or signals.
    for (const auto& c : std::as_const(modelConnections_))
        disconnect(c);
    modelConnections_.clear();
    model_ = model;
    view_->setModel(model);
    if (model)
        connectModel();
    // Also runs with a null model, where it only clears every column's mapping.
    applyColumns();
    recomputeFooter();
}

void DataGrid::connectModel() {
    auto& mc = modelConnections_;
    QAbstractItemModel* m = model_;
    // Capture the widths before the header may forget them, and lay the columns out again
    // once the model is back: a reopened query must not lose the user's layout.
    mc << connect(m, &QAbstractItemModel::modelAboutToBeReset, this, [this] { resetting_ = true; });
    // Between modelAboutToBeReset and modelReset, resetting_ makes onSectionResized ignore the
    // size changes the reset causes, so the stored widths survive and can be applied again.
    mc << connect(m, &QAbstractItemModel::modelReset, this, [this] {
        resetting_ = false;
        // A list filtered again keeps its columns, and the header keeps their layout: laying
        // them out again would cost a header relayout at every letter typed in a search.
        if (modelFields() != appliedFields_)
            applyColumns();
        recomputeFooter();
    });
    mc << connect(m, &QAbstractItemModel::columnsInserted, this, [this] { applyColumns(); });
    mc << connect(m, &QAbstractItemModel::columnsRemoved, this, [this] { applyColumns(); });
    mc << connect(m, &QAbstractItemModel::headerDataChanged, this, [this] { applyColumns(); });
    const auto recompute = [this] { recomputeFooter(); };
    mc << connect(m, &QAbstractItemModel::rowsInserted, this, recompute);
    mc << connect(m, &QAbstractItemModel::rowsRemoved, this, recompute);
    mc << connect(m, &QAbstractItemModel::dataChanged, this, recompute);
    mc << connect(m, &QAbstractItemModel::layoutChanged, this, recompute);
    // This takes view_->selectionModel() as it is after setModel, that is, the one made for the
    // new model.
    mc << connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                  [this](const QModelIndex& current) { emit currentRowChanged(current.row()); });
}

QAbstractItemModel* DataGrid::model() const {
    return model_;
}

QTableView* DataGrid::view() const {
    return view_;
}

void DataGrid::setScale(std::function<int(int)> scale) {
    // A null function falls back to the identity.
    scale_ = scale ? std::move(scale) : [](int a) { return a; };
}

void DataGrid::setRowHeight(int designedHeight) {
    QHeaderView* rows = view_->verticalHeader();
    // A minimum of 1 and fixed resizing let a scaled height below the style's usual minimum take
    // effect, with rows all the same height.
    rows->setMinimumSectionSize(1);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(scale_(designedHeight));
}

void DataGrid::setFooterHeight(int designedHeight) {
    footer_->setFixedHeight(scale_(designedHeight));
}

void DataGrid::setListHeights(bool scaledToScreen) {
    if (scaledToScreen) {
        setRowHeight(16);
        setFooterHeight(20);
        return;
    }
    QFont small = font();
    // The font is capped at 8 points: a larger font shrinks to 8, and a smaller one is kept. Rows
    // then get the text height plus 6, and the footer the text height plus 8.
    small.setPointSizeF(std::min<qreal>(small.pointSizeF(), 8.0));
    setFont(small);
    const int text = fontMetrics().height();
    setRowHeight(text + 6);
    setFooterHeight(text + 8);
}

void DataGrid::setFooterVisible(bool visible) {
    footer_->setVisible(visible);
}

void DataGrid::setColumns(const QList<GridColumn>& columns) {
    columns_.clear();
    for (const GridColumn& g : columns)
        columns_.append(Column{g.field, g.title, scale_(g.width), g.sortable, sortNone, -1});
    applyColumns();
    recomputeFooter();
}

int DataGrid::columnCount() const {
    return int(columns_.size());
}

QString DataGrid::columnField(int column) const {
    // An index out of range gives an empty field; the same guard gives an empty title, a width of
    // 0 and no sort.
    return column >= 0 && column < columns_.size() ? columns_[column].field : QString();
}

QString DataGrid::columnTitle(int column) const {
    return column >= 0 && column < columns_.size() ? columns_[column].title : QString();
}

int DataGrid::columnWidth(int column) const {
    return column >= 0 && column < columns_.size() ? columns_[column].width : 0;
}

int DataGrid::columnOfField(const QString& field) const {
    // The first column whose field matches, ignoring case; -1 when none does.
    for (int i = 0; i < columns_.size(); ++i) {
        if (columns_[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void DataGrid::setColumnField(int column, const QString& field) {
    if (column < 0 || column >= columns_.size())
        return;
    columns_[column].field = field;
    applyColumns();
    recomputeFooter();
}

void DataGrid::setColumnTitle(int column, const QString& title) {
    if (column < 0 || column >= columns_.size())
        return;
    columns_[column].title = title;
    // Only a repaint is needed, because Header reads the title from columns_ each time it paints.
    header_->viewport()->update();
}

void DataGrid::setColumnWidth(int column, int designedWidth) {
    setColumnPixelWidth(column, scale_(designedWidth));
}

void DataGrid::setColumnPixelWidth(int column, int pixels) {
    // Negative widths are ignored. setColumnWidth scales the designed width first, while this one
    // stores pixels as given.
    if (column < 0 || column >= columns_.size() || pixels < 0)
        return;
    columns_[column].width = pixels;
    applyColumns();
}

void DataGrid::widenToContents(int sampleRows) {
    if (!model_)
        return;
    const QFontMetrics titles(header_->font());
    const QFontMetrics cells(view_->font());
    // Room for the cell margins and, in a title, the sort mark.
    const int cellPadding = 2 * view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
    const int titlePadding = cellPadding + 14;
    // At most sampleRows rows are measured. A negative count becomes 0, so then only the titles
    // count.
    const int rows = std::min(model_->rowCount(), std::max(0, sampleRows));
    // Starts at 1 because column 0 is never shown.
    for (int i = 1; i < columns_.size(); ++i) {
        Column& c = columns_[i];
        if (c.logical < 0)
            continue;
        int wanted = titles.horizontalAdvance(c.title) + titlePadding;
        for (int row = 0; row < rows; ++row) {
            const QString text = model_->index(row, c.logical).data(Qt::DisplayRole).toString();
            wanted = std::max(wanted, cells.horizontalAdvance(text) + cellPadding);
        }
        // Only ever widens. With width 80, a title needing 60 and a longest sampled cell needing
        // 95, the column becomes 95.
        c.width = std::max(c.width, wanted);
    }
    applyColumns();
}

int DataGrid::columnsExtent() const {
    // The frame on both sides plus a vertical scroll bar's width, then every shown section; hidden
    // and unmapped columns add nothing.
    int width = 2 * view_->frameWidth() + view_->verticalScrollBar()->sizeHint().width();
    for (const Column& c : columns_) {
        if (c.logical >= 0 && !header_->isSectionHidden(c.logical))
            width += header_->sectionSize(c.logical);
    }
    return width;
}

int DataGrid::sortState(int column) const {
    return column >= 0 && column < columns_.size() ? columns_[column].sortState : sortNone;
}

void DataGrid::setSortState(int column, int state) {
    if (column < 0 || column >= columns_.size())
        return;
    // Ascending or descending clears every other column, so at most one column carries a mark. Any
    // other state clears only this column.
    if (state == sortAscending || state == sortDescending) {
        for (Column& c : columns_)
            c.sortState = sortNone;
        columns_[column].sortState = state;
    } else {
        columns_[column].sortState = sortNone;
    }
    header_->viewport()->update();
}

int DataGrid::sortedColumn() const {
    for (int i = 0; i < columns_.size(); ++i) {
        if (columns_[i].sortState != sortNone)
            return i;
    }
    return -1;
}

void DataGrid::setFooterSumField(const QString& field) {
    // A field already present, ignoring case, is not added again. sums_ is filled in the same
    // order as sumFields_, so the two are matched by index.
    if (!sumFields_.contains(field, Qt::CaseInsensitive))
        sumFields_ << field;
    recomputeFooter();
}

void DataGrid::clearFooterSums() {
    sumFields_.clear();
    recomputeFooter();
}

double DataGrid::footerSum(const QString& field) const {
    for (int i = 0; i < sumFields_.size(); ++i) {
        if (sumFields_[i].compare(field, Qt::CaseInsensitive) == 0)
            return i < sums_.size() ? sums_[i] : 0.0;
    }
    return 0.0;
}

QString DataGrid::footerText(int column) const {
    if (column < 0 || column >= columns_.size())
        return QString();
    // Matches the column's field against the sum fields, ignoring case, and formats the sum at the
    // same index.
    for (int i = 0; i < sumFields_.size() && i < sums_.size(); ++i) {
        if (sumFields_[i].compare(columns_[column].field, Qt::CaseInsensitive) == 0)
            return formatSum(sums_[i]);
    }
    return QString();
}

void DataGrid::setFooterSumProvider(std::function<double(const QString& field)> provider) {
    // While set, the provider gives every sum and the grid adds up no rows itself.
    sumProvider_ = std::move(provider);
    recomputeFooter();
}

void DataGrid::recomputeFooter() {
    sums_.clear();
    const QLocale locale;
    for (const QString& field : std::as_const(sumFields_)) {
        if (sumProvider_) {
            sums_ << sumProvider_(field);
            continue;
        }
        double sum = 0;
        const int logical = modelColumnOf(field);
        if (model_ && logical >= 0) {
            for (int row = 0, n = model_->rowCount(); row < n; ++row) {
                // Rows hidden in the view do not count, so the sum follows what is shown.
                if (view_->isRowHidden(row))
                    continue;
                const QModelIndex index = model_->index(row, logical);
                bool ok = false;
                // The raw EditRole value is tried first. Failing that, the display text is parsed
                // in the current locale, so "1 234,50" counts under a French locale. A cell that
                // parses neither way adds nothing.
                double v = model_->data(index, Qt::EditRole).toDouble(&ok);
                if (!ok)
                    v = locale.toDouble(model_->data(index, Qt::DisplayRole).toString(), &ok);
                if (ok)
                    sum += v;
            }
        }
        sums_ << sum;
    }
    footer_->update();
}

int DataGrid::currentRow() const {
    const QModelIndex current = view_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void DataGrid::setCurrentRow(int row) {
    if (!model_ || row < 0 || row >= model_->rowCount())
        return;
    // The current index goes on the first shown section, or on model column 0 when none is shown.
    int column = 0;
    for (const Column& c : std::as_const(columns_)) {
        if (c.logical >= 0 && !header_->isSectionHidden(c.logical)) {
            column = c.logical;
            break;
        }
    }
    const QModelIndex index = model_->index(row, column);
    // Clear, select and whole rows together leave this row as the only marked row and the
    // highlighted one, as eventFilter expects.
    view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
    view_->scrollTo(index);
}

QList<int> DataGrid::markedRows() const {
    QList<int> rows;
    if (!view_->selectionModel())
        return rows;
    // selectedRows lists the rows whose every column is selected. Sorting and removing duplicates
    // give an ascending list with each row once.
    const QModelIndexList selected = view_->selectionModel()->selectedRows();
    for (const QModelIndex& index : selected)
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QVariant DataGrid::value(int row, const QString& field) const {
    const int logical = modelColumnOf(field);
    if (!model_ || logical < 0 || row < 0 || row >= model_->rowCount())
        return QVariant();
    // The raw EditRole value. An unknown field, a missing model or a row out of range gives an
    // invalid QVariant.
    return model_->data(model_->index(row, logical), Qt::EditRole);
}

QString DataGrid::layoutKey(const QString& listName) {
    return kGridRoot + listName;
}

void DataGrid::saveLayout(const QString& listName) const {
    const QString titleFont = header_->font().toString();
    const QString dataFont = view_->font().toString();
    // Values of columns the grid no longer has must not survive the save.
    QList<std::pair<QString, QString>> values;
    values.append({QStringLiteral("Count"), QString::number(columns_.size())});
    for (int i = 0; i < columns_.size(); ++i) {
        const Column& c = columns_[i];
        const QString n = QString::number(i);
        // Column 0 is saved with width 0, matching its hidden section.
        const int width = i == 0 ? 0 : c.width;
        // The field is the first comma-separated part; readSavedLayout reads back only it and the
        // width, not the title.
        values.append({n, QStringLiteral("%1,%2,%3,R").arg(c.field).arg(width).arg(c.title)});
        values.append({n + QStringLiteral("_Title"), titleFont});
        values.append({n + QStringLiteral("_Data"), dataFont});
        // The stored state, then 1 when it is non-zero and 0 otherwise.
        values.append({n + QStringLiteral("_Sort"),
                       QStringLiteral("%1,%2").arg(c.sortState).arg(c.sortState ? 1 : 0)});
        if (sumFields_.contains(c.field, Qt::CaseInsensitive))
            values.append({n + QStringLiteral("_Footer"), QStringLiteral("Sum")});
    }
    registry::replaceKey(layoutKey(listName), values);
}

std::optional<SavedGridLayout> DataGrid::readSavedLayout(const QString& listName) {
    const QString path = layoutKey(listName);
    registry::Key key;
    // A missing or unopenable key gives nullopt. A present key whose Count is not a number, or
    // lies outside 1..kMaxSavedColumns, gives a default-constructed layout instead.
    if (!registry::keyExists(path) || !key.open(path, false))
        return std::nullopt;
    SavedGridLayout layout;
    bool ok = false;
    const int count = key.readString(QStringLiteral("Count")).trimmed().toInt(&ok);
    if (!ok || count < 1 || count > kMaxSavedColumns)
        return layout;
    layout.count = count;
    layout.columns.resize(count);
    // Entry 0 stays default, since column 0 is never restored.
    for (int i = 1; i < count; ++i) {
        const QString n = QString::number(i);
        const QString v = key.readString(n);
        SavedGridColumn& c = layout.columns[i];
        c.field = v.section(QLatin1Char(','), 0, 0);
        bool widthOk = false;
        const int width = v.section(QLatin1Char(','), 1, 1).trimmed().toInt(&widthOk);
        // A width that is missing, not a number or negative becomes -1, which applySavedLayout
        // reads as "keep the current width".
        c.width = widthOk && width >= 0 ? width : -1;
        // The first part of the _Sort value; text that is not a number reads as 0.
        c.sortState = key.readString(n + QStringLiteral("_Sort"))
                          .section(QLatin1Char(','), 0, 0)
                          .trimmed()
                          .toInt();
    }
    return layout;
}

void DataGrid::applySavedLayout(const SavedGridLayout& layout,
                                const std::function<QString(const QString&)>& titleOf) {
    // Adds columns up to the saved count, but never removes any beyond it.
    while (columns_.size() < layout.count)
        columns_.append(Column{});
    for (Column& c : columns_)
        c.sortState = sortNone;
    for (int i = 1; i < layout.count && i < layout.columns.size(); ++i) {
        const SavedGridColumn& s = layout.columns[i];
        Column& c = columns_[i];
        c.field = s.field;
        // Titles come from titleOf, which is given the field, or are the field itself when no
        // function is given.
        c.title = titleOf ? titleOf(s.field) : s.field;
        if (s.width >= 0)
            c.width = s.width;
        // Each saved ascending or descending state clears all others, so the last sorted column in
        // saved order wins.
        if (s.sortState == sortAscending || s.sortState == sortDescending) {
            for (Column& other : columns_)
                other.sortState = sortNone;
            c.sortState = s.sortState;
        }
    }
    applyColumns();
    recomputeFooter();
}

int DataGrid::modelColumnOf(const QString& field) const {
    if (!model_ || field.isEmpty())
        return -1;
    for (int c = 0, n = model_->columnCount(); c < n; ++c) {
        // Fields are matched against the model's UserRole header data, ignoring case, never
        // against the displayed title.
        const QString name = model_->headerData(c, Qt::Horizontal, Qt::UserRole).toString();
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

int DataGrid::gridColumnOf(int logical) const {
    if (logical < 0)
        return -1;
    for (int i = 0; i < columns_.size(); ++i) {
        if (columns_[i].logical == logical)
            return i;
    }
    return -1;
}

QStringList DataGrid::modelFields() const {
    QStringList fields;
    if (!model_)
        return fields;
    for (int c = 0, n = model_->columnCount(); c < n; ++c)
        fields << model_->headerData(c, Qt::Horizontal, Qt::UserRole).toString();
    return fields;
}

void DataGrid::applyColumns() {
    // Recorded so that modelReset can skip relayout when the model's fields are unchanged.
    appliedFields_ = modelFields();
    if (!model_) {
        for (Column& c : columns_)
            c.logical = -1;
        return;
    }
    // While true, onSectionResized ignores the resizes made below, so they are not written back as
    // user widths.
    applying_ = true;
    const int modelColumns = model_->columnCount();
    QList<int> order;
    for (Column& c : columns_) {
        c.logical = modelColumnOf(c.field);
        // A field shown twice is shown once: the second column stays empty.
        if (c.logical >= 0 && order.contains(c.logical))
            c.logical = -1;
        if (c.logical >= 0)
            order << c.logical;
    }
    // Model columns no grid column claims follow in model order; the loop below hides them.
    for (int logical = 0; logical < modelColumns; ++logical) {
        if (!order.contains(logical))
            order << logical;
    }
    // Each wanted section is moved to its position in turn. With order [3, 0, 1, 2], section 3
    // first moves to visual 0 and the others shift right behind it.
    for (int position = 0; position < order.size(); ++position)
        header_->moveSection(header_->visualIndex(order[position]), position);
    for (int logical = 0; logical < modelColumns; ++logical) {
        const int column = gridColumnOf(logical);
        // column <= 0 covers both grid column 0 and sections no grid column claims.
        header_->setSectionHidden(logical, column <= 0);
        if (column > 0)
            header_->resizeSection(logical, columns_[column].width);
    }
    applying_ = false;
    header_->viewport()->update();
    footer_->update();
}

void DataGrid::onTitleClicked(int logical) {
    const int column = gridColumnOf(logical);
    // Clicks on column 0, unmapped sections and columns not marked sortable are ignored.
    if (column <= 0 || !columns_[column].sortable)
        return;
    // None and descending go to ascending; ascending goes to descending.
    const int next = columns_[column].sortState == sortAscending ? sortDescending : sortAscending;
    setSortState(column, next);
    // The mark is set before the signal, so a listener that re-sorts the model sees the new state
    // through sortState.
    emit titleClicked(column, columns_[column].field, next);
}

void DataGrid::onSectionResized(int logical, int newSize) {
    // Resizes made by applyColumns or during a model reset are not the user's and are not
    // recorded.
    if (applying_ || resetting_)
        return;
    const int column = gridColumnOf(logical);
    // Only shown grid columns from 1 up record a new width. The footer is repainted either way,
    // because its cells follow the sections.
    if (column > 0 && !header_->isSectionHidden(logical))
        columns_[column].width = newSize;
    footer_->update();
}
