/*
 * Reads the cellar database through two kinds of data set. FbTable walks one table by key: each
 * move is a fresh "SELECT FIRST 1 … ORDER BY CLE" query, and an edit or insert buffer is written
 * back by post as an UPDATE or an INSERT … RETURNING CLE, then committed through the module.
 * FbQuery fetches a whole result into memory and keeps a list of visible row numbers that a filter
 * decides. Filters test rows through a row view whose contains and lineSliceContains use
 * per-column search indexes, so each distinct value is tested once per search text. The text
 * helpers at the top upper-case only a to z and split memos at line feeds.
 */
#include "dataset.h"

#include <set>

#include <QVarLengthArray>
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "Udata.h"
#include "distinctbytes.h"

// Only a to z become A to Z; every other character, accented ones included, is left as it is. The
// unsigned 16-bit subtraction is below 26 exactly for a to z: 'e' (0x65) gives 4 and becomes 'E',
// while 'A' (0x41) wraps to 0xFFE0 and 'é' (0xE9) gives 0x88, so both stay as they are.
QString upperAscii(const QString& text) {
    const auto* from = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && static_cast<char16_t>(from[i] - u'a') >= 26)
        ++i;
    if (i == n)
        return text; // nothing to change: shared, not copied
    // Uninitialized is enough because the loop below writes every position.
    QString out(n, Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype j = 0; j < n; ++j) {
        const char16_t u = from[j];
        to[j] = static_cast<char16_t>(u - (static_cast<char16_t>(u - u'a') < 26 ? 32 : 0));
    }
    return out;
}

// Splits at LF and drops one CR before it. A memo ending in LF yields no empty last line:
// "a\r\nb\r\n" visits "a" and "b", "a\n\nb" visits "a", "" and "b", and an empty memo visits
// nothing.
void forEachMemoLine(QStringView memo, const std::function<void(QStringView line)>& visit) {
    qsizetype start = 0;
    while (start < memo.size()) {
        qsizetype end = memo.indexOf(u'\n', start);
        if (end < 0)
            end = memo.size();
        QStringView line = memo.sliced(start, end - start);
        if (line.endsWith(u'\r'))
            line.chop(1);
        visit(line);
        start = end + 1;
    }
}

QStringList memoLines(const QString& memo) {
    QStringList lines;
    forEachMemoLine(memo, [&lines](QStringView line) { lines << line.toString(); });
    return lines;
}

QString RecordView::upperText(const QString& field) const {
    return upperAscii(value(field).toString());
}

// A null or invalid field never matches. The needle is compared with upper-cased text, so a needle
// that holds a lower-case a to z never matches.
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
    // The slices are views into memo, deduplicated by a linear search. Unlike forEachMemoLine, the
    // loop also visits an empty line after a final LF, but its empty slice is dropped. Example:
    // "Plats  :Boeuf\r\nPlats  :Porc\r\n" with from 0 and width 7 gives "Plats  " once; with from
    // 8 and width 30 it gives "Boeuf\nPorc".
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

// A needle that holds LF is refused, because in the joined slices it could match the end of one
// line and the start of the next. Upper-casing after slicing gives the same result as slicing
// upper-cased text.
bool RecordView::lineSliceContains(const QString& field, const QString& upperNeedle, int from, int width) const {
    const QVariant v = value(field);
    if (!v.isValid() || v.isNull() || upperNeedle.contains(QLatin1Char('\n')))
        return false;
    return upperAscii(lineSlices(value(field).toString(), from, width)).contains(upperNeedle);
}

// ---------------------------------------------------------------- FbTable

FbTable::FbTable(TDatamodule1& module, const QString& tableName)
    : module_(module), def_(&tableDef(tableName)) {
    // Picture columns are left out of every SELECT, so moving never fetches them; value loads them
    // on demand.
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

// The match ignores case and is linear. An unknown name throws, so value, setField and locate
// throw on it.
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

// A table can only be opened on a connected module, and it lands on the row with the lowest key.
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
    // Statement columns are counted only over non-picture columns, which keeps them aligned with
    // selectList_.
    for (size_t i = 0; i < def_->columns.size(); ++i) {
        if (def_->columns[i].isPicture())
            continue;
        record_[i] = statement.value(column++);
    }
}

// Each move is one query: FIRST 1 with ORDER BY CLE turns "WHERE CLE > k" into "the next row by
// key". Browse is set in both outcomes, so a pending Edit or Insert is dropped, and a miss leaves
// a cleared record with eof set.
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
    // Column 0 is used as the key CLE throughout this class: next, post, cancel, deleteRecord and
    // the lazy picture read all rely on it.
    const QVariant key = record_[0];
    return loadWhere(QStringLiteral(" WHERE CLE > ?"), {key});
}

bool FbTable::isEmpty() {
    ensureActive();
    // The scalar is invalid exactly when the table has no row.
    return !module_.scalar(QStringLiteral("SELECT FIRST 1 CLE FROM ") + def_->name).isValid();
}

int FbTable::recordCount() {
    ensureActive();
    return module_.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + def_->name).toInt();
}

// Names missing from values are matched as NULL: fields {A, B} with values {"x"} give " WHERE A =
// ? AND B IS NULL". No field at all loads the first row by key.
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

// Rereads the current row from the database; if it was deleted meanwhile, the table ends at eof.
void FbTable::refresh() {
    ensureActive();
    if (eof_ || !record_[0].isValid())
        return;
    locateKey(record_[0].toInt());
}

QVariant FbTable::value(const QString& field) const {
    const int i = indexOf(field);
    const auto u = static_cast<size_t>(i);
    // A picture is read only once per record, and never for a row being inserted or a picture
    // already set by setField. A null result is remembered through pictureLoaded_ as well.
    if (def_->columns[u].isPicture() && !pictureLoaded_[u] && !modified_[u] && state_ != State::Insert &&
        record_[0].isValid()) {
        // value is const for callers, so the lazy load writes its cache through a const_cast.
        auto* self = const_cast<FbTable*>(this);
        const QByteArray bytes = self->module_.readPicture(def_->name, record_[0].toInt(), def_->columns[u].name);
        self->record_[u] = bytes.isNull() ? QVariant() : QVariant(bytes);
        self->pictureLoaded_[u] = true;
    }
    return record_[u];
}

// Only Edit or Insert accept values. The modified flag decides which columns post writes.
void FbTable::setField(const QString& name, const QVariant& value) {
    if (state_ != State::Edit && state_ != State::Insert)
        throw fb::Error(QStringLiteral("the table %1 is not in edit mode").arg(def_->name));
    const auto u = static_cast<size_t>(indexOf(name));
    record_[u] = value;
    modified_[u] = true;
}

// Nothing reaches the database until post; cancel throws the blank record away.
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
            // A key left null or 0 is not sent, so the database assigns it and RETURNING CLE
            // reports it. With no modified column the row is inserted with DEFAULT VALUES.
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
        // Reloading by the returned key makes the new row current in Browse state, with the values
        // the database stored.
        locateKey(key);
        return;
    }
    if (state_ == State::Edit) {
        QStringList sets;
        QVariantList params;
        // The scan starts at 1, so the key is never updated. The row is reloaded even when nothing
        // changed, which leaves Edit state.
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

// Edit rereads the stored row and drops the local values. Insert leaves no current row. In Browse
// or Inactive state nothing happens.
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
    // After the delete, the row with the next higher key becomes current, or eof when there is
    // none.
    loadWhere(QStringLiteral(" WHERE CLE > ?"), {key});
}

// ---------------------------------------------------------------- FbQuery

QVariant FbQuery::RowView::value(const QString& field) const {
    // row is an index into rows_, not into the visible list. An unknown field gives an invalid
    // value.
    const int c = query->cachedFieldIndex(field);
    if (c < 0)
        return QVariant();
    return query->rows_[static_cast<size_t>(row)][c];
}

// At most 64 names are cached; later names go through fieldIndex on every call. A -1 result is
// cached as well.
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

// One index per column, start and width, built on first use and kept until open or close clears
// search_. The unique_ptr keeps returned references valid while search_ grows. A from below 0 asks
// for the whole text; ids stay -1 for null rows.
FbQuery::SearchColumn& FbQuery::searchColumn(int c, int from, int width) const {
    for (const SearchKey& k : search_) {
        if (k.column == c && k.from == from && k.width == width)
            return *k.index;
    }
    auto column = std::make_unique<SearchColumn>();
    column->ids.resize(rows_.size(), -1);
    if (from < 0) {
        // Whole memos are rarely the same twice: rather than distinct values, every row's text,
        // upper-cased, goes into one ISO 8859-1 buffer (the database's character set), each
        // followed by a zero byte that no search text holds.
        column->whole = true;
        // Rows whose memo is one shared copy (see open) share one segment.
        QHash<const QChar*, int> segments;
        // For each row, starts holds the byte offset of its segment. The zero byte after each
        // segment keeps a hit from spanning two rows, because scanWholeText refuses a needle that
        // holds a zero.
        for (size_t r = 0; r < rows_.size(); ++r) {
            const QVariant& v = rows_[r][c];
            if (v.isNull())
                continue;
            const QString raw = v.toString();
            // Rows that share one QString buffer, as open makes them, are recognised by address
            // and given the same segment id.
            if (shareMemos_ && !raw.isEmpty()) {
                const auto known = segments.constFind(raw.constData());
                if (known != segments.constEnd()) {
                    column->ids[r] = known.value();
                    continue;
                }
                segments.insert(raw.constData(), static_cast<int>(column->starts.size()));
            }
            column->ids[r] = static_cast<int>(column->starts.size());
            column->starts.push_back(column->text.size());
            const qsizetype at = column->text.size();
            column->text.resize(at + raw.size() + 1);
            char* to = column->text.data() + at;
            for (const QChar ch : raw) {
                const char16_t u = ch.unicode();
                // A character outside the set (never read from the database) matches nothing.
                *to++ = u > 0xff ? '\x1a'
                                 : static_cast<char>(u - (static_cast<char16_t>(u - u'a') < 26 ? 32 : 0));
            }
            *to = '\0';
        }
        search_.push_back({c, from, width, std::move(column)});
        return *search_.back().index;
    }
    // Distinct values are found on the text as stored and upper-cased once each: slicing and
    // upper-casing a to z commute, and most values repeat.
    QHash<QString, int> seen;
    // seen is keyed on the slice as stored, so each different slice text is upper-cased once;
    // distinct holds the upper-cased form, original the stored one, and ids links each row to
    // both.
    for (size_t r = 0; r < rows_.size(); ++r) {
        const QVariant& v = rows_[r][c];
        if (v.isNull())
            continue;
        const QString raw = v.toString();
        const QString t = lineSlices(raw, from, width);
        auto found = seen.constFind(t);
        if (found == seen.constEnd()) {
            found = seen.insert(t, static_cast<int>(column->distinct.size()));
            column->distinct.push_back(upperAscii(t));
            column->original.push_back(t);
        }
        column->ids[r] = found.value();
    }
    search_.push_back({c, from, width, std::move(column)});
    return *search_.back().index;
}

void FbQuery::scanWholeText(SearchColumn& column) {
    // One pass over every row's text finds the rows that hold the search text: at each hit, the
    // row is marked and the scan goes on at the next row.
    const size_t segments = column.starts.size();
    column.match.assign(segments, 0);
    QByteArray needle;
    needle.reserve(column.needle.size());
    // A needle character above 0xff or equal to zero cannot occur in the buffer, so every match
    // stays 0.
    for (const QChar ch : column.needle) {
        if (ch.unicode() > 0xff || ch.unicode() == 0)
            return; // no text of the database holds it
        needle.append(static_cast<char>(ch.unicode()));
    }
    // An empty needle matches every non-null row.
    if (needle.isEmpty()) {
        column.match.assign(segments, 1);
        return;
    }
    const char* base = column.text.constData();
    const qsizetype length = column.text.size();
    qsizetype pos = 0;
    while (pos < length) {
        const void* hit = memmem(base + pos, static_cast<size_t>(length - pos), needle.constData(),
                                 static_cast<size_t>(needle.size()));
        if (!hit)
            break;
        const qsizetype at = static_cast<const char*>(hit) - base;
        // upper_bound finds the segment that holds the hit. With starts {0, 6, 12}, a hit at byte
        // 8 gives index 2, minus 1 is segment 1, and the scan goes on at byte 12.
        const auto k = static_cast<size_t>(
            std::upper_bound(column.starts.begin(), column.starts.end(), at) - column.starts.begin() - 1);
        column.match[k] = 1;
        pos = k + 1 < segments ? column.starts[k + 1] : length;
    }
}

// match caches results for one needle at a time; a new needle resets it. A null row (id -1) never
// matches.
bool FbQuery::searchMatches(SearchColumn& column, int row, const QString& upperNeedle) const {
    const int id = column.ids[static_cast<size_t>(row)];
    if (id < 0)
        return false;
    // The filters pass the same search text object for every row: compare it by address first.
    const bool sameNeedle = column.needle.size() == upperNeedle.size() &&
                            (column.needle.constData() == upperNeedle.constData() || column.needle == upperNeedle);
    // Whole-text columns are scanned at once for every segment; distinct-value columns are tested
    // lazily, one value at a time, with -1 meaning "not tested yet".
    if (column.whole) {
        if (!sameNeedle || column.match.size() != column.starts.size()) {
            column.needle = upperNeedle;
            scanWholeText(column);
        }
        return column.match[static_cast<size_t>(id)] == 1;
    }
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
    // For short text columns, open already stored an index under start -1, so this finds the
    // distinct values; only memo columns build the byte buffer.
    return query->searchMatches(query->searchColumn(c, -1, 0), row, upperNeedle);
}

bool FbQuery::RowView::lineSliceContains(const QString& field, const QString& upperNeedle, int from,
                                         int width) const {
    const int c = query->cachedFieldIndex(field);
    if (c < 0 || upperNeedle.contains(QLatin1Char('\n')))
        return false;
    return query->searchMatches(query->searchColumn(c, from, width), row, upperNeedle);
}

// Names are stored upper-cased, so a lower-case name costs a second look-up.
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
        // Each column is classed once: binary blobs are dropped, text blobs are treated as memos,
        // short texts are indexed while fetching.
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
        // index of each column), straight from the fetched bytes: a value already met costs a
        // comparison with the row before (the list is sorted, so neighbours repeat) or one hash
        // look-up, and equal texts share one copy. Memos are mostly unique: they are indexed on
        // the first search that needs them.
        struct Distinct {
            DistinctBytes ids;
            std::vector<QVariant> values;
        };
        std::vector<Distinct> distinct(static_cast<size_t>(n));
        // Memos repeat too, if less: every consumption of a wine carries the wine's remarks.
        // Equal memos share one copy, which the memo's search index then reads once.
        std::vector<QHash<QString, QVariant>> memos(static_cast<size_t>(n));
        std::vector<bool> shortText(static_cast<size_t>(n));
        for (int c = 0; c < n; ++c)
            shortText[static_cast<size_t>(c)] = st.isShortText(c);
        std::vector<std::unique_ptr<SearchColumn>> columns(static_cast<size_t>(n));
        for (auto& c : columns)
            c = std::make_unique<SearchColumn>();
        QByteArrayView bytes;
        while (st.fetch()) {
            QVariantList row;
            row.reserve(n);
            for (int c = 0; c < n; ++c) {
                const auto u = static_cast<size_t>(c);
                SearchColumn& column = *columns[u];
                if (memo[u]) {
                    QVariant value = st.value(c);
                    // The first QVariant of each memo text is reused for equal texts, so rows
                    // share one buffer, and the whole-text index later reads it once.
                    if (shareMemos_ && !value.isNull()) {
                        const QString text = value.toString();
                        auto known = memos[u].constFind(text);
                        if (known == memos[u].constEnd())
                            known = memos[u].insert(text, value);
                        value = known.value();
                    }
                    row << value;
                    continue;
                }
                // Columns that are neither memos nor short texts keep their value but get id -1,
                // so they have no search index here.
                if (skip[u] || !shortText[u]) {
                    row << (skip[u] ? QVariant() : st.value(c));
                    column.ids.push_back(-1);
                    continue;
                }
                if (!st.textBytes(c, bytes)) {
                    row << QVariant();
                    column.ids.push_back(-1);
                    continue;
                }
                Distinct& known = distinct[u];
                bool added = false;
                // DistinctBytes works on the raw fetched bytes; only a new value is decoded as
                // Latin-1 and upper-cased, and rows with equal text share its QVariant.
                const int id = known.ids.id(bytes, added);
                if (added) {
                    const QString text = QString::fromLatin1(bytes.data(), bytes.size());
                    known.values.emplace_back(text);
                    column.distinct.push_back(upperAscii(text));
                    column.original.push_back(text);
                }
                row << known.values[static_cast<size_t>(id)];
                column.ids.push_back(id);
            }
            rows_.push_back(std::move(row));
        }
        // Only short text columns that have at least one non-null value keep their index, stored
        // under start -1 and width 0.
        for (int c = 0; c < n; ++c) {
            if (!memo[static_cast<size_t>(c)] && !columns[static_cast<size_t>(c)]->distinct.empty())
                search_.push_back({c, -1, 0, std::move(columns[static_cast<size_t>(c)])});
        }
    }
    active_ = true;
    // The hook runs after the rows are in and before the filter, and applyFilter then moves to the
    // first visible row and notifies.
    if (afterOpen_)
        afterOpen_(*this);
    applyFilter();
}

// Builds an index ahead of the first search; an unknown field is ignored.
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

// Only rows still visible are tested again, so rows hidden earlier stay hidden; this fits a filter
// that has only become stricter. Without an active, filtered query and a filter, every row is
// tested again.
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

// visible_ holds rows_ indices in fetch order. Every refilter moves back to the first visible row.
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

// Positions index the visible list. Past the last row eof is set but current_ stays, so field
// still reads the last row.
bool FbQuery::next() {
    if (current_ + 1 >= recordCount()) {
        eof_ = true;
        return false;
    }
    ++current_;
    return true;
}

// Stepping back from eof clears it.
bool FbQuery::prior() {
    if (current_ <= 0)
        return false;
    --current_;
    eof_ = false;
    return true;
}

// Out of range, the position is kept unless the visible list is empty, and eof is set.
void FbQuery::moveTo(int visibleRow) {
    if (visibleRow < 0 || visibleRow >= recordCount()) {
        current_ = recordCount() == 0 ? -1 : current_;
        eof_ = true;
        return;
    }
    current_ = visibleRow;
    eof_ = false;
}

// QVariant equality on the visible rows in their order; the first hit becomes current, and on no
// hit the position does not move.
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

// The same view_ object is returned on every call, so a reference only holds until the next call;
// at throws for a row outside the visible list.
const RecordView& FbQuery::recordAt(int visibleRow) const {
    view_.query = this;
    view_.row = visible_.at(static_cast<size_t>(visibleRow));
    return view_;
}

// Nulls are left out in both paths, and the result is sorted by QString order, which compares
// UTF-16 code units.
QStringList FbQuery::distinctTexts(const QString& field) const {
    const int c = fieldIndex(field);
    if (c < 0)
        return {};
    for (const SearchKey& k : search_) {
        if (k.column == c && k.from < 0 && !k.index->original.empty()) {
            QStringList values(k.index->original.begin(), k.index->original.end());
            std::sort(values.begin(), values.end());
            return values;
        }
    }
    // Not a short text column: from the rows themselves.
    std::set<QString> values;
    for (const QVariantList& row : rows_) {
        if (!row[c].isNull())
            values.insert(row[c].toString());
    }
    return QStringList(values.begin(), values.end());
}

QStringList FbQuery::distinctSlices(const QString& field, int from, int width,
                                    const QString& orderField) const {
    const int c = fieldIndex(field);
    const int order = fieldIndex(orderField);
    // Only sliced indexes are accepted; a negative from returns nothing.
    if (c < 0 || order < 0 || from < 0)
        return {};
    const SearchColumn& column = searchColumn(c, from, width);
    // Where each set first appears: the smallest value of the order field among its rows.
    std::vector<int> firstRow(column.original.size(), -1);
    // Each distinct set is placed by the smallest order value among its rows: order values 3 "A",
    // 1 "B", 2 "A" give "B", then "A". Each entry may hold several lines joined by LF.
    for (size_t r = 0; r < rows_.size(); ++r) {
        const int id = column.ids[r];
        if (id < 0)
            continue;
        int& first = firstRow[static_cast<size_t>(id)];
        if (first < 0 ||
            QVariant::compare(rows_[r][order], rows_[static_cast<size_t>(first)][order]) < 0)
            first = static_cast<int>(r);
    }
    std::vector<std::pair<int, int>> byFirst; // row, set
    for (size_t id = 0; id < firstRow.size(); ++id) {
        if (firstRow[id] >= 0)
            byFirst.emplace_back(firstRow[id], static_cast<int>(id));
    }
    std::sort(byFirst.begin(), byFirst.end(), [&](const auto& a, const auto& b) {
        return QVariant::compare(rows_[static_cast<size_t>(a.first)][order],
                                 rows_[static_cast<size_t>(b.first)][order]) < 0;
    });
    QStringList sets;
    for (const auto& [row, id] : byFirst)
        sets << column.original[static_cast<size_t>(id)];
    return sets;
}

std::pair<QDate, QDate> FbQuery::dateRange(const QString& field) const {
    std::pair<QDate, QDate> range;
    const int c = fieldIndex(field);
    if (c < 0)
        return range;
    // All fetched rows count, not only visible ones; invalid dates are skipped, and with none both
    // dates stay invalid.
    for (const QVariantList& row : rows_) {
        const QDate d = row[c].toDate();
        if (!d.isValid())
            continue;
        if (!range.first.isValid() || d < range.first)
            range.first = d;
        if (!range.second.isValid() || d > range.second)
            range.second = d;
    }
    return range;
}

double FbQuery::sum(const QString& name) const {
    const int c = fieldIndex(name);
    if (c < 0)
        return 0;
    double total = 0;
    // Only visible rows are added; a value that is not numeric adds 0, and an unknown field gives
    // 0.
    for (const int r : visible_)
        total += rows_[static_cast<size_t>(r)][c].toDouble();
    return total;
}
