#pragma once

#include <QByteArrayList>
#include <QObject>
#include <QPoint>
#include <functional>
#include <optional>

class QWidget;

// A window taken along by another one when that one is minimized (see MinimizeTogether), and
// brought back with it. It leaves the screen minimized by the window manager where the manager
// lets the user minimize it; where the manager will not (mutter, xfwm4 and metacity, for a window
// out of the task bar), or ignores the request, the program takes it off the screen itself and
// puts it back where it was, while the window still counts as shown. Hidden by the program, the
// window no longer comes back.
class TakenAlong : public QObject {
public:
    // `prepareMapping` tells the window manager again what it must know when the window is
    // mapped: it forgets every state of a window the program took off the screen.
    TakenAlong(QWidget *window, std::function<void()> prepareMapping);

    // Takes the window off the screen if it is shown and not minimized; whether it did.
    bool leave();
    // Brings the window back as it left, if it is still shown.
    void comeBack();
    // Brings a minimized window back; any other is left alone.
    void restore();

    // How the window leaves the screen, by what the window manager lets the user do with it
    // (`allowedActions`; nothing when the manager keeps no such list).
    enum class Leaving { Minimized, Withdrawn };
    static Leaving howToLeave(const std::optional<QByteArrayList> &allowedActions);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void withdrawIfNotMinimized();

    QWidget *window_;
    std::function<void()> prepareMapping_;
    bool gone_ = false;
    std::optional<QPoint> withdrawnAt_;
};
