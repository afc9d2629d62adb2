#include "desktop/windowplacement.h"

#include "desktop/x11window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

WindowPlacement::WindowPlacement(QWidget *window) : window_(window)
{
    window_->installEventFilter(this);
}

void WindowPlacement::placeAtFirstShowing()
{
    if (!placed_) {
        centreOnScreen();
        placed_ = true;
    }
}

QPoint WindowPlacement::centredPosition(QSize screen, QSize outer)
{
    return {std::max(0, (screen.width() - outer.width()) / 2),
            std::max(0, (screen.height() - outer.height()) / 2)};
}

QPoint WindowPlacement::centredClient(QRect screen, QSize client, QMargins frame)
{
    return screen.topLeft() + centredPosition(screen.size(), client.grownBy(frame)) +
           QPoint(frame.left(), frame.top());
}

void WindowPlacement::centreOnScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Before its first mapping a window has no frame yet; the window manager can say which it
    // will get. Failing that, the frame our other windows got is the best guess, and the frame
    // is checked again once the window is up (recentreForFrame).
    QMargins frame = window_->windowHandle()->frameMargins();
    if (frame.isNull())
        frame = x11::requestFrame(window_->windowHandle()).value_or(knownFrame_);
    placeCentred(screen, frame);
}

void WindowPlacement::placeCentred(const QScreen *screen, QMargins frame)
{
    // The client area's place: it does not depend on how far Qt has learnt the frame yet.
    const QSize size = window_->size();
    window_->setGeometry(QRect(centredClient(screen->geometry(), size, frame), size));
}

// Once the window manager has framed the window, as it says (KWin and fluxbox cannot be asked
// before) or, failing that, as Qt finds by the first activation: if the window does not stand
// centred for that frame, centre it again. The user cannot have moved a window without a frame.
// A frame of nothing, or one that reaches into the window (what Qt finds while the manager's
// frame window is still 1 x 1), is the manager not having framed the window yet.
void WindowPlacement::recentreForFrame(std::optional<QMargins> frame)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!frame || frame->isNull() || !screen ||
        std::min({frame->left(), frame->top(), frame->right(), frame->bottom()}) < 0)
        return;
    frameSeen_ = true;
    knownFrame_ = *frame;
    const QPoint centred = centredClient(screen->geometry(), window_->size(), *frame);
    if (x11::clientPlace(window_->windowHandle()).value_or(window_->geometry().topLeft()) !=
        centred)
        placeCentred(screen, *frame);
}

void WindowPlacement::nativeEvent(const QByteArray &eventType, const void *message)
{
    if (!frameSeen_ && window_->windowHandle() && x11::isFrameChange(eventType, message))
        recentreForFrame(x11::frameExtents(window_->windowHandle()));
}

bool WindowPlacement::eventFilter(QObject *watched, QEvent *event)
{
    // Read from the server: Qt's own idea of the frame may still be the frameless one it found
    // before the mapping.
    if (event->type() == QEvent::WindowActivate && !frameSeen_ && window_->windowHandle())
        recentreForFrame(x11::frameExtents(window_->windowHandle())
                             .value_or(window_->windowHandle()->frameMargins()));
    return QObject::eventFilter(watched, event);
}
