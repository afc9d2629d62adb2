// Minimizing a window together with its companions: exactly those shown and not minimized go with
// it, and exactly those come back.
#include "desktop/minimizetogether.h"
#include "desktop/takenalong.h"

#include <QTest>
#include <QWidget>

// Each data row sets up a companion, minimizes and restores the main window, and compares the
// companion's state after both steps. After takeAlong() the test calls nothing on
// MinimizeTogether, which has to follow the main window's state changes by itself.
class MinimizeTogetherTest : public QObject {
    Q_OBJECT
private slots:
    void companionsGoAndComeBack_data();
    void companionsGoAndComeBack();
};

namespace {

// Changes only the minimized bit, so a maximized state set beside it survives.
void setMinimized(QWidget *window, bool minimized)
{
    window->setWindowState(minimized ? window->windowState() | Qt::WindowMinimized
                                     : window->windowState() & ~Qt::WindowMinimized);
}

} // namespace

void MinimizeTogetherTest::companionsGoAndComeBack_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("minimizedAlone");
    QTest::addColumn<bool>("hiddenMeanwhile");
    QTest::addColumn<bool>("minimizedWith");
    QTest::addColumn<bool>("minimizedAfter");
    QTest::newRow("shown") << true << false << false << true << false;
    QTest::newRow("hidden") << false << false << false << false << false;
    QTest::newRow("minimized alone before") << true << true << false << true << true;
    // The companion stays minimized while hidden: minimizedWith is false only because that check
    // also asks for visibility, and restoring the main window must leave the companion as it is.
    QTest::newRow("hidden by the program while gone") << true << false << true << false << true;
}

void MinimizeTogetherTest::companionsGoAndComeBack()
{
    QFETCH(bool, shown);
    QFETCH(bool, minimizedAlone);
    QFETCH(bool, hiddenMeanwhile);
    QFETCH(bool, minimizedWith);
    QFETCH(bool, minimizedAfter);
    QWidget main;
    QWidget companion;
    MinimizeTogether together(&main);
    TakenAlong takenAlong(&companion, [] {});
    together.takeAlong({&takenAlong});
    main.show();
    if (shown)
        companion.show();
    if (minimizedAlone)
        setMinimized(&companion, true);

    setMinimized(&main, true);
    // Comparing with shown is enough because the row minimized beforehand is also shown; one
    // minimized but never shown would fail here.
    QCOMPARE(companion.isMinimized(), shown);
    if (hiddenMeanwhile)
        companion.hide();
    QCOMPARE(companion.isMinimized() && companion.isVisible(), minimizedWith);

    setMinimized(&main, false);
    QCOMPARE(companion.isMinimized(), minimizedAfter);
    QCOMPARE(companion.isVisible(), shown && !hiddenMeanwhile);
}

QTEST_MAIN(MinimizeTogetherTest)
#include "tst_minimizetogether.moc"
