/*
 * Tests the tool button, push button and check box by what they draw and by the clicks they
 * report. The drawing tests put a tool button on a Toolbar33 panel, grab it as an image and
 * compare pixels with the panel's colour or with an earlier grab. The click tests send key and
 * mouse events and count the clicked signals with a spy, whose count adds up over the whole test.
 */
#include "widgets/xpcheckbox.h"
#include "widgets/xppushbutton.h"
#include "widgets/xptoolbutton.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

namespace {

const QColor Toolbar{212, 208, 200};

// A flat tool button on a toolbar-coloured panel, as the main window has them.
struct Toolbar33 {
    // Must be declared before the button, whose initialiser takes its address. As the parent, the
    // panel also deletes the button.
    QWidget panel;
    XpToolButton *button = new XpToolButton(&panel);

    Toolbar33(const QString &picture, int side)
    {
        // The button inherits this palette. Both background roles get one colour, so a background
        // pixel equals Toolbar whichever role painted it.
        QPalette pal = panel.palette();
        pal.setColor(QPalette::Window, Toolbar);
        pal.setColor(QPalette::Button, Toolbar);
        panel.setPalette(pal);
        panel.resize(100, 33);
        button->setGeometry(8, 0, 33, 33);
        button->setFlat(true);
        button->setPicture(picture);
        button->setPictureSize({side, side});
    }

    QImage grab() const { return button->grab().toImage(); }
};

} // namespace

class ButtonsTest : public QObject {
    Q_OBJECT
private slots:
    void pictureBackgroundIsTransparent_data();
    void pictureBackgroundIsTransparent();
    void disabledPictureIsASilhouette();
    void pressedPictureMoves();
    void toolButtonTakesNoFocus();
    void hintComesUpLater();
    void pushButtonClicks_data();
    void pushButtonClicks();
    void pushButtonNotClickedWhenReleasedOutside();
    void checkBoxFromCodeRaisesNoClick();
};

void ButtonsTest::pictureBackgroundIsTransparent_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<int>("side");
    QTest::newRow("single") << ":/pictures/single.svg" << 32;
    QTest::newRow("save") << ":/pictures/save.svg" << 30;
    QTest::newRow("about") << ":/pictures/about.svg" << 16;
    QTest::newRow("compose") << ":/pictures/compose.svg" << 32;
    QTest::newRow("list lookup") << ":/pictures/listlookup.svg" << 32;
}

void ButtonsTest::pictureBackgroundIsTransparent()
{
    QFETCH(QString, picture);
    QFETCH(int, side);
    Toolbar33 bar(picture, side);
    const QImage shot = bar.grab();
    // The picture is centred in the 33 px button, rounding down: side 32 starts at 0, side 30 at 1
    // and side 16 at 8.
    const int left = (33 - side) / 2;
    const int top = (33 - side) / 2;
    // The corners of every picture are its background colour.
    QCOMPARE(QColor(shot.pixel(left, top + side - 1)), Toolbar);
    QCOMPARE(QColor(shot.pixel(left + side - 1, top)), Toolbar);
    int drawn = 0;
    for (int y = top; y < top + side; ++y)
        for (int x = left; x < left + side; ++x)
            drawn += QColor(shot.pixel(x, y)) != Toolbar;
    // A picture that failed to load would pass the corner checks too, so over a tenth of the
    // square must differ from the background: at least 26 pixels for side 16, 103 for side 32.
    QVERIFY2(drawn > side * side / 10, qPrintable(QString::number(drawn)));
}

void ButtonsTest::disabledPictureIsASilhouette()
{
    Toolbar33 bar(":/pictures/single.svg", 32);
    const QImage enabled = bar.grab();
    bar.button->setEnabled(false);
    const QImage disabled = bar.grab();
    QVERIFY(disabled != enabled);
    // Read after disabling, so the roles below give the colours of the disabled group.
    const QPalette &pal = bar.button->palette();
    // Just these three colours may appear; a single blended or leftover picture pixel fails the
    // test.
    const QList<QRgb> allowed{Toolbar.rgb(), pal.color(QPalette::Dark).rgb(),
                              pal.color(QPalette::Light).rgb()};
    bool shadow = false;
    for (int y = 0; y < disabled.height(); ++y)
        for (int x = 0; x < disabled.width(); ++x) {
            const QRgb pixel = disabled.pixel(x, y);
            QVERIFY2(allowed.contains(pixel), qPrintable(QColor(pixel).name()));
            shadow |= pixel == pal.color(QPalette::Dark).rgb();
        }
    // A button left blank would also hold only allowed colours, so some dark pixel has to be
    // there.
    QVERIFY(shadow);
}

void ButtonsTest::pressedPictureMoves()
{
    Toolbar33 bar(":/pictures/about.svg", 16);
    const QImage up = bar.grab();
    bar.button->setDown(true);
    const QImage down = bar.grab();
    // The 16 px picture starts at (8, 8) when up; pressed, the same pixels must appear one to the
    // right and one down.
    QCOMPARE(down.copy(9, 9, 16, 16), up.copy(8, 8, 16, 16));
}

void ButtonsTest::toolButtonTakesNoFocus()
{
    Toolbar33 bar(":/pictures/single.svg", 32);
    QSignalSpy clicked(bar.button, &QAbstractButton::clicked);
    // A hidden widget has no focus in any case, so the panel is shown before the click.
    bar.panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar.panel));
    QCOMPARE(bar.button->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(bar.button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QVERIFY(!bar.button->hasFocus());
}

void ButtonsTest::hintComesUpLater()
{
    Toolbar33 bar(":/pictures/single.svg", 32);
    bar.button->setHint(QStringLiteral("Искать по одному адресу"));
    bar.panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar.panel));
    // An enter event made by hand starts the hint without moving the real pointer.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), bar.button->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(bar.button, &enter);
    QVERIFY(!QToolTip::isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 3000);
    QCOMPARE(QToolTip::text(), bar.button->hint());
    // The tooltip is shared by the whole application; left open, it would still be visible to
    // whatever runs next.
    QToolTip::hideText();
}

void ButtonsTest::pushButtonClicks_data()
{
    QTest::addColumn<int>("key");
    // The column holds int, so the key is cast here and back in the test. Return and the keypad's
    // Enter are separate keys and need a row each.
    QTest::newRow("space") << int(Qt::Key_Space);
    QTest::newRow("return") << int(Qt::Key_Return);
    QTest::newRow("enter") << int(Qt::Key_Enter);
}

void ButtonsTest::pushButtonClicks()
{
    QFETCH(int, key);
    XpPushButton button;
    button.setText(QStringLiteral("Ок"));
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QTest::keyClick(&button, Qt::Key(key));
    QCOMPARE(clicked.count(), 1);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 2);
    QCOMPARE(button.focusPolicy(), Qt::StrongFocus);
}

void ButtonsTest::pushButtonNotClickedWhenReleasedOutside()
{
    XpPushButton button;
    button.resize(41, 33);
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(20, 16));
    // The button covers x 0 to 40, so the press at 20 is inside and the release at 60 is outside.
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(60, 16));
    QCOMPARE(clicked.count(), 0);
}

void ButtonsTest::checkBoxFromCodeRaisesNoClick()
{
    XpCheckBox box;
    box.setText(QStringLiteral("Сканировать все сервера Whois"));
    box.resize(193, 17);
    QSignalSpy clicked(&box, &QAbstractButton::clicked);
    const QImage unticked = box.grab().toImage();
    // setChecked changes the state and the picture, but clicked is kept for the user's own action.
    box.setChecked(true);
    QCOMPARE(clicked.count(), 0);
    QVERIFY(box.grab().toImage() != unticked);
    // Well away from the left edge, so a click far along the box's width has to count as well. It
    // unticks the box that the code ticked.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(100, 8));
    QCOMPARE(clicked.count(), 1);
    QVERIFY(!box.isChecked());
}

QTEST_MAIN(ButtonsTest)
#include "tst_buttons.moc"
