/*
 * Presses the two lookup buttons against a fake whois server on the loopback address and checks
 * the effects on the windows in order. click() starts the server, points a client at its port,
 * runs lookUp or lookUpList with a prepared request and returns the queries that arrived, while
 * RecordingWindows keeps lines, progress and events. The single, scan-all and list runs are fed
 * the same reply shapes. The failure tests check how far a run got: lines already shown stay, the
 * error comes last and the main window stays disabled.
 */
#include "lookup/lookupruns.h"
#include "lookup/whoisclient.h"
#include "recordingwindows.h"
#include "replyshapes.h"
#include "tests/support/fakewhoisserver.h"

#include <QTest>

#include <algorithm>

using namespace std::chrono_literals;
using namespace testsupport;

namespace {

// Nothing listens on this loopback address: a run that asks it fails at once, without a name
// lookup.
const std::string RefusingHost = "127.0.0.2";

// The port is taken from the running server, so the server must exist first. The five-second
// limits only bound a run that would otherwise hang.
lookup::WhoisClient clientFor(const FakeWhoisServer &server)
{
    lookup::WhoisClient whois;
    whois.port = server.port();
    whois.connectTimeout = 5s;
    whois.readTimeout = 5s;
    return whois;
}

// Qt compares such lists element by element and names the first index that differs, with both
// values.
QByteArrayList toList(const std::vector<std::string> &texts)
{
    QByteArrayList list;
    for (const auto &text : texts)
        list.append(QByteArray::fromStdString(text));
    return list;
}

// A list run puts an empty line after each line of a reply: {"% a", "% b"} is shown as {"% a", "",
// "% b", ""}.
QByteArrayList linesThenEmpty(const QByteArrayList &lines)
{
    QByteArrayList shown;
    for (const auto &line : lines)
        shown << line << "";
    return shown;
}

// The form as a test starts from: one address, the loopback server selected.
lookup::LookupRequest singleRequest()
{
    lookup::LookupRequest request;
    request.server = "127.0.0.1";
    request.address = "example.ru";
    return request;
}

// The selected server is set to the refusing address, so a scan that asked it, and not just the
// entries of `servers`, would fail. All entries are the same address; only the index in the header
// line tells them apart.
lookup::LookupRequest scanAllRequest(int serverCount)
{
    auto request = singleRequest();
    request.scanAll = true;
    request.server = RefusingHost;
    request.servers.assign(static_cast<std::size_t>(serverCount), "127.0.0.1");
    return request;
}

// `address` keeps "example.ru" from the single request, so a list run that asked it by mistake
// would show in the queries.
lookup::LookupRequest listRequest(std::vector<std::string> addresses)
{
    auto request = singleRequest();
    request.addresses = std::move(addresses);
    return request;
}

using Button = void (*)(const lookup::LookupRequest &, lookup::RunSink &, lookup::Asker &);

// Clicks `button` with a client set for a server that answers as `behaviour`; returns what it was
// sent.
template <typename Behaviour>
std::vector<std::string> click(Button button, const lookup::LookupRequest &request,
                               RecordingWindows &windows, Behaviour behaviour)
{
    // The server must live until queries() has been read, and the button returns only when its run
    // is over, so the queries can be collected right after it.
    const FakeWhoisServer server(std::move(behaviour));
    auto whois = clientFor(server);
    button(request, windows, whois);
    return server.queries();
}

// A server whose connection `failing` resets after a partial reply.
FakeWhoisServer::Script resetAt(int failing)
{
    // Connections count from 0: resetAt(5) breaks the sixth. With -1 no connection matches and
    // each gets a whole reply.
    return [failing](int connection, const std::string &) {
        return connection == failing ? replyThenReset("% partial\r\n")
                                     : replyThenClose("% reply\r\n");
    };
}

} // namespace

// Each function ending in _data fills a table, and Qt then runs the test of the same name once for
// each row.
class LookupRunsTest : public QObject {
    Q_OBJECT

private slots:
    // Fills the columns `reply`, `lines` and `first`. Single and list runs are checked against all
    // of `lines`, a scan only against `first`.
    void singleRun_data() { replyShapes(); }
    void singleRun();
    void scanAllRun_data() { replyShapes(); }
    void scanAllRun();
    void listRun_data() { replyShapes(); }
    void listRun();

    void scanAllRunSteps();
    void scanAllRunOverEveryServer();
    void singleRunFailure();
    void failureOfAnyKindEndsRun_data();
    void failureOfAnyKindEndsRun();
    void scanAllRunFailure_data();
    void scanAllRunFailure();
    void listRunFailure_data();
    void listRunFailure();
    void listRunOverEmptyList();
    void listButtonInScanAllModeOnlyEnables();
    void linesShowInTheirServersCharset_data();
    void linesShowInTheirServersCharset();
};

void LookupRunsTest::singleRun()
{
    QFETCH(QByteArray, reply);
    QFETCH(QByteArrayList, lines);
    RecordingWindows windows;
    // Stands for an old result, which must be gone before the new lines appear.
    windows.lines = {"earlier run"};

    const auto queries =
        click(lookup::lookUp, singleRequest(), windows, replyThenClose(reply.toStdString()));

    // The main window is disabled before anything changes and enabled only after the last line.
    QByteArrayList steps{"disable", "clear"};
    for (const auto &line : lines)
        steps << "line " + line;
    steps << "enable";
    QCOMPARE(toList(windows.events), steps);
    QCOMPARE(toList(windows.lines), lines);
    // One connection and one query, ended by CR LF as the whois protocol asks.
    QCOMPARE(queries, std::vector<std::string>{"example.ru\r\n"});
}

void LookupRunsTest::scanAllRun()
{
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, first);
    RecordingWindows windows;

    const auto queries =
        click(lookup::lookUp, scanAllRequest(2), windows, replyThenClose(reply.toStdString()));

    // Each server takes four lines: its address, three spaces and its index; an empty line; the
    // first line of its reply; an empty line. Two servers make eight lines, however long the
    // replies are.
    const QByteArrayList expected{"127.0.0.1   0", "", first, "", "127.0.0.1   1", "", first, ""};
    QCOMPARE(toList(windows.lines), expected);
    QVERIFY(windows.enabled);
    QCOMPARE(queries, std::vector<std::string>(2, "example.ru\r\n"));
}

void LookupRunsTest::listRun()
{
    QFETCH(QByteArray, reply);
    QFETCH(QByteArrayList, lines);
    RecordingWindows windows;

    const auto queries = click(lookup::lookUpList, listRequest({"a.ru", "b.ru"}), windows,
                               replyThenClose(reply.toStdString()));

    const QByteArrayList shown = linesThenEmpty(lines);
    QCOMPARE(toList(windows.lines),
             QByteArrayList{"a.ru"} + shown + QByteArrayList{"b.ru"} + shown);
    QCOMPARE(windows.events.front(), "disable");
    QCOMPARE(windows.events.back(), "enable");
    // The window is enabled once, at the end of the whole list, and not between addresses.
    QCOMPARE(std::count(windows.events.begin(), windows.events.end(), "enable"), 1);
    // Each address is asked over a connection of its own, in the order of the list.
    QCOMPARE(queries, (std::vector<std::string>{"a.ru\r\n", "b.ru\r\n"}));
}

void LookupRunsTest::scanAllRunSteps()
{
    RecordingWindows windows;

    click(lookup::lookUp, scanAllRequest(2), windows, replyThenClose("A\r\nB\r\n"));

    // For each server the run sets the maximum and the position, shows the header, an empty line
    // and the first reply line, pauses 200 ms, sets the position back to 0 and adds an empty line.
    // The minimum is set only once, before the first server. "B" never appears, and "A" keeps its
    // CR because replies are split at the LF alone.
    const std::vector<std::string> expected{"disable",    "clear",
                                            "min 0",      "max 2",
                                            "position 0", "line 127.0.0.1   0",
                                            "line ",      "line A\r",
                                            "pause 200",  "position 0",
                                            "line ",      "max 2",
                                            "position 1", "line 127.0.0.1   1",
                                            "line ",      "line A\r",
                                            "pause 200",  "position 0",
                                            "line ",      "enable"};
    QCOMPARE(toList(windows.events), toList(expected));
}

void LookupRunsTest::scanAllRunOverEveryServer()
{
    RecordingWindows windows;

    const auto queries = click(lookup::lookUp, scanAllRequest(84), windows,
                               replyThenClose("% first\r\n% second\r\n"));

    // 84 servers with four lines each.
    QCOMPARE(windows.lines.size(), 336u);
    QCOMPARE(windows.lines.at(0), "127.0.0.1   0");
    QCOMPARE(windows.lines.at(40), "127.0.0.1   10");
    QCOMPARE(windows.lines.at(334), "% first\r");
    QCOMPARE(windows.progressMin, 0);
    QCOMPARE(std::count(windows.events.begin(), windows.events.end(), "min 0"), 1);
    QCOMPARE(windows.progressMax, 84);
    // The position goes back to 0 after each server, so the highest one seen is the last index,
    // 83, one short of the maximum of 84.
    QCOMPARE(windows.progressPosition, 0);
    QCOMPARE(windows.highestPosition, 83);
    QVERIFY(windows.enabled);
    QVERIFY(!windows.errorShown);
    QCOMPARE(queries.size(), 84u);
}

void LookupRunsTest::singleRunFailure()
{
    RecordingWindows windows;

    const auto queries =
        click(lookup::lookUp, singleRequest(), windows, replyThenReset("% the whole reply\r\n"));

    // The reset discards the reply even though its text was complete: no line is shown, and no
    // "enable" follows the error.
    QCOMPARE(toList(windows.events), (QByteArrayList{"disable", "clear", "error"}));
    QVERIFY(!windows.enabled);
    // The failed query is not tried again.
    QCOMPARE(queries.size(), 1u);
}

void LookupRunsTest::failureOfAnyKindEndsRun_data()
{
    QTest::addColumn<bool>("outOfMemory");
    QTest::newRow("not even an exception class") << false;
    QTest::newRow("out of memory") << true;
}

void LookupRunsTest::failureOfAnyKindEndsRun()
{
    QFETCH(bool, outOfMemory);
    // Moves the failure from the exchange to the window. It throws before recording, so the
    // refused line leaves no event.
    struct RefusingWindows : RecordingWindows {
        bool outOfMemory = false;
        void appendLine(std::string_view) override
        {
            if (outOfMemory)
                throw std::bad_alloc();
            // An int is not derived from std::exception, so only a catch-all handler can turn it
            // into the error window.
            throw 42;
        }
    };
    RefusingWindows windows;
    windows.outOfMemory = outOfMemory;

    click(lookup::lookUp, singleRequest(), windows, replyThenClose("A\nB"));

    QCOMPARE(toList(windows.events), (QByteArrayList{"disable", "clear", "error"}));
}

void LookupRunsTest::scanAllRunFailure_data()
{
    // The index of the failing server among ten, from 0 to 9.
    QTest::addColumn<int>("failing");
    QTest::addColumn<bool>("refused");
    QTest::newRow("first server resets") << 0 << false;
    QTest::newRow("sixth server resets") << 5 << false;
    QTest::newRow("last server resets") << 9 << false;
    QTest::newRow("sixth server refuses") << 5 << true;
}

// Server k fails: the k servers before it keep their four lines, then its header and an empty line.
void LookupRunsTest::scanAllRunFailure()
{
    QFETCH(int, failing);
    QFETCH(bool, refused);
    RecordingWindows windows;
    auto request = scanAllRequest(10);
    const auto k = static_cast<std::size_t>(failing);
    // The failure then comes while connecting and not in the middle of a reply, so the fake server
    // gets no query for this entry.
    if (refused)
        request.servers.at(k) = RefusingHost;

    const auto queries = click(lookup::lookUp, request, windows, resetAt(refused ? -1 : failing));

    // For k = 5, five servers with four lines each, plus the failing one's header and empty line,
    // make 22 lines, with that header at index 20.
    QCOMPARE(windows.lines.size(), 4 * k + 2);
    QCOMPARE(windows.lines.at(4 * k), request.servers.at(k) + "   " + std::to_string(failing));
    QCOMPARE(windows.lines.at(4 * k + 1), "");
    // The position is set back to 0 only after a reply, so it stays at the server that failed.
    QCOMPARE(windows.progressPosition, failing);
    QCOMPARE(windows.events.back(), "error");
    QVERIFY(!windows.enabled);
    // A server that resets has already been sent its query, a refusing one has not: for index 5
    // that makes 6 queries against 5.
    QCOMPARE(queries.size(), refused ? k : k + 1);
}

void LookupRunsTest::listRunFailure_data()
{
    QTest::addColumn<int>("failing");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::newRow("first address") << 0 << QByteArrayList{"a.ru"};
    // "c.ru" stands alone at the end: the "% partial" sent before the reset is not shown.
    QTest::newRow("third address")
        << 2 << QByteArrayList{"a.ru", "% reply\r", "", "b.ru", "% reply\r", "", "c.ru"};
}

void LookupRunsTest::listRunFailure()
{
    QFETCH(int, failing);
    QFETCH(QByteArrayList, lines);
    RecordingWindows windows;

    const auto queries = click(lookup::lookUpList, listRequest({"a.ru", "b.ru", "c.ru", "d.ru"}),
                               windows, resetAt(failing));

    QCOMPARE(toList(windows.lines), lines);
    QCOMPARE(windows.events.back(), "error");
    QVERIFY(!windows.enabled);
    // For index 2 three addresses were asked, and "d.ru" never was.
    QCOMPARE(queries.size(), static_cast<std::size_t>(failing + 1));
}

void LookupRunsTest::listRunOverEmptyList()
{
    RecordingWindows windows;
    windows.lines = {"earlier run"};

    const auto queries =
        click(lookup::lookUpList, listRequest({}), windows, replyThenClose("% reply\r\n"));

    // An empty list is no error: the old result is cleared and the window enabled again without a
    // connection.
    QCOMPARE(toList(windows.events), (QByteArrayList{"disable", "clear", "enable"}));
    QVERIFY(queries.empty());
}

void LookupRunsTest::listButtonInScanAllModeOnlyEnables()
{
    RecordingWindows windows;
    // The request has an address and a server, so the scan-all flag alone keeps the list run from
    // starting. The disabled window and the old line show that enabling is the only effect.
    auto request = listRequest({"a.ru"});
    request.scanAll = true;
    request.servers = {"127.0.0.1"};
    windows.lines = {"earlier run"};
    windows.enabled = false;

    const auto queries = click(lookup::lookUpList, request, windows, replyThenClose("% reply\r\n"));

    QCOMPARE(toList(windows.events), QByteArrayList{"enable"});
    QCOMPARE(toList(windows.lines), QByteArrayList{"earlier run"});
    QVERIFY(queries.empty());
}

void LookupRunsTest::linesShowInTheirServersCharset_data()
{
    QTest::addColumn<bool>("list");
    QTest::addColumn<bool>("scanAll");
    QTest::addColumn<QByteArrayList>("charsets"); // of each line

    const QByteArray latin1 = "ISO-8859-1";
    const QByteArray cp1251 = "windows-1251";
    QTest::newRow("single run: the selected server's")
        << false << false << QByteArrayList{latin1, latin1};
    // Two addresses, each with a header and two reply lines that are each followed by an empty
    // one: 2 * (1 + 2 * 2) = 10 lines.
    QTest::newRow("list run: the selected server's") << true << false << QByteArrayList(10, latin1);
    // Four lines a server, in the order of `servers`: windows-1251 for whois.tcinet.ru, then
    // ISO-8859-1 for whois.registro.br. Headers and empty lines count too.
    QTest::newRow("scan-all run: each server's")
        << false << true << QByteArrayList(4, cp1251) + QByteArrayList(4, latin1);
}

// The servers have their real names; the client connects to the loopback server instead.
void LookupRunsTest::linesShowInTheirServersCharset()
{
    QFETCH(bool, list);
    QFETCH(bool, scanAll);
    RecordingWindows windows;
    auto request = listRequest({"a.is", "b.is"});
    request.scanAll = scanAll;
    request.server = "whois.isnic.is";
    // Filled in for the single and list rows as well, so a run that took the charset from here and
    // not from the selected server would fail.
    request.servers = {"whois.tcinet.ru", "whois.registro.br"};
    // Bytes outside ASCII, whose letter depends on the charset in use.
    const FakeWhoisServer server(replyThenClose("\xe1\n\xe1\n"));
    auto whois = clientFor(server);
    whois.connectAddress = "127.0.0.1";

    (list ? lookup::lookUpList : lookup::lookUp)(request, windows, whois);

    QVERIFY(!windows.errorShown);
    QTEST(toList(windows.lineCharsets), "charsets");
    QCOMPARE(windows.lineCharsets.size(), windows.lines.size());
}

// No GUI application is needed, since RecordingWindows takes the place of the real windows.
QTEST_GUILESS_MAIN(LookupRunsTest)
#include "tst_lookupruns.moc"
