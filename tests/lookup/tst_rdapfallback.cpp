/*
 * Checks when a failed whois query is put to the registry's RDAP service, with recorders in place
 * of both servers. RdapFallback asks the whois side first; if that exchange fails and the address
 * is a domain name with a known service, its A-labels go into an HTTPS URL and the answer comes
 * back as whois-like text. Most tests use Run, which holds this chain: they set a behaviour, ask,
 * and then read who was asked. The last test puts RdapModule in place of the recorded RDAP side.
 */
#include "lookup/rdaperror.h"
#include "lookup/rdapfallback.h"
#include "lookup/rdapmodule.h"
#include "lookup/registryrdap.h"
#include "lookup/whoisclient.h"

#include <QTest>

#include <stdexcept>
#include <vector>

namespace {

// How the recording whois server answers.
enum class Port43 { Replies, Fails, RefusesTheQuery, FailsOtherwise };

// Records every query and answers as told.
class RecordingWhois : public lookup::Asker {
public:
    // Failing is the default, so a test that sets nothing goes straight to the fallback.
    Port43 behaviour = Port43::Fails;
    std::vector<std::string> asked;

    std::string ask(const std::string &host, const std::string &query) override
    {
        // Recorded before the answer is chosen, so failed queries count as well.
        asked.push_back(host + " " + query);
        switch (behaviour) {
        case Port43::Replies:
            return "Domain Name: " + query + "\r\n";
        case Port43::Fails:
            throw lookup::WhoisError("resolve " + host + ":43 failed: Name or service not known");
        // The same type as an ordinary failure, though nothing was sent. The row that uses it
        // checks that no HTTPS request follows.
        case Port43::RefusesTheQuery:
            throw lookup::WhoisError("send a query to " + host +
                                     ":43 failed: the query holds a line feed (byte 10)");
        // Leads to the throw below the switch, whose std::logic_error stands for a failure that is
        // not a WhoisError.
        case Port43::FailsOtherwise:
            break;
        }
        throw std::logic_error("not a failure of the exchange");
    }
};

// Records every URL; answers each with a domain of the name asked, or fails as told.
class RecordingHttps : public lookup::HttpsGetter {
public:
    bool fails = false;
    std::vector<std::string> asked;

    lookup::HttpsAnswer get(const std::string &url) override
    {
        // Recorded before the failure, so a failed request is counted too.
        asked.push_back(url);
        if (fails)
            throw lookup::RdapError("RDAP query " + url + " failed: certificate has expired");
        // The part after the last slash: a URL ending in /domain/other.app is answered with the
        // domain other.app, so replies to different URLs can be told apart.
        const std::string name = url.substr(url.rfind('/') + 1);
        return {200, R"({"objectClassName": "domain", "ldhName": ")" + name + R"("})", {}};
    }
};

// The order of the members matters: they are built from top to bottom, `rdap` is handed `https`,
// and `asker` is handed `whois` and `rdap`. They keep using these same objects, so a behaviour set
// later still takes effect, and a copied Run would go on using the old one's members.
struct Run {
    RecordingWhois whois;
    RecordingHttps https;
    lookup::RegistryRdap rdap{https};
    lookup::RdapFallback asker{whois, rdap};
};

using Strings = std::vector<std::string>;

} // namespace

// Lets Port43 be a column of a data table. It stands outside the unnamed namespace because the
// macro specialises a Qt template.
Q_DECLARE_METATYPE(Port43)

class TestRdapFallback : public QObject {
    Q_OBJECT

private slots:
    void asksRdapOnlyWherePort43Fails_data();
    void asksRdapOnlyWherePort43Fails();
    void otherFailuresStandAsTheyAre_data();
    void otherFailuresStandAsTheyAre();
    void asksEachUrlOncePerRun();
    void anRdapFailureIsTheQuerys();
    void loadsTheModuleOnlyOnAFallback();
};

void TestRdapFallback::asksRdapOnlyWherePort43Fails_data()
{
    QTest::addColumn<Port43>("port43");
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("reply");
    // The HTTPS requests expected, in order; empty where port 43 has replied.
    QTest::addColumn<QStringList>("urls");

    QTest::newRow("port 43 replies: its reply, no HTTPS")
        << Port43::Replies << QByteArray("example.app")
        << QByteArray("Domain Name: example.app\r\n") << QStringList{};
    // The answer opens with a remark that names the URL asked, which tells it from a port 43
    // reply.
    QTest::newRow("port 43 fails: the registry's RDAP answer")
        << Port43::Fails << QByteArray("example.app")
        << QByteArray("% RDAP https://pubapi.registry.google/rdap/domain/example.app\n"
                      "Domain Name: example.app\n")
        << QStringList{"https://pubapi.registry.google/rdap/domain/example.app"};
    QTest::newRow("a Unicode address asked by its A-labels")
        << Port43::Fails << QByteArray("例子.台灣")
        << QByteArray("% RDAP https://ccrdap.twnic.tw/taiwan/domain/xn--fsqu00a.xn--kpry57d\n"
                      "Domain Name: xn--fsqu00a.xn--kpry57d\n")
        << QStringList{"https://ccrdap.twnic.tw/taiwan/domain/xn--fsqu00a.xn--kpry57d"};
}

void TestRdapFallback::asksRdapOnlyWherePort43Fails()
{
    QFETCH(Port43, port43);
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, urls);
    Run run;
    run.whois.behaviour = port43;
    QCOMPARE(run.asker.ask("whois.nic.google", address.toStdString()), reply.toStdString());
    // The whois server gets the address as typed, in the Unicode row too; only the RDAP URL has
    // the A-labels.
    QCOMPARE(run.whois.asked, Strings{"whois.nic.google " + address.toStdString()});
    Strings expected;
    for (const QString &url : urls)
        expected.push_back(url.toStdString());
    QCOMPARE(run.https.asked, expected);
}

void TestRdapFallback::otherFailuresStandAsTheyAre_data()
{
    QTest::addColumn<Port43>("port43");
    QTest::addColumn<QByteArray>("address");

    QTest::newRow("a domain without a service") << Port43::Fails << QByteArray("example.ru");
    // The spaces and the leading option make this no domain name, although it ends in one that has
    // a service.
    QTest::newRow("no domain name") << Port43::Fails << QByteArray("-T dn example.app");
    QTest::newRow("the query refused before sending")
        << Port43::RefusesTheQuery << QByteArray("example.app\nexample.app");
}

void TestRdapFallback::otherFailuresStandAsTheyAre()
{
    QFETCH(Port43, port43);
    QFETCH(QByteArray, address);
    Run run;
    run.whois.behaviour = port43;
    // The whois error itself must come out, not an RdapError about a service that was never asked.
    QVERIFY_THROWS_EXCEPTION(lookup::WhoisError,
                             run.asker.ask("whois.tcinet.ru", address.toStdString()));
    QCOMPARE(run.https.asked, Strings{});

    // example.app has a service, so here it is only the type of the exception that keeps the
    // fallback from asking it.
    run.whois.behaviour = Port43::FailsOtherwise;
    QVERIFY_THROWS_EXCEPTION(std::logic_error, run.asker.ask("whois.nic.google", "example.app"));
    QCOMPARE(run.https.asked, Strings{});
}

// As several dead servers of a scan-all run would ask one registry.
void TestRdapFallback::asksEachUrlOncePerRun()
{
    Run run;
    const std::string first = run.asker.ask("whois.nic.google", "example.app");
    // Answers are kept by URL, not by whois server or by the text typed: the capitals are lowered
    // on the way to the URL, so the first answer is returned again.
    QCOMPARE(run.asker.ask("whois.identitydigital.services", "EXAMPLE.APP"), first);
    QCOMPARE(run.asker.ask("whois.nic.google", "other.app"),
             "% RDAP https://pubapi.registry.google/rdap/domain/other.app\n"
             "Domain Name: other.app\n");
    QCOMPARE(run.https.asked, (Strings{"https://pubapi.registry.google/rdap/domain/example.app",
                                       "https://pubapi.registry.google/rdap/domain/other.app"}));
    // Port 43 is still tried every time; only the HTTPS requests are saved.
    QCOMPARE(run.whois.asked.size(), 3u);

    // The kept answers belong to one RdapFallback. A new one over the same recorders asks again,
    // which takes the HTTPS requests from two to three.
    lookup::RdapFallback nextRun(run.whois, run.rdap);
    QCOMPARE(nextRun.ask("whois.nic.google", "example.app"), first);
    QCOMPARE(run.https.asked.size(), 3u);
}

void TestRdapFallback::anRdapFailureIsTheQuerys()
{
    Run run;
    run.https.fails = true;
    // Once RDAP has been asked, its error is reported in place of the WhoisError that led to it.
    QVERIFY_THROWS_EXCEPTION(lookup::RdapError, run.asker.ask("whois.nic.google", "example.app"));
}

// Where port 43 replies the module is never loaded, so a missing one is noticed only on a fallback.
void TestRdapFallback::loadsTheModuleOnlyOnAFallback()
{
    RecordingWhois whois;
    whois.behaviour = Port43::Replies;
    // The constructor accepts a path with no file behind it, as loading waits for the first
    // fallback.
    lookup::RdapModule missing("no-such-folder/velmwhois-rdap.so", "VelmWhois/test");
    lookup::RdapFallback asker(whois, missing);
    QCOMPARE(asker.ask("whois.nic.google", "example.app"), "Domain Name: example.app\r\n");
    // The same asker goes on, so the module is first needed now, and the failed load arrives as an
    // RdapError like a failed query.
    whois.behaviour = Port43::Fails;
    QVERIFY_THROWS_EXCEPTION(lookup::RdapError, asker.ask("whois.nic.google", "example.app"));
}

QTEST_GUILESS_MAIN(TestRdapFallback)
#include "tst_rdapfallback.moc"
