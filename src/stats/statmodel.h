#pragma once
// The statistics grid's model: one bold heading row per axis value with its sums, and under it
// a row per value of the second column. Columns: axis value, second column, bottles, wines,
// value.

#include <QAbstractItemModel>

#include "statfigures.h"

class StatModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { columnAxis = 0, columnSecond, columnBottles, columnWines, columnValue };
    static constexpr int columnCountValue = 5;

    explicit StatModel(QObject* parent = nullptr);

    void setGroups(const QList<StatGroup>& groups);
    const QList<StatGroup>& groups() const { return groups_; }
    void setTitles(const QStringList& titles);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<StatGroup> groups_;
    QStringList titles_;
};
