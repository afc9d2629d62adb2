// What every window shares: input switched off and on again, and the centring.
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
    auto *button = new QPushButton("button", &window);
    window.bringUp();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    button->setFocus();
    QSignalSpy clicks(button, &QAbstractButton::clicked);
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
    QCOMPARE(clicks.count(), 1);
}

void ProgramWindowTest::centredPosition_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QPoint>("position");
    QTest::newRow("normal") << QSize(1024, 768) << QSize(324, 400) << QPoint(350, 184);
    QTest::newRow("odd difference rounds down")
        << QSize(1024, 768) << QSize(251, 101) << QPoint(386, 333);
    QTest::newRow("larger than the screen") << QSize(800, 600) << QSize(1000, 700) << QPoint(0, 0);
    QTest::newRow("only wider") << QSize(800, 600) << QSize(900, 300) << QPoint(0, 150);
}

void ProgramWindowTest::centredPosition()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, outer);
    QFETCH(QPoint, position);
    QCOMPARE(ProgramWindow::centredPosition(screen, outer), position);
}

QTEST_MAIN(ProgramWindowTest)
#include "tst_programwindow.moc"
