// What every window shares: the enabled flag, the centring, and how a window taken along by the
// minimized main window leaves the screen.
#include "windows/programwindow.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class ProgramWindowTest : public QObject {
    Q_OBJECT
private slots:
    void windowWithoutInputSwallowsPresses_data();
    void windowWithoutInputSwallowsPresses();
    void centredPosition_data();
    void centredPosition();
    void centredClient_data();
    void centredClient();
    void howToTakeAlong_data();
    void howToTakeAlong();
};

void ProgramWindowTest::windowWithoutInputSwallowsPresses_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("mouse click") << false;
    QTest::newRow("space key") << true;
}

void ProgramWindowTest::windowWithoutInputSwallowsPresses()
{
    QFETCH(bool, byKey);
    ProgramWindow window;
    // Freed by `window`, its parent, which lives on the stack.
    auto *button = new QPushButton("button", &window);
    window.bringUp();
    // The button can't hold the keyboard focus before its window is active.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    button->setFocus();
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    // One way of pressing for both halves of the test, so that the input flag is all that differs
    // between them.
    const auto press = [&] {
        if (byKey)
            QTest::keyClick(button, Qt::Key_Space);
        else
            QTest::mouseClick(button, Qt::LeftButton);
    };

    window.setInputEnabled(false);
    press();
    QCOMPARE(clicks.count(), 0);
    QVERIFY(button->isEnabled()); // the controls keep their look
    QVERIFY(!window.inputEnabled());

    window.setInputEnabled(true);
    press();
    // One and not two: the press swallowed earlier must not be delivered late.
    QCOMPARE(clicks.count(), 1);
}

void ProgramWindowTest::centredPosition_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QPoint>("position");
    // Half of what is left over: (1024 - 324) / 2 = 350 and (768 - 400) / 2 = 184.
    QTest::newRow("normal") << QSize(1024, 768) << QSize(324, 400) << QPoint(350, 184);
    // (1024 - 251) / 2 = 386.5 gives 386, and (768 - 101) / 2 = 333.5 gives 333.
    QTest::newRow("odd difference rounds down")
        << QSize(1024, 768) << QSize(251, 101) << QPoint(386, 333);
    // The halves would be -100 and -50. Both are held at 0, so the top left corner stays on the
    // screen.
    QTest::newRow("larger than the screen") << QSize(800, 600) << QSize(1000, 700) << QPoint(0, 0);
    // Width and height are limited separately: x is held at 0 while y is still centred, (600 -
    // 300) / 2 = 150.
    QTest::newRow("only wider") << QSize(800, 600) << QSize(900, 300) << QPoint(0, 150);
}

void ProgramWindowTest::centredPosition()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, outer);
    QFETCH(QPoint, position);
    QCOMPARE(ProgramWindow::centredPosition(screen, outer), position);
}

// The window is centred with its frame, but the result is where the client area starts. In the
// first row the outer size is 467 x 449, which puts the frame at (278, 159); adding the left 1 and
// the top 20 gives (279, 179).
void ProgramWindowTest::centredClient_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QPoint>("place");
    // The frame of openbox and of KWin's Breeze (a caption bar only) around the main window.
    QTest::newRow("frame all round")
        << QRect(0, 0, 1024, 768) << QSize(465, 428) << QMargins(1, 20, 1, 1) << QPoint(279, 179);
    // The outer height is 428 + 37 = 465, so the frame starts at y = 151 and the client area at
    // 188.
    QTest::newRow("caption bar only")
        << QRect(0, 0, 1024, 768) << QSize(465, 428) << QMargins(0, 37, 0, 0) << QPoint(279, 188);
    QTest::newRow("no frame known")
        << QRect(0, 0, 1024, 768) << QSize(465, 428) << QMargins() << QPoint(279, 170);
    // The outer size is 245 x 116, so the client area starts at 389 + 1 = 390 from this screen's
    // own left edge, which itself lies at 1280.
    QTest::newRow("a screen right of another") << QRect(1280, 0, 1024, 768) << QSize(243, 95)
                                               << QMargins(1, 20, 1, 1) << QPoint(1280 + 390, 346);
    // With its frame the window takes 902 x 601. The frame is held at (0, 0), which leaves the
    // client area at (1, 20) and the caption bar in view.
    QTest::newRow("frame larger than the screen")
        << QRect(0, 0, 800, 600) << QSize(900, 580) << QMargins(1, 20, 1, 1) << QPoint(1, 20);
}

void ProgramWindowTest::centredClient()
{
    QFETCH(QRect, screen);
    QFETCH(QSize, client);
    QFETCH(QMargins, frame);
    QFETCH(QPoint, place);
    QCOMPARE(ProgramWindow::centredClient(screen, client, frame), place);
}

void ProgramWindowTest::howToTakeAlong_data()
{
    // An empty optional and an optional holding an empty list are different cases here, with
    // opposite results.
    QTest::addColumn<std::optional<QByteArrayList>>("allowedActions");
    QTest::addColumn<ProgramWindow::Leaving>("leaving");
    // Without a list nothing speaks against minimizing, so that is the answer.
    QTest::newRow("the manager keeps no list")
        << std::optional<QByteArrayList>() << ProgramWindow::Leaving::Minimized;
    QTest::newRow("minimize allowed")
        << std::optional<QByteArrayList>(
               {"_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE"})
        << ProgramWindow::Leaving::Minimized;
    // mutter, xfwm4 and metacity for a window that stays out of the task bar
    QTest::newRow("minimize not allowed")
        << std::optional<QByteArrayList>({"_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_CLOSE"})
        << ProgramWindow::Leaving::Withdrawn;
    // QByteArrayList() is spelled out so that the optional holds a value: a list that exists and
    // allows nothing.
    QTest::newRow("no action allowed")
        << std::optional<QByteArrayList>(QByteArrayList()) << ProgramWindow::Leaving::Withdrawn;
}

void ProgramWindowTest::howToTakeAlong()
{
    QFETCH(std::optional<QByteArrayList>, allowedActions);
    QFETCH(ProgramWindow::Leaving, leaving);
    QCOMPARE(ProgramWindow::howToTakeAlong(allowedActions), leaving);
}

QTEST_MAIN(ProgramWindowTest)
#include "tst_programwindow.moc"
