/*
 * Shows the rack view's two grids, one rack level and the column of bottles to store, from a flat
 * table of GridCell values. BottleGridModel holds the cells row after row and hands out a bottle's
 * key as drag data. BottleDelegate paints each cell by stretching one of five cached pixmaps,
 * which it renders from SVG again only when the cell size or the screen ratio changes.
 * BottleGridView paints just the cells an update asks for and hands presses, double clicks, drop
 * checks and drops to callbacks the window sets, accepting drags only from a BottleGridView of the
 * same window.
 */
#include "rackgrid.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSvgRenderer>

namespace racks {

namespace {

const QColor kLine(0x5b, 0x3a, 0x2a);    // the wood of the rack between the cells
const QColor kEmpty(0xf4, 0xef, 0xe6);   // an empty cell
const QColor kTarget(0x2e, 0x9d, 0x4a);  // where a drop would land
const QColor kCurrent(0xe0, 0xb0, 0x30); // the cell pressed last
const QColor kAround(0xcf, 0xc4, 0xb4);  // the ground around a rack smaller than its grid

// Picture::None gives an empty name, which renderPicture turns into a null pixmap, so an empty
// cell shows only its ground.
QString pictureFile(Picture picture) {
    switch (picture) {
    case Picture::Red:
        return QStringLiteral(":/pictures/rack-red.svg");
    case Picture::Rose:
        return QStringLiteral(":/pictures/rack-rose.svg");
    case Picture::White:
        return QStringLiteral(":/pictures/rack-white.svg");
    case Picture::Disabled:
        return QStringLiteral(":/pictures/rack-disabled.svg");
    case Picture::None:
        break;
    }
    return {};
}

} // namespace

// A key wins over the picture, so wine 17 reads "(17"; a cell without a key reads "X" only when
// disabled and is empty otherwise.
QString GridCell::text() const {
    if (key != 0)
        return QLatin1Char('(') + QString::number(key);
    return picture == Picture::Disabled ? QStringLiteral("X") : QString();
}

// ---- model

void BottleGridModel::setCells(int rows, int cols, std::vector<GridCell> cells,
                               QStringList columnTitles, QStringList rowTitles) {
    // The reset surrounds the swap of size and cells so that attached views drop every index and
    // ask for counts and data again.
    beginResetModel();
    rows_ = rows;
    cols_ = cols;
    cells_ = std::move(cells);
    // Keeps exactly rows × cols cells so that cell() never reads past the vector: for 2 × 3 with
    // four cells given, two empty cells are appended, and extra cells are cut off.
    cells_.resize(static_cast<size_t>(rows) * static_cast<size_t>(cols));
    columnTitles_ = std::move(columnTitles);
    rowTitles_ = std::move(rowTitles);
    endResetModel();
}

void BottleGridModel::clear() {
    setCells(0, 0, {});
}

void BottleGridModel::setCell(int row, int col, GridCell cell) {
    // Positions outside the grid are ignored.
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_)
        return;
    cells_[static_cast<size_t>(row) * cols_ + col] = cell;
    const QModelIndex at = index(row, col);
    // Only this cell is announced as changed, so the view repaints it alone instead of the whole
    // grid.
    emit dataChanged(at, at);
}

int BottleGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int BottleGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : cols_;
}

QVariant BottleGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const GridCell& c = cell(index.row(), index.column());
    switch (role) {
    case PictureRole:
        return static_cast<int>(c.picture);
    case Qt::ToolTipRole:
        // Tool-tips come from the window's callback on demand, so nothing is looked up for a cell
        // until the pointer rests on it.
        return hint ? hint(index.row(), index.column()) : QString();
    case Qt::AccessibleTextRole:
        return c.text();
    default:
        return {};
    }
}

QVariant BottleGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    const QStringList& titles = orientation == Qt::Horizontal ? columnTitles_ : rowTitles_;
    // value() gives an empty string for a section past the list, so a grid with no titles, or too
    // few, shows blank headers.
    return titles.value(section);
}

Qt::ItemFlags BottleGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every cell takes drops here, and the view's acceptsDrop callback decides which drops land;
    // only a cell with a key can start a drag.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    if (cell(index.row(), index.column()).isBottle())
        f |= Qt::ItemIsDragEnabled;
    return f;
}

QStringList BottleGridModel::mimeTypes() const {
    return {QString::fromLatin1(bottleMimeType)};
}

QMimeData* BottleGridModel::mimeData(const QModelIndexList& indexes) const {
    // Only the first index is used, matching the view's single selection.
    if (indexes.isEmpty() || !indexes.first().isValid())
        return nullptr;
    const QModelIndex& at = indexes.first();
    auto* data = new QMimeData;
    // The key travels as decimal text, so wine 42 becomes the bytes "42". The caller owns the
    // returned object, and startDrag hands it to QDrag.
    data->setData(QString::fromLatin1(bottleMimeType),
                  QByteArray::number(cell(at.row(), at.column()).key));
    return data;
}

// ---- delegate

QPixmap renderPicture(Picture picture, int side, qreal ratio) {
    const QString file = pictureFile(picture);
    // Without a file (Picture::None) or with a non-positive size, the result is a null pixmap.
    if (file.isEmpty() || side <= 0)
        return {};
    // The pixmap is sized in device pixels and marked with the ratio afterwards. At side 32 and
    // ratio 1.5 it holds 48 × 48 pixels yet paints as 32 × 32, so the SVG stays sharp on scaled
    // screens.
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer(file).render(&painter, QRectF(QPointF(0, 0), pixmap.size()));
    painter.end();
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

BottleDelegate::BottleDelegate(QObject* parent) : QAbstractItemDelegate(parent) {}

void BottleDelegate::setCellSize(int side) {
    // Sides below 8 are raised to 8. A ratio of 0 forces the next prepare to render again at the
    // new size, because no real screen ratio equals 0.
    side_ = std::max(8, side);
    cacheRatio_ = 0;
}

void BottleDelegate::prepare(qreal ratio) const {
    // Rendering happens only when the ratio differs from the one the cache was made at, so
    // repaints at the same size reuse the pixmaps.
    if (ratio == cacheRatio_)
        return;
    for (size_t i = 0; i < cache_.size(); ++i) {
        // The array index is the enum's value, None 0 through Disabled 4, so each array holds one
        // entry per kind.
        const auto kind = static_cast<Picture>(i);
        pictures_[i] = renderPicture(kind, side_, ratio);
        // The whole cell in one picture: the line around it, the ground, the bottle.
        QPixmap cell(QSize(side_ + 2, side_ + 2) * ratio);
        // With the ratio set before painting, the rectangles below can be given in logical pixels.
        cell.setDevicePixelRatio(ratio);
        QPainter painter(&cell);
        // The line colour fills the whole square and the ground then covers all but a one-pixel
        // border. For None the picture is null, so the cell stays plain ground.
        painter.fillRect(QRect(0, 0, side_ + 2, side_ + 2), kLine);
        painter.fillRect(QRect(1, 1, side_, side_), kEmpty);
        if (!pictures_[i].isNull())
            painter.drawPixmap(QRect(1, 1, side_, side_), pictures_[i]);
        painter.end();
        cache_[i] = cell;
    }
    cacheRatio_ = ratio;
}

QPixmap BottleDelegate::picture(Picture picture, qreal ratio) const {
    // Preparing first makes the picture match the current cell size even if no cell has been
    // painted since setCellSize.
    prepare(ratio);
    return pictures_[static_cast<size_t>(picture)];
}

void BottleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    // The cast holds only while this delegate is used with a BottleGridModel.
    const auto* model = static_cast<const BottleGridModel*>(index.model());
    const Picture kind = model->cell(index.row(), index.column()).picture;
    // The ratio of the device being painted decides the cache; without a device, 1 is used.
    prepare(painter->device() ? painter->device()->devicePixelRatioF() : 1.0);
    // Each section is the cell plus the two-pixel line shared with its neighbours.
    const QRect& area = option.rect;
    // The cached cell is stretched to the section's rectangle, which it fills exactly while
    // sections keep their default size of side + 2.
    painter->drawPixmap(area, cache_[static_cast<size_t>(kind)]);
    const auto* view = qobject_cast<const BottleGridView*>(option.widget);
    const QRect inside = area.adjusted(1, 1, -1, -1);
    // The drop target's outline takes the place of the selection's outline on the same cell. The
    // 3-pixel pen is inset further than the 2-pixel one so that both stay inside the cell's line.
    if (view && view->dropTarget() == index) {
        painter->setPen(QPen(kTarget, 3));
        painter->drawRect(inside.adjusted(1, 1, -2, -2));
    } else if (option.state & QStyle::State_Selected) {
        painter->setPen(QPen(kCurrent, 2));
        painter->drawRect(inside.adjusted(1, 1, -1, -1));
    }
}

QSize BottleDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {side_ + 2, side_ + 2};
}

// ---- view

BottleGridView::BottleGridView(QWidget* parent, bool withTitles)
    : QTableView(parent), model_(new BottleGridModel(this)), delegate_(new BottleDelegate(this)) {
    setModel(model_);
    setItemDelegate(delegate_);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // At most one cell is selected; paintEvent relies on this when it treats the first selected
    // index as the only one.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    // The delegate outlines the drop target itself, so the toolkit's own indicator is off.
    setDropIndicatorShown(false);
    setAutoScroll(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->setHighlightSections(false);
        header->setSectionsClickable(false);
    }
    // A style sheet, as the window's own sheet would override a palette.
    setStyleSheet(QStringLiteral("QTableView { background-color: %1; }").arg(kAround.name()));
    horizontalHeader()->setVisible(withTitles);
    verticalHeader()->setVisible(withTitles);
    // The cell size is set last, after the headers are configured, so its default section size
    // reaches both headers.
    setCellSize(32);
}

void BottleGridView::setCellSize(int side) {
    delegate_->setCellSize(side);
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        // A minimum of 1 lets sections take any side + 2 the delegate uses, however small.
        header->setMinimumSectionSize(1);
        header->setDefaultSectionSize(side + 2);
    }
    // A scroll step of one cell.
    verticalScrollBar()->setSingleStep(side + 2);
    horizontalScrollBar()->setSingleStep(side + 2);
    // While dragging, the grid scrolls when the pointer comes within this many pixels of an edge:
    // one cell, but never less than 16.
    setAutoScrollMargin(std::max(16, side));
}

void BottleGridView::paintEvent(QPaintEvent* event) {
    // The cells the event asks for, each handed to the delegate with one option made once: the
    // table's own drawing would ask the style for every cell's panel first.
    const int rows = model_->rowCount();
    const int cols = model_->columnCount();
    // An empty grid paints nothing, leaving only the style-sheet background.
    if (rows == 0 || cols == 0)
        return;
    const QRect area = event->rect();
    // A region past the last row or column (the ground around a small rack) holds no cell.
    const int lastBottom = rowViewportPosition(rows - 1) + rowHeight(rows - 1);
    const int lastRight = columnViewportPosition(cols - 1) + columnWidth(cols - 1);
    if (area.top() >= lastBottom || area.left() >= lastRight)
        return;
    // rowAt and columnAt return -1 outside the cells, so a top edge above the first row counts as
    // row 0, and a bottom or right edge past the last cell counts as the last row or column.
    // Unscrolled, with 34-pixel sections, an area from y 50 to 120 paints rows 1 to 3.
    const int top = std::max(0, rowAt(area.top()));
    int bottom = rowAt(area.bottom());
    bottom = bottom < 0 ? rows - 1 : bottom;
    const int left = std::max(0, columnAt(area.left()));
    int right = columnAt(area.right());
    right = right < 0 ? cols - 1 : right;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // The selected flag is cleared once and put back per cell, so only the one selected index is
    // drawn as selected.
    const QStyle::State plain = option.state & ~QStyle::State_Selected;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    const QModelIndex chosen = selected.isEmpty() ? QModelIndex() : selected.first();
    for (int r = top; r <= bottom; ++r) {
        const int y = rowViewportPosition(r);
        const int height = rowHeight(r);
        for (int c = left; c <= right; ++c) {
            const QModelIndex index = model_->index(r, c);
            option.rect = QRect(columnViewportPosition(c), y, columnWidth(c), height);
            option.state = index == chosen ? plain | QStyle::State_Selected : plain;
            delegate_->paint(&painter, option, index);
        }
    }
}

void BottleGridView::mousePressEvent(QMouseEvent* event) {
    // The index under the pointer is taken before the base handler moves the current index and the
    // selection. The callback runs afterwards, so the window sees the selection the press made; a
    // press outside every cell is not passed on.
    const QModelIndex at = indexAt(event->position().toPoint());
    QTableView::mousePressEvent(event);
    if (onPress && at.isValid())
        onPress(at, event->button());
}

void BottleGridView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    QTableView::mouseDoubleClickEvent(event);
    if (onDoubleClick && at.isValid() && event->button() == Qt::LeftButton)
        onDoubleClick(at);
}

void BottleGridView::startDrag(Qt::DropActions) {
    // The drag starts from the current index, which the base press handler moved to the pressed
    // cell; empty and disabled cells start no drag.
    const QModelIndex from = currentIndex();
    if (!from.isValid() || !model_->cell(from.row(), from.column()).isBottle())
        return;
    QMimeData* data = model_->mimeData({from});
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const int side = delegate_->cellSize();
    const QPixmap picture =
        delegate_->picture(model_->cell(from.row(), from.column()).picture, devicePixelRatioF());
    drag->setPixmap(picture);
    // The hot spot, in logical pixels, puts the pointer at the centre of the bottle's picture.
    drag->setHotSpot(QPoint(side / 2, side / 2));
    // Only a move is offered. exec runs the drag to its end, and any drop is carried out through
    // the target view's dropEvent.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

BottleGridView* BottleGridView::sourceOf(const QDropEvent* event) const {
    // A drag without the bottle format is refused before the source is looked at.
    if (!event->mimeData() || !event->mimeData()->hasFormat(QString::fromLatin1(bottleMimeType)))
        return nullptr;
    auto* source = qobject_cast<BottleGridView*>(event->source());
    // Only the two grids of the same window trade bottles.
    return source && source->window() == window() ? source : nullptr;
}

void BottleGridView::setDropTarget(const QModelIndex& index) {
    // Returning early avoids repainting on each move event over the same cell.
    if (QModelIndex(dropTarget_) == index)
        return;
    const QModelIndex before = dropTarget_;
    // The target is kept as a persistent index, so a model reset during a drag leaves it invalid
    // rather than pointing at another cell. Both the old and the new cell are repainted so that
    // the outline moves.
    dropTarget_ = index;
    if (before.isValid())
        update(before);
    if (index.isValid())
        update(index);
}

void BottleGridView::dragEnterEvent(QDragEnterEvent* event) {
    // Only bottle drags from a grid of the same window come in. Accepting after the base handler
    // keeps move events coming, so dragMoveEvent can judge each cell.
    if (!sourceOf(event)) {
        event->ignore();
        return;
    }
    QTableView::dragEnterEvent(event);
    event->accept();
}

void BottleGridView::dragMoveEvent(QDragMoveEvent* event) {
    // The toolkit's own handling scrolls the grid while the pointer rests near an edge.
    QTableView::dragMoveEvent(event);
    BottleGridView* source = sourceOf(event);
    const QModelIndex to = indexAt(event->position().toPoint());
    // A cell is a target only when the window's acceptsDrop approves this source and cell; without
    // that callback no cell takes a drop.
    if (source && to.isValid() && acceptsDrop && acceptsDrop(source, to)) {
        setDropTarget(to);
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        setDropTarget({});
        event->ignore();
    }
}

void BottleGridView::dragLeaveEvent(QDragLeaveEvent* event) {
    setDropTarget({});
    QTableView::dragLeaveEvent(event);
}

void BottleGridView::dropEvent(QDropEvent* event) {
    // The base dropEvent is not called, so the outline, the auto-scroll and the drag state it
    // would reset are reset here.
    setDropTarget({});
    stopAutoScroll();
    setState(QAbstractItemView::NoState);
    BottleGridView* source = sourceOf(event);
    const QModelIndex to = indexAt(event->position().toPoint());
    // The checks are made again at the drop itself, with the same callback as in dragMoveEvent.
    if (!source || !to.isValid() || !acceptsDrop || !acceptsDrop(source, to)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // The drop is accepted as a move before the window acts on it, and the viewport is repainted
    // afterwards whatever onDrop changed.
    if (onDrop)
        onDrop(source, to);
    viewport()->update();
}

} // namespace racks
