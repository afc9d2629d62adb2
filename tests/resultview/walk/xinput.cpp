/*
 * Fakes mouse and keyboard input over its own X connection and tracks when the program has read
 * it. Each input call queues an XTest event, then a numbered client message to window_; the filter
 * sees that message on the program's connection and records its number. open() must succeed and
 * the marker window be set before any input.
 */
#include "xinput.h"

#include <QByteArray>
#include <algorithm>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <xcb/xcb.h>

bool XInput::open()
{
    display_ = XOpenDisplay(nullptr);
    if (!display_)
        return false;
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor))
        return false;
    marker_ = XInternAtom(display_, "VELM_WALK_MARKER", False);
    return true;
}

XInput::~XInput()
{
    if (display_)
        XCloseDisplay(display_);
}

void XInput::moveTo(QPoint global)
{
    XTestFakeMotionEvent(display_, -1, global.x(), global.y(), CurrentTime);
    mark();
}

void XInput::button(int button, bool down)
{
    XTestFakeButtonEvent(display_, unsigned(button), down, CurrentTime);
    mark();
}

void XInput::key(unsigned long keysym, bool down)
{
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, keysym), down, CurrentTime);
    mark();
}

// The server sends a client's events in the order it makes them: the marker comes after them.
void XInput::mark()
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = marker_;
    event.xclient.format = 32;
    event.xclient.data.l[0] = ++sent_;
    // With an empty mask the event goes to the client that created window_, whatever events it
    // selected.
    XSendEvent(display_, window_, False, NoEventMask, &event);
    XFlush(display_);
}

bool XInput::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<xcb_generic_event_t *>(message);
    // The server sets the top bit on sent events: 161 & ~0x80 gives 33, XCB_CLIENT_MESSAGE.
    if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *client = static_cast<xcb_client_message_event_t *>(message);
    if (client->type != marker_)
        return false;
    seen_ = std::max(seen_, int(client->data.data32[0]));
    // True keeps the marker from Qt's own handling.
    return true;
}
