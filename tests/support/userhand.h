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
class QHeaderView;
class QMenu;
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

// Right click on a cell of a view (scrolled into sight first, as clickIndex does): the context
// menu the window opens there, or nullptr when none opened.
QMenu* openContextMenu(QAbstractItemView* view, const QModelIndex& index);
// Clicks the entry of an open menu that shows `text` (the '&' marks removed).
bool chooseMenuEntry(QMenu* menu, const QString& text);

// Click on a column title.
bool clickHeaderSection(QHeaderView* header, int section);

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
// the '&' marks removed, is `text`; nullptr when none or more than one.
QWidget* buttonShowing(QWidget* window, const QString& text);

} // namespace userhand
