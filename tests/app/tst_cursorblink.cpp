/*
 * Checks that a CursorBlinkTimeout brings the application-wide cursor flash time down to 0 once
 * its interval has passed, gives the platform's value back when it is destroyed, and starts the
 * blinking anew on typing, a mouse press or a focus change. The style hints are state shared by
 * the tests, so each timeout object lives in a local scope and the results are compared with the
 * value read before the first test ran.
 */
#include "app/cursorblink.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QStyleHints>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

using namespace std::chrono_literals;

namespace {

int flashTime()
{
    return QGuiApplication::styleHints()->cursorFlashTime();
}

} // namespace

class CursorBlinkTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { platformFlashTime_ = flashTime(); }

    void staysLitAfterTheTimeout()
    {
        // With a platform value of 0 the wait below would pass at once and prove nothing.
        QVERIFY(platformFlashTime_ > 0);
        {
            CursorBlinkTimeout blink(50ms);
            QCOMPARE(flashTime(), platformFlashTime_);
            QTRY_COMPARE(flashTime(), 0);
        }
        QCOMPARE(flashTime(), platformFlashTime_); // given back at the end
    }

    void inputBlinksAnew_data()
    {
        QTest::addColumn<QEvent::Type>("event");
        QTest::addColumn<bool>("blinks");
        QTest::newRow("key press") << QEvent::KeyPress << true;
        QTest::newRow("input method") << QEvent::InputMethod << true;
        QTest::newRow("mouse press") << QEvent::MouseButtonPress << true;
        QTest::newRow("key release") << QEvent::KeyRelease << false;
        QTest::newRow("mouse move") << QEvent::MouseMove << false;
        QTest::newRow("wheel") << QEvent::Wheel << false;
        QTest::newRow("paint") << QEvent::Paint << false;
        QTest::newRow("timer") << QEvent::Timer << false;
    }

    void inputBlinksAnew()
    {
        QFETCH(QEvent::Type, event);
        QFETCH(bool, blinks);
        CursorBlinkTimeout blink(50ms);
        QTRY_COMPARE(flashTime(), 0);
        blink.noteEvent(event);
        QCOMPARE(flashTime(), blinks ? platformFlashTime_ : 0);
        QTRY_COMPARE(flashTime(), 0); // and the time runs anew
    }

    void focusChangeBlinksAnew()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *first = new QLineEdit;
        auto *second = new QLineEdit;
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        first->setFocus();
        // Made after the first edit asked for the focus, so that the move to the second one is the
        // change under test.
        CursorBlinkTimeout blink(50ms);
        QTRY_COMPARE(flashTime(), 0);
        second->setFocus();
        // Compared without waiting: the value must be back when setFocus returns, since 50 ms
        // later it may be 0 again.
        QCOMPARE(flashTime(), platformFlashTime_);
    }

private:
    int platformFlashTime_ = 0;
};

QTEST_MAIN(CursorBlinkTest)
#include "tst_cursorblink.moc"
