#include "textrows.h"

#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QListView>
#include <QStyledItemDelegate>
#include <array>
#include <cmath>

namespace {

// Answers every row's size with the size of the row whose text is widest. The widest text is
// found from its letters' advances, read once per font: shaping each text as the view would is
// what makes a long list slow to lay out. Only that one row is then measured by the style.
class WidestTextDelegate final : public QStyledItemDelegate {
public:
    explicit WidestTextDelegate(QListView* list) : QStyledItemDelegate(list) {
        advances_.fill(-1);
        QAbstractItemModel* model = list->model();
        const auto forget = [this] { known_ = false; };
        connect(model, &QAbstractItemModel::modelReset, this, forget);
        connect(model, &QAbstractItemModel::rowsInserted, this, forget);
        connect(model, &QAbstractItemModel::rowsRemoved, this, forget);
        connect(model, &QAbstractItemModel::rowsMoved, this, forget);
        connect(model, &QAbstractItemModel::dataChanged, this, forget);
        connect(model, &QAbstractItemModel::layoutChanged, this, forget);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (!index.isValid())
            return QStyledItemDelegate::sizeHint(option, index);
        if (!known_ || option.font != font_ || option.decorationSize != decorationSize_) {
            size_ = widestRowSize(option, index);
            font_ = option.font;
            decorationSize_ = option.decorationSize;
            known_ = true;
        }
        return size_;
    }

private:
    QSize widestRowSize(const QStyleOptionViewItem& option, const QModelIndex& index) const {
        const QAbstractItemModel* model = index.model();
        const QModelIndex parent = index.parent();
        const int column = index.column();
        const QFontMetricsF metrics(option.font);
        if (option.font != advancesFont_) {
            advances_.fill(-1);
            advancesFont_ = option.font;
        }
        qreal widest = -1;
        QModelIndex widestIndex = index;
        QString widestText;
        const int rows = model->rowCount(parent);
        for (int row = 0; row < rows; ++row) {
            const QModelIndex at = model->index(row, column, parent);
            const QString text = at.data(Qt::DisplayRole).toString();
            qreal width = 0;
            for (const QChar c : text) {
                const char16_t u = c.unicode();
                if (u > 0xff) {
                    // Beyond the first page of characters letters may combine: shaped.
                    width = metrics.horizontalAdvance(text);
                    break;
                }
                qreal& advance = advances_[u];
                if (advance < 0)
                    advance = metrics.horizontalAdvance(c);
                width += advance;
            }
            if (width > widest) {
                widest = width;
                widestIndex = at;
                widestText = text;
            }
        }
        QSize size = QStyledItemDelegate::sizeHint(option, widestIndex);
        // Kerning draws some pairs of letters closer than their own advances, so a text whose
        // letters add up to a little less may still be the wider once shaped. Text fonts kern
        // letters closer, not apart: no shaped text is wider than the widest sum, and the row
        // widened to that sum is never narrower than a text it shows.
        const qreal shaped = metrics.horizontalAdvance(widestText);
        if (widest > shaped)
            size.rwidth() += int(std::ceil(widest - shaped));
        return size;
    }

    mutable bool known_ = false;
    mutable QSize size_;
    mutable QFont font_;
    mutable QSize decorationSize_;
    mutable QFont advancesFont_;
    mutable std::array<qreal, 256> advances_{};
};

} // namespace

void useUniformTextRows(QListView* list) {
    list->setItemDelegate(new WidestTextDelegate(list));
    list->setUniformItemSizes(true);
}
