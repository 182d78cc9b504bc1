/*
 * Implements the titled list. Each line is a top-level item whose cells come from splitting a
 * '|'-separated text, and the text itself is kept under a user role, so lineText returns it as
 * given. Items compare by value when both cells read as numbers, and through naturalCompare
 * otherwise. Column widths pass through the scale function when set from designed values. They are
 * stored as shown under a registry key per list, and loaded back only when the saved column count
 * matches.
 */
#include "headerlist.h"

#include <QHeaderView>
#include <algorithm>

#include "registry.h"

namespace {

const QString kGridRoot = QStringLiteral("Software\\Vintrelo\\Grid\\");
const QChar kSeparator = QLatin1Char('|');
// Holds the whole line text on column 0, beside the cells' display texts.
constexpr int kTextRole = Qt::UserRole;

} // namespace

// Walks both texts one run at a time, a run being a maximal stretch of digits or of non-digits.
// For "Casier 9" against "Casier 10", the runs "Casier " are equal, then 9 < 10 gives -1.
int naturalCompare(const QString& a, const QString& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const bool da = a[i].isDigit();
        const bool db = b[j].isDigit();
        qsizetype ei = i;
        qsizetype ej = j;
        while (ei < a.size() && a[ei].isDigit() == da)
            ++ei;
        while (ej < b.size() && b[ej].isDigit() == db)
            ++ej;
        const QStringView ra = QStringView(a).mid(i, ei - i);
        const QStringView rb = QStringView(b).mid(j, ej - j);
        int c = 0;
        // Only when both runs are digits; a digit run against a letter run goes to collation.
        if (da && db) {
            const double x = ra.toDouble();
            // Equal values with different digits, such as "07" and "7", compare equal, and the
            // walk goes on.
            const double y = rb.toDouble();
            c = x < y ? -1 : x > y ? 1 : 0;
        } else {
            c = QString::localeAwareCompare(ra.toString().toCaseFolded(),
                                            rb.toString().toCaseFolded());
        }
        if (c != 0)
            return c;
        i = ei;
        j = ej;
    }
    // All runs were equal, so the text with something left is greater: "A1" against "A1b" gives 0
    // - 1 = -1.
    return (i < a.size()) - (j < b.size());
}

namespace {

// Rack rows, quantities and years sort by value; other texts naturally.
class LineItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    bool operator<(const QTreeWidgetItem& other) const override {
        // Sorts by the tree's sort column. Both cells are trimmed, so " 9" reads as the number 9
        // and comes before "10".
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        const QString a = text(column).trimmed();
        const QString b = other.text(column).trimmed();
        bool aNumber = false;
        bool bNumber = false;
        const double x = a.toDouble(&aNumber);
        const double y = b.toDouble(&bNumber);
        if (aNumber && bNumber)
            return x < y;
        return naturalCompare(a, b) < 0;
    }
};

// Exactly `columns` cells are filled, padding with empty texts and dropping extras. The stored
// line text is the one given, so lineText returns it even when cells were dropped.
void fillCells(QTreeWidgetItem* item, const QStringList& cells, const QString& line, int columns) {
    for (int c = 0; c < columns; ++c)
        item->setText(c, c < cells.size() ? cells[c] : QString());
    item->setData(0, kTextRole, line);
}

void fillItem(QTreeWidgetItem* item, const QString& line, int columns) {
    fillCells(item, line.split(kSeparator), line, columns);
}

} // namespace

HeaderList::HeaderList(QWidget* parent) : QTreeWidget(parent), scale_([](int a) { return a; }) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
}

void HeaderList::setScale(std::function<int(int)> scale) {
    // An empty function restores the identity, so scale_ is always callable.
    scale_ = scale ? std::move(scale) : [](int a) { return a; };
}

void HeaderList::setTitles(const QString& titles) {
    setTitles(titles.split(kSeparator));
}

void HeaderList::setTitles(const QStringList& titles) {
    // The column count set here is what every later line is padded or cut to.
    setColumnCount(int(titles.size()));
    setHeaderLabels(titles);
}

// Widths beyond the column count are ignored; when there are fewer, the remaining columns keep
// their widths.
void HeaderList::setColumnWidths(const QList<int>& designedWidths) {
    for (int c = 0; c < designedWidths.size() && c < columnCount(); ++c)
        setColumnWidth(c, scale_(designedWidths[c]));
}

int HeaderList::addLine(const QString& line) {
    auto* item = new LineItem;
    fillItem(item, line, columnCount());
    addTopLevelItem(item);
    // The row where the item landed, which need not be the last one while sorting is on.
    return indexOfTopLevelItem(item);
}

int HeaderList::addCells(const QStringList& cells) {
    auto* item = new LineItem;
    fillCells(item, cells, cells.join(kSeparator), columnCount());
    addTopLevelItem(item);
    return indexOfTopLevelItem(item);
}

int HeaderList::lineCount() const {
    return topLevelItemCount();
}

QString HeaderList::lineText(int line) const {
    const QTreeWidgetItem* item = topLevelItem(line);
    return item ? item->data(0, kTextRole).toString() : QString();
}

QString HeaderList::cellText(int line, int column) const {
    const QTreeWidgetItem* item = topLevelItem(line);
    return item ? item->text(column) : QString();
}

void HeaderList::setLineText(int line, const QString& text) {
    // An out-of-range line is ignored; the new text is split into cells again.
    if (QTreeWidgetItem* item = topLevelItem(line))
        fillItem(item, text, columnCount());
}

void HeaderList::removeLine(int line) {
    // takeTopLevelItem gives null for an out-of-range line, and deleting null does nothing.
    delete takeTopLevelItem(line);
}

void HeaderList::clearLines() {
    clear();
}

int HeaderList::currentLine() const {
    QTreeWidgetItem* item = currentItem();
    return item ? indexOfTopLevelItem(item) : -1;
}

void HeaderList::setCurrentLine(int line) {
    if (QTreeWidgetItem* item = topLevelItem(line))
        setCurrentItem(item);
}

QList<int> HeaderList::selectedLines() const {
    QList<int> lines;
    const QList<QTreeWidgetItem*> items = selectedItems();
    for (QTreeWidgetItem* item : items)
        lines << indexOfTopLevelItem(item);
    // Qt hands the selected items back in no fixed order, hence the sort.
    std::sort(lines.begin(), lines.end());
    return lines;
}

void HeaderList::setMultiSelect(bool on) {
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection
                        : QAbstractItemView::SingleSelection);
}

void HeaderList::setSortable(bool on) {
    // Lines stay in the order they were added until the user clicks a title.
    if (on && !isSortingEnabled())
        header()->setSortIndicator(-1, Qt::AscendingOrder);
    setSortingEnabled(on);
}

void HeaderList::saveWidths(const QString& listName) const {
    const QString path = kGridRoot + listName;
    // The old key is removed first, so entries for columns no longer present do not linger.
    registry::deleteKey(path);
    registry::Key key;
    if (!key.open(path, true))
        return;
    key.writeString(QStringLiteral("Count"), QString::number(columnCount()));
    for (int c = 0; c < columnCount(); ++c) {
        QString title = headerItem() ? headerItem()->text(c) : QString();
        // The width is the second item of the value: a comma in a title must not shift it.
        title.replace(QLatin1Char(','), QLatin1Char(' '));
        // For example, the title "Rack, row" with width 120 is stored as "Rack  row,120".
        key.writeString(QString::number(c), QStringLiteral("%1,%2").arg(title).arg(columnWidth(c)));
    }
}

bool HeaderList::loadWidths(const QString& listName) {
    const QString path = kGridRoot + listName;
    registry::Key key;
    if (!registry::keyExists(path) || !key.open(path, false))
        return false;
    bool ok = false;
    const int count = key.readString(QStringLiteral("Count")).trimmed().toInt(&ok);
    // A missing or unreadable count fails toInt. A layout saved for a different column count is
    // refused whole.
    if (!ok || count != columnCount())
        return false;
    QList<int> widths;
    // Every width is read before any is applied, so a bad entry leaves all columns as they were.
    for (int c = 0; c < count; ++c) {
        const int width =
            key.readString(QString::number(c)).section(QLatin1Char(','), 1, 1).trimmed().toInt(&ok);
        if (!ok || width < 0)
            return false;
        widths << width;
    }
    for (int c = 0; c < count; ++c)
        setColumnWidth(c, widths[c]);
    return true;
}
