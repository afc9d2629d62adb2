// The input fence on a real X server: input stamped no later than the mark is held back, keys as
// the server sends them, and input without a stamp only until the mark has come back.
#include "desktop/inputfence.h"
#include "desktop/x11connection.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <memory>
#include <xcb/xcb.h>

namespace {

// The server's time now, as the notification of a property change on a window of a connection of
// our own brings it back.
quint32 serverTime()
{
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(nullptr, nullptr), &xcb_disconnect);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data;
    const xcb_window_t window = xcb_generate_id(connection.get());
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection.get(), XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    xcb_change_property(connection.get(), XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(connection.get());
    while (xcb_generic_event_t *event = xcb_wait_for_event(connection.get())) {
        const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY)
            return reinterpret_cast<xcb_property_notify_event_t *>(event)->time;
    }
    return 0;
}

// A key as the server sends it to `window`.
xcb_key_press_event_t serverKey(uint8_t type, quint32 time, WId window)
{
    xcb_key_press_event_t key{};
    key.response_type = type;
    key.time = time;
    key.event = xcb_window_t(window);
    return key;
}

// Input as Qt delivers it, with `stamp` as its time stamp (0: none).
std::unique_ptr<QInputEvent> input(QEvent::Type type, quint32 stamp)
{
    std::unique_ptr<QInputEvent> event;
    if (type == QEvent::KeyPress)
        event = std::make_unique<QKeyEvent>(type, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    else
        event = std::make_unique<QMouseEvent>(type, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                                              Qt::LeftButton, Qt::NoModifier);
    event->setTimestamp(stamp);
    return event;
}

} // namespace

class InputFenceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void holdsBackByStamp_data();
    void holdsBackByStamp();
    void holdsBackKeysAsTheServerSendsThem_data();
    void holdsBackKeysAsTheServerSendsThem();
    void holdsBackAllInputUntilTheMarkComesBack();

private:
    quint32 timeOf(const QString &stamp) const
    {
        return stamp == "before" ? before_ : stamp == "after" ? after_ : 0;
    }

    std::unique_ptr<QWidget> window_;
    std::unique_ptr<InputFence> fence_;
    quint32 before_ = 0; // server times on either side of the mark
    quint32 after_ = 0;
};

void InputFenceTest::initTestCase()
{
    if (!x11Connection())
        QSKIP("needs an X server");
}

// A fence raised on a window of its own, whose mark has come back.
void InputFenceTest::init()
{
    window_ = std::make_unique<QWidget>();
    window_->winId();
    fence_ = std::make_unique<InputFence>(window_.get());
    before_ = serverTime();
    fence_->raise();
    const auto unstamped = input(QEvent::MouseMove, 0);
    QTRY_VERIFY(!fence_->holdsBack(unstamped.get()));
    // The mark's notification has come back: the server handled the mark before this.
    after_ = serverTime() + 1;
}

void InputFenceTest::cleanup()
{
    fence_.reset();
    window_.reset();
}

void InputFenceTest::holdsBackByStamp_data()
{
    QTest::addColumn<QEvent::Type>("type");
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<bool>("held");
    QTest::newRow("key stamped before the mark") << QEvent::KeyPress << "before" << true;
    QTest::newRow("key stamped after the mark") << QEvent::KeyPress << "after" << false;
    // As Qt's accessibility bridge delivers its copy of a key.
    QTest::newRow("key without a stamp") << QEvent::KeyPress << "none" << false;
    QTest::newRow("click stamped before the mark") << QEvent::MouseButtonPress << "before" << true;
    QTest::newRow("click stamped after the mark") << QEvent::MouseButtonPress << "after" << false;
    QTest::newRow("mouse move without a stamp") << QEvent::MouseMove << "none" << false;
}

void InputFenceTest::holdsBackByStamp()
{
    QFETCH(QEvent::Type, type);
    QFETCH(QString, stamp);
    QFETCH(bool, held);
    QCOMPARE(fence_->holdsBack(input(type, timeOf(stamp)).get()), held);
}

void InputFenceTest::holdsBackKeysAsTheServerSendsThem_data()
{
    QTest::addColumn<uint8_t>("type");
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<bool>("toTheWindow");
    QTest::addColumn<bool>("held");
    const auto press = uint8_t(XCB_KEY_PRESS);
    QTest::newRow("press stamped before the mark") << press << "before" << true << true;
    QTest::newRow("release stamped before the mark")
        << uint8_t(XCB_KEY_RELEASE) << "before" << true << true;
    QTest::newRow("press stamped after the mark") << press << "after" << true << false;
    // As another client sends one, with the server's "current time".
    QTest::newRow("press sent without a time")
        << uint8_t(XCB_KEY_PRESS | 0x80) << "none" << true << false;
    QTest::newRow("press before the mark to another window") << press << "before" << false << false;
}

void InputFenceTest::holdsBackKeysAsTheServerSendsThem()
{
    QFETCH(uint8_t, type);
    QFETCH(QString, stamp);
    QFETCH(bool, toTheWindow);
    QFETCH(bool, held);
    QWidget other;
    auto key = serverKey(type, timeOf(stamp), toTheWindow ? window_->winId() : other.winId());
    QCOMPARE(fence_->nativeEventFilter("xcb_generic_event_t", &key, nullptr), held);
}

void InputFenceTest::holdsBackAllInputUntilTheMarkComesBack()
{
    fence_->raise();
    // No event is handled in between, so the new mark has not come back yet.
    QVERIFY(fence_->holdsBack(input(QEvent::KeyPress, 0).get()));
    QVERIFY(fence_->holdsBack(input(QEvent::MouseButtonPress, after_ + 60'000).get()));
    auto key = serverKey(XCB_KEY_PRESS, after_ + 60'000, window_->winId());
    QVERIFY(fence_->nativeEventFilter("xcb_generic_event_t", &key, nullptr));
}

QTEST_MAIN(InputFenceTest)
#include "tst_inputfence.moc"
