#include "dataset.h"

#include <QVarLengthArray>
#include <algorithm>
#include <stdexcept>

#include "Udata.h"

QString upperAscii(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            c = QChar(static_cast<char16_t>(u - 32));
    }
    return out;
}

QString RecordView::upperText(const QString& field) const {
    return upperAscii(value(field).toString());
}

bool RecordView::contains(const QString& field, const QString& upperNeedle) const {
    const QVariant v = value(field);
    if (!v.isValid() || v.isNull())
        return false;
    return upperText(field).contains(upperNeedle);
}

namespace {

// The lines' characters [from, from + width), each distinct one once, joined by line breaks:
// a one-line search text is found in it exactly when one line holds it in that slice.
QString lineSlices(const QString& memo, int from, int width) {
    QVarLengthArray<QStringView, 16> slices;
    qsizetype start = 0;
    while (start <= memo.size()) {
        qsizetype end = memo.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = memo.size();
        QStringView line = QStringView(memo).mid(start, end - start);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringView slice = line.mid(from, width);
        if (!slice.isEmpty() && std::find(slices.begin(), slices.end(), slice) == slices.end())
            slices.append(slice);
        start = end + 1;
    }
    QString joined;
    for (const QStringView slice : slices) {
        if (!joined.isEmpty())
            joined += QLatin1Char('\n');
        joined += slice;
    }
    return joined;
}

} // namespace

bool RecordView::lineSliceContains(const QString& field, const QString& upperNeedle, int from, int width) const {
    const QVariant v = value(field);
    if (!v.isValid() || v.isNull() || upperNeedle.contains(QLatin1Char('\n')))
        return false;
    return upperAscii(lineSlices(value(field).toString(), from, width)).contains(upperNeedle);
}

// ---------------------------------------------------------------- FbTable

FbTable::FbTable(TDatamodule1& module, const QString& tableName)
    : module_(module), def_(&tableDef(tableName)) {
    QStringList columns;
    for (const ColumnDef& c : def_->columns) {
        if (!c.isPicture())
            columns << c.name;
    }
    selectList_ = columns.join(QLatin1Char(','));
    clearRecord();
}

void FbTable::ensureActive() const {
    if (state_ == State::Inactive)
        throw fb::Error(QStringLiteral("the table %1 is not open").arg(def_->name));
}

int FbTable::indexOf(const QString& field) const {
    for (size_t i = 0; i < def_->columns.size(); ++i) {
        if (def_->columns[i].name.compare(field, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    throw fb::Error(QStringLiteral("the table %1 has no column %2").arg(def_->name, field));
}

void FbTable::clearRecord() {
    const size_t n = def_->columns.size();
    record_.assign(n, QVariant());
    pictureLoaded_.assign(n, false);
    modified_.assign(n, false);
}

void FbTable::open() {
    if (!module_.connected())
        throw fb::Error(QStringLiteral("the database is not connected"));
    state_ = State::Browse;
    first();
}

void FbTable::close() {
    state_ = State::Inactive;
    eof_ = true;
    clearRecord();
}

void FbTable::readCurrent(fb::Statement& statement) {
    clearRecord();
    int column = 0;
    for (size_t i = 0; i < def_->columns.size(); ++i) {
        if (def_->columns[i].isPicture())
            continue;
        record_[i] = statement.value(column++);
    }
}

bool FbTable::loadWhere(const QString& where, const QVariantList& params) {
    ensureActive();
    fb::Statement st(module_.transaction(), QStringLiteral("SELECT FIRST 1 ") + selectList_ +
                                                QStringLiteral(" FROM ") + def_->name + where +
                                                QStringLiteral(" ORDER BY CLE"));
    st.bindAll(params);
    if (st.fetch()) {
        readCurrent(st);
        eof_ = false;
        state_ = State::Browse;
        return true;
    }
    clearRecord();
    eof_ = true;
    state_ = State::Browse;
    return false;
}

bool FbTable::first() {
    return loadWhere(QString(), {});
}

bool FbTable::next() {
    ensureActive();
    if (eof_)
        return false;
    const QVariant key = record_[0];
    return loadWhere(QStringLiteral(" WHERE CLE > ?"), {key});
}

bool FbTable::isEmpty() {
    ensureActive();
    return !module_.scalar(QStringLiteral("SELECT FIRST 1 CLE FROM ") + def_->name).isValid();
}

int FbTable::recordCount() {
    ensureActive();
    return module_.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + def_->name).toInt();
}

bool FbTable::locate(const QStringList& fields, const QVariantList& values) {
    ensureActive();
    QStringList conditions;
    QVariantList params;
    for (int i = 0; i < fields.size(); ++i) {
        // Column names come from the schema, never from the user.
        const QString column = def_->columns[static_cast<size_t>(indexOf(fields[i]))].name;
        const QVariant v = i < values.size() ? values[i] : QVariant();
        if (!v.isValid() || v.isNull()) {
            conditions << column + QStringLiteral(" IS NULL");
        } else {
            conditions << column + QStringLiteral(" = ?");
            params << v;
        }
    }
    const QString where =
        conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return loadWhere(where, params);
}

bool FbTable::locateKey(int cle) {
    return loadWhere(QStringLiteral(" WHERE CLE = ?"), {cle});
}

void FbTable::refresh() {
    ensureActive();
    if (eof_ || !record_[0].isValid())
        return;
    locateKey(record_[0].toInt());
}

QVariant FbTable::value(const QString& field) const {
    const int i = indexOf(field);
    const auto u = static_cast<size_t>(i);
    if (def_->columns[u].isPicture() && !pictureLoaded_[u] && !modified_[u] && state_ != State::Insert &&
        record_[0].isValid()) {
        auto* self = const_cast<FbTable*>(this);
        const QByteArray bytes = self->module_.readPicture(def_->name, record_[0].toInt(), def_->columns[u].name);
        self->record_[u] = bytes.isNull() ? QVariant() : QVariant(bytes);
        self->pictureLoaded_[u] = true;
    }
    return record_[u];
}

void FbTable::setField(const QString& name, const QVariant& value) {
    if (state_ != State::Edit && state_ != State::Insert)
        throw fb::Error(QStringLiteral("the table %1 is not in edit mode").arg(def_->name));
    const auto u = static_cast<size_t>(indexOf(name));
    record_[u] = value;
    modified_[u] = true;
}

void FbTable::append() {
    ensureActive();
    clearRecord();
    state_ = State::Insert;
}

void FbTable::edit() {
    ensureActive();
    if (eof_)
        throw fb::Error(QStringLiteral("no current record in %1").arg(def_->name));
    state_ = State::Edit;
}

void FbTable::post() {
    if (state_ == State::Insert) {
        QStringList columns;
        QVariantList params;
        for (size_t i = 0; i < def_->columns.size(); ++i) {
            const bool keyIsEmpty = i == 0 && (record_[0].isNull() || record_[0].toInt() == 0);
            if (!modified_[i] || keyIsEmpty)
                continue;
            columns << def_->columns[i].name;
            params << record_[i];
        }
        QString sql = QStringLiteral("INSERT INTO ") + def_->name;
        if (columns.isEmpty())
            sql += QStringLiteral(" DEFAULT VALUES");
        else
            sql += QStringLiteral(" (") + columns.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                   QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
        sql += QStringLiteral(" RETURNING CLE");
        int key = 0;
        {
            fb::Statement st(module_.transaction(), sql);
            st.bindAll(params);
            st.execute();
            key = st.value(0).toInt();
        }
        module_.commitIfIdle();
        locateKey(key);
        return;
    }
    if (state_ == State::Edit) {
        QStringList sets;
        QVariantList params;
        for (size_t i = 1; i < def_->columns.size(); ++i) {
            if (!modified_[i])
                continue;
            sets << def_->columns[i].name + QStringLiteral(" = ?");
            params << record_[i];
        }
        const int key = record_[0].toInt();
        if (!sets.isEmpty()) {
            params << key;
            fb::Statement st(module_.transaction(), QStringLiteral("UPDATE ") + def_->name +
                                                        QStringLiteral(" SET ") + sets.join(QLatin1Char(',')) +
                                                        QStringLiteral(" WHERE CLE = ?"));
            st.bindAll(params);
            st.execute();
            module_.commitIfIdle();
        }
        locateKey(key);
        return;
    }
    throw fb::Error(QStringLiteral("the table %1 is not in edit mode").arg(def_->name));
}

void FbTable::cancel() {
    if (state_ == State::Edit) {
        locateKey(record_[0].toInt());
    } else if (state_ == State::Insert) {
        clearRecord();
        eof_ = true;
        state_ = State::Browse;
    }
}

void FbTable::deleteRecord() {
    ensureActive();
    if (eof_)
        return;
    const int key = record_[0].toInt();
    module_.execSql(QStringLiteral("DELETE FROM ") + def_->name + QStringLiteral(" WHERE CLE = ?"), {key});
    module_.commitIfIdle();
    loadWhere(QStringLiteral(" WHERE CLE > ?"), {key});
}

// ---------------------------------------------------------------- FbQuery

QVariant FbQuery::RowView::value(const QString& field) const {
    const int c = query->cachedFieldIndex(field);
    if (c < 0)
        return QVariant();
    return query->rows_[static_cast<size_t>(row)][c];
}

int FbQuery::cachedFieldIndex(const QString& name) const {
    // The filters name their fields with literals, whose text never moves: match by address first.
    for (const FieldCache& f : fieldCache_) {
        if (f.data == name.constData() && f.size == name.size())
            return f.index;
    }
    const int index = fieldIndex(name);
    if (fieldCache_.size() < 64)
        fieldCache_.push_back({name.constData(), name.size(), index});
    return index;
}

FbQuery::SearchColumn& FbQuery::searchColumn(int c, int from, int width) const {
    for (const SearchKey& k : search_) {
        if (k.column == c && k.from == from && k.width == width)
            return *k.index;
    }
    auto column = std::make_unique<SearchColumn>();
    // Distinct values are found on the text as stored and upper-cased once each: slicing and
    // upper-casing a to z commute, and most values repeat.
    QHash<QString, int> seen;
    column->ids.resize(rows_.size(), -1);
    for (size_t r = 0; r < rows_.size(); ++r) {
        const QVariant& v = rows_[r][c];
        if (v.isNull())
            continue;
        const QString raw = v.toString();
        if (from < 0) {
            // A whole memo: rarely the same twice, so not worth hashing.
            column->ids[r] = static_cast<int>(column->distinct.size());
            column->distinct.push_back(upperAscii(raw));
            continue;
        }
        const QString t = lineSlices(raw, from, width);
        auto found = seen.constFind(t);
        if (found == seen.constEnd()) {
            found = seen.insert(t, static_cast<int>(column->distinct.size()));
            column->distinct.push_back(upperAscii(t));
        }
        column->ids[r] = found.value();
    }
    search_.push_back({c, from, width, std::move(column)});
    return *search_.back().index;
}

bool FbQuery::searchMatches(SearchColumn& column, int row, const QString& upperNeedle) const {
    const int id = column.ids[static_cast<size_t>(row)];
    if (id < 0)
        return false;
    // The filters pass the same search text object for every row: compare it by address first.
    const bool sameNeedle = column.needle.size() == upperNeedle.size() &&
                            (column.needle.constData() == upperNeedle.constData() || column.needle == upperNeedle);
    if (!sameNeedle || column.match.size() != column.distinct.size()) {
        column.needle = upperNeedle;
        column.match.assign(column.distinct.size(), -1);
    }
    signed char& m = column.match[static_cast<size_t>(id)];
    if (m < 0)
        m = column.distinct[static_cast<size_t>(id)].contains(upperNeedle) ? 1 : 0;
    return m == 1;
}

bool FbQuery::RowView::contains(const QString& field, const QString& upperNeedle) const {
    const int c = query->cachedFieldIndex(field);
    if (c < 0)
        return false;
    return query->searchMatches(query->searchColumn(c, -1, 0), row, upperNeedle);
}

bool FbQuery::RowView::lineSliceContains(const QString& field, const QString& upperNeedle, int from,
                                         int width) const {
    const int c = query->cachedFieldIndex(field);
    if (c < 0 || upperNeedle.contains(QLatin1Char('\n')))
        return false;
    return query->searchMatches(query->searchColumn(c, from, width), row, upperNeedle);
}

int FbQuery::fieldIndex(const QString& name) const {
    auto it = index_.constFind(name);
    if (it != index_.constEnd())
        return it.value();
    it = index_.constFind(name.toUpper());
    return it != index_.constEnd() ? it.value() : -1;
}

void FbQuery::open() {
    rows_.clear();
    search_.clear();
    fieldCache_.clear();
    names_.clear();
    index_.clear();
    {
        fb::Statement st(module_.transaction(), sql_);
        st.bindAll(params_);
        const int n = st.columnCount();
        std::vector<bool> skip(static_cast<size_t>(n));
        std::vector<bool> memo(static_cast<size_t>(n));
        for (int c = 0; c < n; ++c) {
            names_ << st.columnName(c).toUpper();
            index_.insert(names_.back(), c);
            skip[static_cast<size_t>(c)] = st.isBinaryBlob(c);
            memo[static_cast<size_t>(c)] = st.isTextBlob(c);
        }
        // Short texts are reduced to their distinct values while they are fetched (the search
        // index of each column), and equal texts share one copy. Memos are mostly unique:
        // they are indexed on the first search that needs them.
        std::vector<QHash<QString, int>> seen(static_cast<size_t>(n));
        std::vector<std::unique_ptr<SearchColumn>> columns(static_cast<size_t>(n));
        std::vector<std::vector<QString>> stored(static_cast<size_t>(n));
        for (auto& c : columns)
            c = std::make_unique<SearchColumn>();
        while (st.fetch()) {
            QVariantList row;
            row.reserve(n);
            for (int c = 0; c < n; ++c) {
                const auto u = static_cast<size_t>(c);
                SearchColumn& column = *columns[u];
                if (skip[u]) {
                    row << QVariant();
                    column.ids.push_back(-1);
                    continue;
                }
                if (memo[u]) {
                    row << st.value(c);
                    continue;
                }
                QVariant v = st.value(c);
                if (v.typeId() != QMetaType::QString) {
                    row << v;
                    column.ids.push_back(-1);
                    continue;
                }
                const QString text = v.toString();
                auto found = seen[u].constFind(text);
                if (found == seen[u].constEnd()) {
                    found = seen[u].insert(text, static_cast<int>(column.distinct.size()));
                    column.distinct.push_back(upperAscii(text));
                    stored[u].push_back(text);
                } else {
                    v = stored[u][static_cast<size_t>(found.value())];
                }
                row << v;
                column.ids.push_back(found.value());
            }
            rows_.push_back(std::move(row));
        }
        for (int c = 0; c < n; ++c) {
            if (!memo[static_cast<size_t>(c)] && !columns[static_cast<size_t>(c)]->distinct.empty())
                search_.push_back({c, -1, 0, std::move(columns[static_cast<size_t>(c)])});
        }
    }
    active_ = true;
    if (afterOpen_)
        afterOpen_(*this);
    applyFilter();
}

void FbQuery::prepareSearch(const QString& field, int from, int width) {
    const int c = fieldIndex(field);
    if (c >= 0)
        searchColumn(c, from, width);
}

void FbQuery::close() {
    active_ = false;
    rows_.clear();
    search_.clear();
    fieldCache_.clear();
    visible_.clear();
    current_ = -1;
    eof_ = true;
    notify();
}

void FbQuery::setFiltered(bool filtered) {
    filtered_ = filtered;
    if (active_)
        applyFilter();
}

void FbQuery::refilter() {
    if (active_)
        applyFilter();
}

void FbQuery::narrowFilter() {
    if (!active_ || !filtered_ || !filter_) {
        refilter();
        return;
    }
    view_.query = this;
    std::vector<int> kept;
    kept.reserve(visible_.size());
    for (const int r : visible_) {
        view_.row = r;
        if (filter_(view_))
            kept.push_back(r);
    }
    visible_ = std::move(kept);
    current_ = visible_.empty() ? -1 : 0;
    eof_ = visible_.empty();
    notify();
}

void FbQuery::applyFilter() {
    visible_.clear();
    visible_.reserve(rows_.size());
    view_.query = this;
    const bool useFilter = filtered_ && filter_;
    for (size_t r = 0; r < rows_.size(); ++r) {
        if (useFilter) {
            view_.row = static_cast<int>(r);
            if (!filter_(view_))
                continue;
        }
        visible_.push_back(static_cast<int>(r));
    }
    current_ = visible_.empty() ? -1 : 0;
    eof_ = visible_.empty();
    notify();
}

void FbQuery::notify() {
    if (changed_)
        changed_();
}

bool FbQuery::first() {
    moveTo(0);
    return !eof_;
}

bool FbQuery::last() {
    moveTo(recordCount() - 1);
    return !eof_;
}

bool FbQuery::next() {
    if (current_ + 1 >= recordCount()) {
        eof_ = true;
        return false;
    }
    ++current_;
    return true;
}

bool FbQuery::prior() {
    if (current_ <= 0)
        return false;
    --current_;
    eof_ = false;
    return true;
}

void FbQuery::moveTo(int visibleRow) {
    if (visibleRow < 0 || visibleRow >= recordCount()) {
        current_ = recordCount() == 0 ? -1 : current_;
        eof_ = true;
        return;
    }
    current_ = visibleRow;
    eof_ = false;
}

bool FbQuery::locate(const QString& field, const QVariant& value) {
    const int c = fieldIndex(field);
    if (c < 0)
        return false;
    for (int i = 0; i < recordCount(); ++i) {
        if (rows_[static_cast<size_t>(visible_[static_cast<size_t>(i)])][c] == value) {
            moveTo(i);
            return true;
        }
    }
    return false;
}

QVariant FbQuery::field(const QString& name) const {
    if (current_ < 0 || current_ >= recordCount())
        return QVariant();
    return valueAt(current_, name);
}

QVariant FbQuery::valueAt(int visibleRow, int column) const {
    if (visibleRow < 0 || visibleRow >= recordCount() || column < 0 || column >= names_.size())
        return QVariant();
    return rows_[static_cast<size_t>(visible_[static_cast<size_t>(visibleRow)])][column];
}

QVariant FbQuery::valueAt(int visibleRow, const QString& name) const {
    return valueAt(visibleRow, fieldIndex(name));
}

const RecordView& FbQuery::recordAt(int visibleRow) const {
    view_.query = this;
    view_.row = visible_.at(static_cast<size_t>(visibleRow));
    return view_;
}

double FbQuery::sum(const QString& name) const {
    const int c = fieldIndex(name);
    if (c < 0)
        return 0;
    double total = 0;
    for (const int r : visible_)
        total += rows_[static_cast<size_t>(r)][c].toDouble();
    return total;
}
