/*
 * Presents an FbQuery's rows as a flat Qt table model. The constructor makes reload() the query's
 * change callback, and the destructor clears it again. Each column's field name is resolved to a
 * query field index whenever the columns are set or the model is reset, so a reopened query's
 * field positions are looked up afresh. data() reads each cell straight from the query through
 * that index, as display text via displayText() or as the raw value for editing.
 */
#include "querymodel.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include "platform/dates.h"

QueryModel::QueryModel(FbQuery& query, QObject* parent)
    : QAbstractTableModel(parent), query_(query) {
    query_.setChangedCallback([this] { reload(); });
}

QueryModel::~QueryModel() {
    // Without this the query, if it outlives the model, would call reload() on a destroyed object.
    query_.setChangedCallback({});
}

void QueryModel::setColumns(const QList<Column>& columns) {
    beginResetModel();
    columns_ = columns;
    fieldIndex_.clear();
    // fieldIndex_ holds one entry per column, in the same order; data() reads it by column number.
    for (const Column& c : columns_)
        fieldIndex_ << query_.fieldIndex(c.field);
    endResetModel();
}

void QueryModel::reload() {
    beginResetModel();
    fieldIndex_.clear();
    for (const Column& c : columns_)
        fieldIndex_ << query_.fieldIndex(c.field);
    endResetModel();
}

int QueryModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: only the invisible root has rows.
    return parent.isValid() ? 0 : query_.recordCount();
}

int QueryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

// Null and invalid values give an empty text. With decimals left at -1 a double shows two decimals
// (3.5 gives "3.50" in an English locale). Texts are trimmed, which drops the padding of CHAR
// columns.
QString QueryModel::displayText(const QVariant& value, int decimals) {
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return shortDateText(value.toDate());
    case QMetaType::QDateTime:
        return shortDateText(value.toDateTime().date());
    // Numbers are written in the user's locale, as every other window and report writes them.
    case QMetaType::Double:
    case QMetaType::Float:
        return QLocale().toString(value.toDouble(), 'f', decimals >= 0 ? decimals : 2);
    case QMetaType::QString:
        return value.toString().trimmed();
    default:
        // Other types given a decimals count are formatted as a double: an integer 5 with one
        // decimal gives "5.0" in an English locale.
        if (decimals >= 0)
            return QLocale().toString(value.toDouble(), 'f', decimals);
        return value.toString();
    }
}

QVariant QueryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= columns_.size())
        return {};
    const int field = fieldIndex_.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return displayText(query_.valueAt(index.row(), field),
                           columns_.at(index.column()).decimals);
    case Qt::EditRole:
        return query_.valueAt(index.row(), field);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(columns_.at(index.column()).alignment);
    default:
        return {};
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and sections past the last column fall back to the base class, which
    // numbers them.
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return columns_.at(section).title;
    if (role == Qt::UserRole)
        return columns_.at(section).field;
    return {};
}
