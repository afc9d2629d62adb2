#include "desktop/inputfence.h"

#include "desktop/x11connection.h"

#include <QEvent>
#include <QGuiApplication>
#include <QInputEvent>
#include <QWidget>
#include <xcb/xcb.h>

#include <utility>

namespace {

// How long a mark may take to come back before the window is given its input back. The mark
// comes back right behind the input that waited for the handler: this is only a safety net.
constexpr qint64 MarkLimitMs = 5000;

// What Qt may follow with a context menu event of its own: a right click or the menu key.
bool mayOpenContextMenu(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::KeyPress;
}

// The server's time that Qt passes on with a stamped event, in a wider type.
quint32 stampOf(const QEvent *event)
{
    return quint32(static_cast<const QInputEvent *>(event)->timestamp());
}

} // namespace

bool InputFence::isStamped(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return true;
    default:
        return false;
    }
}

InputFence::~InputFence()
{
    if (filtering_)
        qGuiApp->removeNativeEventFilter(this);
}

void InputFence::raise()
{
    xcb_connection_t *connection = x11Connection();
    const auto window = xcb_window_t(window_->internalWinId());
    if (!connection || !window)
        return;
    if (!filtering_) {
        qGuiApp->installNativeEventFilter(this);
        filtering_ = true;
        atom_ = internAtom(connection, "_VELMWHOIS_INPUT_FENCE");
    }
    if (atom_ == XCB_ATOM_NONE)
        return;
    // An empty append changes nothing but still makes the server notify, with its time.
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, atom_, XCB_ATOM_STRING, 8, 0,
                        nullptr);
    xcb_flush(connection);
    ++unseen_;
    sinceRaise_.start();
}

bool InputFence::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (!standing() || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    switch (event->response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY:
        noteMark(reinterpret_cast<const xcb_property_notify_event_t *>(event));
        return false;
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
        return holdsBackKey(reinterpret_cast<const xcb_key_press_event_t *>(event));
    default:
        return false;
    }
}

void InputFence::noteMark(const xcb_property_notify_event_t *notify)
{
    if (unseen_ > 0 && notify->atom == atom_ &&
        notify->window == xcb_window_t(window_->internalWinId())) {
        --unseen_;
        raised_ = true;
        raisedAt_ = notify->time;
    }
}

// Keys are judged here, as the server sent them, before Qt hands them to anyone: an input method
// may turn them into text, and Qt's accessibility bridge, while a screen reader listens, takes
// every key from the application and later sends a copy that no longer carries the server's time.
bool InputFence::holdsBackKey(const xcb_key_press_event_t *key) const
{
    return key->event == xcb_window_t(window_->internalWinId()) &&
           (unseen_ > 0 || stampedBefore(key->time));
}

bool InputFence::standing()
{
    if (unseen_ > 0 && sinceRaise_.elapsed() > MarkLimitMs)
        unseen_ = 0;
    return unseen_ > 0 || raised_;
}

bool InputFence::holdsBack(const QEvent *event)
{
    if (!standing())
        return false;
    if (event->type() == QEvent::ContextMenu)
        return std::exchange(dropContextMenu_, false);
    // Until the mark comes back, all input came before it.
    const bool before = unseen_ > 0 || (isStamped(event->type()) && stampedBefore(stampOf(event)));
    if (mayOpenContextMenu(event->type()))
        dropContextMenu_ = before;
    return before;
}

bool InputFence::stampedBefore(quint32 stamp) const
{
    // The server never stamps input with 0, its "current time": such input was made as it is
    // delivered, as Qt's accessibility bridge makes its copy of a key that holdsBackKey let
    // through, or as another client sends a key with the time it may leave to the server.
    // The server's clock counts milliseconds in 32 bits and wraps around after 49 days.
    return stamp != 0 && qint32(stamp - raisedAt_) <= 0;
}
