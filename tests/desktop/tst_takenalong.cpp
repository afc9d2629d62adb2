// How a window taken along by a minimized window leaves the screen.
#include "desktop/takenalong.h"

#include <QTest>

class TakenAlongTest : public QObject {
    Q_OBJECT
private slots:
    void howToLeave_data();
    void howToLeave();
};

void TakenAlongTest::howToLeave_data()
{
    QTest::addColumn<std::optional<QByteArrayList>>("allowedActions");
    QTest::addColumn<TakenAlong::Leaving>("leaving");
    QTest::newRow("the manager keeps no list")
        << std::optional<QByteArrayList>() << TakenAlong::Leaving::Minimized;
    QTest::newRow("minimize allowed")
        << std::optional<QByteArrayList>(
               {"_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE"})
        << TakenAlong::Leaving::Minimized;
    // mutter, xfwm4 and metacity for a window that stays out of the task bar
    QTest::newRow("minimize not allowed")
        << std::optional<QByteArrayList>({"_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_CLOSE"})
        << TakenAlong::Leaving::Withdrawn;
    QTest::newRow("no action allowed")
        << std::optional<QByteArrayList>(QByteArrayList()) << TakenAlong::Leaving::Withdrawn;
}

void TakenAlongTest::howToLeave()
{
    QFETCH(std::optional<QByteArrayList>, allowedActions);
    QFETCH(TakenAlong::Leaving, leaving);
    QCOMPARE(TakenAlong::howToLeave(allowedActions), leaving);
}

QTEST_MAIN(TakenAlongTest)
#include "tst_takenalong.moc"
