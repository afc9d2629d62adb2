// The main window: its state rules, the lookup buttons against a loopback whois server, saving.
#include "app/application.h"
#include "app/mainwindow.h"
#include "lookup/servertable.h"
#include "pictures/drawnpictures.h"
#include "pictures/pictures.h"
#include "pictures/svgdrawing.h"
#include "resultview/resultview.h"
#include "widgets/cylinderprogressbar.h"
#include "widgets/xpcheckbox.h"
#include "widgets/xpcombobox.h"
#include "widgets/xplineedit.h"
#include "widgets/xptoolbutton.h"
#include "windows/aboutwindow.h"
#include "windows/addresslisteditor.h"
#include "windows/servererrorwindow.h"

#include "tests/support/fakewhoisserver.h"
#include "tests/support/findcontrol.h"
#include "tests/support/messageboxcatcher.h"
#include "tests/support/nordap.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <tuple>
#include <utility>

namespace {

// Runs the main window without an event loop of its own: each test gets a fresh window, calls its
// click handlers directly and advances its state rules by hand. Lookups go to a loopback server
// that records the queries and plays scripted replies, and saves ask a replaceable function for
// the file name instead of a person. The helpers below act on one shared window pointer, so they
// work only between init and cleanup. A lookup test points the client at the fake server before it
// starts the lookup, and then compares the queries, the bytes in the result view and the enabled
// state.
MainWindow *mainWindow = nullptr;
// What the window asks through and saves through: the test's own, made with each window.
std::unique_ptr<lookup::WhoisClient> whoisClient;
// One object serves the windows of all tests, unlike the client and the save dialog, which are
// made anew because tests change their settings.
testsupport::NoRdap noRdap;
std::unique_ptr<SaveDialog> saveDialog;

// Looks in the window of the current test, so a pointer it returns must not be kept past cleanup.
template <typename T> T *control(const char *name)
{
    return findControl<T>(mainWindow, name);
}

// One tick of both rules, window states first. A change made by pollModes is therefore seen by
// pollWindowStates only at the next tick, which is why some tests tick twice.
void tickPollers()
{
    mainWindow->pollWindowStates();
    mainWindow->pollModes();
}

// A file that cannot be opened gives a marker text, so a missing file is not taken for an empty
// one. The test that saves an empty listing depends on this difference.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// Points every server of the list at the loopback fake server.
void useLoopbackServers(const testsupport::FakeWhoisServer &server)
{
    auto *servers = control<XpComboBox>("serverBox");
    servers->clear();
    // As many entries as the built-in list has, so a scan over all servers makes 84 queries and
    // the line positions expected in scanAllLookup hold.
    for (int i = 0; i < 84; ++i)
        servers->addItem(QStringLiteral("127.0.0.1"));
    // The index the window starts on, set again because clearing the box dropped the selection.
    servers->setCurrentIndex(74);
    // The window holds a reference to this client, so settings changed after the window was made
    // still apply to its next lookup.
    whoisClient->port = server.port();
    whoisClient->readTimeout = std::chrono::milliseconds(2000);
}

void addAddress(const QString &address)
{
    // Goes through the editor's own field and Add handler, so the address passes the same path as
    // one a user adds. The editor need not be visible for this.
    mainWindow->listEditor()->findChild<QLineEdit *>("newAddressField")->setText(address);
    mainWindow->listEditor()->onAddClicked();
}

QList<QByteArray> resultLines()
{
    // The stored bytes of each line, before any charset is applied. A carriage return at the end
    // of a reply line is still there, while shownText gives the decoded text without it.
    auto *view = control<ResultView>("resultView");
    QList<QByteArray> lines;
    for (qsizetype i = 0; i < view->lineCount(); ++i)
        lines << view->line(i);
    return lines;
}

// What a server does to the program, each against a limit made small for the test.
enum class Hostile { PastTheReplyBound, PastTheDeadline, FillingTheView };

// How a text gets into the address field.
enum class Entry { PasteKeys, ContextMenu, Typed, SetFromCode };

// Adds the text to what the field already holds, by the given way. The QVERIFY checks return from
// this function only, so after a failure in here the calling test still runs on.
void enter(XpLineEdit *field, Entry entry, const QString &text)
{
    field->setFocus();
    QGuiApplication::clipboard()->setText(text);
    switch (entry) {
    case Entry::PasteKeys:
        QTest::keySequence(field, QKeySequence::Paste);
        break;
    case Entry::ContextMenu: {
        QContextMenuEvent menuRequest(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                      field->mapToGlobal(QPoint(5, 5)));
        // The field pops its menu up without waiting for a choice, so sendEvent returns with the
        // menu open and it can be fetched as the active popup.
        QApplication::sendEvent(field, &menuRequest);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        const auto actions = menu->actions();
        // Found by its shortcut, which any translation keeps.
        const QString pasteKeys =
            QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
        // Qt writes such an entry as label, tab, shortcut, for example a label followed by a tab
        // and Ctrl+V. Matching the tab as well makes the whole shortcut count, not just its
        // ending.
        const auto paste = std::find_if(actions.begin(), actions.end(), [&](QAction *action) {
            return action->text().endsWith(u'\t' + pasteKeys);
        });
        QVERIFY(paste != actions.end());
        (*paste)->trigger();
        // Triggering the action from code does not close the popup, and an open popup would take
        // the input of what follows.
        menu->close();
        break;
    }
    case Entry::Typed:
        QTest::keyClicks(field, text);
        break;
    case Entry::SetFromCode:
        // setText replaces the whole content, so the old text is put in front to make this entry
        // add to the field as the others do.
        field->setText(field->text() + text);
        break;
    }
}

} // namespace

// Lets the test tables store the two enums as column values. The macro has to stand outside any
// namespace, hence its place after the unnamed one.
Q_DECLARE_METATYPE(Entry)
Q_DECLARE_METATYPE(Hostile)

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and every data row. The client and the dialog are made first
    // because the window is given references to them.
    void init()
    {
        whoisClient = std::make_unique<lookup::WhoisClient>();
        saveDialog = std::make_unique<SaveDialog>();
        mainWindow = new MainWindow(*whoisClient, noRdap, *saveDialog);
    }
    // The reverse of init: the window goes first, while the client and the dialog it refers to
    // still exist. The pointer is set to null before the delete runs, so nothing can reach a
    // half-destroyed window through it.
    void cleanup()
    {
        delete std::exchange(mainWindow, nullptr);
        whoisClient.reset();
        saveDialog.reset();
    }

    void createdState();
    void picturesShownAreDrawnAtBuild();
    void picturesDrawnAtBuildAreTheSvgs_data();
    void picturesDrawnAtBuildAreTheSvgs();
    void serverListIsSortedWithRuAt74();
    void serverBoxShowsTheServerList();
    void modeRules_data();
    void modeRules();
    void modeRulesWriteNothingTwice();
    void windowEnableRule_data();
    void windowEnableRule();
    void singleLookupKeepsReplyBytes();
    void addressIsOneQueryLine_data();
    void addressIsOneQueryLine();
    void addressOfAnyLengthGoesOnTheWireWhole_data();
    void addressOfAnyLengthGoesOnTheWireWhole();
    void scanAllLookup();
    void scanAllShowsEachServerInItsCharset();
    void resultViewMenuIsQtsOwn_data();
    void resultViewMenuIsQtsOwn();
    void failedLookupDisablesUntilErrorWindowHides_data();
    void failedLookupDisablesUntilErrorWindowHides();
    void hostileServerFailsTheRun_data();
    void hostileServerFailsTheRun();
    void listLookupAsksEditorAddressesInOrder();
    void listLookupOverEmptyListSavesEmptyFile();
    void save_data();
    void save();
    void saveStartsOnLastName();
};

void MainWindowTest::createdState()
{
    QCOMPARE(control<XpLineEdit>("addressField")->text(), QString());
    // One empty line, which the listing ends with CR LF like any other line.
    QCOMPARE(control<ResultView>("resultView")->listing(), QByteArray("\r\n"));
    QVERIFY(!control<XpCheckBox>("scanAllBox")->isChecked());
    QVERIFY(!control<XpCheckBox>("listModeBox")->isChecked());
    QCOMPARE(control<XpComboBox>("serverBox")->currentIndex(), 74);
    auto *bar = control<CylinderProgressBar>("progressBar");
    QCOMPARE(bar->min(), 0);
    QCOMPARE(bar->max(), 100);
    QCOMPARE(bar->position(), 0);
    QVERIFY(!control<XpToolButton>("composeListButton")->isEnabled());
    // The list lookup button is still enabled here because no tick has been made. After the ticks
    // in modeRules single mode has it disabled.
    for (const char *name : {"lookUpButton", "saveButton", "aboutButton", "listLookUpButton"})
        QVERIFY2(control<XpToolButton>(name)->isEnabled(), name);
    QVERIFY(mainWindow->inputEnabled());
}

// The program icon, the error window's picture and the toolbar's at both usual pixel ratios.
void MainWindowTest::picturesShownAreDrawnAtBuild()
{
    // Each entry is path, size and pixel ratio. All three must match a row of the table exactly,
    // the zero size of the skull included.
    QList<std::tuple<QString, QSize, int>> shown{{":/icons/velmwhois.svg", {16, 16}, 1},
                                                 {":/icons/velmwhois.svg", {32, 32}, 1},
                                                 {":/pictures/skull.svg", {0, 0}, 1}};
    for (const XpToolButton *button : mainWindow->findChildren<XpToolButton *>())
        if (!button->picture().isEmpty())
            for (const int ratio : {1, 2})
                shown.append({button->picture(), button->pictureSize(), ratio});
    // Three fixed entries plus two ratios for each button with a picture: 3 + 2 * 5 = 13. Without
    // this count the test would pass even if no button had a picture. A new toolbar picture
    // changes the number.
    QCOMPARE(shown.size(), 13);
    for (const auto &[path, size, ratio] : std::as_const(shown)) {
        // Searches the table by hand for the exact key. A picture of the right path but another
        // size or ratio does not count as found.
        const auto drawn = std::find_if(
            drawnPictures, drawnPictures + drawnPictureCount, [&](const DrawnPicture &p) {
                return path == QLatin1String(p.path) && size == QSize(p.width, p.height) &&
                       ratio == p.ratio;
            });
        QVERIFY2(drawn != drawnPictures + drawnPictureCount, qPrintable(path));
    }
}

// One row for each table entry, so a picture that differs is reported by its path, size and ratio.
// Only the index is stored, as the table itself can be read from the test.
void MainWindowTest::picturesDrawnAtBuildAreTheSvgs_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < drawnPictureCount; ++i) {
        const DrawnPicture &p = drawnPictures[i];
        QTest::addRow("%s %dx%d @%d", p.path, p.width, p.height, p.ratio) << i;
    }
}

// Shown straight from the table, and the same as drawing the SVG now.
void MainWindowTest::picturesDrawnAtBuildAreTheSvgs()
{
    QFETCH(int, index);
    const DrawnPicture &p = drawnPictures[index];
    const QSize size(p.width, p.height);
    const QImage shown = renderedSvg(p.path, size, p.ratio);
    // Equal addresses prove that the image uses the table's memory and was neither copied nor
    // drawn again. constBits matters here, since bits() could detach the image into a copy of its
    // own.
    QCOMPARE(static_cast<const void *>(shown.constBits()), static_cast<const void *>(p.pixels));
    QCOMPARE(shown.devicePixelRatio(), qreal(p.ratio));
    const QImage drawnNow = drawSvg(p.path, size, p.ratio);
    // Checked first because two null images would compare equal, and a drawing that failed could
    // then pass.
    QVERIFY(!drawnNow.isNull());
    QCOMPARE(shown, drawnNow);
}

void MainWindowTest::serverListIsSortedWithRuAt74()
{
    auto *servers = control<XpComboBox>("serverBox");
    QCOMPARE(servers->count(), 84);
    // Ties the index used across these tests to a host name. Adding a server that sorts before it
    // moves the index, and both numbers change together with the list.
    QCOMPARE(servers->itemText(74), QString("whois.tcinet.ru"));
    // Case ignored and a hyphen ignored; dots and digits count.
    auto key = [](QString name) { return name.toLower().remove(QLatin1Char('-')); };
    // Strictly less, so two hosts with the same key fail as well as two in the wrong order. A name
    // such as "A-b.net" is compared as "ab.net".
    for (int i = 1; i < servers->count(); ++i)
        QVERIFY2(key(servers->itemText(i - 1)) < key(servers->itemText(i)),
                 qPrintable(servers->itemText(i)));
    QCOMPARE(servers->maxVisibleItems(), 12);
    QVERIFY(!servers->isEditable());
}

// The box holds the list the program is built with, and starts on the server it marks.
void MainWindowTest::serverBoxShowsTheServerList()
{
    auto *servers = control<XpComboBox>("serverBox");
    QStringList hosts;
    // The order is compared too, since both lists are built front to back.
    for (const lookup::Server &server : lookup::servers)
        hosts << QLatin1StringView(server.host);
    QStringList shown;
    for (int i = 0; i < servers->count(); ++i)
        shown << servers->itemText(i);
    QCOMPARE(shown, hosts);
    QCOMPARE(servers->currentText(), QLatin1StringView(lookup::selectedAtStart(lookup::servers)));
}

// The first two columns are the boxes the test sets. The other eight are the state expected after
// the ticks, under the names that the QTEST lines use.
void MainWindowTest::modeRules_data()
{
    QTest::addColumn<bool>("listMode");
    QTest::addColumn<bool>("scanAll");
    QTest::addColumn<bool>("single");
    QTest::addColumn<bool>("compose");
    QTest::addColumn<bool>("listLookup");
    QTest::addColumn<bool>("address");
    QTest::addColumn<bool>("scanAllBox");
    QTest::addColumn<bool>("scanAllTicked");
    QTest::addColumn<bool>("servers");
    QTest::addColumn<bool>("bar");
    QTest::newRow("single mode") << false << false << true << false << false << true << true
                                 << false << true << false;
    // Scanning asks every server, so the server box is off and the progress bar is on. The two
    // boxes swap states compared with single mode.
    QTest::newRow("scan-all mode")
        << false << true << true << false << false << true << true << true << false << true;
    QTest::newRow("list mode") << true << false << false << true << true << false << false << false
                               << true << false;
    // List mode wins: the scan-all box ends up disabled and also unticked, and the other results
    // equal those of plain list mode.
    QTest::newRow("list mode over scan-all")
        << true << true << false << true << true << false << false << false << true << false;
}

void MainWindowTest::modeRules()
{
    QFETCH(bool, listMode);
    QFETCH(bool, scanAll);
    // Set before list mode is switched on, so the last check can tell an address left alone from
    // one replaced by the notice.
    control<XpLineEdit>("addressField")->setText("example.ru");
    control<XpCheckBox>("listModeBox")->setChecked(listMode);
    control<XpCheckBox>("scanAllBox")->setChecked(scanAll);
    // Two ticks each: the mode poller unticks scan-all, the next enable tick sees it.
    tickPollers();
    tickPollers();

    // QTEST compares with the column of that name in the current row. A renamed column must be
    // renamed here as well, since the name is looked up at run time.
    QTEST(control<XpToolButton>("lookUpButton")->isEnabled(), "single");
    QTEST(control<XpToolButton>("composeListButton")->isEnabled(), "compose");
    QTEST(control<XpToolButton>("listLookUpButton")->isEnabled(), "listLookup");
    QTEST(control<XpLineEdit>("addressField")->isEnabled(), "address");
    QTEST(control<XpCheckBox>("scanAllBox")->isEnabled(), "scanAllBox");
    QTEST(control<XpCheckBox>("scanAllBox")->isChecked(), "scanAllTicked");
    QTEST(control<XpComboBox>("serverBox")->isEnabled(), "servers");
    QTEST(control<CylinderProgressBar>("progressBar")->isEnabled(), "bar");
    QCOMPARE(control<XpLineEdit>("addressField")->text(),
             listMode ? QString("используеться список адресов") : QString("example.ru"));
    for (const char *name : {"saveButton", "aboutButton"})
        QVERIFY2(control<XpToolButton>(name)->isEnabled(), name);
    QVERIFY(control<XpCheckBox>("listModeBox")->isEnabled());
}

void MainWindowTest::modeRulesWriteNothingTwice()
{
    auto *address = control<XpLineEdit>("addressField");
    // Attached before the mode changes, so the first write of the notice is counted. One change is
    // expected over three ticks, and the tick after leaving list mode must add none.
    QSignalSpy textChanges(address, &QLineEdit::textChanged);
    control<XpCheckBox>("listModeBox")->setChecked(true);
    tickPollers();
    tickPollers();
    tickPollers();
    QCOMPARE(textChanges.count(), 1);

    // Leaving list mode keeps the notice; a single run would look it up.
    control<XpCheckBox>("listModeBox")->setChecked(false);
    tickPollers();
    QVERIFY(address->isEnabled());
    QCOMPARE(address->text(), QString("используеться список адресов"));
    QCOMPARE(textChanges.count(), 1);
}

// The about window alone leaves the main window enabled. The error window or the list editor
// disables it, whatever the about window does.
void MainWindowTest::windowEnableRule_data()
{
    QTest::addColumn<bool>("errorShown");
    QTest::addColumn<bool>("editorShown");
    QTest::addColumn<bool>("aboutShown");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("none") << false << false << false << true;
    QTest::newRow("about only") << false << false << true << true;
    QTest::newRow("error window") << true << false << false << false;
    QTest::newRow("list editor") << false << true << false << false;
    QTest::newRow("both") << true << true << true << false;
}

void MainWindowTest::windowEnableRule()
{
    QFETCH(bool, errorShown);
    QFETCH(bool, editorShown);
    QFETCH(bool, aboutShown);
    QFETCH(bool, enabled);
    mainWindow->bringUp();
    mainWindow->errorWindow()->setVisible(errorShown);
    mainWindow->listEditor()->setVisible(editorShown);
    mainWindow->aboutWindow()->setVisible(aboutShown);
    // Starts from the opposite of the expected state, so the row passes only if the tick really
    // changes it. Otherwise a poller that did nothing would satisfy the enabled rows.
    mainWindow->setInputEnabled(!enabled);
    tickPollers();
    QCOMPARE(mainWindow->inputEnabled(), enabled);

    // Hiding both brings the window back at the next tick.
    mainWindow->errorWindow()->hide();
    mainWindow->listEditor()->hide();
    tickPollers();
    QVERIFY(mainWindow->inputEnabled());
}

// The bytes pass from the server through the view to the file without being decoded: \xcf\xf0 must
// arrive as it was sent, although it is not valid UTF-8.
void MainWindowTest::singleLookupKeepsReplyBytes()
{
    testsupport::FakeWhoisServer server(testsupport::replyThenClose("A\r\nB\xcf\xf0\r\n"));
    useLoopbackServers(server);
    control<XpLineEdit>("addressField")->setText(QString::fromUtf8("пример.рф"));
    mainWindow->onLookUpClicked();

    // The address is sent as UTF-8 and not turned into Punycode: eight Cyrillic letters of two
    // bytes each and a dot make 17 bytes, then CR LF.
    QCOMPARE(server.queries(), std::vector<std::string>{"\xd0\xbf\xd1\x80\xd0\xb8\xd0\xbc\xd0"
                                                        "\xb5\xd1\x80.\xd1\x80\xd1\x84\r\n"});
    QVERIFY(mainWindow->inputEnabled());
    QTemporaryDir dir;
    // Takes the place of the file dialog. It returns the name without an extension, and the save
    // adds ".txt", which is why the file is read under another name.
    saveDialog->ask = [&](QWidget *, const QString &) -> std::optional<QString> {
        return dir.filePath("reply");
    };
    mainWindow->onSaveClicked();
    // The CR of every reply line stays in front of the CR LF the listing adds.
    QCOMPARE(readFile(dir.filePath("reply.txt")), QByteArray("A\r\r\nB\xcf\xf0\r\r\n"));
}

void MainWindowTest::addressIsOneQueryLine_data()
{
    QTest::addColumn<QString>("before"); // in the field already, the cursor at its end
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("sent");
    // A CR LF pair inside pasted text becomes one space, not two. The second line thus stays part
    // of the same query.
    QTest::newRow("pasted CR LF inside") << "" << Entry::PasteKeys << "x.ru\r\nINJECTED-LINE"
                                         << QByteArray("x.ru INJECTED-LINE\r\n");
    QTest::newRow("pasted line breaks at the ends") << "" << Entry::PasteKeys << "\r\n\nx.ru\r\n"
                                                    << QByteArray("x.ru\r\n");
    QTest::newRow("pasted after typed text") << "whois-" << Entry::PasteKeys << "\nx.ru\n"
                                             << QByteArray("whois-x.ru\r\n");
    // A lone LF and a lone CR each become a space too.
    QTest::newRow("pasted LF and CR inside")
        << "" << Entry::PasteKeys << "a\nb\rc" << QByteArray("a b c\r\n");
    // Control characters other than line breaks are dropped without a space. The length is passed
    // because the text holds a NUL, at which a plain C string would end.
    QTest::newRow("pasted NUL and other controls")
        << "" << Entry::PasteKeys << QString::fromLatin1("x\0.r\x01u\t\x1b", 8)
        << QByteArray("x.ru\r\n");
    QTest::newRow("context menu paste") << "" << Entry::ContextMenu << "x.ru\r\nINJECTED-LINE\r\n"
                                        << QByteArray("x.ru INJECTED-LINE\r\n");
    // Text set from code keeps a leading break as a space, where a paste drops it. The literal has
    // seven characters, so the length 8 also takes in its closing NUL, and a NUL is dropped both
    // in the middle and at the end.
    QTest::newRow("set from code")
        << "" << Entry::SetFromCode << QString::fromLatin1("\na\r\nb\0c", 8)
        << QByteArray(" a bc\r\n");
    QTest::newRow("typed, spaces kept")
        << "" << Entry::Typed << "  x.ru  " << QByteArray("  x.ru  \r\n");
    // An empty address is still a query: a bare CR LF goes to the server.
    QTest::newRow("empty") << "" << Entry::Typed << "" << QByteArray("\r\n");
}

// Whatever way a text gets into the address field, the query is one line, as the field shows it.
void MainWindowTest::addressIsOneQueryLine()
{
    QFETCH(QString, before);
    QFETCH(Entry, entry);
    QFETCH(QString, text);
    QFETCH(QByteArray, sent);
    testsupport::FakeWhoisServer server(testsupport::replyThenClose("ok"));
    useLoopbackServers(server);
    mainWindow->bringUp();
    auto *field = control<XpLineEdit>("addressField");
    field->setText(before);
    enter(field, entry, text);
    // Checked before the lookup, so a failure tells whether the field or the sending changed the
    // text. It also pins that the user sees exactly what will be sent.
    QCOMPARE(field->text().toUtf8() + "\r\n", sent);
    mainWindow->onLookUpClicked();

    // Comparing the whole list also checks the count: one lookup makes one query, with no second
    // line split off.
    QCOMPARE(server.queries(), std::vector<std::string>{sent.toStdString()});
}

// A QLineEdit holds 32767 characters unless told otherwise and silently cuts the rest. The rows
// lie on that limit, one above it and far above it.
void MainWindowTest::addressOfAnyLengthGoesOnTheWireWhole_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("Qt's default limit") << 32767;
    QTest::newRow("one past it") << 32768;
    QTest::newRow("100,000 characters") << 100000;
}

void MainWindowTest::addressOfAnyLengthGoesOnTheWireWhole()
{
    QFETCH(int, length);
    testsupport::FakeWhoisServer server(testsupport::replyThenClose("ok\r\n"));
    useLoopbackServers(server);
    // The ending ".ru" takes three characters, so the filler is three shorter and the total is
    // exactly the length of the row.
    const QString address = QString(length - 3, u'a') + QStringLiteral(".ru");
    auto *field = control<XpLineEdit>("addressField");
    field->clear();
    field->insert(address); // as a paste does
    // Catches text cut by the field before the query is looked at.
    QCOMPARE(field->text().size(), length);
    mainWindow->onLookUpClicked();
    QCOMPARE(server.queries(), std::vector<std::string>{address.toStdString() + "\r\n"});
}

void MainWindowTest::scanAllLookup()
{
    testsupport::FakeWhoisServer server(testsupport::replyThenClose("first\nsecond\n"));
    useLoopbackServers(server);
    control<XpLineEdit>("addressField")->setText("example.com");
    control<XpCheckBox>("scanAllBox")->setChecked(true);
    mainWindow->onLookUpClicked();

    const QList<QByteArray> lines = resultLines();
    QCOMPARE(lines.size(), 336);
    QCOMPARE(lines[0], QByteArray("127.0.0.1   0"));
    QCOMPARE(lines[1], QByteArray());
    QCOMPARE(lines[2], QByteArray("first"));
    QCOMPARE(lines[3], QByteArray());
    QCOMPARE(lines[40], QByteArray("127.0.0.1   10"));
    QCOMPARE(lines[332], QByteArray("127.0.0.1   83"));
    QCOMPARE(server.queries().size(), std::size_t(84));
    auto *bar = control<CylinderProgressBar>("progressBar");
    // The bar is back at zero after the run, but its maximum stays at the number of servers asked.
    QCOMPARE(bar->position(), 0);
    QCOMPARE(bar->max(), 84);
    QVERIFY(mainWindow->inputEnabled());
}

// Two servers of the list by their real names, both answered by the loopback server: the Brazilian
// registry in Latin-1, the Russian one in Windows-1251.
void MainWindowTest::scanAllShowsEachServerInItsCharset()
{
    // The literal is split because a hex escape takes every hex digit that follows: with the "c"
    // of "cleo" attached it would be read as \xfac.
    const QByteArray nucleo = "N\xfa"
                              "cleo de Inf. e Coord.";
    const QByteArray privet = "\xcf\xf0\xe8\xe2\xe5\xf2";
    // Replies by connection number, so the order in which the window asks the servers decides who
    // gets which text: first Latin-1, then Windows-1251.
    const testsupport::FakeWhoisServer::Script replies = [&](int connection, const std::string &) {
        return testsupport::replyThenClose((connection == 0 ? nucleo : privet).toStdString() +
                                           "\r\n");
    };
    testsupport::FakeWhoisServer server(replies);
    auto *servers = control<XpComboBox>("serverBox");
    servers->clear();
    servers->addItems({"whois.registro.br", "whois.tcinet.ru"});
    whoisClient->port = server.port();
    // Sends both real host names to the loopback address. The names stay in the box, and with them
    // the way to tell whose charset applies.
    whoisClient->connectAddress = "127.0.0.1";
    control<XpLineEdit>("addressField")->setText("example.br");
    control<XpCheckBox>("scanAllBox")->setChecked(true);
    mainWindow->onLookUpClicked();

    auto *view = control<ResultView>("resultView");
    const QStringList shown{"whois.registro.br   0",
                            "",
                            "Núcleo de Inf. e Coord.",
                            "",
                            "whois.tcinet.ru   1",
                            "",
                            "Привет",
                            ""};
    QCOMPARE(view->shownText().split(QLatin1Char('\n')), shown);
    // The view keeps the original bytes and the CR of each reply, although the shown text above
    // has neither the raw bytes nor the CR.
    QCOMPARE(resultLines(), (QList<QByteArray>{"whois.registro.br   0", "", nucleo + "\r", "",
                                               "whois.tcinet.ru   1", "", privet + "\r", ""}));

    // Keys move through the view in the window too, and Ctrl+C copies what it shows.
    mainWindow->bringUp();
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow));
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 7; ++i)
        QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), shown.mid(0, 7).join(QLatin1Char('\n')) + "\n");
}

void MainWindowTest::resultViewMenuIsQtsOwn_data()
{
    QTest::addColumn<bool>("selected");
    QTest::newRow("nothing selected") << false;
    QTest::newRow("a line selected") << true;
}

// The same entries, texts and states as the menu of Qt's own read-only text view, Qt's
// translation included; Copy copies what is selected.
void MainWindowTest::resultViewMenuIsQtsOwn()
{
    QFETCH(bool, selected);
    auto *view = control<ResultView>("resultView");
    // Removes the empty line a new view holds, so that the line numbers below match those of the
    // Qt widget.
    view->clearLines();
    view->appendLines({"domain: example.ru", "state: REGISTERED"});
    QPlainTextEdit qts(QStringLiteral("domain: example.ru\nstate: REGISTERED"));
    qts.setReadOnly(true);
    qts.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (selected) {
        view->setCursorPosition({1, 0});
        view->setCursorPosition({1, 5}, true);
        QTextCursor cursor = qts.textCursor();
        cursor.setPosition(19);
        cursor.setPosition(24, QTextCursor::KeepAnchor);
        qts.setTextCursor(cursor);
    }
    // Turns a menu into plain texts with separators and disabled entries marked, so one comparison
    // covers order, wording and state.
    const auto entries = [](const QMenu *menu) {
        QStringList texts;
        for (const QAction *action : menu->actions())
            texts << (action->isSeparator()
                          ? QStringLiteral("-")
                          : action->text() + (action->isEnabled() ? "" : " (off)"));
        return texts;
    };
    // Made after the selection, because Qt sets the enabled states when it creates the menu. The
    // caller owns it.
    const std::unique_ptr<QMenu> expected(qts.createStandardContextMenu());

    mainWindow->bringUp();
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow));
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5),
                              view->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(view->viewport(), &request);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(entries(menu), entries(expected.get()));
    // Emptied first, so any text found afterwards came from the Copy entry.
    QGuiApplication::clipboard()->clear();
    // The first entry is Copy. With nothing selected it is disabled, and triggering a disabled
    // action does nothing, so the clipboard stays empty.
    menu->actions().first()->trigger();
    menu->close();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString(selected ? "state" : ""));
}

void MainWindowTest::failedLookupDisablesUntilErrorWindowHides_data()
{
    QTest::addColumn<bool>("dismissWithOk");
    QTest::newRow("Ок") << true;
    QTest::newRow("title bar close") << false;
}

void MainWindowTest::failedLookupDisablesUntilErrorWindowHides()
{
    QFETCH(bool, dismissWithOk);
    // The server sends a complete reply and then resets the connection. That counts as a failure,
    // so the received text is not shown.
    testsupport::FakeWhoisServer server(testsupport::replyThenReset("whole reply\r\n"));
    useLoopbackServers(server);
    mainWindow->bringUp();
    control<XpLineEdit>("addressField")->setText("example.ru");
    mainWindow->onLookUpClicked();

    QVERIFY(mainWindow->errorWindow()->isVisible());
    QVERIFY(!mainWindow->inputEnabled());
    // No line at all, not even the empty one of a new view: the lookup cleared the view before it
    // failed.
    QCOMPARE(resultLines(), QList<QByteArray>());
    // A tick must not enable the window while the error window is open.
    tickPollers();
    QVERIFY(!mainWindow->inputEnabled());

    if (dismissWithOk)
        mainWindow->errorWindow()->onOkClicked();
    else
        mainWindow->errorWindow()->close();
    QVERIFY(!mainWindow->errorWindow()->isVisible());
    // Hiding the error window does not enable the main window by itself. Only the next tick does,
    // whichever way it was dismissed.
    QVERIFY(!mainWindow->inputEnabled());
    tickPollers();
    QVERIFY(mainWindow->inputEnabled());
    QCOMPARE(control<XpLineEdit>("addressField")->text(), QString("example.ru"));
}

// In the first two rows the query itself fails, so nothing is appended. In the last the reply
// arrives whole and the view fills up at its fifth line.
void MainWindowTest::hostileServerFailsTheRun_data()
{
    QTest::addColumn<Hostile>("hostile");
    QTest::addColumn<int>("linesKept");
    QTest::newRow("a reply past the bound") << Hostile::PastTheReplyBound << 0;
    QTest::newRow("a trickle past the deadline") << Hostile::PastTheDeadline << 0;
    QTest::newRow("more lines than the view holds") << Hostile::FillingTheView << 5;
}

// Each ends the run as a failed query does: the error window, the main window disabled, the
// lines appended before the failure kept.
void MainWindowTest::hostileServerFailsTheRun()
{
    QFETCH(Hostile, hostile);
    QFETCH(int, linesKept);
    // One hundred line feeds are both 100 bytes and 100 empty lines, so the same text can exceed a
    // limit on bytes and one on lines. With a bound of 99 it is over by a single byte.
    const std::string lines(100, '\n');
    testsupport::FakeWhoisServer server(
        hostile == Hostile::PastTheDeadline
            ? testsupport::trickle(lines, 1, std::chrono::milliseconds(20))
            : testsupport::replyThenClose(lines));
    useLoopbackServers(server);
    if (hostile == Hostile::PastTheReplyBound)
        whoisClient->maxReplySize = 99;
    // The pauses of 20 ms stay far below the read timeout of 2 seconds, so only the limit on the
    // whole query can end this run.
    if (hostile == Hostile::PastTheDeadline)
        whoisClient->queryTimeout = std::chrono::milliseconds(200);
    if (hostile == Hostile::FillingTheView)
        control<ResultView>("resultView")->setCapacity(5, 1000);
    mainWindow->bringUp();
    mainWindow->onLookUpClicked();

    QVERIFY(mainWindow->errorWindow()->isVisible());
    QVERIFY(!mainWindow->inputEnabled());
    // A list built from a number holds that many empty byte arrays, which is what the lines of
    // this reply are.
    QCOMPARE(resultLines(), QList<QByteArray>(linesKept));
}

void MainWindowTest::listLookupAsksEditorAddressesInOrder()
{
    testsupport::FakeWhoisServer server(testsupport::replyThenClose("r1\r\nr2"));
    useLoopbackServers(server);
    // Added out of order and in mixed case. The queries come out as a, b, C: sorted without regard
    // to case, as plain byte order would put "C.ru" first.
    for (const char *address : {"b.ru", "C.ru", "a.ru"})
        addAddress(address);
    control<XpCheckBox>("listModeBox")->setChecked(true);
    tickPollers();
    mainWindow->onListLookUpClicked();

    QCOMPARE(server.queries(), (std::vector<std::string>{"a.ru\r\n", "b.ru\r\n", "C.ru\r\n"}));
    // Each address is a heading, followed by every reply line with an empty line after it. The
    // last reply line has no line break and still appears, without a CR.
    QCOMPARE(resultLines(), (QList<QByteArray>{"a.ru", "r1\r", "", "r2", "", "b.ru", "r1\r", "",
                                               "r2", "", "C.ru", "r1\r", "", "r2", ""}));
    QVERIFY(mainWindow->inputEnabled());
}

void MainWindowTest::listLookupOverEmptyListSavesEmptyFile()
{
    control<XpCheckBox>("listModeBox")->setChecked(true);
    tickPollers();
    mainWindow->onListLookUpClicked();
    QTemporaryDir dir;
    saveDialog->ask = [&](QWidget *, const QString &) -> std::optional<QString> {
        return dir.filePath("empty");
    };
    mainWindow->onSaveClicked();
    // The run empties the view, so the listing has no bytes, but the file is still created. A file
    // that was not written would give the marker of readFile.
    QCOMPARE(readFile(dir.filePath("empty.txt")), QByteArray());
    QVERIFY(mainWindow->inputEnabled());
}

void MainWindowTest::save_data()
{
    // Failed rows leave the second column empty and successful rows the third, and the test
    // chooses its checks by that.
    QTest::addColumn<QString>("typed");   // in a fresh folder, where full.txt is /dev/full
    QTest::addColumn<QString>("written"); // the file that then holds the listing, if any
    QTest::addColumn<QString>("shown");   // the error box's text, if any; <path>: the file
    QTest::newRow("plain name") << "report"
                                << "report.txt" << QString();
    // The extension is added even to a name that already ends in it.
    QTest::newRow("already .txt") << "report.txt"
                                  << "report.txt.txt" << QString();
    // The system's reason in the program's language, as Qt's translations give it.
    QTest::newRow("missing folder")
        << "no/such/folder/report" << QString()
        << "Cannot create file \"<path>\". " +
               QCoreApplication::translate("QIODevice", "No such file or directory") + ".";
    // /dev/full can be opened but refuses every write for lack of space, so this row gets past
    // creating the file and fails on writing.
    QTest::newRow("write fails") << "full" << QString() << "Stream write error.";
}

// A failed save is caught by its handler and shown in the error box; nothing else changes.
void MainWindowTest::save()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    // The link carries the name that "full" gets once the extension is added, so the save opens
    // the device through it.
    QVERIFY(QFile::link("/dev/full", dir.filePath("full.txt")));
    saveDialog->ask = [&](QWidget *, const QString &) -> std::optional<QString> {
        return dir.filePath(typed);
    };
    // Armed before the save, as the error box comes up while onSaveClicked is still running.
    MessageBoxCatcher box;
    if (!shown.isEmpty())
        box.arm();
    mainWindow->onSaveClicked();

    if (!written.isEmpty()) // before any lookup the view holds one empty line
        QCOMPARE(readFile(dir.filePath(written)), QByteArray("\r\n"));
    QStringList files{"full.txt"};
    if (!written.isEmpty())
        files << written;
    // The link leads to a device, which QDir lists only with the System flag. The whole folder is
    // compared, so a failed save must leave no stray file behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System), files);
    QCOMPARE(box.text, shown.replace("<path>", dir.filePath(typed) + ".txt"));
    if (!shown.isEmpty()) {
        QCOMPARE(box.caption, QString("Whois"));
        QCOMPARE(box.icon, QMessageBox::Critical);
    }
    // The name is remembered as typed, without the extension, after a failed save too.
    QCOMPARE(saveDialog->fileName(), dir.filePath(typed));
    QCOMPARE(control<ResultView>("resultView")->listing(), QByteArray("\r\n"));
}

void MainWindowTest::saveStartsOnLastName()
{
    QTemporaryDir dir;
    QStringList startNames;
    saveDialog->ask = [&](QWidget *, const QString &start) -> std::optional<QString> {
        startNames << start;
        return dir.filePath("a");
    };
    mainWindow->onSaveClicked();
    mainWindow->onSaveClicked();
    // The first save has no name to start from, and the second starts from the one returned
    // before, without ".txt".
    QCOMPARE(startNames, QStringList({QString(), dir.filePath("a")}));

    // Cancelling writes nothing.
    QFile::remove(dir.filePath("a.txt"));
    // An empty optional stands for a cancelled dialog. The file of the earlier saves was removed
    // just before, so finding it again would mean that this one wrote.
    saveDialog->ask = [](QWidget *, const QString &) { return std::optional<QString>(); };
    mainWindow->onSaveClicked();
    QVERIFY(!QFile::exists(dir.filePath("a.txt")));
}

// Written out instead of using Qt's macro because the tests need the program's own Application
// object. It is made before the test object and destroyed after it, so it exists whenever a window
// does.
int main(int argc, char **argv)
{
    Application app(argc, argv);
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
