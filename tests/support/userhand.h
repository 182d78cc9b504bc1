#pragma once
// The user's hand: input events on the controls a person sees, the way they use them. Each
// function checks first that the control can be reached (shown, enabled, inside its window) and
// fails the test otherwise, so that a control hidden behind a scroll bar or a disabled button is
// a failure rather than a click that lands nowhere.
//
// Each returns false, and says why in the test's log, when the hand cannot do it: call them
// inside QVERIFY.

#include <QModelIndex>
#include <QPoint>
#include <QString>
#include <Qt>

class QAbstractItemView;
class QComboBox;
class QMenu;
class QHeaderView;
class QLabel;
class QTabWidget;
class QWidget;

namespace userhand {

// Shows a top-level window (when it is not yet) and waits until it is exposed.
bool showWindow(QWidget* window);

// Whether the widget is visible on screen, enabled, and its centre lies inside its window.
bool reachable(const QWidget* widget, QString* why = nullptr);

// Left click (or double click) in the middle of a button, check box or any control.
bool click(QWidget* widget, Qt::KeyboardModifiers modifiers = {});
bool doubleClick(QWidget* widget);
// Click at a point of a control (an empty part of a list, for one). The right button goes
// through the window, as the window system delivers it, so that it opens a context menu.
bool clickAt(QWidget* widget, const QPoint& at, Qt::MouseButton button = Qt::LeftButton);
// Click in the middle of the text a label shows (a link in it, for one), wherever its alignment
// puts the text.
bool clickLabelText(QLabel* label);

// Click on a cell of a list, table or tree: scrolls to it the way the user would with the scroll
// bar, then clicks in the middle of its visual rectangle, in the viewport.
bool clickIndex(QAbstractItemView* view, const QModelIndex& index,
                Qt::KeyboardModifiers modifiers = {});
bool doubleClickIndex(QAbstractItemView* view, const QModelIndex& index);
// The same, on the row of a view whose column 0 (or `column`) shows `text`; false when no row shows
// it.
bool clickRowShowing(QAbstractItemView* view, const QString& text, int column = 0,
                     Qt::KeyboardModifiers modifiers = {});
bool doubleClickRowShowing(QAbstractItemView* view, const QString& text, int column = 0);

// Right click on a cell (scrolled to first), as for its context menu.
bool contextClickIndex(QAbstractItemView* view, const QModelIndex& index);
bool contextClickRowShowing(QAbstractItemView* view, const QString& text, int column = 0);
// Clicks the entry showing `text` (the '&' marks removed) in the popup menu that is open;
// false when no menu is open or its entry is missing or disabled.
bool chooseFromPopup(const QString& text);
// Clicks a button that opens a menu (the menu stays open until a choice, the button's click
// does not return before) and clicks the entry showing `text` in it.
bool chooseFromMenuOf(QWidget* button, const QString& text);
// Clicks the tick box of a checkable cell.
bool clickCheckOf(QAbstractItemView* view, const QModelIndex& index);
// Right click on a cell of a view (scrolled into sight first, as clickIndex does): the context
// menu the window opens there, or nullptr when none opened.
QMenu* openContextMenu(QAbstractItemView* view, const QModelIndex& index);
// Clicks the entry of an open menu that shows `text` (the '&' marks removed).
bool chooseMenuEntry(QMenu* menu, const QString& text);

// Click on a column title.
bool clickHeaderSection(QHeaderView* header, int section);

// Press at `from`, move to `to` with the button down, release there (points in the widget).
bool drag(QWidget* widget, const QPoint& from, const QPoint& to);
// Drags the right edge of a column title sideways by `by` pixels, as to widen the column.
bool dragSectionEdge(QHeaderView* header, int section, int by);

// Click on the page title of a tab widget.
bool clickTab(QTabWidget* tabs, int index);

// Opens a combo box's list with a click and clicks the entry that shows `text`.
bool choose(QComboBox* combo, const QString& text);

// Clicks into a text field, selects what it holds (Ctrl+A) and types `text` over it.
bool typeInto(QWidget* field, const QString& text);
// Types into the field as it is, without clicking or selecting first (the caret where it is).
bool typeMore(QWidget* field, const QString& text);
// One key on the widget that has the focus in `window` (or on `window` itself).
bool press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = {});

// The visible button (push button, tool button, check box, radio) of `window` whose text, with
// the '&' marks removed and read across a line break, is `text`; nullptr when none or more than
// one.
QWidget* buttonShowing(QWidget* window, const QString& text);

} // namespace userhand
