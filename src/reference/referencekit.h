#pragma once
// Small pieces the reference windows share: their buttons, designed sizes, and the lists they
// fill from one column of a query.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "database/querymodel.h"
#include "platform/datagrid.h"

class FbQuery;
class QComboBox;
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

// The grid of a list window: one row picked at a time, no footer, scaled with the window.
DataGrid* referenceGrid(const char* name, QWidget* parent);
// The columns of a list keyed on "CLE": the key first, never shown, then each field under its
// title (and, for the grid, at its designed width).
using FieldTitle = std::function<QString(const QString&)>;
QList<QueryModel::Column> keyedModelColumns(const QStringList& fields, const FieldTitle& title);
QList<GridColumn> keyedGridColumns(const QStringList& fields, const FieldTitle& title,
                                   const QList<int>& widths);

// The saved layout of a list, applied when it is usable (see usableSavedLayout): whether it was,
// and the order line of the column it sorts on, empty when it sorts on none.
struct RestoredLayout {
    bool restored = false;
    QString orderLine;
};
using OrderLine = std::function<QString(const QString& field, int sortState)>;
RestoredLayout restoreSavedLayout(DataGrid* grid, const QString& listName, int count,
                                  const QStringList& fields, const FieldTitle& title,
                                  const OrderLine& orderLine);

// Whether a colour, a country and a region are all chosen; the first one missing is said.
bool placeChosen(const QComboBox* colour, const QComboBox* country, const QComboBox* region);

// Widens the shown columns of a grid opened with its designed layout so that their titles and
// the rows on show read whole, lets the last column take the width left, and, when the grid
// first shows, narrows them (titles kept whole where the room allows) until every one is in view.
void fitGridColumns(DataGrid* grid);
// Rows at least as tall as the grid's font needs, once the window's scaling has set it.
void fitGridRows(DataGrid* grid);
