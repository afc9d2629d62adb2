// The About window: its texts from the build settings and the contact link.
#include "buildinfo/buildinfo.h"
#include "windows/aboutwindow.h"

#include "tests/support/findcontrol.h"

#include <QDesktopServices>
#include <QLabel>
#include <QTest>
#include <QUrl>
#include <QWindow>

// Stands in for the desktop's mail program.
class MailHandler : public QObject {
    Q_OBJECT
public:
    // URLs received since init() last emptied the list, in order. The tests compare the whole
    // list, so a missed opening and a doubled one both fail.
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this by name through the meta-object system, so it has to stay a slot
    // called "open" that takes a QUrl.
    void open(const QUrl &url) { opened << url; }
};

class AboutWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void texts_data();
    void texts();
    void createdState();
    void ordinaryWindow();
    void link();
    void eachClickOpensTheLinkOnce();
    void clickNeedsPressAndReleaseOnTheLink_data();
    void clickNeedsPressAndReleaseOnTheLink();
    void linkOpensByKeyAsByClick_data();
    void linkOpensByKeyAsByClick();

private:
    QLabel *label(const char *name) const { return findControl<QLabel>(window, name); }

    // Registered as a handler by address, so it lives as long as the test object and is shared by
    // the tests.
    MailHandler mail;
    // Parent of the window under test, which is deleted along with it.
    QWidget *main = nullptr;
    AboutWindow *window = nullptr;
};

void AboutWindowTest::initTestCase()
{
    // From here on a mailto URL ends in mail.opened and no real mail program starts.
    QDesktopServices::setUrlHandler("mailto", &mail, "open");
}

void AboutWindowTest::cleanupTestCase()
{
    // The registration is global to the process, so it is withdrawn while `mail` still exists.
    QDesktopServices::unsetUrlHandler("mailto");
}

void AboutWindowTest::init()
{
    // `mail` outlives a single test; without this the next one would count the clicks of the last.
    mail.opened.clear();
    main = new QWidget;
    window = new AboutWindow(main);
}

void AboutWindowTest::cleanup()
{
    delete main;
}

void AboutWindowTest::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // The spaces are part of the label's text and align the value, so their number is compared
    // exactly: 17 here, 42 in the version row.
    QTest::newRow("author") << "authorLabel"
                            << "Автор:" + QString(17, ' ') + QString::fromUtf8(buildinfo::author);
    QTest::newRow("version") << "versionLabel"
                             << "Версия:" + QString(42, ' ') +
                                    QString::fromUtf8(buildinfo::version);
    QTest::newRow("terms") << "freeOfChargeLabel"
                           << "Программа распространяется бесплатно";
    QTest::newRow("rights") << "rightsLabel" << QString::fromUtf8(buildinfo::rights);
    QTest::newRow("contact") << "contactLabel" << QString::fromUtf8(buildinfo::contact);
}

void AboutWindowTest::texts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    // The temporary byte array lives until the whole expression ends, so the name stays valid
    // during the lookup.
    QCOMPARE(label(name.toLatin1())->text(), text);
}

void AboutWindowTest::createdState()
{
    QCOMPARE(window->windowTitle(), QString("О программе  VelmWhois"));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    QCOMPARE(window->minimumSize(), QSize(265, 120));
    QCOMPARE(window->maximumSize(), QSize(265, 120));
    QVERIFY(!window->isVisible());
    // Pins the literal version. The "version" row of texts() takes its expectation from the same
    // constant and would follow a change unnoticed.
    QCOMPARE(QString::fromUtf8(buildinfo::version), QString("1.0.3.58"));
}

void AboutWindowTest::ordinaryWindow()
{
    window->bringUp();
    // Activation arrives through the event loop. Waiting for it also ensures that the native
    // window behind windowHandle() exists.
    QTRY_COMPARE(QApplication::activeWindow(), window);
    QVERIFY(!(window->windowHandle()->flags() & Qt::WindowStaysOnTopHint));
}

void AboutWindowTest::link()
{
    const QLabel *link = label("contactLabel");
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(link->font().underline());
    // The notice on the last line with the link to its right, starting 3 px higher.
    const QRect notice = label("rightsLabel")->geometry();
    QCOMPARE(notice.topLeft(), QPoint(16, 80));
    QCOMPARE(link->pos(), QPoint(144, 77));
    // QRect::right() is the last column inside the rectangle, so the notice, starting at 16, may
    // be at most 128 px wide: 16 + 128 - 1 = 143, just short of the link at 144.
    QVERIFY(notice.right() < link->x());
}

void AboutWindowTest::eachClickOpensTheLinkOnce()
{
    window->bringUp();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::mouseClick(label("contactLabel"), Qt::LeftButton);
    const QUrl expected("mailto:" + QString::fromUtf8(buildinfo::contact));
    // Checked between the clicks too, so that a first click opening nothing and a second opening
    // two cannot pass.
    QCOMPARE(mail.opened, QList<QUrl>{expected});
    QTest::mouseClick(label("contactLabel"), Qt::LeftButton);
    // The outer parentheses keep the comma in the braces from splitting the macro's arguments.
    QCOMPARE(mail.opened, (QList<QUrl>{expected, expected}));
}

void AboutWindowTest::clickNeedsPressAndReleaseOnTheLink_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("releasedAt");
    // Each row breaks one condition of a click: here the button is wrong and the place right,
    // below the button is right but (-5, -5) lies outside the label, whose own area starts at (0,
    // 0).
    QTest::newRow("right button") << int(Qt::RightButton) << QPoint(2, 2);
    QTest::newRow("released off the link") << int(Qt::LeftButton) << QPoint(-5, -5);
}

void AboutWindowTest::clickNeedsPressAndReleaseOnTheLink()
{
    QFETCH(int, button);
    QFETCH(QPoint, releasedAt);
    window->bringUp();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QLabel *link = label("contactLabel");
    QTest::mousePress(link, Qt::MouseButton(button), {}, QPoint(2, 2));
    QTest::mouseRelease(link, Qt::MouseButton(button), {}, releasedAt);
    QVERIFY(mail.opened.isEmpty());
}

void AboutWindowTest::linkOpensByKeyAsByClick_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("opened");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << 1;
    // The Enter key of the number pad arrives with KeypadModifier set, which must not count as a
    // modifier held by the user, unlike Ctrl below.
    QTest::newRow("Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << 1;
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << 0;
    QTest::newRow("a letter") << int(Qt::Key_A) << int(Qt::NoModifier) << 0;
}

// The link is the window's one control that Tab reaches, so it has the focus once the window is
// active, and a key opens it once, as a click does; a click leaves the focus where it was.
void AboutWindowTest::linkOpensByKeyAsByClick()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, opened);
    QLabel *link = label("contactLabel");
    QCOMPARE(link->focusPolicy(), Qt::TabFocus);
    window->bringUp();
    // Exposure is not enough here: the focus widget is settled once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTRY_COMPARE(window->focusWidget(), link);
    QTest::keyClick(link, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    const QUrl expected("mailto:" + QString::fromUtf8(buildinfo::contact));
    // Builds a list of `opened` copies: empty for 0, a single URL for 1.
    QCOMPARE(mail.opened, QList<QUrl>(opened, expected));
}

QTEST_MAIN(AboutWindowTest)
#include "tst_aboutwindow.moc"
