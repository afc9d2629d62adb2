/*
 * Turns the watched window's state changes into leave() and comeBack() calls on its companions;
 * gone_ remembers which ones left.
 */
#include "desktop/minimizetogether.h"

#include <QEvent>
#include <QWidget>
#include <utility>

MinimizeTogether::MinimizeTogether(QWidget *window) : window_(window)
{
    window_->installEventFilter(this);
}

void MinimizeTogether::takeAlong(const QList<TakenAlong *> &companions)
{
    // gone_ stays untouched: a companion already off the screen still comes back, even when no
    // longer listed.
    companions_.clear();
    for (TakenAlong *companion : companions)
        companions_.append(companion);
}

void MinimizeTogether::followWindowState()
{
    if (window_->isMinimized()) {
        for (const auto &companion : std::as_const(companions_))
            if (companion && companion->leave())
                gone_.append(companion);
        return;
    }
    // Emptied before the calls, so a state change arriving during them brings nobody back twice.
    const auto gone = std::exchange(gone_, {});
    for (const auto &companion : gone)
        if (companion)
            companion->comeBack();
}

bool MinimizeTogether::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange)
        followWindowState();
    return QObject::eventFilter(watched, event);
}
