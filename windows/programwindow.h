#pragma once

#include "desktop/inputfence.h"

#include <QByteArrayList>
#include <QList>
#include <QMargins>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <optional>

class QScreen;

// What every window of the program shares: a fixed size with minimize and close but no maximize,
// a black background, the program icon, centring on the primary screen at the first showing only,
// and an enabled flag of its own. QWidget::setEnabled(false) on a window would grey out every
// control; our flag only stops input from reaching the window, so its controls keep their look.
// Input given while the flag was cleared is dropped also when it is delivered after the flag is
// set again, as it is when a handler held the event loop meanwhile (see InputFence).
// A secondary window is created with the main window as parent but is not transient for it: window
// managers minimize a transient window together with its parent. It stays out of the task bar and
// is minimized and brought back with the main window (takeAlongWhenMinimized); where the window
// manager will not minimize it (mutter, for a window out of the task bar), the program takes it
// off the screen itself and puts it back where it was, while the window still counts as shown.
// Closing any window hides it (the main window ends the program).
class ProgramWindow : public QWidget {
    Q_OBJECT
public:
    explicit ProgramWindow(QWidget *parent = nullptr, Qt::WindowType type = Qt::Window);

    bool inputEnabled() const { return enabled_; }
    void setInputEnabled(bool enabled);
    // Whether `event`, input for this window, goes through: not while the flag is cleared, nor
    // when it was given before the flag was set again.
    bool takesInput(const QEvent *event);

    // Brings a hidden window up, centred the first time, and activates it; a visible one is left
    // alone, neither raised nor activated.
    void bringUp();

    // Brings a minimized window back; any other is left alone.
    void restore();

    // Windows that go with this one when it is minimized: those of them shown and not minimized
    // then leave the screen too, and exactly those come back when this one is restored.
    void takeAlongWhenMinimized(const QList<ProgramWindow *> &windows);

    // Where a window of `outer` size (frame included) stands centred on a screen of `screen` size.
    static QPoint centredPosition(QSize screen, QSize outer);
    // Where the client area of a window of `client` size in `frame` stands when the whole window
    // is centred on `screen`.
    static QPoint centredClient(QRect screen, QSize client, QMargins frame);

    // How a window taken along by a minimized window leaves the screen: minimized by the window
    // manager where the manager lets the user minimize it (`allowedActions`; nothing when the
    // manager keeps no such list), else withdrawn by the program itself.
    enum class Leaving { Minimized, Withdrawn };
    static Leaving howToTakeAlong(const std::optional<QByteArrayList> &allowedActions);

protected:
    // Call once the window is built: fixes the size to the current one.
    void fixSize();
    // Keeps the window above the program's other windows while the program is the active
    // application, and lets other programs cover it while it is not.
    void stayOnTopWhileActive();
    // Keeps the window off the task bar and the pager: only the main window has an entry there.
    void stayOutOfTaskBar();
    // The name window lists give the window's entry, where the window system has one.
    void setEntryName(const QString &name);
    // Sizes the window's labels to their text (autoSizeLabels) when it is first shown, before it
    // is mapped: until then nobody sees them, and a window never shown never measures its texts.
    void sizeLabelsWhenShown();

    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    void announceInputState();
    void centreOnScreen();
    void placeCentred(const QScreen *screen, QMargins frame);
    void recentreForFrame(std::optional<QMargins> frame);
    void prepareMapping();
    void followMinimized();
    void goAlong();
    void withdrawIfNotMinimized();
    void comeBack();
    void followApplicationState(Qt::ApplicationState state);

    bool enabled_ = true;
    InputFence fence_{this};
    bool placed_ = false;
    bool frameSeen_ = false;
    bool outOfTaskBar_ = false;
    bool labelsToSize_ = false;
    QString entryName_;
    QList<QPointer<ProgramWindow>> companions_;
    QList<QPointer<ProgramWindow>> minimizedAlong_;
    bool goneAlong_ = false;
    std::optional<QPoint> withdrawnAt_;
};
