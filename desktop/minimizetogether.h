#pragma once

#include "desktop/takenalong.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// Minimizes a window's companions together with it, as a window manager does with the transient
// windows of a window, for windows that are not transient for it: a window manager minimizes a
// transient window with its parent but not alone. When the window is minimized, those of its
// companions shown and not minimized leave the screen too, and exactly those come back when the
// window is restored.
class MinimizeTogether : public QObject {
public:
    // Watches `window`'s state; it must outlive this.
    explicit MinimizeTogether(QWidget *window);

    void takeAlong(const QList<TakenAlong *> &companions);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followWindowState();

    QWidget *window_;
    QList<QPointer<TakenAlong>> companions_;
    QList<QPointer<TakenAlong>> gone_;
};
