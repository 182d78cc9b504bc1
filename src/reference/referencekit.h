#pragma once
// Small pieces the reference windows share: their buttons, designed sizes, and the lists they
// fill from one column of a query.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class DataGrid;
class FbQuery;
class QLabel;
class QPushButton;
class QWidget;

// A button that leaves Enter to the window (Enter is the window's OK, never the focused
// button's); with an icon of the program's set when one is named.
QPushButton* referenceButton(const char* name, QWidget* parent, const char* icon = nullptr);
// A label with its object name, so that the caption table finds it.
QLabel* referenceLabel(const char* name, QWidget* parent);
// A designed pixel size, scaled when the windows scale with the screen.
int designed(int pixels);
std::function<int(int)> designScale();
// Runs the query lines on `query` and gives the first column of every row, trimmed; the query is
// closed again.
QStringList queryColumn(FbQuery& query, const QStringList& lines, const QVariantList& params = {});

// Widens the shown columns of a grid opened with its designed layout so that their titles and
// the rows on show read whole, and lets the last column take the width left.
void fitGridColumns(DataGrid* grid);
// Rows at least as tall as the grid's font needs, once the window's scaling has set it.
void fitGridRows(DataGrid* grid);
