#include "app/cursorblink.h"

#include <QApplication>
#include <QStyleHints>
#include <QWidget>

namespace {

bool movesTheCursor(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
        return true;
    default:
        return false;
    }
}

} // namespace

CursorBlinkTimeout::CursorBlinkTimeout(std::chrono::milliseconds timeout, QObject *parent)
    : QObject(parent), flashTime_(QGuiApplication::styleHints()->cursorFlashTime())
{
    timeout_.setSingleShot(true);
    timeout_.setInterval(timeout);
    connect(&timeout_, &QTimer::timeout, this, &CursorBlinkTimeout::stayLit);
    // Also when a window is activated: its focus widget gets the focus back.
    connect(qApp, &QApplication::focusChanged, this, &CursorBlinkTimeout::blink);
    timeout_.start();
}

CursorBlinkTimeout::~CursorBlinkTimeout()
{
    QGuiApplication::styleHints()->setCursorFlashTime(flashTime_);
}

void CursorBlinkTimeout::noteEvent(QEvent::Type type)
{
    if (movesTheCursor(type))
        blink();
}

void CursorBlinkTimeout::blink()
{
    // Unchanged flash times are not set again: each change restarts every blinking cursor.
    if (QGuiApplication::styleHints()->cursorFlashTime() != flashTime_)
        QGuiApplication::styleHints()->setCursorFlashTime(flashTime_);
    timeout_.start();
}

void CursorBlinkTimeout::stayLit()
{
    // A flash time of 0 stops the blinking with the cursor shown.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}
