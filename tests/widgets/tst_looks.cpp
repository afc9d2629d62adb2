/*
 * Checks how the program's widgets and icon look, by grabbing them as images and reading single
 * pixels. Table rows carry a Make function instead of a widget, so each row builds a fresh one,
 * which the test owns through a unique_ptr. The paint and frame tests run over several widget
 * types this way; the others look closely at the server list, the group box and the icon.
 */
#include "pictures/pictures.h"
#include "resultview/resultview.h"
#include "widgets/cylinderprogressbar.h"
#include "widgets/etchedgroupbox.h"
#include "widgets/xpcheckbox.h"
#include "widgets/xpcombobox.h"
#include "widgets/xplineedit.h"
#include "widgets/xppushbutton.h"
#include "widgets/xptoolbutton.h"

#include <QAbstractItemView>
#include <QTest>
#include <functional>
#include <memory>

namespace {

using Make = std::function<QWidget *()>;

// Black with white text, as the forms set the edits and the server list.
void blackAndWhite(QWidget &w)
{
    QPalette pal = w.palette();
    // Set without naming a colour group, so the disabled state is black and white too.
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::Text, Qt::white);
    w.setPalette(pal);
}

// Builds a combo box of 84 entries, whois.00.example to whois.83.example, with entry 74 chosen. It
// has no parent, so the caller must delete it.
QWidget *serverList()
{
    auto *box = new XpComboBox;
    for (int i = 0; i < 84; ++i)
        box->addItem(QStringLiteral("whois.%1.example").arg(i, 2, 10, QLatin1Char('0')));
    box->setCurrentIndex(74);
    return box;
}

} // namespace

// Test table columns are stored by meta type, so Make has to be declared as one; the macro must
// stand outside any namespace.
Q_DECLARE_METATYPE(Make)

class LooksTest : public QObject {
    Q_OBJECT
private slots:
    void paints_data();
    void paints();
    void framedByTwoRings_data();
    void framedByTwoRings();
    void serverListRows();
    void serverListDropsDownTwelveRows();
    void programIconSizes();
    void groupBoxCaptionStandsOnTheFrame();
};

void LooksTest::groupBoxCaptionStandsOnTheFrame()
{
    EtchedGroupBox box;
    box.setTitle(QStringLiteral("Настройка"));
    QPalette pal = box.palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::yellow);
    box.setPalette(pal);
    box.setAutoFillBackground(true);
    box.resize(449, 73);
    const QImage image = box.grab().toImage();
    // The frame's top line runs at half the caption's height: with a font 16 px high it would be
    // at y 8.
    const int line = QFontMetrics(box.font()).height() / 2;
    // The etched line runs left of the caption and past it, and the caption's gap interrupts it.
    QCOMPARE(image.pixelColor(3, line), QColor(128, 128, 128));
    QCOMPARE(image.pixelColor(400, line), QColor(128, 128, 128));
    QCOMPARE(image.pixelColor(400, line + 1), QColor(Qt::white));
    bool yellow = false;
    // Which pixels the letters cover depends on the font, so one pure yellow pixel anywhere in
    // this stretch is enough.
    for (int x = 8; x < 60; ++x)
        yellow |= image.pixelColor(x, line) == QColor(Qt::yellow);
    QVERIFY(yellow);
    QCOMPARE(image.pixelColor(0, 40), QColor(128, 128, 128)); // the left edge
    QCOMPARE(image.pixelColor(1, 40), QColor(Qt::white));
}

void LooksTest::paints_data()
{
    QTest::addColumn<Make>("make");
    QTest::addColumn<QSize>("size");
    // The lambda is wrapped in Make because a cell's type must match its column's type exactly.
    QTest::newRow("edit") << Make([] { return new XpLineEdit; }) << QSize(433, 21);
    QTest::newRow("result view") << Make([] { return new ResultView; }) << QSize(433, 209);
    QTest::newRow("combo box") << Make(serverList) << QSize(246, 21);
    QTest::newRow("check box") << Make([] { return new XpCheckBox; }) << QSize(193, 17);
    QTest::newRow("push button") << Make([] { return new XpPushButton; }) << QSize(41, 33);
    QTest::newRow("separator") << Make([] { return new XpToolButton; }) << QSize(9, 33);
    QTest::newRow("progress bar") << Make([] { return new CylinderProgressBar; }) << QSize(246, 15);
    // Smaller than the 10 px by which a 246 px bar exceeds its tube, so the drawing has to cope
    // with no room for a tube.
    QTest::newRow("tiny progress bar")
        << Make([] { return new CylinderProgressBar; }) << QSize(3, 3);
}

void LooksTest::paints()
{
    QFETCH(Make, make);
    QFETCH(QSize, size);
    const std::unique_ptr<QWidget> w(make());
    w->resize(size);
    // Grabbing forces a paint, so the drawing code runs in both states even though the widget is
    // never shown.
    for (const bool enabled : {true, false}) {
        w->setEnabled(enabled);
        QCOMPARE(w->grab().size(), size);
    }
}

void LooksTest::framedByTwoRings_data()
{
    QTest::addColumn<Make>("make");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QColor>("outer");
    const QColor blue(127, 157, 185);
    const QColor beige(201, 199, 186);
    const Make edit = [] { return new XpLineEdit; };
    const Make view = [] { return new ResultView; };
    QTest::newRow("edit") << edit << true << blue;
    QTest::newRow("disabled edit") << edit << false << beige;
    QTest::newRow("result view") << view << true << blue;
    QTest::newRow("disabled result view") << view << false << beige;
    QTest::newRow("combo box") << Make(serverList) << true << blue;
    QTest::newRow("disabled combo box") << Make(serverList) << false << beige;
}

void LooksTest::framedByTwoRings()
{
    QFETCH(Make, make);
    QFETCH(bool, enabled);
    const std::unique_ptr<QWidget> w(make());
    // The black content makes the white inner ring stand out.
    blackAndWhite(*w);
    w->resize(120, 40);
    w->setEnabled(enabled);
    const QImage shot = w->grab().toImage();
    // One point on each side of the outer ring; at 120 by 40 the last column is 119 and the last
    // row 39.
    for (const QPoint edge : {QPoint(20, 0), QPoint(0, 20), QPoint(20, 39), QPoint(119, 20)})
        QTEST(QColor(shot.pixel(edge)), "outer");
    // One pixel further in lies the white ring, and past it the black field begins. These colours
    // hold for enabled and disabled widgets alike.
    QCOMPARE(QColor(shot.pixel(20, 1)), QColor(Qt::white));
    QCOMPARE(QColor(shot.pixel(1, 20)), QColor(Qt::white));
    QCOMPARE(QColor(shot.pixel(4, 3)), QColor(Qt::black));
}

void LooksTest::serverListRows()
{
    const std::unique_ptr<QWidget> w(serverList());
    auto &box = static_cast<XpComboBox &>(*w);
    blackAndWhite(box);
    box.resize(246, 21);
    QVERIFY(!box.isEditable());
    QCOMPARE(box.view()->sizeHintForRow(0), 15);
    // The closed box shows its entry highlighted only while it has the focus.
    const QPoint inField(150, 10);
    QCOMPARE(QColor(box.grab().toImage().pixel(inField)), QColor(Qt::black));
    box.show();
    // Only a widget in the active window has the focus, and the window system may grant it late,
    // hence the waiting check below.
    box.activateWindow();
    box.setFocus();
    QTRY_VERIFY(box.hasFocus());
    QCOMPARE(QColor(box.grab().toImage().pixel(inField)), box.palette().color(QPalette::Highlight));
    // A disabled widget loses the focus, and the highlight has to go with it.
    box.setEnabled(false);
    QCOMPARE(QColor(box.grab().toImage().pixel(inField)), QColor(Qt::black));
}

void LooksTest::serverListDropsDownTwelveRows()
{
    const std::unique_ptr<QWidget> w(serverList());
    auto &box = static_cast<XpComboBox &>(*w);
    box.resize(246, 21);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.showPopup();
    // The list drops down in a window of its own, so visibility and width are asked of that
    // window, not of the box.
    QWidget *list = box.view()->window();
    QTRY_VERIFY(list->isVisible());
    QCOMPARE(list->width(), box.width());
    // Whole rows are counted and a remainder is dropped: with the 15 px rows measured in
    // serverListRows, a viewport of 180 to 194 px gives 12.
    const int rows = box.view()->viewport()->height() / XpComboBox::RowHeight;
    QCOMPARE(rows, 12);
    box.hidePopup();
}

void LooksTest::programIconSizes()
{
    const QIcon icon = programIcon();
    for (const int side : {16, 32, 48}) {
        const QImage image = icon.pixmap(side, side).toImage();
        // An icon may hand out a smaller pixmap than asked for, so an exact match shows that it
        // can supply this size.
        QCOMPARE(image.size(), QSize(side, side));
        // The corner must be fully transparent and a point in the upper middle fully opaque: (8,
        // 4) at side 16, (24, 12) at side 48.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(image.pixelColor(side / 2, side / 4).alpha(), 255);
    }
}

QTEST_MAIN(LooksTest)
#include "tst_looks.moc"
