/*
 * Runs lookup::WhoisClient against fake servers on this machine and checks the bytes it sends, the
 * replies it returns and the errors it raises. The program defines its own getaddrinfo, which
 * counts lookups and gives chosen names a slow, failing or double answer. clientFor() points a
 * client at a server's port, and Failing sets up the server, socket and limits that make one
 * particular step fail. The lookup counter is shared by the whole process, so a test sets it to
 * zero before relying on it. Open descriptors are counted through /proc, which ties these tests to
 * Linux.
 */
#include "lookup/whoisclient.h"
#include "tests/support/fakewhoisserver.h"
#include "tests/support/fullbackloglistener.h"

#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <thread>

#include <dlfcn.h>
#include <netdb.h>

using namespace std::chrono_literals;
using namespace testsupport;

namespace {

// Atomic, so that a lookup made on another thread is counted without a data race. Numeric
// addresses passed to getaddrinfo count as well, so a count of 0 means the client did not call it
// at all.
std::atomic<int> nameLookups{0};

using Lookup = int (*)(const char *, const char *, const addrinfo *, addrinfo **);

bool isReservedInvalid(std::string_view name)
{
    return name.ends_with(".invalid");
}

// Two addresses for one name: nothing listens on the first, the fake servers on the second.
int lookUpTwoAddresses(Lookup systemLookup, const addrinfo *hints, addrinfo **found)
{
    // Works on a copy because the caller's hints are const; hints must not be null here.
    // AI_NUMERICHOST rules out any query to a name server.
    addrinfo numeric = *hints;
    numeric.ai_flags |= AI_NUMERICHOST;
    addrinfo *second = nullptr;
    // Looked up first but linked last, behind 127.0.0.2. No service is passed on, so both
    // addresses carry port 0 and the client has to fill in its own port.
    if (const int status = systemLookup("127.0.0.1", nullptr, &numeric, &second); status != 0)
        return status;
    if (const int status = systemLookup("127.0.0.2", nullptr, &numeric, found); status != 0)
        return status;
    (*found)->ai_next = second; // freeaddrinfo frees the chain node by node
    return 0;
}

} // namespace

// Stands in for the C library's name lookup to count the client's calls. Names under .invalid never
// resolve (RFC 6761), so they are answered here and the tests send nothing off this machine:
// slow.invalid after a long wait, two-addresses.invalid with 127.0.0.2 and 127.0.0.1.
extern "C" int getaddrinfo(const char *name, const char *service, const addrinfo *hints,
                           addrinfo **found)
{
    // RTLD_NEXT finds the definition that comes after this one in the search order, the C
    // library's. Calling getaddrinfo by name would enter this function again. The static is
    // initialized once, even when several threads get here together.
    static const auto systemLookup = reinterpret_cast<Lookup>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    // Counted before any branch, so slow and failing names count too. The calls made by
    // lookUpTwoAddresses go straight to the system function and do not.
    ++nameLookups;
    // getaddrinfo accepts a null name, but a string_view must not be built from a null pointer.
    const std::string_view asked = name != nullptr ? name : "";
    // Then falls through to the .invalid check and fails. The 3 s exceed the 2.1 s that
    // failsAndCloses allows, so a client that waits for the lookup to finish fails the test.
    if (asked == "slow.invalid")
        std::this_thread::sleep_for(3s);
    // Must come before the .invalid check, which this name would match as well.
    if (asked == "two-addresses.invalid")
        return lookUpTwoAddresses(systemLookup, hints, found);
    if (isReservedInvalid(asked))
        return EAI_NONAME;
    return systemLookup(name, service, hints, found);
}

namespace {

// Where a failing query is sent.
enum class Target {
    RefusingPort,
    RefusingConnectAddress,
    UnresolvableName,
    SlowNameLookup,
    ResetAfterReply,
    SilentServer,
    FullListenQueue,
    TricklePastDeadline,
    ReplyPastBound
};

// Serves both as the limit set on the client and as the threshold that separates immediate
// failures from timed-out ones, so the tests' timing follows when it changes.
constexpr auto ShortLimit = 100ms;

// A client that asks one host.
struct HostedClient : lookup::WhoisClient {
    std::string host;
    // This overload hides the two-argument one of the base class, so the call has to be qualified.
    std::string ask(const std::string &query) { return WhoisClient::ask(host, query); }
};

// The default host is numeric, so a client built without a name needs no lookup.
HostedClient clientFor(std::uint16_t port, std::string host = "127.0.0.1")
{
    HostedClient whois;
    whois.host = std::move(host);
    whois.port = port;
    return whois;
}

QByteArray bytes(const std::string &text)
{
    return QByteArray::fromStdString(text);
}

// Every server, socket and listener a failing query needs, released together.
struct Failing {
    // A target fills only the members it needs. Members are destroyed in reverse order, so the
    // client goes first and the server last.
    std::unique_ptr<FakeWhoisServer> server;
    std::unique_ptr<FullBacklogListener> fullQueue;
    // Has to stay open for the whole query: it keeps the port taken, so no other program can start
    // listening there, and a connection to a bound port that does not listen is refused.
    UniqueFd notListening;
    HostedClient whois;

    explicit Failing(Target target)
    {
        switch (target) {
        case Target::RefusingPort:
            notListening = bindLoopback();
            whois = clientFor(localPort(notListening.get()));
            break;
        case Target::RefusingConnectAddress:
            notListening = bindLoopback();
            // The name and the address differ on purpose: the connection goes to the address,
            // while the error must still give the name.
            whois = clientFor(localPort(notListening.get()), "whois.registro.br");
            whois.connectAddress = "127.0.0.1";
            break;
        case Target::UnresolvableName:
            // The port is never contacted because the lookup fails first, but it still appears in
            // the error.
            whois = clientFor(43, "nosuchhost.invalid");
            break;
        case Target::SlowNameLookup:
            whois = clientFor(43, "slow.invalid");
            whois.resolveTimeout = ShortLimit;
            break;
        case Target::ResetAfterReply:
            // The whole text arrives, yet the query must fail. Whois marks the end of a reply by
            // closing the connection, so after a reset the client cannot know that it has
            // everything.
            server = std::make_unique<FakeWhoisServer>(replyThenReset("% the whole reply\r\n"));
            whois = clientFor(server->port());
            break;
        case Target::SilentServer:
            server = std::make_unique<FakeWhoisServer>(staySilent());
            whois = clientFor(server->port());
            whois.readTimeout = ShortLimit;
            break;
        case Target::FullListenQueue:
            fullQueue = std::make_unique<FullBacklogListener>();
            whois = clientFor(fullQueue->port());
            whois.connectTimeout = ShortLimit;
            break;
        case Target::TricklePastDeadline: // no silence reaches the read limit
            // One byte every 20 ms makes about 2 s for the 100 bytes. Each byte arrives well in
            // time, so only the limit on the whole query, 100 ms, can end it.
            server = std::make_unique<FakeWhoisServer>(trickle(std::string(100, 'x'), 1, 20ms));
            whois = clientFor(server->port());
            whois.queryTimeout = ShortLimit;
            break;
        case Target::ReplyPastBound:
            // One byte more than the bound set below. A reply of exactly the bound is accepted, as
            // returnsEveryByte shows.
            server = std::make_unique<FakeWhoisServer>(replyThenClose(std::string(1001, 'x')));
            whois = clientFor(server->port());
            whois.maxReplySize = 1000;
            break;
        }
    }
};

// Walking the directory opens a descriptor that is counted as well. That happens on each call, so
// two results can be compared although each is one too high.
int openDescriptors()
{
    const std::filesystem::directory_iterator entries("/proc/self/fd");
    return static_cast<int>(std::distance(begin(entries), end(entries)));
}

} // namespace

// Lets Target be the type of a table column. The macro specializes a Qt template, so it must stand
// at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Target)

class WhoisClientTest : public QObject {
    Q_OBJECT

private slots:
    void sendsQueryAndLineEnd_data();
    void sendsQueryAndLineEnd();
    void returnsEveryByte_data();
    void returnsEveryByte();
    void reassemblesTrickledReply();
    void looksUpOnlyNames_data();
    void looksUpOnlyNames();
    void triesEveryAddressInTurn();
    void failsAndCloses_data();
    void failsAndCloses();
    void refusesLineBreaksBeforeConnecting_data();
    void refusesLineBreaksBeforeConnecting();
    void connectAttemptToFullQueueWaits();
};

// The client only appends CR LF: it does not trim, change letter case or convert the charset. An
// empty query still sends the line end.
void WhoisClientTest::sendsQueryAndLineEnd_data()
{
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("domain") << QByteArray("example.ru") << QByteArray("example.ru\r\n");
    QTest::newRow("empty") << QByteArray() << QByteArray("\r\n");
    QTest::newRow("spaces and letter case kept")
        << QByteArray(" Example.RU ") << QByteArray(" Example.RU \r\n");
    QTest::newRow("bytes above 127") << QByteArray("\xef\xf0\xe8\xec\xe5\xf0.\xf0\xf4")
                                     << QByteArray("\xef\xf0\xe8\xec\xe5\xf0.\xf0\xf4\r\n");
}

void WhoisClientTest::sendsQueryAndLineEnd()
{
    QFETCH(QByteArray, query);
    QFETCH(QByteArray, sent);
    const FakeWhoisServer server(replyThenClose("ok"));
    auto whois = clientFor(server.port());

    whois.ask(query.toStdString());

    // Compares the whole list, so a second connection or a repeated query fails as well.
    QCOMPARE(server.queries(), std::vector<std::string>{sent.toStdString()});
}

void WhoisClientTest::returnsEveryByte_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<qsizetype>("maxReplySize");
    // Taken from a default client, so the rows follow the default. It must be at least 3145735
    // bytes for the "3 MB" row to pass.
    const auto bound = qsizetype(lookup::WhoisClient{}.maxReplySize);
    QTest::newRow("CR LF lines") << QByteArray("A\r\nB\r\n") << bound;
    // The length is given because the data holds NUL bytes; without it the array would end after
    // two bytes.
    QTest::newRow("bytes above 127 and NUL") << QByteArray("\xc0\xff\x00\x80\n\x00", 6) << bound;
    // A connection closed without any data is an empty reply, not an error.
    QTest::newRow("closed without a reply") << QByteArray() << bound;
    QByteArray large(3 * 1024 * 1024 + 7, '\0');
    // The period 251 is odd, so the pattern does not line up with buffers whose size is a power of
    // two. A lost block of 4096 bytes, for example, shifts what follows by 80 and shows in the
    // comparison.
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i % 251);
    QTest::newRow("3 MB") << large << bound;
    // The bound is inclusive: only a longer reply is refused.
    QTest::newRow("3 MB, exactly the bound") << large << large.size();
}

void WhoisClientTest::returnsEveryByte()
{
    QFETCH(QByteArray, reply);
    QFETCH(qsizetype, maxReplySize);
    const FakeWhoisServer server(replyThenClose(reply.toStdString()));
    auto whois = clientFor(server.port());
    whois.maxReplySize = std::size_t(maxReplySize);

    QCOMPARE(bytes(whois.ask("example.ru")), reply);
}

// The pieces come slower in total than the read limit, but no single silence reaches it.
void WhoisClientTest::reassemblesTrickledReply()
{
    const std::string reply = "% piece 1\r\n% piece 2\r\n% piece 3\r\n% piece 4\r\n";
    // The 44 bytes go out in pieces of 6, which makes 8 pieces with 7 gaps of 25 ms, at least 175
    // ms against a read limit of 150 ms. A limit that did not start anew with each piece would
    // fail here.
    const FakeWhoisServer server(trickle(reply, 6, 25ms));
    auto whois = clientFor(server.port());
    whois.readTimeout = 150ms;

    QCOMPARE(bytes(whois.ask("example.ru")), bytes(reply));
}

void WhoisClientTest::looksUpOnlyNames_data()
{
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<QByteArray>("connectAddress");
    // How many times ask() may call getaddrinfo, exactly.
    QTest::addColumn<int>("lookups");
    QTest::newRow("dotted IPv4 address") << QByteArray("127.0.0.1") << QByteArray() << 0;
    QTest::newRow("host name") << QByteArray("localhost") << QByteArray() << 1;
    QTest::newRow("connect address in place of the name")
        << QByteArray("whois.registro.br") << QByteArray("127.0.0.1") << 0;
}

void WhoisClientTest::looksUpOnlyNames()
{
    QFETCH(QByteArray, host);
    QFETCH(QByteArray, connectAddress);
    QFETCH(int, lookups);
    const FakeWhoisServer server(replyThenClose("ok"));
    auto whois = clientFor(server.port(), host.toStdString());
    whois.connectAddress = connectAddress.toStdString();
    // Earlier tests leave their lookups in the counter, so it is cleared just before the query.
    nameLookups = 0;

    QCOMPARE(whois.ask("example.ru"), std::string("ok"));
    QCOMPARE(nameLookups.load(), lookups);
}

// Nothing listens on the name's first address; the second one answers.
void WhoisClientTest::triesEveryAddressInTurn()
{
    const FakeWhoisServer server(replyThenClose("ok"));
    auto whois = clientFor(server.port(), "two-addresses.invalid");

    QCOMPARE(whois.ask("example.ru"), std::string("ok"));
    // The query arrived once and complete, so the refused first address left nothing behind.
    QCOMPARE(server.queries(), std::vector<std::string>{"example.ru\r\n"});
}

void WhoisClientTest::failsAndCloses_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<QByteArray>("step");
    QTest::addColumn<QByteArray>("reason");
    // True where the error may come only after ShortLimit has run out, false where it must come
    // sooner.
    QTest::addColumn<bool>("waitsForLimit");
    // The reason is taken from strerror, so the test does not depend on the C library's wording.
    QTest::newRow("refused") << Target::RefusingPort << QByteArray("connect to")
                             << QByteArray(std::strerror(ECONNREFUSED)) << false;
    QTest::newRow("refused at the connect address")
        << Target::RefusingConnectAddress << QByteArray("connect to whois.registro.br:")
        << QByteArray(std::strerror(ECONNREFUSED)) << false;
    QTest::newRow("unresolvable name")
        << Target::UnresolvableName << QByteArray("resolve nosuchhost.invalid:43")
        << QByteArray(gai_strerror(EAI_NONAME)) << false;
    QTest::newRow("reset after the whole reply")
        << Target::ResetAfterReply << QByteArray("receive from")
        << QByteArray(std::strerror(ECONNRESET)) << false;
    QTest::newRow("silent server") << Target::SilentServer << QByteArray("receive from")
                                   << QByteArray(std::strerror(ETIMEDOUT)) << true;
    QTest::newRow("full listen queue") << Target::FullListenQueue << QByteArray("connect to")
                                       << QByteArray(std::strerror(ETIMEDOUT)) << true;
    QTest::newRow("slow name lookup") << Target::SlowNameLookup << QByteArray("resolve")
                                      << QByteArray(std::strerror(ETIMEDOUT)) << true;
    QTest::newRow("trickle past the deadline")
        << Target::TricklePastDeadline << QByteArray("receive from")
        << QByteArray(std::strerror(ETIMEDOUT)) << true;
    QTest::newRow("reply past the bound")
        << Target::ReplyPastBound << QByteArray("receive from")
        << QByteArray("the reply is longer than 1000 bytes") << false;
}

// Whatever step fails, the error names it, the server and the reason, and no descriptor stays open.
void WhoisClientTest::failsAndCloses()
{
    QFETCH(Target, target);
    QFETCH(QByteArray, step);
    QFETCH(QByteArray, reason);
    QFETCH(bool, waitsForLimit);
    // Taken before Failing exists. Its scope below ends before the second count, so its own
    // sockets have been released by then and whatever remains was left by the client.
    const int descriptorsBefore = openDescriptors();
    QByteArray message;
    QByteArray server;
    std::chrono::milliseconds elapsed{};
    {
        Failing failing(target);
        server = QByteArray::fromStdString(failing.whois.host + ":" +
                                           std::to_string(failing.whois.port));
        // Started after the setup, so only the query itself is timed.
        QElapsedTimer clock;
        clock.start();
        try {
            failing.whois.ask("example.ru");
            QFAIL("the query returned a reply");
        } catch (const lookup::WhoisError &error) {
            elapsed = std::chrono::milliseconds(clock.elapsed());
            message = error.what();
        }
    }

    QVERIFY2(message.contains(step) && message.contains(server) && message.contains(reason),
             message);
    // Checks both directions: a limit must not fire early, and a failure known at once must not
    // wait for one.
    QCOMPARE(elapsed >= ShortLimit, waitsForLimit);
    // The 2 s of slack allow for a busy machine and still stay below the 3 s of the slow lookup.
    QVERIFY2(elapsed < ShortLimit + 2s, message);
    QCOMPARE(openDescriptors(), descriptorsBefore);
}

void WhoisClientTest::refusesLineBreaksBeforeConnecting_data()
{
    QTest::addColumn<QByteArray>("query");
    // Positions count bytes from 0: "example.ru" fills 0 to 9, so the line feed after it is at 10.
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("line feed") << QByteArray("example.ru\nexample.com")
                               << QByteArray(
                                      "the query holds a line feed (byte 10) at position 10");
    QTest::newRow("carriage return")
        << QByteArray("\rexample.ru")
        << QByteArray("the query holds a carriage return (byte 13) at position 0");
    // The client adds the line end itself, so a query that brings one is refused. The first
    // offending byte is reported, the carriage return at 10 and not the line feed at 11.
    QTest::newRow("a line end of its own")
        << QByteArray("example.ru\r\n")
        << QByteArray("the query holds a carriage return (byte 13) at position 10");
    // The explicit length of 11 keeps the text after the NUL, which would otherwise end the array.
    QTest::newRow("NUL") << QByteArray("exa\0mple.ru", 11)
                         << QByteArray("the query holds a NUL (byte 0) at position 3");
}

// The query the client refuses leaves no trace on the wire: no name lookup, no connection. The
// server serves connections in turn, so the next query's reply comes only after any earlier
// connection would have been recorded.
void WhoisClientTest::refusesLineBreaksBeforeConnecting()
{
    QFETCH(QByteArray, query);
    QFETCH(QByteArray, reason);
    const FakeWhoisServer server(replyThenClose("ok"));
    // A name instead of an address, so that a lookup made before the query is checked would be
    // counted.
    auto whois = clientFor(server.port(), "localhost");
    nameLookups = 0;

    QByteArray message;
    try {
        whois.ask(query.toStdString());
        QFAIL("the query was sent");
    } catch (const lookup::WhoisError &error) {
        message = error.what();
    }

    QCOMPARE(message, "send a query to localhost:" + QByteArray::number(server.port()) +
                          " failed: " + reason);
    QCOMPARE(nameLookups.load(), 0);
    // The same client asks again, so a refused query must not leave it unusable.
    QCOMPARE(whois.ask("example.ru"), std::string("ok"));
    QCOMPARE(server.queries(), std::vector<std::string>{"example.ru\r\n"});
}

// The fixture the connect limit relies on: the kernel neither completes nor refuses the attempt.
void WhoisClientTest::connectAttemptToFullQueueWaits()
{
    const FullBacklogListener fullQueue;
    // If the attempt did complete, the "full listen queue" row would no longer exercise the
    // connect limit.
    QVERIFY(!fullQueue.connectCompletesWithin(ShortLimit));
}

QTEST_GUILESS_MAIN(WhoisClientTest)
#include "tst_whoisclient.moc"
