/*
 * Turns a left press and release on the label, or Return, Enter or Space, into click(), which
 * emits clicked(); pressed_ carries the press over to the release.
 */
#include "widgets/clicklabel.h"

#include <QKeyEvent>
#include <QMouseEvent>

// Tab only: a click on the link opens it and leaves the focus where it was.
ClickLabel::ClickLabel(QWidget *parent) : QLabel(parent)
{
    setFocusPolicy(Qt::TabFocus);
}

void ClickLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        pressed_ = true;
    QLabel::mousePressEvent(event);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // Evaluated before pressed_ is reset below.
    const bool clicked = pressed_ && event->button() == Qt::LeftButton &&
                         rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        pressed_ = false;
    // The base class finishes first, so slots on clicked() run last.
    QLabel::mouseReleaseEvent(event);
    if (clicked)
        click();
}

void ClickLabel::keyPressEvent(QKeyEvent *event)
{
    const bool press =
        event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Holding the key down clicks once, not once per repeat.
        if (press && !event->isAutoRepeat()) {
            click();
            return;
        }
        break;
    default:
        break;
    }
    QLabel::keyPressEvent(event);
}
