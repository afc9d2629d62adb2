#pragma once

#include <QByteArrayList>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QString>
#include <memory>
#include <optional>

class QWidget;
class QWindow;

// What the program's windows ask of an X11 window manager directly, through EWMH and ICCCM, where
// Qt has no call for it. Every function does nothing (or returns nothing) off X11 or where no
// window manager takes the request.
namespace x11 {

// Puts _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER on a window about to be mapped:
// the window manager removes the state when the window is withdrawn, so call it at every showing.
void keepOutOfTaskBar(QWindow *window);

// keepOutOfTaskBar() at every showing of a dialog that is not one of our windows (Qt's file
// dialog, a message box); it lasts as long as the dialog.
void keepOutOfTaskBar(QWidget *dialog);

// The name window lists show for the window's entry (WM_ICON_NAME, _NET_WM_ICON_NAME).
void setIconName(QWindow *window, const QString &name);

// The frame the window manager will put around the (not yet mapped) window, asked for with
// _NET_REQUEST_FRAME_EXTENTS; nothing when no window manager answers within a short wait.
std::optional<QMargins> requestFrame(QWindow *window);

// The frame the window manager last said it drew around the window (_NET_FRAME_EXTENTS), read
// from the server: Qt's QWindow::frameMargins() keeps what it found before the window was
// framed until the window is configured again, which a window manager that leaves the window in
// place never does.
std::optional<QMargins> frameExtents(QWindow *window);

// Where the window's client area stands on the screen, as the X server has it: Qt's geometry is
// what Qt asked for until the window manager answers, and a manager may leave a request unmet.
std::optional<QPoint> clientPlace(QWindow *window);

// Whether `message`, a native event of `eventType` for one of our windows, is the window
// manager saying what frame it drew (a change of _NET_FRAME_EXTENTS).
bool isFrameChange(const QByteArray &eventType, const void *message);

// The actions the window manager lets the user take on the window (_NET_WM_ALLOWED_ACTIONS, as
// atom names such as "_NET_WM_ACTION_MINIMIZE"); nothing when the manager keeps no such list.
std::optional<QByteArrayList> allowedActions(QWindow *window);

// Whether the window manager shows the window minimized (WM_STATE IconicState); nothing off X11.
std::optional<bool> isIconic(QWindow *window);

// Takes the window off the screen behind Qt's back: unmapped, and the window manager told that
// it is withdrawn (ICCCM 4.1.4), while Qt and the widget still count it shown. Returns where its
// client area stood, for putBack(); nothing off X11, where the window stays.
std::optional<QPoint> withdraw(QWindow *window);

// Maps a window that withdraw() took off the screen again with its client area at `place`, and
// with the stay-on-top state its flags ask for: the window manager dropped every state of the
// window (_NET_WM_STATE) when it was withdrawn, so the states of our own (keepOutOfTaskBar) are
// to be set again before.
void putBack(QWindow *window, QPoint place);

// Reports every _NET_ACTIVE_WINDOW request that a task bar, a pager or another program sends for
// one of our windows: a click on a task bar entry, also for a window that is active already.
// It listens on a connection of its own, so Qt's event handling stays as it is.
class ActivationRequests : public QObject {
    Q_OBJECT
public:
    explicit ActivationRequests(QObject *parent = nullptr);
    ~ActivationRequests() override;

signals:
    void requested(quintptr window);

private:
    void readEvents();

    struct Connection;
    std::unique_ptr<Connection> connection_;
};

} // namespace x11
