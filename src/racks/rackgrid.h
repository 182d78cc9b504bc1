#pragma once
// The two grids of the rack view: one level of a rack, and the column of bottles still to
// store. Each is a model of small values drawn by one delegate from pictures prepared once at
// the cell size, so that a level of 99 x 99 cells, or a column of a hundred thousand bottles,
// costs what the screen shows of it. Bottles are dragged between the grids with the toolkit's
// own drag and drop, which scrolls a grid larger than the screen while the pointer rests near
// its edge; what a drop does is the window's business.

#include <QAbstractItemDelegate>
#include <QAbstractTableModel>
#include <QPixmap>
#include <QTableView>
#include <array>
#include <functional>
#include <vector>

#include "rackcontent.h"

namespace racks {

// A cell as both grids hold it: its picture and, for a bottle, its wine's key.
struct GridCell {
    Picture picture = Picture::None;
    int key = 0;
    bool isBottle() const { return key != 0; }
    bool isEmpty() const { return picture == Picture::None && key == 0; }
    // The cell as the design writes it: "" empty, "X" disabled, "(" and the key for a bottle.
    QString text() const;
};

inline constexpr int PictureRole = Qt::UserRole + 1;
inline constexpr const char* bottleMimeType = "application/x-vintrelo-bottle";

// A grid of rows x columns cells, with optional titles on either side (the rack's column
// numbers and row labels). The key of a bottle travels with its drag.
class BottleGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // `cells` row after row; titles may be empty.
    void setCells(int rows, int cols, std::vector<GridCell> cells, QStringList columnTitles = {},
                  QStringList rowTitles = {});
    void clear();
    const GridCell& cell(int row, int col) const {
        return cells_[static_cast<size_t>(row) * cols_ + col];
    }
    void setCell(int row, int col, GridCell cell);
    // Where the tool-tips come from (empty: none).
    std::function<QString(int row, int col)> hint;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

private:
    int rows_ = 0;
    int cols_ = 0;
    std::vector<GridCell> cells_;
    QStringList columnTitles_;
    QStringList rowTitles_;
};

// Paints each cell as its picture stretched over the cell inside a two-pixel line, an empty cell
// in the grid's background colour.
class BottleDelegate : public QAbstractItemDelegate {
    Q_OBJECT
public:
    explicit BottleDelegate(QObject* parent = nullptr);
    void setCellSize(int side);
    int cellSize() const { return side_; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The picture at the cell size, as the drag shows it.
    QPixmap picture(Picture picture, qreal ratio) const;

private:
    // The pictures, and each kind of cell drawn whole, at the cell size and the screen's ratio.
    void prepare(qreal ratio) const;

    int side_ = 32;
    mutable std::array<QPixmap, 5> pictures_;
    mutable std::array<QPixmap, 5> cache_;
    mutable qreal cacheRatio_ = 0;
};

// The pictures of the rack view drawn at a size (a bottle of each colour, a disabled cell).
QPixmap renderPicture(Picture picture, int side, qreal ratio);

// One of the two grids. The window says what a press, a drop and a double click do, and which
// cells take a drop.
class BottleGridView : public QTableView {
    Q_OBJECT
public:
    BottleGridView(QWidget* parent, bool withTitles);
    BottleGridModel* gridModel() const { return model_; }
    BottleDelegate* bottleDelegate() const { return delegate_; }
    void setCellSize(int side);

    std::function<void(const QModelIndex&, Qt::MouseButton)> onPress;
    // From the grid `source` (the view the drag started in), cell `from`.
    std::function<bool(BottleGridView* source, const QModelIndex& to)> acceptsDrop;
    std::function<void(BottleGridView* source, const QModelIndex& to)> onDrop;
    std::function<void(const QModelIndex&)> onDoubleClick;

    // The cell a drop would land on while a drag passes over it.
    QModelIndex dropTarget() const { return dropTarget_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    BottleGridView* sourceOf(const QDropEvent* event) const;
    void setDropTarget(const QModelIndex& index);

    BottleGridModel* model_;
    BottleDelegate* delegate_;
    QPersistentModelIndex dropTarget_;
};

} // namespace racks
