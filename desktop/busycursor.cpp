/*
 * Pushes a wait cursor on Qt's override stack and pops it again, so nested objects balance; off
 * X11 nothing is flushed.
 */
#include "desktop/busycursor.h"

#include "desktop/x11connection.h"

#include <QCursor>
#include <QGuiApplication>
#include <xcb/xcb.h>

namespace {

void sendToDisplay()
{
    if (xcb_connection_t *connection = x11Connection())
        xcb_flush(connection);
}

} // namespace

BusyCursor::BusyCursor()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    sendToDisplay();
}

BusyCursor::~BusyCursor()
{
    QGuiApplication::restoreOverrideCursor();
    sendToDisplay();
}
