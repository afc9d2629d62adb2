// Where a window stands centred on the screen by its outer size.
#include "desktop/windowplacement.h"

#include <QTest>

// Table-driven checks of two pure calculations, so no window is created. centredPosition() places
// an outer size on a screen starting at 0,0, while centredClient() also takes the screen's origin
// and the frame margins and gives the place of the client area inside the frame.
class WindowPlacementTest : public QObject {
    Q_OBJECT
private slots:
    void centredPosition_data();
    void centredPosition();
    void centredClient_data();
    void centredClient();
};

void WindowPlacementTest::centredPosition_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QPoint>("position");
    QTest::newRow("normal") << QSize(1024, 768) << QSize(324, 400) << QPoint(350, 184);
    // (1024 - 251) / 2 = 386.5 and (768 - 101) / 2 = 333.5, both rounded down.
    QTest::newRow("odd difference rounds down")
        << QSize(1024, 768) << QSize(251, 101) << QPoint(386, 333);
    QTest::newRow("larger than the screen") << QSize(800, 600) << QSize(1000, 700) << QPoint(0, 0);
    // Each axis is limited to 0 separately: the width overflows, the height is still centred at
    // (600 - 300) / 2.
    QTest::newRow("only wider") << QSize(800, 600) << QSize(900, 300) << QPoint(0, 150);
}

void WindowPlacementTest::centredPosition()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, outer);
    QFETCH(QPoint, position);
    QCOMPARE(WindowPlacement::centredPosition(screen, outer), position);
}

void WindowPlacementTest::centredClient_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QPoint>("place");
    // The frame of openbox and of KWin's Breeze (a caption bar only) around the main window.
    QTest::newRow("frame all round")
        << QRect(0, 0, 1024, 768) << QSize(465, 428) << QMargins(1, 20, 1, 1) << QPoint(279, 179);
    // The outer height is 428 + 37 = 465, so the frame starts at 151 and the client 37 below it,
    // at 188.
    QTest::newRow("caption bar only")
        << QRect(0, 0, 1024, 768) << QSize(465, 428) << QMargins(0, 37, 0, 0) << QPoint(279, 188);
    QTest::newRow("no frame known")
        << QRect(0, 0, 1024, 768) << QSize(465, 428) << QMargins() << QPoint(279, 170);
    QTest::newRow("a screen right of another") << QRect(1280, 0, 1024, 768) << QSize(243, 95)
                                               << QMargins(1, 20, 1, 1) << QPoint(1280 + 390, 346);
    // The outer size is 902 x 601, so the frame is held at 0,0 and the client is shifted by the
    // left and top margins, keeping the caption bar on the screen.
    QTest::newRow("frame larger than the screen")
        << QRect(0, 0, 800, 600) << QSize(900, 580) << QMargins(1, 20, 1, 1) << QPoint(1, 20);
}

void WindowPlacementTest::centredClient()
{
    QFETCH(QRect, screen);
    QFETCH(QSize, client);
    QFETCH(QMargins, frame);
    QFETCH(QPoint, place);
    QCOMPARE(WindowPlacement::centredClient(screen, client, frame), place);
}

QTEST_MAIN(WindowPlacementTest)
#include "tst_windowplacement.moc"
