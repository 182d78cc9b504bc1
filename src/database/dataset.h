#pragma once
// The two kinds of dataset of the data module.
//
// FbTable is a live table that speaks the verbs the windows use (locate, first/next/eof,
// append, edit, post, cancel, delete, field by name). Each verb is one SQL statement with bound
// parameters; the table is never loaded whole. Picture columns are read only when asked for.
//
// FbQuery holds the rows of one SELECT in memory, applies its record filter in memory, and is
// walked and located like a table. Pictures are never fetched by a query.

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "fbclient.h"
#include "schema.h"

class TDatamodule1;

// Read access to one record, used by the record filters.
class RecordView {
public:
    virtual ~RecordView() = default;
    virtual QVariant value(const QString& field) const = 0;
    // The value as text with only the letters a to z upper-cased (the filters' "contains").
    virtual QString upperText(const QString& field) const;
    // Whether the upper-cased value holds `upperNeedle`; false for a null value.
    virtual bool contains(const QString& field, const QString& upperNeedle) const;
    // Whether one line of the memo holds `upperNeedle` within its characters [from, from + width).
    virtual bool lineSliceContains(const QString& field, const QString& upperNeedle, int from, int width) const;
};

class FbTable : public RecordView {
public:
    enum class State { Inactive, Browse, Edit, Insert };

    FbTable(TDatamodule1& module, const QString& tableName);

    const TableDef& def() const { return *def_; }
    QString tableName() const { return def_->name; }

    void open();
    void close();
    bool active() const { return state_ != State::Inactive; }
    State state() const { return state_; }

    // Navigation in key order. After the last record, eof() is true and the record is empty.
    bool first();
    bool next();
    bool eof() const { return eof_; }
    bool isEmpty();
    int recordCount();
    // Moves to the first record (in key order) whose fields equal the values; false when none.
    bool locate(const QStringList& fields, const QVariantList& values);
    bool locateKey(int cle);
    // Re-reads the current record from the database.
    void refresh();

    QVariant value(const QString& field) const override;
    QVariant field(const QString& name) const { return value(name); }
    QString text(const QString& name) const { return value(name).toString(); }
    // Only in Edit or Insert state.
    void setField(const QString& name, const QVariant& value);

    void append(); // a blank record in Insert state
    void edit();
    // Writes the record (INSERT or UPDATE by CLE); after an insert the record holds its key.
    void post();
    void cancel();
    void deleteRecord(); // deletes the current record and moves to the next one

private:
    void readCurrent(fb::Statement& statement);
    void clearRecord();
    bool loadWhere(const QString& where, const QVariantList& params);
    void ensureActive() const;
    int indexOf(const QString& field) const;

    TDatamodule1& module_;
    const TableDef* def_;
    State state_ = State::Inactive;
    bool eof_ = true;
    std::vector<QVariant> record_;
    std::vector<bool> pictureLoaded_;
    std::vector<bool> modified_;
    QString selectList_; // every column but the pictures
};

class FbQuery {
public:
    using Filter = std::function<bool(const RecordView&)>;

    explicit FbQuery(TDatamodule1& module) : module_(module) {}

    // The SQL text, as the windows reprogram it; lines are joined with a blank.
    void setSql(const QString& sql) { sql_ = sql; }
    void setSqlLines(const QStringList& lines) { sql_ = lines.join(QLatin1Char(' ')); }
    QString sql() const { return sql_; }
    void setParams(const QVariantList& params) { params_ = params; }

    // Runs the SQL and keeps every row (pictures are skipped).
    void open();
    void close();
    bool active() const { return active_; }
    // Runs the SQL again and applies the filter.
    void refresh() { open(); }

    void setFilter(Filter filter) { filter_ = std::move(filter); }
    void setFiltered(bool filtered);
    bool filtered() const { return filtered_; }
    // Applies the filter again to the rows in memory (after a criterion changed).
    void refilter();
    // Applies the filter again to the visible rows only: for a criterion that can only have
    // become stricter (a search text that grew), the rows already hidden stay hidden.
    void narrowFilter();

    // The visible rows (after the filter).
    int recordCount() const { return static_cast<int>(visible_.size()); }
    int recNo() const { return current_; } // 0-based, -1 when none
    bool first();
    bool next();
    bool prior();
    bool last();
    bool eof() const { return eof_; }
    bool bof() const { return current_ <= 0; }
    void moveTo(int visibleRow);
    bool locate(const QString& field, const QVariant& value);

    QStringList fieldNames() const { return names_; }
    int fieldIndex(const QString& name) const;
    QVariant field(const QString& name) const;
    QVariant valueAt(int visibleRow, int column) const;
    QVariant valueAt(int visibleRow, const QString& name) const;
    // The distinct non-null values of a text column over every row read, in character-code
    // order (as ISO 8859-1 sorts).
    QStringList distinctTexts(const QString& field) const;
    // The distinct sets of a memo's line slices [from, from + width) (joined by line breaks,
    // each slice once), over every row read, in the order in which rows ascending by
    // `orderField` first hold them.
    QStringList distinctSlices(const QString& field, int from, int width,
                               const QString& orderField) const;
    // A view of one visible row for code that reads several fields.
    const RecordView& recordAt(int visibleRow) const;

    // Sum of a numeric field over the visible rows.
    double sum(const QString& name) const;
    // The earliest and latest date of a date field over every row read, whatever the filter
    // shows; invalid dates when no row has one.
    std::pair<QDate, QDate> dateRange(const QString& field) const;

    // Builds the search index of a memo column (or of its lines' slice [from, from + width))
    // now rather than at the first search that needs it.
    void prepareSearch(const QString& field, int from = -1, int width = 0);
    // Equal memos of different rows kept as one copy (and searched once): for the histories,
    // where every consumption of a wine repeats the wine's remarks. Off by default, since
    // looking each memo up costs time where memos rarely repeat.
    void setShareEqualMemos(bool share) { shareMemos_ = share; }
    // Runs after every open, before the filter is applied (to prepare searches).
    void setAfterOpen(std::function<void(FbQuery&)> afterOpen) { afterOpen_ = std::move(afterOpen); }

    // Called after open/refilter so that models can reset.
    void setChangedCallback(std::function<void()> callback) { changed_ = std::move(callback); }

private:
    class RowView : public RecordView {
    public:
        const FbQuery* query = nullptr;
        int row = 0; // index into rows_
        QVariant value(const QString& field) const override;
        bool contains(const QString& field, const QString& upperNeedle) const override;
        bool lineSliceContains(const QString& field, const QString& upperNeedle, int from,
                               int width) const override;
    };

    // Text values repeat a lot in a cellar (colours, regions, rack names), so each searched
    // column is reduced once to distinct upper-cased values, and a search text is tested once
    // per distinct value rather than once per row.
    struct SearchColumn {
        std::vector<int> ids; // per row, -1 for null
        std::vector<QString> distinct; // upper-cased
        std::vector<QString> original; // as stored, for short texts and slices
        // Whole memos: ids number the texts of the rows that have one (rows sharing one copy
        // of a memo share its id); the upper-cased texts lie in one buffer, from starts[id].
        bool whole = false;
        QByteArray text;
        std::vector<qsizetype> starts;
        QString needle;
        std::vector<signed char> match; // per distinct value: -1 not tested yet, 0, 1
    };
    // Built on first use for a column (from = -1) or a memo's line slice [from, from + width).
    SearchColumn& searchColumn(int column, int from, int width) const;
    bool searchMatches(SearchColumn& column, int row, const QString& upperNeedle) const;
    static void scanWholeText(SearchColumn& column);
    int cachedFieldIndex(const QString& name) const;

    void applyFilter();
    void notify();

    TDatamodule1& module_;
    QString sql_;
    QVariantList params_;
    bool active_ = false;
    bool filtered_ = false;
    bool shareMemos_ = false;
    Filter filter_;
    QStringList names_;
    QHash<QString, int> index_;
    std::vector<QVariantList> rows_;
    struct SearchKey {
        int column;
        int from;
        int width;
        std::unique_ptr<SearchColumn> index;
    };
    mutable std::vector<SearchKey> search_;
    struct FieldCache {
        const QChar* data;
        qsizetype size;
        int index;
    };
    mutable std::vector<FieldCache> fieldCache_;
    std::vector<int> visible_;
    int current_ = -1;
    bool eof_ = true;
    mutable RowView view_;
    std::function<void()> changed_;
    std::function<void(FbQuery&)> afterOpen_;
};

// Upper-cases only the letters a to z (accented letters keep their case).
QString upperAscii(const QString& text);

// The lines of a memo, CR LF or LF separated; a final line break ends the last line rather than
// starting an empty one. Visited in place, or copied into a list.
void forEachMemoLine(QStringView memo, const std::function<void(QStringView line)>& visit);
QStringList memoLines(const QString& memo);
