#pragma once
// The grid of the list windows: a table over any item model whose header data for Qt::UserRole
// names each column's field, with marked rows, one sort mark at a time, footer sums and a column
// layout kept under "Software\Vintrelo\Grid\<list>". The grid never sorts or filters the model:
// a title click only cycles the mark and tells the window, which rewrites its own query.

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

class QAbstractItemModel;
class QTableView;

// Sort states as the windows and the saved layouts use them.
inline constexpr int sortNone = 0;
inline constexpr int sortDescending = 1;
inline constexpr int sortAscending = 2;

// One grid column as a window designs it. Grid column 0 is the hidden key.
struct GridColumn {
    QString field;
    QString title;
    int width = 64; // designed width; passes through the grid's scale function
    bool sortable = true;
};

// What the program reads back of a saved layout: "Count" and, for each column index i from 1
// to count - 1, the field and width of value i and the sort state of value "i_Sort".
struct SavedGridColumn {
    QString field;
    int width = -1; // -1 when the saved text holds no number
    int sortState = sortNone;
};
struct SavedGridLayout {
    int count = 0;                  // "Count" (the key column 0 included); 0 when unreadable
    QList<SavedGridColumn> columns; // count entries; entry 0 (the key) is not read
};

class DataGrid : public QWidget {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // The model is not owned. Columns are matched to it by field name.
    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const;
    QTableView* view() const;

    // Designed pixel sizes (row height, footer height, designed column widths) go through this.
    void setScale(std::function<int(int)> scale);
    void setRowHeight(int designedHeight);
    void setFooterHeight(int designedHeight);
    void setFooterVisible(bool visible);
    // The rows and footer of a list window: the designed heights when the window is scaled to
    // the screen; unscaled, the designed widths are pixels for an 8-point font (a larger desktop
    // font would cut the titles), so the font is held to 8 points and the rows follow it rather
    // than the style's roomy default.
    void setListHeights(bool scaledToScreen);

    void setColumns(const QList<GridColumn>& columns);
    int columnCount() const;
    QString columnField(int column) const;
    QString columnTitle(int column) const;
    int columnWidth(int column) const; // in pixels, as shown
    int columnOfField(const QString& field) const;
    void setColumnField(int column, const QString& field);
    void setColumnTitle(int column, const QString& title);
    void setColumnWidth(int column, int designedWidth);
    void setColumnPixelWidth(int column, int pixels); // a width read back from a saved layout
    // Widens each shown column whose title, or the text of one of its first `sampleRows` rows,
    // does not fit (a designed width meant for a smaller font); no column is narrowed.
    void widenToContents(int sampleRows);
    // The width the grid needs to show every shown column whole, its frame and a vertical
    // scroll bar included.
    int columnsExtent() const;

    int sortState(int column) const;
    // A mark other than sortNone clears the marks of every other column.
    void setSortState(int column, int state);
    int sortedColumn() const; // -1 when no column is marked

    // Sums of numeric fields over the rows shown, written under their columns.
    void setFooterSumField(const QString& field);
    // Where the footer's totals come from when the data can add them up faster than the grid
    // reading every row through the model (the rows in memory of a list query).
    void setFooterSumProvider(std::function<double(const QString& field)> provider);
    void clearFooterSums();
    double footerSum(const QString& field) const;
    QString footerText(int column) const;
    void recomputeFooter();

    int currentRow() const; // -1 when none
    void setCurrentRow(int row);
    QList<int> markedRows() const; // model rows, ascending
    QVariant value(int row, const QString& field) const;

    // Layouts under "Software\Vintrelo\Grid\<listName>", in the settings format.
    static QString layoutKey(const QString& listName);
    void saveLayout(const QString& listName) const;
    static std::optional<SavedGridLayout> readSavedLayout(const QString& listName);
    // Gives columns 1 to count - 1 the saved field, the title `titleOf` gives for it, the saved
    // width (as it is, it was saved scaled) and the saved sort mark.
    void applySavedLayout(const SavedGridLayout& layout,
                          const std::function<QString(const QString&)>& titleOf);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void titleClicked(int column, const QString& field, int sortState);
    void rowDoubleClicked(int row);
    void currentRowChanged(int row);

private:
    class Header;
    class Footer;
    struct Column {
        QString field;
        QString title;
        int width = 0; // pixels
        bool sortable = true;
        int sortState = sortNone;
        int logical = -1; // model column, -1 when the model has no such field
    };

    int modelColumnOf(const QString& field) const;
    int gridColumnOf(int logical) const;
    void applyColumns();
    QStringList modelFields() const;
    QStringList appliedFields_; // the model's fields when the columns were last laid out
    void onTitleClicked(int logical);
    void onSectionResized(int logical, int newSize);
    void connectModel();

    QTableView* view_;
    Header* header_;
    Footer* footer_;
    QPointer<QAbstractItemModel> model_;
    QList<QMetaObject::Connection> modelConnections_;
    std::function<int(int)> scale_;
    QList<Column> columns_;
    QStringList sumFields_;
    std::function<double(const QString& field)> sumProvider_;
    QList<double> sums_;
    bool applying_ = false;
    bool resetting_ = false;
};
