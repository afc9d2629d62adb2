#pragma once

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QEvent>

class QWidget;
struct xcb_key_press_event_t;
struct xcb_property_notify_event_t;

// Tells the input a window was given before a moment from the input given after it. While a
// handler holds the event loop, the clicks and keys given meanwhile wait in the queue and are
// delivered once it returns; X11 stamps each with the server's time. raise() marks the server's
// "now" by a property change on the window, whose notification carries that time back: input
// delivered before the notification, or stamped no later than it, was given before raise().
// Keys for the window given before raise() are dropped as the server sends them, before anything
// in Qt sees them.
// Without X11 there are no stamps to go by, and nothing is held back.
class InputFence : public QAbstractNativeEventFilter {
public:
    explicit InputFence(QWidget *window) : window_(window) {}
    ~InputFence() override;
    InputFence(const InputFence &) = delete;
    InputFence &operator=(const InputFence &) = delete;

    void raise();
    // The input that X11 stamps with the moment it was given; what Qt derives from it (hover,
    // enter, tool tips, context menus) carries no stamp of its own.
    static bool isStamped(QEvent::Type type);
    // Whether `event`, an input event for the window, was given before the last raise().
    bool holdsBack(const QEvent *event);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override;

private:
    bool standing();
    void noteMark(const xcb_property_notify_event_t *notify);
    bool holdsBackKey(const xcb_key_press_event_t *key) const;
    bool stampedBefore(quint32 stamp) const;

    QWidget *window_;
    bool filtering_ = false; // installed as a native event filter
    unsigned atom_ = 0;      // the property changed to mark the moment
    int unseen_ = 0;         // marks sent whose notification has not come back yet
    bool raised_ = false;
    quint32 raisedAt_ = 0;         // the server's time of the last mark seen
    QElapsedTimer sinceRaise_;     // a mark that never comes back must not lock the window
    bool dropContextMenu_ = false; // the context menu of a press held back
};
