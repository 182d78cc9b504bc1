#pragma once
// A table model over the visible rows of an FbQuery, for the data grids. Each grid column names
// a field; the header's Qt::UserRole is that field name. Prices show two decimals, dates the
// day in the user's short date (platform/dates.h), fixed-width texts without their padding.

#include <QAbstractTableModel>
#include <QStringList>

#include "dataset.h"

class QueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        int decimals = -1; // >= 0 for numbers shown with that many decimals
    };

    explicit QueryModel(FbQuery& query, QObject* parent = nullptr);
    ~QueryModel() override;

    void setColumns(const QList<Column>& columns);
    const QList<Column>& columns() const { return columns_; }
    FbQuery& query() { return query_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Called by the query whenever its rows change (open, refilter, close).
    void reload();

    // Text of a value as the grids and the printed lists show it; numbers in the user's locale.
    static QString displayText(const QVariant& value, int decimals = -1);

private:
    FbQuery& query_;
    QList<Column> columns_;
    QList<int> fieldIndex_;
};
