// Start-up, the window set and the error box.
#include "app/application.h"
#include "app/mainwindow.h"
#include "windows/aboutwindow.h"
#include "windows/addresslisteditor.h"
#include "windows/servererrorwindow.h"

#include "tests/support/messageboxcatcher.h"

#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <stdexcept>

namespace {

MainWindow *mainWindow = nullptr;

} // namespace

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void init() { mainWindow = new MainWindow; }
    void cleanup()
    {
        delete mainWindow;
        mainWindow = nullptr;
    }

    void fullStop_data();
    void fullStop();
    void windowsAreCreatedHidden();
    void escapingExceptionShowsErrorBoxAndGoesOn();
    void closingSecondaryWindowOnlyHidesIt();
};

void StartupTest::fullStop_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Stream write error"
                            << "Stream write error.";
    QTest::newRow("digit") << "code 5"
                           << "code 5.";
    QTest::newRow("cyrillic") << "Ошибка"
                              << "Ошибка.";
    QTest::newRow("full stop") << "Done."
                               << "Done.";
    QTest::newRow("space") << "trailing "
                           << "trailing ";
    QTest::newRow("exclamation") << "Stop!"
                                 << "Stop!";
    QTest::newRow("parenthesis") << "(x)"
                                 << "(x)";
    QTest::newRow("empty") << ""
                           << "";
}

void StartupTest::fullStop()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(withFullStop(message), shown);
}

void StartupTest::windowsAreCreatedHidden()
{
    QVERIFY(mainWindow && mainWindow->aboutWindow() && mainWindow->errorWindow() &&
            mainWindow->listEditor());
    for (QWidget *window :
         {static_cast<QWidget *>(mainWindow), static_cast<QWidget *>(mainWindow->aboutWindow()),
          static_cast<QWidget *>(mainWindow->errorWindow()),
          static_cast<QWidget *>(mainWindow->listEditor())})
        QVERIFY(!window->isVisible());
    QCOMPARE(mainWindow->windowTitle(), QString("VelmWhoIs"));
    QCOMPARE(mainWindow->size(), QSize(465, 428));
    QCOMPARE(mainWindow->minimumSize(), mainWindow->maximumSize());
    QVERIFY(!(mainWindow->windowFlags() & Qt::WindowMaximizeButtonHint));
    // Secondary windows are transient for the main window: one task bar entry.
    QCOMPARE(mainWindow->aboutWindow()->parentWidget(), mainWindow);
    QCOMPARE(mainWindow->errorWindow()->parentWidget(), mainWindow);
    QCOMPARE(mainWindow->listEditor()->parentWidget(), mainWindow);
    QCOMPARE(QApplication::applicationName(), QString("Whois"));
}

// The last resort for a handler that lets a failure escape. It is tried with a queued call: a
// mouse event that an exception passes through is copied by Qt and never freed.
void StartupTest::escapingExceptionShowsErrorBoxAndGoesOn()
{
    for (int attempt = 0; attempt < 2; ++attempt) { // the program goes on: it works again
        QTimer::singleShot(0, [] { throw std::runtime_error("Stream write error"); });
        MessageBoxCatcher box;
        box.arm();
        QCoreApplication::processEvents();
        QCOMPARE(box.caption, QString("Whois"));
        QCOMPARE(box.text, QString("Stream write error."));
        QCOMPARE(box.icon, QMessageBox::Critical);
    }
}

void StartupTest::closingSecondaryWindowOnlyHidesIt()
{
    mainWindow->bringUp();
    mainWindow->aboutWindow()->bringUp();
    QVERIFY(mainWindow->aboutWindow()->isVisible());
    mainWindow->aboutWindow()->close();
    QVERIFY(!mainWindow->aboutWindow()->isVisible());
    QVERIFY(mainWindow->isVisible());
    mainWindow->aboutWindow()->bringUp();
    QVERIFY(mainWindow->aboutWindow()->isVisible());
}

int main(int argc, char **argv)
{
    Application app(argc, argv);
    StartupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
