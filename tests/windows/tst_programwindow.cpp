// What every window shares: the enabled flag.
#include "windows/programwindow.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class ProgramWindowTest : public QObject {
    Q_OBJECT
private slots:
    void windowWithoutInputSwallowsPresses_data();
    void windowWithoutInputSwallowsPresses();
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
    // The same input is used for both halves of the test, by key or by mouse as the row says.
    const auto press = [&] {
        if (byKey)
            QTest::keyClick(button, Qt::Key_Space);
        else
            QTest::mouseClick(button, Qt::LeftButton);
    };

    window.setInputEnabled(false);
    press();
    QCOMPARE(clicks.count(), 0);
    // Input is stopped at the window, so the button itself must not become disabled, which would
    // grey it out.
    QVERIFY(button->isEnabled()); // the controls keep their look
    QVERIFY(!window.inputEnabled());

    window.setInputEnabled(true);
    press();
    // The same press now works, so the earlier silence came from the flag. A count of 1 also shows
    // that the swallowed press was not delivered late.
    QCOMPARE(clicks.count(), 1);
}

QTEST_MAIN(ProgramWindowTest)
#include "tst_programwindow.moc"
