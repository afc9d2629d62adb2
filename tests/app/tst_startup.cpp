// Start-up: the window set, the last resort for an escaping failure, Qt in Russian, the
// platform on Wayland sessions and the cursor blink.
#include "app/application.h"
#include "app/mainwindow.h"
#include "windows/aboutwindow.h"
#include "windows/addresslisteditor.h"
#include "windows/servererrorwindow.h"

#include "tests/support/messageboxcatcher.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <stdexcept>
#include <utility>

namespace {

MainWindow *mainWindow = nullptr;

} // namespace

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void init() { mainWindow = new MainWindow; }
    void cleanup() { delete std::exchange(mainWindow, nullptr); }

    void windowsAreCreatedHidden();
    void escapingExceptionShowsErrorBoxAndGoesOn();
    void qtSpeaksRussian();
    void platformOnWaylandSessions_data();
    void platformOnWaylandSessions();
    void closingSecondaryWindowOnlyHidesIt();
    void typingMakesTheCursorBlinkAgain();
};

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
    // Secondary windows belong to the main window but are not transient for it (no Qt::Dialog):
    // window managers would minimize a transient window with its parent.
    for (QWidget *window : {static_cast<QWidget *>(mainWindow->aboutWindow()),
                            static_cast<QWidget *>(mainWindow->errorWindow()),
                            static_cast<QWidget *>(mainWindow->listEditor())}) {
        QCOMPARE(window->parentWidget(), mainWindow);
        QCOMPARE(window->windowType(), Qt::Window);
    }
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

void StartupTest::qtSpeaksRussian()
{
    // Whatever the locale of the test run: the C locale here.
    QLineEdit field;
    const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList texts;
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            texts << action->text().section(u'\t', 0, 0);
    QCOMPARE(texts.first(), QString("&Отменить действие"));
    QVERIFY(texts.contains("&Копировать"));
    QCOMPARE(QFileDialog::tr("Save As"), QString("Сохранить как"));
}

void StartupTest::platformOnWaylandSessions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("chosen");
    QTest::addColumn<QByteArray>("waylandDisplay");
    QTest::addColumn<QByteArray>("sessionType");
    QTest::addColumn<QByteArray>("platform");
    const QStringList plain{"velmwhois"};
    QTest::newRow("X11 session") << plain << QByteArray() << QByteArray() << QByteArray("x11")
                                 << QByteArray();
    QTest::newRow("Wayland display") << plain << QByteArray() << QByteArray("wayland-0")
                                     << QByteArray() << QByteArray("xcb;wayland");
    QTest::newRow("Wayland session") << plain << QByteArray() << QByteArray()
                                     << QByteArray("wayland") << QByteArray("xcb;wayland");
    QTest::newRow("platform in the environment")
        << plain << QByteArray("wayland") << QByteArray("wayland-0") << QByteArray("wayland")
        << QByteArray();
    QTest::newRow("platform argument")
        << QStringList{"velmwhois", "-platform", "wayland"} << QByteArray()
        << QByteArray("wayland-0") << QByteArray("wayland") << QByteArray();
}

void StartupTest::platformOnWaylandSessions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, chosen);
    QFETCH(QByteArray, waylandDisplay);
    QFETCH(QByteArray, sessionType);
    QFETCH(QByteArray, platform);
    QCOMPARE(platformForSession(arguments, chosen, waylandDisplay, sessionType).value_or(""),
             platform);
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

// The application sees every key the user types: a cursor that stopped blinking blinks again.
void StartupTest::typingMakesTheCursorBlinkAgain()
{
    QStyleHints *hints = QGuiApplication::styleHints();
    const int flashTime = hints->cursorFlashTime();
    QVERIFY(flashTime > 0);
    mainWindow->bringUp();
    QVERIFY(QTest::qWaitForWindowActive(mainWindow));
    auto *field = mainWindow->findChild<QLineEdit *>(QStringLiteral("addressField"));
    QVERIFY(field);
    hints->setCursorFlashTime(0); // as after ten seconds without input
    QTest::keyClick(field, Qt::Key_A);
    QCOMPARE(hints->cursorFlashTime(), flashTime);
    QCOMPARE(field->text(), QStringLiteral("a"));
}

int main(int argc, char **argv)
{
    Application app(argc, argv);
    StartupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
