// The server access error window: its texts, its picture and the "Ок" button.
#include "windows/tform.h"
#include "windows/unit3.h"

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
    void window();
    void picture();
    void onlyTheButtonTakesFocus();
    void staysOnTopWhileActive();
    void okHidesAndRaisesMainWindow_data();
    void okHidesAndRaisesMainWindow();
    void closingOnlyHides();

private:
    template <typename T> T *control(const char *name) const { return findControl<T>(form, name); }
    QAbstractButton *okButton() const { return control<QAbstractButton>("PDJXPButton1"); }
    void showOverMainWindow();

    TForm *main = nullptr;
    TForm3 *form = nullptr;
};

void ErrorWindowTest::init()
{
    main = new TForm;
    main->resize(200, 150);
    form = new TForm3(main);
}

void ErrorWindowTest::cleanup()
{
    delete main;
}

void ErrorWindowTest::showOverMainWindow()
{
    main->Show();
    QVERIFY(QTest::qWaitForWindowActive(main));
    form->Show();
    // qWaitForWindowActive() would not wait: a transient window counts as active with its parent.
    QTRY_COMPARE(QApplication::activeWindow(), form);
}

void ErrorWindowTest::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("Label1") << "Label1"
                            << "Ошибка доступа к серверу";
    QTest::newRow("Label2") << "Label2"
                            << "Причина:";
    QTest::newRow("Label3") << "Label3"
                            << "--Нет соединения с интернет";
    QTest::newRow("Label4") << "Label4"
                            << "--Недоступен   порт  сервера";
    QTest::newRow("PDJXPButton1") << "PDJXPButton1"
                                  << "Ок";
}

void ErrorWindowTest::texts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QObject *control = form->findChild<QObject *>(name);
    QVERIFY(control);
    QCOMPARE(control->property("text").toString(), text);
}

void ErrorWindowTest::window()
{
    QCOMPARE(form->windowTitle(), QString("Ошибка доступа к серверу"));
    QCOMPARE(form->minimumSize(), QSize(243, 95));
    QCOMPARE(form->maximumSize(), QSize(243, 95));
    QCOMPARE(form->parentWidget(), main);
    QVERIFY(!form->isVisible());
}

void ErrorWindowTest::picture()
{
    const QLabel *image = control<QLabel>("Image1");
    QCOMPARE(image->geometry(), QRect(8, 8, 33, 33));
    const QImage picture = image->pixmap().toImage();
    QCOMPARE(picture.size(), QSize(32, 32));
    QVERIFY(picture.hasAlphaChannel());
    QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(picture.pixel(16, 6)), 255);
    QVERIFY(!image->hasScaledContents());
}

void ErrorWindowTest::onlyTheButtonTakesFocus()
{
    for (const QWidget *child : form->findChildren<QWidget *>()) {
        if (child != okButton())
            QVERIFY2(child->focusPolicy() == Qt::NoFocus, qPrintable(child->objectName()));
    }
    QVERIFY(okButton()->focusPolicy() & Qt::TabFocus);
    showOverMainWindow();
    QCOMPARE(QApplication::focusWidget(), okButton());
}

void ErrorWindowTest::staysOnTopWhileActive()
{
    showOverMainWindow();
    QVERIFY(form->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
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
    main->setFormEnabled(false);
    if (byKey)
        QTest::keyClick(okButton(), Qt::Key_Space);
    else
        QTest::mouseClick(okButton(), Qt::LeftButton);
    QVERIFY(!form->isVisible());
    QVERIFY(main->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), main);
    QVERIFY(!main->formEnabled()); // enabling it again is the main window's own business
}

void ErrorWindowTest::closingOnlyHides()
{
    showOverMainWindow();
    QPointer<TForm3> guard(form);
    QVERIFY(form->close());
    QCoreApplication::processEvents();
    QVERIFY(guard);
    QVERIFY(!form->isVisible());
    form->Show();
    QCOMPARE(control<QLabel>("Label4")->text(), QString("--Недоступен   порт  сервера"));
}

QTEST_MAIN(ErrorWindowTest)
#include "tst_errorwindow.moc"
