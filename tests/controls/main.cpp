#include <QApplication>
#include <QTest>
#include <memory>

QObject *newProgressCylTest();
QObject *newMemoTest();
QObject *newButtonsTest();
QObject *newLooksTest();
QObject *newCursorBlinkTest();

// One executable for the whole widget pack: every suite runs with the same arguments.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int failed = 0;
    for (auto make :
         {newProgressCylTest, newMemoTest, newButtonsTest, newLooksTest, newCursorBlinkTest}) {
        const std::unique_ptr<QObject> suite(make());
        failed += QTest::qExec(suite.get(), argc, argv);
    }
    return failed;
}
