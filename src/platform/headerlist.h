#pragma once
// A flat list under column titles whose lines are written as cells separated by "|"
// ("Bordeaux|Rack 1|A 3"), the way the rack and history windows build their lines. Column
// widths are kept per list under "Software\Vintrelo\Grid\<list>".

#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <functional>

// Texts compared run by run, digits by value, so "Casier 9" comes before "Casier 10" whatever
// the collation library of the system can do; letters by collation, case folded.
int naturalCompare(const QString& a, const QString& b);

class HeaderList : public QTreeWidget {
    Q_OBJECT
public:
    explicit HeaderList(QWidget* parent = nullptr);

    // Designed column widths go through this.
    void setScale(std::function<int(int)> scale);
    // Titles as one "|"-separated line, or as a list; the number of titles is the column count.
    void setTitles(const QString& titles);
    void setTitles(const QStringList& titles);
    void setColumnWidths(const QList<int>& designedWidths);

    // Appends a line; missing cells stay empty, extra cells are dropped.
    int addLine(const QString& line);
    // Appends a line of cells given one by one, for texts that may hold a "|" themselves.
    int addCells(const QStringList& cells);
    int lineCount() const;
    QString lineText(int line) const; // the cells joined by "|", as added
    QString cellText(int line, int column) const;
    void setLineText(int line, const QString& text);
    void removeLine(int line);
    void clearLines();

    int currentLine() const; // -1 when none
    void setCurrentLine(int line);
    QList<int> selectedLines() const; // ascending
    void setMultiSelect(bool on);
    // A title click sorts by that column (numbers by value, texts by collation); off by default.
    void setSortable(bool on);

    // Widths in pixels as shown, saved as "Count" and "i" = "title,width" for i from 0.
    void saveWidths(const QString& listName) const;
    // Applies saved widths; false when the list has no saved layout for this many columns.
    bool loadWidths(const QString& listName);

private:
    std::function<int(int)> scale_;
};
