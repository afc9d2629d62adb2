/*
 * Tests the progress bar's range rules, its percentage text, when it repaints and how it looks
 * disabled. The table tests bring a bar into a starting state with setState, and those about
 * changes then make one call through apply and compare the outcome with the row. CountingBar adds
 * a paint counter for the repaint test, which looks at it both before and after events are
 * processed.
 */
#include "widgets/cylinderprogressbar.h"

#include <QTest>
#include <limits>

namespace {

// Counts its paints, to tell a repaint at once from a deferred update or none.
class CountingBar : public CylinderProgressBar {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        CylinderProgressBar::paintEvent(event);
    }
};

// Brings a bar to the given range and position whatever range it had before; the order of the
// calls matters.
void setState(CylinderProgressBar &bar, int min, int max, int position)
{
    // A maximum below the current minimum is refused, so the minimum first goes as low as it can.
    // For -30 to -10 on a new bar, setMax(-10) would otherwise meet the minimum 0 and be ignored.
    bar.setMin(std::numeric_limits<int>::min());
    bar.setMax(max);
    bar.setMin(min);
    // Comes last because the position is clamped to the range in force at the time.
    bar.setPosition(position);
}

// Lets a table row name the one setter it tries; a name other than "min" or "max" means the
// position.
void apply(CylinderProgressBar &bar, const QString &setter, int value)
{
    if (setter == "min")
        bar.setMin(value);
    else if (setter == "max")
        bar.setMax(value);
    else
        bar.setPosition(value);
}

} // namespace

class CylinderProgressBarTest : public QObject {
    Q_OBJECT
private slots:
    void startsEmpty();
    void setters_data();
    void setters();
    void text_data();
    void text();
    void repaintsAtOnceOnlyWhenShownChanges_data();
    void repaintsAtOnceOnlyWhenShownChanges();
    void looksTheSameDisabled();
};

void CylinderProgressBarTest::startsEmpty()
{
    CylinderProgressBar bar;
    QCOMPARE(bar.min(), 0);
    QCOMPARE(bar.max(), 100);
    QCOMPARE(bar.position(), 0);
    QCOMPARE(bar.displayText(), QStringLiteral("0."));
    QCOMPARE(bar.focusPolicy(), Qt::NoFocus);
}

void CylinderProgressBarTest::setters_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("setter");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("newMin");
    QTest::addColumn<int>("newMax");
    QTest::addColumn<int>("newPosition");

    QTest::newRow("max unchanged") << 0 << 100 << 50 << "max" << 100 << 0 << 100 << 50;
    QTest::newRow("max raised") << 0 << 100 << 80 << "max" << 200 << 0 << 200 << 80;
    QTest::newRow("max lowered below position") << 0 << 100 << 80 << "max" << 50 << 0 << 50 << 50;
    // The range is never empty: a maximum set equal to the minimum 10 becomes 11, and the position
    // 50 follows it down to 11.
    QTest::newRow("max equal to min") << 10 << 100 << 50 << "max" << 10 << 10 << 11 << 11;
    QTest::newRow("max below min refused") << 10 << 100 << 50 << "max" << 5 << 10 << 100 << 50;
    QTest::newRow("min unchanged") << 0 << 100 << 50 << "min" << 0 << 0 << 100 << 50;
    QTest::newRow("min lowered") << 0 << 100 << 20 << "min" << -50 << -50 << 100 << 20;
    QTest::newRow("min raised above position") << 0 << 100 << 20 << "min" << 30 << 30 << 100 << 30;
    // Here the minimum gives way instead: 100 becomes 99, and the position 50 is pulled up to 99.
    QTest::newRow("min equal to max") << 0 << 100 << 50 << "min" << 100 << 99 << 100 << 99;
    QTest::newRow("min above max refused") << 0 << 100 << 50 << "min" << 150 << 0 << 100 << 50;
    // At the top of int there is no room to move the maximum up, so the minimum has to be the one
    // that steps back.
    QTest::newRow("min equal to max at int max")
        << 0 << std::numeric_limits<int>::max() << 0 << "min" << std::numeric_limits<int>::max()
        << std::numeric_limits<int>::max() - 1 << std::numeric_limits<int>::max()
        << std::numeric_limits<int>::max() - 1;
    QTest::newRow("position inside") << 0 << 84 << 0 << "position" << 42 << 0 << 84 << 42;
    QTest::newRow("position below min") << 10 << 20 << 15 << "position" << -3 << 10 << 20 << 10;
    QTest::newRow("position above max") << 10 << 20 << 15 << "position" << 99 << 10 << 20 << 20;
}

void CylinderProgressBarTest::setters()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, position);
    QFETCH(QString, setter);
    QFETCH(int, value);
    CylinderProgressBar bar;
    setState(bar, min, max, position);
    apply(bar, setter, value);
    // QTEST compares with the named column of the current row, so the expected values need no
    // QFETCH.
    QTEST(bar.min(), "newMin");
    QTEST(bar.max(), "newMax");
    QTEST(bar.position(), "newPosition");
}

void CylinderProgressBarTest::text_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");

    QTest::newRow("84 servers, server 0") << 0 << 84 << 0 << "0.";
    QTest::newRow("84 servers, server 1") << 0 << 84 << 1 << "1.";
    // 10 of 84 is 11.9 percent, shown as 12.
    QTest::newRow("84 servers, server 10") << 0 << 84 << 10 << "12.";
    QTest::newRow("84 servers, server 42") << 0 << 84 << 42 << "50.";
    QTest::newRow("84 servers, server 83") << 0 << 84 << 83 << "99.";
    // Exact halves go to the even neighbour: 1 of 8 is 12.5 and gives 12, while 3 of 8 is 37.5 and
    // gives 38.
    QTest::newRow("12.5 to even 12") << 0 << 8 << 1 << "12.";
    QTest::newRow("37.5 to even 38") << 0 << 8 << 3 << "38.";
    QTest::newRow("62.5 to even 62") << 0 << 8 << 5 << "62.";
    QTest::newRow("0.5 to even 0") << 0 << 200 << 1 << "0.";
    QTest::newRow("99.4 down") << 0 << 1000 << 994 << "99.";
    // The closing word depends on the rounded percentage, not on reaching the maximum: 199 of 200
    // is 99.5, which rounds to 100.
    QTest::newRow("99.5 to even 100 is done") << 0 << 200 << 199 << "Конец";
    QTest::newRow("at max") << 0 << 100 << 100 << "Конец";
    QTest::newRow("offset range") << 10 << 20 << 15 << "50.";
    // The share is counted from the minimum: (-25 + 30) / (-10 + 30) is 25 percent.
    QTest::newRow("negative range") << -30 << -10 << -25 << "25.";
    // This span is 4294967295, which overflows int, so the differences need a wider type.
    QTest::newRow("whole int range")
        << std::numeric_limits<int>::min() << std::numeric_limits<int>::max() << 0 << "50.";
}

void CylinderProgressBarTest::text()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, position);
    CylinderProgressBar bar;
    setState(bar, min, max, position);
    QTEST(bar.displayText(), "text");
}

void CylinderProgressBarTest::repaintsAtOnceOnlyWhenShownChanges_data()
{
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("setter");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("repaints");

    // The bar is 246 px wide, its tube 236 px.
    QTest::newRow("next server") << 84 << 0 << "position" << 1 << true;
    QTest::newRow("same position") << 84 << 5 << "position" << 5 << false;
    QTest::newRow("clamped to where it is") << 84 << 84 << "position" << 90 << false;
    // One in 1000 fills 0.24 of a pixel and is 0.1 percent, so nothing visible changes.
    QTest::newRow("neither fill nor text") << 1000 << 0 << "position" << 1 << false;
    // Five in 1000 fill 1.18 pixels, while 0.5 percent still rounds to 0.
    QTest::newRow("only the fill") << 1000 << 0 << "position" << 5 << true;
    // The fill goes from 3.3 to 3.54 pixels, staying at 3 whole ones, and the text from 1 to 2, as
    // 1.5 rounds to even.
    QTest::newRow("only the text") << 1000 << 14 << "position" << 15 << true;
    QTest::newRow("max halves the share") << 100 << 50 << "max" << 200 << true;
    QTest::newRow("refused max") << 100 << 50 << "max" << -1 << false;
    QTest::newRow("min unchanged") << 100 << 50 << "min" << 0 << false;
}

void CylinderProgressBarTest::repaintsAtOnceOnlyWhenShownChanges()
{
    QFETCH(int, max);
    QFETCH(int, position);
    QFETCH(QString, setter);
    QFETCH(int, value);
    QFETCH(bool, repaints);
    CountingBar bar;
    bar.resize(246, 15);
    setState(bar, 0, max, position);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QTRY_VERIFY(bar.paints > 0);
    // Paints left over from showing the window are used up before the counter is cleared;
    // otherwise they would be charged to the setter.
    QCoreApplication::processEvents();
    bar.paints = 0;

    apply(bar, setter, value);
    // No events have run since the setter, so only an immediate repaint can have been counted.
    QCOMPARE(bar.paints, repaints ? 1 : 0);
    QCoreApplication::processEvents();
    // A deferred update would be painted by now, so an unchanged count also rules out a second,
    // needless paint.
    QCOMPARE(bar.paints, repaints ? 1 : 0);
}

void CylinderProgressBarTest::looksTheSameDisabled()
{
    CylinderProgressBar bar;
    bar.resize(246, 15);
    // Half full, so the filled part, the empty part and the text are all compared.
    setState(bar, 0, 84, 42);
    const QImage enabled = bar.grab().toImage();
    bar.setEnabled(false);
    QCOMPARE(bar.grab().toImage(), enabled);
}

QTEST_MAIN(CylinderProgressBarTest)
#include "tst_cylinderprogressbar.moc"
