#include "desktop/x11window.h"

#include "desktop/x11connection.h"

#include <QEvent>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>
#include <X11/Xlib.h>
#include <algorithm>
#include <chrono>
#include <thread>
#include <type_traits>
#include <vector>
#include <xcb/xcb.h>

namespace x11 {
namespace {

using namespace std::chrono_literals;

// How long a window manager may take to say what frame it will draw: it answers at once, but a
// busy machine may delay it.
constexpr auto FrameAnswerLimit = 1000ms;

// The display Qt opened, for a connection of our own to the same server.
Display *qtDisplay()
{
    // Off X11 the native interface may be null, and the return below dereferences it unchecked.
    if (!x11Connection())
        return nullptr;
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
}

// A property of 32-bit items (atoms, cardinals, windows).
std::vector<uint32_t> property(xcb_connection_t *c, xcb_window_t window, xcb_atom_t name,
                               xcb_atom_t type)
{
    // The length is counted in 32-bit units, so at most 1024 items are read and a longer list is
    // cut there.
    const auto cookie = xcb_get_property(c, false, window, name, type, 0, 1024);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(c, cookie, nullptr);
    std::vector<uint32_t> items;
    // A missing property comes back with format 0, and one of another type with its real type and
    // no data. Both leave the list empty.
    if (reply && reply->format == 32 && reply->type == type) {
        const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply));
        // The value length is in bytes: four cardinals give 16, and 16 / 4 is 4 items.
        items.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return items;
}

xcb_window_t rootOf(xcb_connection_t *c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

bool windowManagerSupports(xcb_connection_t *c, xcb_atom_t request)
{
    // Read anew at each call, so a window manager started or replaced meanwhile is taken into
    // account.
    const auto supported = property(c, rootOf(c), internAtom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    return std::find(supported.begin(), supported.end(), request) != supported.end();
}

// Changes the window's _NET_WM_STATE list as `change` says, keeping the states it leaves alone.
template <typename Change>
void changeStates(xcb_connection_t *c, xcb_window_t window, Change change)
{
    // The whole list is read, edited in memory and written back. The caller flushes.
    const xcb_atom_t name = internAtom(c, "_NET_WM_STATE");
    auto states = property(c, window, name, XCB_ATOM_ATOM);
    change(states);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, name, XCB_ATOM_ATOM, 32,
                        uint32_t(states.size()), states.data());
}

void setText(xcb_connection_t *c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
             const QByteArray &text)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, name, type, 8, uint32_t(text.size()),
                        text.constData());
}

// What `request` gives for the connection and the native window, when there are both; off X11, or
// without a window, what it gives for nothing: no value, or nothing done.
template <typename Request> auto onX11(QWindow *window, Request request)
{
    using Result = std::invoke_result_t<Request, xcb_connection_t *, xcb_window_t>;
    xcb_connection_t *c = x11Connection();
    if (!c || !window)
        return Result();
    return request(c, xcb_window_t(window->winId()));
}

} // namespace

void keepOutOfTaskBar(QWindow *window)
{
    onX11(window, [](xcb_connection_t *c, xcb_window_t id) {
        // Merged into what is there: Qt adds its own states (stay on top) to ours when it maps.
        changeStates(c, id, [c](std::vector<uint32_t> &states) {
            for (const char *name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
                const xcb_atom_t skip = internAtom(c, name);
                if (std::find(states.begin(), states.end(), skip) == states.end())
                    states.push_back(skip);
            }
        });
        xcb_flush(c);
    });
}

namespace {

// Sent the show event, a dialog's native window exists and is not mapped yet.
class TaskBarGuard : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Spontaneous show events come from the window system, as when a minimized window is
        // restored; the window was not withdrawn then and keeps its states.
        if (event->type() == QEvent::Show && !event->spontaneous())
            keepOutOfTaskBar(static_cast<QWidget *>(watched)->windowHandle());
        // The dialog still has to handle the event itself.
        return false;
    }
};

} // namespace

void keepOutOfTaskBar(QWidget *dialog)
{
    // The dialog is the guard's parent and deletes it. The guard watches nothing but this widget,
    // which makes the cast in its eventFilter() valid.
    dialog->installEventFilter(new TaskBarGuard(dialog));
}

void setIconName(QWindow *window, const QString &name)
{
    onX11(window, [&name](xcb_connection_t *c, xcb_window_t id) {
        setText(c, id, XCB_ATOM_WM_ICON_NAME, XCB_ATOM_STRING, name.toLatin1());
        setText(c, id, internAtom(c, "_NET_WM_ICON_NAME"), internAtom(c, "UTF8_STRING"),
                name.toUtf8());
        xcb_flush(c);
    });
}

namespace {

// Nothing unless the property holds exactly four numbers. For example 1, 2, 30, 4 becomes a left
// margin of 1, top 30, right 2 and bottom 4.
std::optional<QMargins> frameOf(xcb_connection_t *c, xcb_window_t window)
{
    const auto frame = property(c, window, internAtom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
    if (frame.size() != 4)
        return std::nullopt;
    // The property's order is left, right, top, bottom.
    return QMargins(int(frame[0]), int(frame[2]), int(frame[1]), int(frame[3]));
}

} // namespace

std::optional<QMargins> frameExtents(QWindow *window)
{
    return onX11(window, frameOf);
}

namespace {

// Translates the window's own corner (0, 0) to root coordinates. A window manager usually
// reparents the window into a frame, so its plain X position would be relative to that frame.
std::optional<QPoint> placeOf(xcb_connection_t *c, xcb_window_t window)
{
    const auto cookie = xcb_translate_coordinates(c, window, rootOf(c), 0, 0);
    xcb_translate_coordinates_reply_t *reply = xcb_translate_coordinates_reply(c, cookie, nullptr);
    if (!reply)
        return std::nullopt;
    const QPoint place(reply->dst_x, reply->dst_y);
    free(reply);
    return place;
}

void moveTo(xcb_connection_t *c, xcb_window_t window, QPoint place)
{
    const int32_t at[] = {place.x(), place.y()};
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, at);
}

} // namespace

std::optional<QPoint> clientPlace(QWindow *window)
{
    return onX11(window, placeOf);
}

bool isFrameChange(const QByteArray &eventType, const void *message)
{
    xcb_connection_t *c = x11Connection();
    if (!c || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks events made with a send request; it is masked out so that those match too.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    // Interned once, at the first property change seen: this test runs for native events, and a
    // round trip for each would be slow. An atom keeps its value as long as the server runs.
    static const xcb_atom_t extents = internAtom(c, "_NET_FRAME_EXTENTS");
    return reinterpret_cast<const xcb_property_notify_event_t *>(event)->atom == extents;
}

std::optional<QByteArrayList> allowedActions(QWindow *window)
{
    return onX11(window, [](xcb_connection_t *c, xcb_window_t id) -> std::optional<QByteArrayList> {
        const xcb_atom_t allowed = internAtom(c, "_NET_WM_ALLOWED_ACTIONS");
        if (!windowManagerSupports(c, allowed))
            return std::nullopt;
        QByteArrayList names;
        for (const xcb_atom_t action : property(c, id, allowed, XCB_ATOM_ATOM)) {
            const auto cookie = xcb_get_atom_name(c, action);
            xcb_get_atom_name_reply_t *reply = xcb_get_atom_name_reply(c, cookie, nullptr);
            if (reply)
                names.append(QByteArray(xcb_get_atom_name_name(reply),
                                        xcb_get_atom_name_name_length(reply)));
            free(reply);
        }
        return names;
    });
}

std::optional<bool> isIconic(QWindow *window)
{
    return onX11(window, [](xcb_connection_t *c, xcb_window_t id) -> std::optional<bool> {
        const xcb_atom_t wmState = internAtom(c, "WM_STATE");
        const auto state = property(c, id, wmState, wmState);
        constexpr uint32_t IconicState = 3;
        return !state.empty() && state[0] == IconicState;
    });
}

std::optional<QPoint> withdraw(QWindow *window)
{
    return onX11(window, [window](xcb_connection_t *c, xcb_window_t id) -> std::optional<QPoint> {
        const xcb_window_t root = rootOf(c);
        const QPoint place = placeOf(c, id).value_or(window->geometry().topLeft());
        xcb_unmap_window(c, id);
        // ICCCM asks for a synthetic UnmapNotify besides: the window manager learns of the
        // withdrawal also when the unmapping itself does not reach it.
        xcb_unmap_notify_event_t unmapped{};
        unmapped.response_type = XCB_UNMAP_NOTIFY;
        unmapped.event = root;
        unmapped.window = id;
        xcb_send_event(c, false, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&unmapped));
        xcb_flush(c);
        return place;
    });
}

void putBack(QWindow *window, QPoint place)
{
    onX11(window, [window, place](xcb_connection_t *c, xcb_window_t id) {
        const xcb_atom_t onTop[] = {internAtom(c, "_NET_WM_STATE_ABOVE"),
                                    internAtom(c, "_NET_WM_STATE_STAYS_ON_TOP")};
        const bool staysOnTop = window->flags() & Qt::WindowStaysOnTopHint;
        changeStates(c, id, [&](std::vector<uint32_t> &states) {
            std::erase_if(
                states, [&](uint32_t s) { return std::ranges::find(onTop, s) != std::end(onTop); });
            if (staysOnTop)
                states.insert(states.end(), std::begin(onTop), std::end(onTop));
        });
        // Where the window manager put the withdrawn window is its own affair; the window's
        // gravity (static, as Qt sets it for a window placed by its client area) makes it map
        // there.
        moveTo(c, id, place);
        xcb_map_window(c, id);
        xcb_flush(c);
    });
}

namespace {

std::optional<QMargins> requestFrameOf(xcb_connection_t *c, xcb_window_t id)
{
    const xcb_atom_t request = internAtom(c, "_NET_REQUEST_FRAME_EXTENTS");
    if (!windowManagerSupports(c, request))
        return std::nullopt;
    const xcb_atom_t extents = internAtom(c, "_NET_FRAME_EXTENTS");
    xcb_delete_property(c, id, extents);

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(c, false, rootOf(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(c);

    // The answer is a property on our window; Qt's event thread owns the events, so look at the
    // property itself until it is there.
    const auto deadline = std::chrono::steady_clock::now() + FrameAnswerLimit;
    do {
        if (const auto frame = frameOf(c, id))
            return frame;
        std::this_thread::sleep_for(2ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

} // namespace

std::optional<QMargins> requestFrame(QWindow *window)
{
    return onX11(window, requestFrameOf);
}

struct ActivationRequests::Connection {
    xcb_connection_t *c = nullptr;
    xcb_atom_t activeWindow = XCB_ATOM_NONE;
    std::unique_ptr<QSocketNotifier> notifier;

    ~Connection()
    {
        // The notifier must go before xcb_disconnect() closes the descriptor it watches. Left to
        // the members' own destruction, it would go after.
        notifier.reset();
        if (c)
            xcb_disconnect(c);
    }
};

ActivationRequests::ActivationRequests(QObject *parent) : QObject(parent)
{
    Display *display = qtDisplay();
    if (!display)
        return;
    auto connection = std::make_unique<Connection>();
    connection->c = xcb_connect(DisplayString(display), nullptr);
    // xcb_connect() returns an object even on failure, which the Connection's destructor still
    // releases. connection_ then stays null and no signal is ever emitted.
    if (xcb_connection_has_error(connection->c))
        return;
    // Waits for a reply, so it comes before events are selected: one read in during the wait would
    // sit in xcb's queue without waking the notifier.
    connection->activeWindow = internAtom(connection->c, "_NET_ACTIVE_WINDOW");
    // A client message sent to the root window for the window manager reaches every client that
    // listens for the root's substructure changes.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Event masks are kept per client, so this leaves what Qt selected on the root window
    // untouched.
    xcb_change_window_attributes(connection->c, rootOf(connection->c), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection->c);
    connection->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection->c),
                                                             QSocketNotifier::Read);
    connect(connection->notifier.get(), &QSocketNotifier::activated, this,
            &ActivationRequests::readEvents);
    connection_ = std::move(connection);
}

// Defined here, where Connection is complete, as the unique_ptr needs it to delete one.
ActivationRequests::~ActivationRequests() = default;

void ActivationRequests::readEvents()
{
    // Reads until the queue is empty, since one wake-up of the notifier may bring several events.
    while (xcb_generic_event_t *event = xcb_poll_for_event(connection_->c)) {
        const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
        // A sent client message arrives as 161, which is 128 + 33; the mask leaves 33,
        // XCB_CLIENT_MESSAGE.
        const bool activation = (event->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
                                message->type == connection_->activeWindow;
        // Copied out before the event is freed. The window is not checked against the program's
        // own, so receivers have to compare the id.
        const quintptr window = activation ? message->window : 0;
        free(event);
        if (window)
            emit requested(window);
    }
}

} // namespace x11
