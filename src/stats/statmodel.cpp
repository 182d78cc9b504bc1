/*
 * Presents the statistics groups as a two-level tree: each group is a top-level heading row and
 * its detail rows are its children. Only the internal id tells the two kinds apart. It stores 0
 * for a heading and the group index plus one for a detail row, so parent() recovers the heading
 * without pointers. setGroups resets the whole model, while setTitles only refreshes the header.
 */
#include "statmodel.h"

#include <QFont>
#include <QLocale>
#include <cmath>

namespace {

// Internal ids: 0 for a heading, group index + 1 for a detail row of that group.
constexpr quintptr headingId = 0;

} // namespace

StatModel::StatModel(QObject* parent) : QAbstractItemModel(parent) {}

void StatModel::setGroups(const QList<StatGroup>& groups) {
    beginResetModel();
    groups_ = groups;
    endResetModel();
}

void StatModel::setTitles(const QStringList& titles) {
    titles_ = titles;
    emit headerDataChanged(Qt::Horizontal, 0, columnCountValue - 1);
}

// A negative row, an out-of-range column, or a parent that is itself a detail row gives an invalid
// index. A detail row of group 2 carries id 3.
QModelIndex StatModel::index(int row, int column, const QModelIndex& parent) const {
    if (column < 0 || column >= columnCountValue || row < 0)
        return {};
    if (!parent.isValid())
        return row < groups_.size() ? createIndex(row, column, headingId) : QModelIndex();
    if (parent.internalId() != headingId || parent.row() >= groups_.size() ||
        row >= groups_[parent.row()].rows.size())
        return {};
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex StatModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == headingId)
        return {};
    // Example: id 3 gives heading row 2, column 0.
    return createIndex(int(child.internalId() - 1), 0, headingId);
}

int StatModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return int(groups_.size());
    // Only a heading's first column has children, which is where a tree view expands.
    if (parent.internalId() != headingId || parent.column() != 0 || parent.row() >= groups_.size())
        return 0;
    return int(groups_[parent.row()].rows.size());
}

int StatModel::columnCount(const QModelIndex&) const {
    return columnCountValue;
}

QVariant StatModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const bool heading = index.internalId() == headingId;
    if (role == Qt::FontRole && heading) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (role == Qt::TextAlignmentRole) {
        return index.column() >= columnBottles ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                               : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // A name the column shows shortened reads whole in its tip.
    if (role == Qt::ToolTipRole)
        role = index.column() <= columnSecond ? Qt::DisplayRole : -1;
    // Tooltips on the two name columns continue as display text. The other columns' tooltips
    // became -1 and return nothing here.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const QLocale locale;
    if (heading) {
        const StatGroup& g = groups_[index.row()];
        switch (index.column()) {
        case columnAxis:
            return g.label;
        // EditRole gives the raw number, while DisplayRole gives locale text rounded to whole
        // bottles.
        case columnBottles:
            return role == Qt::EditRole
                       ? QVariant(g.bottles)
                       : QVariant(locale.toString(qlonglong(std::llround(g.bottles))));
        case columnWines:
            return role == Qt::EditRole ? QVariant(g.wines) : QVariant(locale.toString(g.wines));
        case columnValue:
            return role == Qt::EditRole ? QVariant(g.value) : QVariant(moneyText(g.value));
        // A heading shows nothing in the second column, and a detail row shows nothing in the axis
        // column.
        default:
            return {};
        }
    }
    // A detail row's internal id minus one is its group's index.
    const StatRow& r = groups_[int(index.internalId() - 1)].rows[index.row()];
    switch (index.column()) {
    case columnSecond:
        return r.col2;
    case columnBottles:
        return role == Qt::EditRole ? QVariant(r.bottles)
                                    : QVariant(locale.toString(qlonglong(std::llround(r.bottles))));
    case columnWines:
        return role == Qt::EditRole ? QVariant(r.wines) : QVariant(locale.toString(r.wines));
    case columnValue:
        return role == Qt::EditRole ? QVariant(r.value) : QVariant(moneyText(r.value));
    default:
        return {};
    }
}

QVariant StatModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCountValue)
        return {};
    // A title list shorter than the columns gives empty titles rather than failing.
    if (role == Qt::DisplayRole)
        return titles_.value(section);
    if (role == Qt::TextAlignmentRole)
        return section >= columnBottles ? QVariant(Qt::AlignCenter) : QVariant();
    return {};
}

Qt::ItemFlags StatModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
