#pragma once

#include <QByteArray>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

class QScreen;
class QWidget;

// Centres a window on the primary screen by its outer size, frame included, at its first showing
// only: hidden and shown again, it comes back where it was, also where the user moved it. Before
// the first mapping the window has no frame yet: the window manager is asked which it will draw,
// failing that the frame last seen on another of the program's windows stands in, and once the
// manager says what it drew (at the latest when the window is first activated) the window is
// centred again if that frame puts it off centre.
class WindowPlacement : public QObject {
public:
    // Watches `window`'s activation; it must outlive the placement.
    explicit WindowPlacement(QWidget *window);

    // Call before each showing of the window, once its native window exists (QWidget::create()).
    void placeAtFirstShowing();

    // Call with every native event of the window: the window manager's word on the frame it drew.
    void nativeEvent(const QByteArray &eventType, const void *message);

    // Where a window of `outer` size (frame included) stands centred on a screen of `screen` size.
    static QPoint centredPosition(QSize screen, QSize outer);
    // Where the client area of a window of `client` size in `frame` stands when the whole window
    // is centred on `screen`.
    static QPoint centredClient(QRect screen, QSize client, QMargins frame);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void centreOnScreen();
    void placeCentred(const QScreen *screen, QMargins frame);
    void recentreForFrame(std::optional<QMargins> frame);

    QWidget *window_;
    bool placed_ = false;
    bool frameSeen_ = false;
    // One for all the program's windows: the window manager frames them alike, and a window not
    // yet shown has no frame of its own to go by.
    static inline QMargins knownFrame_;
};
