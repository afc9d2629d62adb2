#pragma once

#include <QMargins>
#include <QObject>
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
