// The server access error window: its texts, its picture and the "Ок" button.
#include "windows/programwindow.h"
#include "windows/servererrorwindow.h"

#include "tests/support/findcontrol.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QWindow>

class ErrorWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void texts_data();
    void texts();
    void createdState();
    void picture();
    void onlyTheButtonTakesFocus();
    void staysOnTopWhileActive();
    void okHidesAndRaisesMainWindow_data();
    void okHidesAndRaisesMainWindow();
    void closingOnlyHides();

private:
    template <typename T> T *control(const char *name) const
    {
        return findControl<T>(window, name);
    }
    QAbstractButton *okButton() const { return control<QAbstractButton>("okButton"); }
    void showOverMainWindow();

    // Owns `window`. A ProgramWindow and not a plain QWidget, because the tests need its bringUp()
    // and its input flag.
    ProgramWindow *main = nullptr;
    ServerErrorWindow *window = nullptr;
};

void ErrorWindowTest::init()
{
    main = new ProgramWindow;
    main->resize(200, 150);
    window = new ServerErrorWindow(main);
}

void ErrorWindowTest::cleanup()
{
    delete main;
}

// A failed check in here returns from this helper alone: the test is marked as failed, but its
// remaining lines still run.
void ErrorWindowTest::showOverMainWindow()
{
    main->bringUp();
    // The main window has to be active first, so that the wait below sees the activation really
    // pass to the error window.
    QVERIFY(QTest::qWaitForWindowActive(main));
    window->bringUp();
    // Activation comes back from the window system: wait for it.
    QTRY_COMPARE(QApplication::activeWindow(), window);
}

void ErrorWindowTest::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("titleLabel") << "titleLabel"
                                << "Ошибка доступа к серверу";
    QTest::newRow("causeLabel") << "causeLabel"
                                << "Причина:";
    QTest::newRow("noConnectionLabel") << "noConnectionLabel"
                                       << "--Нет соединения с интернет";
    QTest::newRow("closedPortLabel") << "closedPortLabel"
                                     << "--Недоступен   порт  сервера";
    QTest::newRow("okButton") << "okButton"
                              << "Ок";
}

void ErrorWindowTest::texts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    // Looked up as a plain QObject and read through the "text" property, because the rows name
    // both labels and a button, which share no class with a text() method.
    QObject *control = window->findChild<QObject *>(name);
    QVERIFY(control);
    QCOMPARE(control->property("text").toString(), text);
}

void ErrorWindowTest::createdState()
{
    QCOMPARE(window->windowTitle(), QString("Ошибка доступа к серверу"));
    QCOMPARE(window->minimumSize(), QSize(243, 95));
    // Equal minimum and maximum keep the window at one size.
    QCOMPARE(window->maximumSize(), QSize(243, 95));
    QCOMPARE(window->parentWidget(), main);
    QVERIFY(!window->isVisible());
}

void ErrorWindowTest::picture()
{
    const QLabel *image = control<QLabel>("picture");
    QCOMPARE(image->geometry(), QRect(8, 8, 33, 33));
    const QImage picture = image->pixmap().toImage();
    QCOMPARE(picture.size(), QSize(32, 32));
    QVERIFY(picture.hasAlphaChannel());
    // The corner must be fully transparent (alpha 0) and a point of the drawing fully opaque
    // (255), so a picture that lost its transparency on loading fails here.
    QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(picture.pixel(16, 6)), 255);
    // The label is 33 px wide and high, the picture 32. Scaled contents would stretch the picture
    // by that one pixel and blur it.
    QVERIFY(!image->hasScaledContents());
}

void ErrorWindowTest::onlyTheButtonTakesFocus()
{
    // The search goes through children of children too, so a control added to the window later
    // must have Qt::NoFocus or this test fails.
    for (const QWidget *child : window->findChildren<QWidget *>()) {
        if (child != okButton())
            QVERIFY2(child->focusPolicy() == Qt::NoFocus, qPrintable(child->objectName()));
    }
    // Tested as a bit because wider policies such as Qt::StrongFocus contain Qt::TabFocus.
    QVERIFY(okButton()->focusPolicy() & Qt::TabFocus);
    showOverMainWindow();
    QCOMPARE(QApplication::focusWidget(), okButton());
}

void ErrorWindowTest::staysOnTopWhileActive()
{
    showOverMainWindow();
    // The native window exists by now, as showOverMainWindow() has shown it; before that
    // windowHandle() would be null.
    QVERIFY(window->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!(main->windowHandle()->flags() & Qt::WindowStaysOnTopHint));
}

void ErrorWindowTest::okHidesAndRaisesMainWindow_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("mouse click") << false;
    QTest::newRow("space key") << true;
}

void ErrorWindowTest::okHidesAndRaisesMainWindow()
{
    QFETCH(bool, byKey);
    showOverMainWindow();
    // Switched off beforehand so that the last check can tell whether "Ок" touched the flag.
    main->setInputEnabled(false);
    if (byKey)
        QTest::keyClick(okButton(), Qt::Key_Space);
    else
        QTest::mouseClick(okButton(), Qt::LeftButton);
    QVERIFY(!window->isVisible());
    QVERIFY(main->isVisible());
    // Hiding takes effect at once, but activation is granted by the window system, hence the wait
    // for this check alone.
    QTRY_COMPARE(QApplication::activeWindow(), main);
    QVERIFY(!main->inputEnabled()); // enabling it again is the main window's own business
}

void ErrorWindowTest::closingOnlyHides()
{
    showOverMainWindow();
    // Turns null if the window is destroyed, which a bare pointer would not reveal.
    QPointer<ServerErrorWindow> guard(window);
    QVERIFY(window->close());
    QCoreApplication::processEvents();
    QVERIFY(guard);
    QVERIFY(!window->isVisible());
    // Shown a second time to prove that the window and its labels are still usable after closing.
    window->bringUp();
    QCOMPARE(control<QLabel>("closedPortLabel")->text(), QString("--Недоступен   порт  сервера"));
}

QTEST_MAIN(ErrorWindowTest)
#include "tst_errorwindow.moc"
