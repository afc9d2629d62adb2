#pragma once

#include "desktop/inputfence.h"
#include "desktop/minimizetogether.h"
#include "desktop/takenalong.h"
#include "desktop/windowplacement.h"

#include <QList>
#include <QString>
#include <QWidget>

// What every window of the program shares: a fixed size with minimize and close but no maximize,
// a black background, the program icon, centring on the primary screen at the first showing only
// (WindowPlacement), and an enabled flag of its own. QWidget::setEnabled(false) on a window would
// grey out every control; our flag only stops input from reaching the window, so its controls keep
// their look. Input given while the flag was cleared is dropped also when it is delivered after
// the flag is set again, as it is when a handler held the event loop meanwhile (see InputFence).
// A secondary window is created with the main window as parent but is not transient for it: window
// managers minimize a transient window together with its parent and not alone. It stays out of
// the task bar and is minimized and brought back with the main window (takeAlongWhenMinimized,
// MinimizeTogether and TakenAlong). Closing any window hides it (the main window ends the
// program).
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
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    void announceInputState();
    void prepareMapping();
    void followApplicationState(Qt::ApplicationState state);

    bool enabled_ = true;
    InputFence fence_{this};
    bool outOfTaskBar_ = false;
    bool labelsToSize_ = false;
    QString entryName_;
    WindowPlacement placement_{this};
    TakenAlong takenAlong_{this, [this] { prepareMapping(); }};
    MinimizeTogether minimizeTogether_{this};
};
