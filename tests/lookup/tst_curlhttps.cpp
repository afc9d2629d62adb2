/*
 * Sends real HTTPS requests to a test server named rdap.test and compares the status, body, wait
 * and error text with what is expected. Requests go through client(), which builds a fresh object
 * with short limits, and mostly through url(), whose first path segment picks how the server
 * behaves. The run is skipped unless the environment names a proxy log, and the proxy variables
 * are removed after each test, so that no test inherits another's proxy. The last test joins a
 * dead whois server, the fallback and the RDAP module into one lookup.
 */
#include "buildinfo/buildinfo.h"
#include "lookup/curlhttps.h"
#include "lookup/rdaperror.h"
#include "lookup/rdapfallback.h"
#include "lookup/rdapmodule.h"
#include "lookup/registryrdap.h"
#include "lookup/whoisclient.h"
#include "tests/support/fullbackloglistener.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <cstdlib>

using namespace std::chrono_literals;

namespace {

// Two tests look for this exact text in what the server sends back, so the client and the module
// must both be given this same string.
const std::string UserAgent = std::string("VelmWhois/") + buildinfo::version;

// `kind` picks the server's behaviour: url("limited") asks rdap.test for the path
// /limited/domain/example.app.
std::string url(const std::string &kind, const std::string &host = "rdap.test")
{
    return "https://" + host + "/" + kind + "/domain/example.app";
}

// The failure table depends on these limits: 1s appears there as "1000 ms" and 1024 * 1024 as
// "1048576 bytes", so a change here needs one there too.
lookup::CurlHttps client()
{
    lookup::CurlHttps https(UserAgent);
    https.silenceTimeout = 1s;
    https.connectTimeout = 500ms;
    https.maxBodySize = 1024 * 1024;
    return https;
}

// Reads the whole log anew on each call. A log that can't be opened counts as empty.
QByteArray proxyLog()
{
    QFile log(qEnvironmentVariable("VELM_RDAP_PROXY_LOG"));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

// A whois server whose name no longer resolves.
class DeadWhois : public lookup::Asker {
public:
    // Throws WhoisError, the type on which RdapFallback turns to RDAP; the query itself is not
    // looked at.
    std::string ask(const std::string &host, const std::string &) override
    {
        throw lookup::WhoisError("resolve " + host + ":43 failed: Name or service not known");
    }
};

} // namespace

// Runs inside with_test_authority.sh, which gives the server, the names and the trusted authority.
class TestCurlHttps : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void asksAsAnRdapClient();
    void httpStatusesAreAnswers_data();
    void httpStatusesAreAnswers();
    void failuresOfTheExchangeThrow_data();
    void failuresOfTheExchangeThrow();
    void aConnectionNeverTakenGivesUpInTime();
    void aBodyThatIsNotRdapFails();
    void honoursTheProxyVariables();
    void theModuleAnswersForADeadWhoisServer();
};

void TestCurlHttps::initTestCase()
{
    // A skip here leaves out every test function, so a run by hand ends in a skip and not in a row
    // of connection failures.
    if (qEnvironmentVariableIsEmpty("VELM_RDAP_PROXY_LOG"))
        QSKIP("runs only inside with_test_authority.sh");
}

// Qt calls this after each test function and data row, even when a failed check returned early.
// honoursTheProxyVariables relies on it, as it sets both variables and doesn't unset them.
void TestCurlHttps::cleanup()
{
    ::unsetenv("https_proxy");
    ::unsetenv("no_proxy");
}

void TestCurlHttps::asksAsAnRdapClient()
{
    const auto answer = client().get(url("rdap"));
    QCOMPARE(answer.status, 200);
    // The quotes are part of the search, so the whole value must match and not just a piece of a
    // longer one.
    QVERIFY2(answer.body.find("\"" + UserAgent + "\"") != std::string::npos, answer.body.c_str());
    QVERIFY2(answer.body.find("\"application/rdap+json\"") != std::string::npos,
             answer.body.c_str());
}

void TestCurlHttps::httpStatusesAreAnswers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("retryAfter");

    QTest::newRow("no such domain") << "missing" << 404 << "";
    QTest::newRow("too many requests, with the wait") << "limited" << 429 << "120";
    QTest::newRow("another status") << "refused" << 403 << "";
    // The status is that of the last answer: the redirect's own status is not reported.
    QTest::newRow("a redirect within https followed") << "hop" << 200 << "";
}

void TestCurlHttps::httpStatusesAreAnswers()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QString, retryAfter);
    // A 404 or 429 must come back as an answer; an RdapError thrown here would fail the row.
    const auto answer = client().get(url(kind.toStdString()));
    QCOMPARE(answer.status, status);
    QCOMPARE(answer.retryAfter, retryAfter.toStdString());
}

void TestCurlHttps::failuresOfTheExchangeThrow_data()
{
    QTest::addColumn<QString>("address");
    // A fragment that the error text must contain. Some, such as "Failed to connect", are
    // libcurl's own wording and can change with the library.
    QTest::addColumn<QString>("reason");

    QTest::newRow("a certificate of an untrusted authority")
        << "https://rdap.test:8443/rdap/domain/example.app"
        << "certificate";
    QTest::newRow("a redirect to plain http")
        << QString::fromStdString(url("to-http")) << "Protocol \"http\" not supported";
    QTest::newRow("a redirect loop") << QString::fromStdString(url("loop")) << "redirects";
    QTest::newRow("a body stalling past the silence")
        << QString::fromStdString(url("stall")) << "no data for 1000 ms";
    QTest::newRow("a body past the bound")
        << QString::fromStdString(url("huge")) << "longer than 1048576 bytes";
    QTest::newRow("a declared length past the bound")
        << QString::fromStdString(url("huge-declared")) << "longer than 1048576 bytes";
    QTest::newRow("a refused connection") << "https://rdap.test:9/rdap/domain/example.app"
                                          << "Failed to connect";
    QTest::newRow("plain http asked") << "http://rdap.test/rdap/domain/example.app"
                                      << "Protocol \"http\" not supported";
}

void TestCurlHttps::failuresOfTheExchangeThrow()
{
    QFETCH(QString, address);
    QFETCH(QString, reason);
    QElapsedTimer timer;
    timer.start();
    try {
        client().get(address.toStdString());
        // Ends the row, so the time check below is reached only after an RdapError was caught.
        QFAIL("no failure");
    } catch (const lookup::RdapError &e) {
        QVERIFY2(QString(e.what()).contains(reason), e.what());
        // In the redirect rows too, the text must name the address first asked.
        QVERIFY2(QString(e.what()).contains(address), e.what());
    }
    // Leaves room for the one second of silence in the stalling row, yet catches a client that
    // goes on waiting.
    QVERIFY(timer.elapsed() < 4000);
}

void TestCurlHttps::aConnectionNeverTakenGivesUpInTime()
{
    // Has to outlive the request: the connection must stay pending until connectTimeout ends it.
    const testsupport::FullBacklogListener fullQueue;
    const std::string address =
        "https://127.0.0.1:" + std::to_string(fullQueue.port()) + "/rdap/domain/example.app";
    QElapsedTimer timer;
    timer.start();
    QVERIFY_THROWS_EXCEPTION(lookup::RdapError, client().get(address));
    // With a connectTimeout of 500 ms, the lower bound shows that the client really waited and was
    // not refused at once; the upper one shows that the limit was kept.
    QVERIFY(timer.elapsed() >= 450 && timer.elapsed() < 3000);
}

void TestCurlHttps::aBodyThatIsNotRdapFails()
{
    // Kept in a variable because the registry object goes on using this client when answer() is
    // called.
    auto https = client();
    lookup::RegistryRdap registry(https);
    QVERIFY_THROWS_EXCEPTION(lookup::RdapError, registry.answer(url("html")));
}

void TestCurlHttps::honoursTheProxyVariables()
{
    // The log may hold earlier entries, so the checks compare against this snapshot plus exactly
    // one line.
    const QByteArray before = proxyLog();
    ::setenv("https_proxy", "http://127.0.0.1:3128", 1);
    QCOMPARE(client().get(url("rdap")).status, 200);
    QCOMPARE(proxyLog(), before + "rdap.test:443\n");

    ::setenv("no_proxy", "rdap.test", 1);
    // The host is now exempt while https_proxy is still set, so the request goes direct and the
    // log doesn't grow.
    QCOMPARE(client().get(url("rdap")).status, 200);
    QCOMPARE(proxyLog(), before + "rdap.test:443\n");
}

void TestCurlHttps::theModuleAnswersForADeadWhoisServer()
{
    DeadWhois whois;
    lookup::RdapModule module(VELM_RDAP_MODULE, UserAgent);
    lookup::RdapFallback asker(whois, module);
    // The text shows the path taken: the URL built from the registry's base for .app, the domain,
    // then a remark with the User-Agent and media type that the server was sent.
    QCOMPARE(asker.ask("whois.nic.google", "example.app"),
             "% RDAP https://pubapi.registry.google/rdap/domain/example.app\n"
             "Domain Name: example.app\n%\n% " +
                 UserAgent + "\n% application/rdap+json\n");
}

QTEST_GUILESS_MAIN(TestCurlHttps)
#include "tst_curlhttps.moc"
