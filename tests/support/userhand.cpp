/*
 * Drives widgets with real mouse and key events sent through QTest, after checking that a person
 * could reach the target. Each action first passes reachable(), and items of a view also pass
 * indexPoint(), which scrolls the row into sight and keeps only the part the viewport shows. A
 * failed check goes through refuse(), which logs a warning and returns false (or null), so a case
 * can QVERIFY the call. After each event settle() delivers pending events, so the next check sees
 * their effect.
 */
#include "userhand.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QContextMenuEvent>
#include <QListView>
#include <QMenu>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace userhand {

namespace {

// Each failure path can then be a single `return refuse(...)` that also leaves the reason in the
// test log.
bool refuse(const QString& why) {
    qWarning("user hand: %s", qPrintable(why));
    return false;
}

// Gives, for example, QPushButton "ok", or QLabel "unnamed" for a widget without an object name;
// null gives (none).
QString nameOf(const QWidget* w) {
    if (!w)
        return QStringLiteral("(none)");
    const QString name = w->objectName();
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(w->metaObject()->className()),
             name.isEmpty() ? QStringLiteral("unnamed") : name);
}

// The point is on screen inside every ancestor's visible area, up to the window.
bool pointVisible(const QWidget* widget, const QPoint& local) {
    // The walk maps the point into each parent and fails at the first rectangle that misses it. So
    // a button at x = 300 inside a parent 200 wide is hidden. The walk stops at the window, whose
    // own place on the screen is not checked.
    const QWidget* w = widget;
    QPoint p = local;
    while (w) {
        if (!w->rect().contains(p))
            return false;
        if (w->isWindow())
            return true;
        p = w->mapToParent(p);
        w = w->parentWidget();
    }
    return true;
}

// Lets queued slots and state changes run before the caller looks at their result.
void settle() {
    QApplication::processEvents();
}

// Types the text key by key. A letter beyond ASCII ("é", "ô") is one key of a French keyboard,
// sent with its text as the keyboard would, where the toolkit's own typing knows ASCII only.
void typeKeys(QWidget* field, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(field, char(c.unicode()));
        } else {
            // The key code is the upper-case code point, so "é" is sent as Qt::Key(0xC9), Qt's
            // code for that letter, while the event's text keeps the lower-case character.
            const auto key = Qt::Key(c.toUpper().unicode());
            QTest::sendKeyEvent(QTest::Press, field, key, QString(c), {});
            QTest::sendKeyEvent(QTest::Release, field, key, QString(c), {});
        }
    }
}

} // namespace

// Shows the widget's top-level window if needed and waits until it is exposed. Activation is only
// requested here, not waited for as in press().
bool showWindow(QWidget* window) {
    if (!window)
        return refuse(QStringLiteral("no window"));
    QWidget* top = window->window();
    if (!top->isVisible())
        top->show();
    if (!QTest::qWaitForWindowExposed(top))
        return refuse(QStringLiteral("%1 was not exposed").arg(nameOf(top)));
    top->activateWindow();
    settle();
    return true;
}

// Checks null, hidden, disabled and a centre clipped by an ancestor, in that order, and reports
// the first reason found. isVisible() is false when an ancestor is hidden, so a control on a
// hidden tab page fails here.
bool reachable(const QWidget* widget, QString* why) {
    QString reason;
    if (!widget)
        reason = QStringLiteral("no control");
    else if (!widget->isVisible())
        reason = QStringLiteral("%1 is not visible").arg(nameOf(widget));
    else if (!widget->isEnabled())
        reason = QStringLiteral("%1 is disabled").arg(nameOf(widget));
    else if (!pointVisible(widget, widget->rect().center()))
        reason = QStringLiteral("%1 lies outside its window or a panel's visible area")
                     .arg(nameOf(widget));
    if (why)
        *why = reason;
    return reason.isEmpty();
}

namespace {

// Where a person aims: the box of a check box or a radio button (a wide one reacts only around
// its box and text), the middle of anything else.
QPoint aimPoint(QWidget* widget) {
    const bool check = qobject_cast<QCheckBox*>(widget);
    if (!check && !qobject_cast<QRadioButton*>(widget))
        return widget->rect().center();
    // The indicator's rectangle comes from the widget's own style. When the style gives none, the
    // centre is used.
    QStyleOptionButton option;
    option.initFrom(widget);
    const QRect box = widget->style()->subElementRect(
        check ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &option, widget);
    return box.isEmpty() ? widget->rect().center() : box.center();
}

} // namespace

bool click(QWidget* widget, Qt::KeyboardModifiers modifiers) {
    QString why;
    if (!reachable(widget, &why))
        return refuse(why);
    // Modifiers are held during the click, such as Ctrl to add an item to a selection.
    QTest::mouseClick(widget, Qt::LeftButton, modifiers, aimPoint(widget));
    settle();
    return true;
}

bool doubleClick(QWidget* widget) {
    QString why;
    if (!reachable(widget, &why))
        return refuse(why);
    // Always the centre, unlike click(), which aims at the box of a check box or radio button.
    const QPoint at = widget->rect().center();
    // A double click is a press, a release and a double-click press, as the window system sends it.
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    settle();
    return true;
}

bool clickAt(QWidget* widget, const QPoint& at, Qt::MouseButton button) {
    QString why;
    if (!reachable(widget, &why))
        return refuse(why);
    // reachable() checks only the centre, so a point on a partly clipped widget is checked again
    // on its own.
    if (!pointVisible(widget, at))
        return refuse(QStringLiteral("the point (%1, %2) of %3 is not on screen")
                          .arg(at.x())
                          .arg(at.y())
                          .arg(nameOf(widget)));
    // Any other button goes straight to the widget at the local point.
    if (button != Qt::RightButton) {
        QTest::mouseClick(widget, button, {}, at);
        settle();
        return true;
    }
    // Through the window: the toolkit then turns the press into the context menu request,
    // which a click sent to the widget itself never becomes.
    QWidget* top = widget->window();
    // The point is mapped into the top-level window's coordinates because the event now enters
    // through the window handle, which a window without a native window lacks.
    QWindow* handle = top->windowHandle();
    if (!handle)
        return refuse(QStringLiteral("%1 has no window on screen").arg(nameOf(top)));
    QTest::mouseClick(handle, button, {}, widget->mapTo(top, at));
    settle();
    return true;
}

bool clickLabelText(QLabel* label) {
    QString why;
    if (!reachable(label, &why))
        return refuse(why);
    // Rich text is measured in its plain form, so tags do not add to its width.
    const QString shown = Qt::mightBeRichText(label->text())
                              ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                              : label->text();
    if (shown.isEmpty())
        return refuse(QStringLiteral("%1 shows no text").arg(nameOf(label)));
    const QRect area = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                      -label->margin(), -label->margin());
    // The width is capped by the area. In an area from 0 to 199 with text 80 wide, a left-aligned
    // label is clicked at x = 40 and a right-aligned one at 199 − 40 = 159.
    const int width = std::min(area.width(), label->fontMetrics().horizontalAdvance(shown));
    const Qt::Alignment align =
        QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    int x = area.left() + width / 2;
    if (align & Qt::AlignRight)
        x = area.right() - width / 2;
    else if (align & Qt::AlignHCenter)
        x = area.center().x();
    // Vertically, half a line height from the top or bottom edge when so aligned, otherwise the
    // middle of the area.
    const int half = label->fontMetrics().height() / 2;
    int y = area.center().y();
    if (align & Qt::AlignTop)
        y = area.top() + half;
    else if (align & Qt::AlignBottom)
        y = area.bottom() - half;
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(x, y));
    settle();
    return true;
}

namespace {

// Every item action goes through here. On success `at` holds the middle of the item's visible part
// in viewport coordinates, which is where the callers send their events.
bool indexPoint(QAbstractItemView* view, const QModelIndex& index, QPoint& at) {
    QString why;
    if (!reachable(view, &why))
        return refuse(why);
    if (!index.isValid())
        return refuse(QStringLiteral("no such row in %1").arg(nameOf(view)));
    // settle() lets the scroll take effect before the rectangle is read.
    view->scrollTo(index);
    settle();
    const QRect rect = view->visualRect(index);
    if (rect.isEmpty())
        return refuse(QStringLiteral("row %1 of %2 has no place on screen (hidden column?)")
                          .arg(index.row())
                          .arg(nameOf(view)));
    // The middle of the part of the cell that the viewport shows.
    const QRect shown = rect.intersected(view->viewport()->rect());
    if (shown.isEmpty())
        return refuse(QStringLiteral("row %1 of %2 lies outside the viewport")
                          .arg(index.row())
                          .arg(nameOf(view)));
    at = shown.center();
    return true;
}

QModelIndex rowShowing(QAbstractItemView* view, const QString& text, int column) {
    // Only the direct children of the view's root are searched, and the first row whose trimmed
    // display text in that column equals the trimmed text wins. A null view or model, or no match,
    // gives an invalid index.
    QAbstractItemModel* model = view ? view->model() : nullptr;
    if (!model)
        return {};
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        const QModelIndex index = model->index(row, column, view->rootIndex());
        if (model->data(index, Qt::DisplayRole).toString().trimmed() == text.trimmed())
            return index;
    }
    return {};
}

} // namespace

bool clickIndex(QAbstractItemView* view, const QModelIndex& index,
                Qt::KeyboardModifiers modifiers) {
    QPoint at;
    if (!indexPoint(view, index, at))
        return false;
    // Item views take their mouse events on the viewport, so the point is in viewport coordinates.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, at);
    settle();
    return true;
}

bool doubleClickIndex(QAbstractItemView* view, const QModelIndex& index) {
    QPoint at;
    if (!indexPoint(view, index, at))
        return false;
    // The same press, release and double-click press as doubleClick(), on the viewport.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    settle();
    return true;
}

bool clickRowShowing(QAbstractItemView* view, const QString& text, int column,
                     Qt::KeyboardModifiers modifiers) {
    const QModelIndex index = rowShowing(view, text, column);
    if (!index.isValid())
        return refuse(QStringLiteral("%1 shows no row \"%2\"").arg(nameOf(view), text));
    return clickIndex(view, index, modifiers);
}

bool doubleClickRowShowing(QAbstractItemView* view, const QString& text, int column) {
    const QModelIndex index = rowShowing(view, text, column);
    if (!index.isValid())
        return refuse(QStringLiteral("%1 shows no row \"%2\"").arg(nameOf(view), text));
    return doubleClickIndex(view, index);
}

bool contextClickIndex(QAbstractItemView* view, const QModelIndex& index) {
    QPoint at;
    if (!indexPoint(view, index, at))
        return false;
    // Goes through clickAt() with the right button, so the press enters through the window and
    // becomes a context menu request.
    return clickAt(view->viewport(), at, Qt::RightButton);
}

bool contextClickRowShowing(QAbstractItemView* view, const QString& text, int column) {
    const QModelIndex index = rowShowing(view, text, column);
    if (!index.isValid())
        return refuse(QStringLiteral("%1 shows no row \"%2\"").arg(nameOf(view), text));
    return contextClickIndex(view, index);
}

bool chooseFromPopup(const QString& text) {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || !menu->isVisible())
        return refuse(QStringLiteral("no menu is open"));
    // Ampersands are removed on both sides, so "&Delete" and "Delete" match.
    const QString wanted = QString(text).remove(QLatin1Char('&'));
    QAction* found = nullptr;
    // The loop keeps overwriting `found`, so when several visible entries share the text, the last
    // one is taken.
    for (QAction* action : menu->actions()) {
        if (action->isVisible() && !action->isSeparator() &&
            QString(action->text()).remove(QLatin1Char('&')) == wanted)
            found = action;
    }
    if (!found)
        return refuse(QStringLiteral("the menu offers no \"%1\"").arg(text));
    if (!found->isEnabled())
        return refuse(QStringLiteral("\"%1\" is disabled in the menu").arg(text));
    // Clipped to the menu, so an entry scrolled out of a long menu is refused.
    const QRect rect = menu->actionGeometry(found).intersected(menu->rect());
    if (rect.isEmpty())
        return refuse(QStringLiteral("\"%1\" lies outside the menu").arg(text));
    QTest::mouseClick(menu, Qt::LeftButton, {}, rect.center());
    settle();
    return true;
}

bool chooseFromMenuOf(QWidget* button, const QString& text) {
    QString why;
    if (!reachable(button, &why))
        return refuse(why);
    // The menu runs its own loop inside the click: the choice is made from within it, once the
    // menu is on screen.
    bool chosen = false;
    // The timer fires inside the menu's own loop, which mouseClick enters through the button.
    // After 500 ticks of 10 ms without a menu, about five seconds, it stops and `chosen` stays
    // false.
    QTimer watch;
    watch.setInterval(10);
    int waited = 0;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu && menu->isVisible()) {
            watch.stop();
            chosen = chooseFromPopup(text);
            // Closing the menu ends its loop, so mouseClick returns instead of waiting on a menu
            // nobody closes.
            if (!chosen)
                menu->close();
        } else if (++waited > 500) {
            watch.stop();
        }
    });
    watch.start();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    // Stopped before settle(), so a tick during that event processing cannot act after the click
    // has returned.
    watch.stop();
    settle();
    if (!chosen)
        return refuse(QStringLiteral("no choice \"%1\" was made in the menu of %2")
                          .arg(text, nameOf(button)));
    return true;
}

bool clickCheckOf(QAbstractItemView* view, const QModelIndex& index) {
    QPoint at;
    if (!indexPoint(view, index, at))
        return false;
    // Only an enabled, user-checkable cell has a box to click.
    if (!(index.flags() & Qt::ItemIsUserCheckable) || !(index.flags() & Qt::ItemIsEnabled))
        return refuse(QStringLiteral("row %1 of %2 has no tick box to click")
                          .arg(index.row())
                          .arg(nameOf(view)));
    // Where the style draws the box of that cell, as the item delegate places it.
    QStyleOptionViewItem option;
    // The option mirrors what the item delegate gets for a checkable cell with text, so the style
    // returns the box's place in viewport coordinates.
    option.initFrom(view);
    option.rect = view->visualRect(index);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.checkState = index.data(Qt::CheckStateRole).value<Qt::CheckState>();
    option.text = index.data(Qt::DisplayRole).toString();
    option.font = view->font();
    option.fontMetrics = QFontMetrics(option.font);
    const QRect box =
        view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
    // indexPoint() checked only the cell's middle, so the box's own centre is checked against the
    // viewport.
    if (box.isEmpty() || !view->viewport()->rect().contains(box.center()))
        return refuse(QStringLiteral("the tick box of row %1 is not on screen").arg(index.row()));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
    settle();
    return true;
}

QMenu* openContextMenu(QAbstractItemView* view, const QModelIndex& index) {
    QPoint at;
    if (!indexPoint(view, index, at))
        return nullptr;
    QWidget* viewport = view->viewport();
    // A window may open its menu on the press itself; otherwise the window system follows the
    // right click with a context menu request at the same place.
    QTest::mousePress(viewport, Qt::RightButton, {}, at);
    settle();
    // The release and the hand-made context menu event are sent only when the press opened no
    // menu, so a menu opened on the press gets no second request.
    if (!qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &request);
        settle();
    }
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // The reason is logged and null returned; the caller must check the pointer.
    if (!menu)
        refuse(QStringLiteral("no menu opened on row %1 of %2").arg(index.row()).arg(nameOf(view)));
    return menu;
}

bool chooseMenuEntry(QMenu* menu, const QString& text) {
    if (!menu || !menu->isVisible())
        return refuse(QStringLiteral("no open menu"));
    // Unlike chooseFromPopup(), the first visible matching entry is taken, and the pointer hovers
    // over it before the click.
    const QString wanted = QString(text).remove(QLatin1Char('&'));
    for (QAction* action : menu->actions()) {
        if (!action->isVisible() || QString(action->text()).remove(QLatin1Char('&')) != wanted)
            continue;
        if (!action->isEnabled())
            return refuse(QStringLiteral("the menu entry \"%1\" is disabled").arg(text));
        const QRect rect = menu->actionGeometry(action);
        // The menu takes the entry under the pointer once the pointer has come to it (the
        // window system may tell it a moment later); the click then chooses it.
        QTest::mouseMove(menu, rect.center());
        // Waits up to 50 × 20 ms, one second, for the menu to make the entry active.
        for (int wait = 0; wait < 50 && menu->activeAction() != action; ++wait)
            QTest::qWait(20);
        if (menu->activeAction() != action)
            return refuse(QStringLiteral("the pointer over \"%1\" did not reach it").arg(text));
        QTest::mouseClick(menu, Qt::LeftButton, {}, rect.center());
        settle();
        return true;
    }
    return refuse(QStringLiteral("the menu offers no \"%1\"").arg(text));
}

bool clickHeaderSection(QHeaderView* header, int section) {
    QString why;
    if (!reachable(header, &why))
        return refuse(why);
    if (header->isSectionHidden(section))
        return refuse(QStringLiteral("column %1 is hidden").arg(section));
    // The section's span in viewport coordinates is clipped to the header's visible extent before
    // its middle is taken.
    const int from = header->sectionViewportPosition(section);
    const int size = header->sectionSize(section);
    const bool horizontal = header->orientation() == Qt::Horizontal;
    const int extent = horizontal ? header->viewport()->width() : header->viewport()->height();
    const int a = std::max(from, 0);
    const int b = std::min(from + size, extent);
    if (b <= a)
        return refuse(QStringLiteral("column %1 lies outside the header's view").arg(section));
    // A section at −30 of size 100 in a header 400 wide is clipped to 0..70 and clicked at 35.
    const int mid = (a + b) / 2;
    const QPoint at =
        horizontal ? QPoint(mid, header->height() / 2) : QPoint(header->width() / 2, mid);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    settle();
    return true;
}

bool drag(QWidget* widget, const QPoint& from, const QPoint& to) {
    QString why;
    if (!reachable(widget, &why))
        return refuse(why);
    // Both ends must be on screen; the points between them are not checked.
    if (!pointVisible(widget, from) || !pointVisible(widget, to))
        return refuse(QStringLiteral("the drag leaves the visible part of %1").arg(nameOf(widget)));
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    // In steps, as a hand moves: a widget may wait for the drag distance before it follows.
    constexpr int steps = 4;
    // From (0, 0) to (40, 0), the pointer moves to 10, 20, 30 and then 40.
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(widget, from + (to - from) * i / steps);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
    settle();
    return true;
}

bool dragSectionEdge(QHeaderView* header, int section, int by) {
    QString why;
    if (!reachable(header, &why))
        return refuse(why);
    if (header->isSectionHidden(section))
        return refuse(QStringLiteral("column %1 is hidden").arg(section));
    // Just inside the edge, where the pointer turns into the resize arrows.
    const int edge = header->sectionViewportPosition(section) + header->sectionSize(section) - 1;
    const bool horizontal = header->orientation() == Qt::Horizontal;
    const QPoint from =
        horizontal ? QPoint(edge, header->height() / 2) : QPoint(header->width() / 2, edge);
    // A section at 100 of size 80 has its edge at 179, and by = 20 releases at 199; a negative
    // `by` moves back.
    const QPoint to = horizontal ? from + QPoint(by, 0) : from + QPoint(0, by);
    return drag(header->viewport(), from, to);
}

bool clickTab(QTabWidget* tabs, int index) {
    QString why;
    if (!reachable(tabs, &why))
        return refuse(why);
    QTabBar* bar = tabs->tabBar();
    // Range, visibility and enabled state are checked before any aiming, so a bad index never
    // reaches tabRect().
    if (index < 0 || index >= bar->count() || !bar->isTabVisible(index) ||
        !bar->isTabEnabled(index))
        return refuse(
            QStringLiteral("page %1 of %2 cannot be chosen").arg(index).arg(nameOf(tabs)));
    // Clipped to the bar, so a title scrolled out of a crowded bar is refused.
    const QRect rect = bar->tabRect(index).intersected(bar->rect());
    if (rect.isEmpty())
        return refuse(QStringLiteral("page %1's title is not shown").arg(index));
    QTest::mouseClick(bar, Qt::LeftButton, {}, rect.center());
    settle();
    return true;
}

bool choose(QComboBox* combo, const QString& text) {
    QString why;
    if (!reachable(combo, &why))
        return refuse(why);
    // findText matches the whole item text, case-sensitively by default.
    const int wanted = combo->findText(text);
    if (wanted < 0)
        return refuse(QStringLiteral("%1 offers no \"%2\"").arg(nameOf(combo), text));
    // A click on an editable combo box lands in its text; its list opens from the arrow, on the
    // right. The list opens on the press.
    const QPoint at = combo->isEditable() ? QPoint(combo->width() - 6, combo->height() / 2)
                                          : combo->rect().center();
    // In an editable combo 200 pixels wide, the press lands at x = 194, six pixels from the right
    // edge.
    QTest::mouseClick(combo, Qt::LeftButton, {}, at);
    settle();
    QAbstractItemView* list = combo->view();
    if (!list || !list->isVisible())
        return refuse(QStringLiteral("the list of %1 did not open").arg(nameOf(combo)));
    // The list ignores a release that follows its opening too closely (that is the release of
    // the click that opened it).
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    // Built in the combo's model column under the list's root, so it is the row that findText
    // returned.
    const QModelIndex index = list->model()->index(wanted, combo->modelColumn(), list->rootIndex());
    QPoint point;
    if (!indexPoint(list, index, point))
        return false;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, point);
    settle();
    // Catches a click that closed the list without changing the current item.
    if (combo->currentIndex() != wanted)
        return refuse(QStringLiteral("%1 shows \"%2\" after the click on \"%3\"")
                          .arg(nameOf(combo), combo->currentText(), text));
    return true;
}

bool typeInto(QWidget* field, const QString& text) {
    // click() also checks that the field is reachable and gives it focus. Ctrl+A then selects the
    // content, so the typed text replaces it, and an empty text deletes it with Delete.
    if (!click(field))
        return false;
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    else
        typeKeys(field, text);
    settle();
    return true;
}

bool typeMore(QWidget* field, const QString& text) {
    QString why;
    if (!reachable(field, &why))
        return refuse(why);
    // No click and no selection: the keys go straight to this widget and add to what it holds,
    // whatever has the focus.
    typeKeys(field, text);
    settle();
    return true;
}

bool press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    if (!window)
        return refuse(QStringLiteral("no window"));
    // Keys go to the window in front: the hand brings it there first, as a person clicks a
    // window before typing into it (a window that closed over it may have left none in front).
    QWidget* top = window->window();
    if (!top->isVisible())
        return refuse(QStringLiteral("%1 is not on screen").arg(nameOf(top)));
    if (QApplication::activeWindow() != top) {
        top->activateWindow();
        if (!QTest::qWaitForWindowActive(top))
            return refuse(QStringLiteral("%1 cannot be brought to the front").arg(nameOf(top)));
    }
    // The key goes to the focus widget the window remembers, or to the window itself. When the
    // application's focus widget lies in the same top-level window, that widget takes it instead.
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    if (QApplication::focusWidget() && QApplication::focusWidget()->window() == window->window())
        target = QApplication::focusWidget();
    QTest::keyClick(target, key, modifiers);
    settle();
    return true;
}

QWidget* buttonShowing(QWidget* window, const QString& text) {
    QWidget* found = nullptr;
    const QString wanted = QString(text).remove(QLatin1Char('&'));
    // Only visible buttons in the same top-level window are considered, so buttons of a separate
    // dialog parented here are skipped. No warning is logged: a null result is left for the caller
    // to check.
    const auto buttons = window->findChildren<QAbstractButton*>();
    for (QAbstractButton* b : buttons) {
        if (!b->isVisible() || b->window() != window->window())
            continue;
        // A caption wrapped on two lines reads as one: the break stands for a blank, or follows
        // a "/".
        const QString shown = QString(b->text()).remove(QLatin1Char('&'));
        // A caption "Print\nlist" matches both "Print list" and "Printlist".
        if (QString(shown).replace(QLatin1Char('\n'), QLatin1Char(' ')) != wanted &&
            QString(shown).remove(QLatin1Char('\n')) != wanted)
            continue;
        // A second match gives null, so an ambiguous text cannot pick one of two buttons by
        // chance.
        if (found)
            return nullptr;
        found = b;
    }
    return found;
}

} // namespace userhand
