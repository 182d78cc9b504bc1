/*
 * set and release track on_, so repeated calls stack at most one override cursor, and nothing
 * changes when there is no application.
 */
#include "waitcursor.h"

#include <QCursor>
#include <QGuiApplication>

void WaitCursor::set() {
    if (qApp && !on_)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    on_ = true;
}

void WaitCursor::release() {
    if (qApp && on_)
        QGuiApplication::restoreOverrideCursor();
    on_ = false;
}
