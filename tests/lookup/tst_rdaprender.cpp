/*
 * Passes registry answers to lookup::renderRdap and checks the text that comes back, so the tables
 * pin the wording and order of the output. Calls go through rendered(), which fixes the asked URL
 * and lets any exception reach the test. Bodies come from fixture files, raw string literals or
 * generated text. The four tables cover domains rendered as lines, HTTP statuses turned into
 * answers, bodies that must raise RdapError, and oddly typed or oversized JSON that must still
 * give plain lines.
 */
#include "lookup/rdaperror.h"
#include "lookup/rdaprender.h"

#include <QFile>
#include <QStringList>
#include <QTest>

namespace {

// The renderer repeats this URL in its first line, so each expected text starts with it. It need
// not match the name in the body: the thin registry row renders EXAMPLE.COM under it.
constexpr char AskedUrl[] = "https://rdap.example/domain/example.app";

std::string fixture(const char *name)
{
    // VELM_RDAP_FIXTURES has to be a string literal defined by the build, because it is joined to
    // "/" by literal concatenation.
    QFile file(QStringLiteral(VELM_RDAP_FIXTURES "/") + QLatin1String(name));
    // Aborts the whole run, since an empty body returned from here would look like a failure of
    // the renderer.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the fixture %s", name);
    return file.readAll().toStdString();
}

// Splits rendered text for comparison: "a\nb\n" gives a and b, and empty text gives an empty list.
QStringList linesOf(const std::string &text)
{
    QStringList lines = QString::fromStdString(text).split(QLatin1Char('\n'));
    // Drops only the empty piece after the final line break. A second blank line at the end stays
    // in the list and shows up as a difference, but a missing final line break does not.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// An empty retryAfter stands for an answer that names no wait.
std::string rendered(long status, std::string body, std::string retryAfter = {})
{
    return lookup::renderRdap(AskedUrl, {status, std::move(body), std::move(retryAfter)});
}

// What a view could not show as sent: invalid UTF-8, a control character cutting a line.
bool isShowable(const std::string &text)
{
    // The line feed is the one control character allowed, as it separates lines; a tab or carriage
    // return fails. Without the cast, bytes from 0x80 up would be negative where char is signed,
    // and a valid "ó" would be refused as a control character.
    for (const char c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f)
            return false;
    // Decoding replaces invalid UTF-8 with U+FFFD, so encoding it again gives other bytes. The
    // text survives the round trip only if it was valid.
    return QString::fromStdString(text).toStdString() == text;
}

// Builds balanced, valid JSON, so depth is the only thing unusual about it: nested(2) is
// {"ldhName":[[]]}. The outer object adds one level to the given depth.
std::string nested(int depth)
{
    return "{\"ldhName\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

} // namespace

// Qt Test runs the private slots and takes the one ending in _data as the table for the slot it is
// named after, so both names must change together.
class TestRdapRender : public QObject {
    Q_OBJECT

private slots:
    void rendersAsWhoisLines_data();
    void rendersAsWhoisLines();
    void httpStatusesAreAnswers_data();
    void httpStatusesAreAnswers();
    void refusesWhatIsNotRdap_data();
    void refusesWhatIsNotRdap();
    void showsHostileAnswersAsText_data();
    void showsHostileAnswersAsText();
};

// Each row lists the complete output, so a line that is added, lost or moved fails the row.
void TestRdapRender::rendersAsWhoisLines_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("expected");
    const QString first = QStringLiteral("% RDAP ") + QLatin1String(AskedUrl);

    // The DS line is key tag, algorithm, digest type and digest; the key line is flags, protocol,
    // algorithm and public key. A bare "%" sets the remarks apart from the domain's own lines.
    QTest::newRow("RFC 9083's domain: IDN, contact, name servers, DNSSEC, remarks")
        << QString::fromStdString(fixture("rfc9083-domain.json"))
        << QStringList{first,
                       "Domain Name: xn--fo-5ja.example",
                       "Internationalized Domain Name: fóo.example",
                       "Registry Domain ID: XXXX",
                       "Updated Date: 1991-12-31T23:59:59Z",
                       "Creation Date: 1990-12-31T23:59:59Z",
                       "Registry Expiry Date: 2016-12-31T23:59:59Z",
                       "Domain Status: locked",
                       "Domain Status: transfer prohibited",
                       "Registry Registrant ID: XXXX",
                       "Registrant Name: Joe User",
                       "Registrant Organization: Example",
                       "Registrant Street: 4321 Rue Somewhere, Suite 1234",
                       "Registrant City: Quebec",
                       "Registrant State/Province: QC",
                       "Registrant Postal Code: G1V 2M2",
                       "Registrant Country: Canada",
                       "Registrant Phone: +1-555-555-1234;ext=102",
                       "Registrant Fax: +1-555-555-4321",
                       "Registrant Email: joe.user@example.com",
                       "Name Server: ns1.example.com",
                       "Name Server: ns2.example.com",
                       "DNSSEC: signedDelegation",
                       "DNSSEC DS Data: 12345 3 1 49FD46E6C4B45C55D4AC",
                       "DNSSEC Key Data: 257 3 8 AwEAAa6eDzronzjEDbT",
                       "%",
                       "% She sells sea shells down by the sea shore.",
                       "% Originally written by Terry Sullivan."};
    // Statuses here become EPP codes with a link, while "locked" in the row above stands alone.
    // Some expected lines are written as two adjacent literals, which form one list item; a comma
    // between them would make two.
    QTest::newRow("thin registry: registrar, abuse contact, EPP codes, the registrar's link")
        << QString::fromStdString(fixture("thin-registry.json"))
        << QStringList{
               first,
               "Domain Name: EXAMPLE.COM",
               "Registry Domain ID: 2336799_DOMAIN_COM-VRSN",
               "Updated Date: 2025-08-14T07:01:39Z",
               "Creation Date: 1995-08-14T04:00:00Z",
               "Registry Expiry Date: 2026-08-13T04:00:00Z",
               "Registrar: RESERVED-Internet Assigned Numbers Authority",
               "Registrar IANA ID: 376",
               "Registrar Abuse Contact Email: abuse@registrar.example",
               "Registrar Abuse Contact Phone: +1.3103015800",
               "Domain Status: clientDeleteProhibited https://icann.org/epp#clientDeleteProhibited",
               "Domain Status: clientTransferProhibited "
               "https://icann.org/epp#clientTransferProhibited",
               "Domain Status: clientUpdateProhibited https://icann.org/epp#clientUpdateProhibited",
               "Domain Status: ok https://icann.org/epp#ok",
               "Name Server: A.IANA-SERVERS.NET",
               "Name Server: B.IANA-SERVERS.NET",
               "DNSSEC: signedDelegation",
               "DNSSEC DS Data: 370 13 2 "
               "BE74359954660069D5C63D200C39F5603827D7DD02B56F120EE9F3A86764247C",
               ">>> Last update of RDAP database: 2026-01-31T10:00:00Z <<<",
               "% Related: https://rdap.registrar.example/domain/EXAMPLE.COM",
               "%",
               "% Terms of Use",
               "% Service subject to Terms of Use.",
               "% https://www.verisign.com/domain-names/registration-data-access-protocol/"
               "terms-service/index.xhtml",
               "%",
               "% Status Codes",
               "% For more information on domain status codes, please visit https://icann.org/epp"};
    // A redacted field that still has a value keeps it in front of the mark, as the email line
    // shows, and one without a value shows the mark alone. Text that merely says it is redacted,
    // as in Tech Name, gets no mark.
    QTest::newRow("redacted contact fields marked, a removed one shown as redacted")
        << QString::fromStdString(fixture("redacted.json"))
        << QStringList{first,
                       "Domain Name: example.app",
                       "Registry Domain ID: 2AB5C-APP",
                       "Registry Registrant ID: [REDACTED]",
                       "Registrant Name: [REDACTED]",
                       "Registrant State/Province: ON",
                       "Registrant Country: CA",
                       "Registrant Email: https://registrar.example/contact?domain=example.app "
                       "[REDACTED]",
                       "Tech Name: REDACTED FOR PRIVACY",
                       "Tech Phone: [REDACTED]"};
    // Properties without a usable value are skipped. The organization keeps "Example" and 5 but
    // drops the nested array and the empty string. The address value 12 is unusable, so its label
    // is printed with the line break turned into a space, and the phone loses its "tel:" prefix.
    QTest::newRow("jCard with missing members and wrong types")
        << R"({"ldhName": "example.app", "entities": [{"roles": ["administrative"],
               "vcardArray": ["vcard", [["fn", {}], ["adr", {}, "text"], ["email"], "junk", 7,
                 ["org", {}, "text", ["Example", ["nested"], 5, ""]],
                 ["adr", {"label": "1 Main St\nSpringfield"}, "text", 12],
                 ["tel", {"type": 5}, "uri", "tel:+1.5550100"]]]}]})"
        << QStringList{first, "Domain Name: example.app", "Admin Organization: Example, 5",
                       "Admin Street: 1 Main St Springfield", "Admin Phone: +1.5550100"};
    // A name server is listed by its ldhName, or by its unicodeName if that is all it has. A
    // number in place of a name is printed as text.
    QTest::newRow("Unicode names of the domain and its name servers")
        << R"({"ldhName": "xn--e1afmkfd.xn--80adxhks", "unicodeName": "пример.москва",
               "nameservers": [{"ldhName": "ns1.xn--e1afmkfd.xn--80adxhks"},
                               {"unicodeName": "ns2.пример.москва"}, {"ldhName": 5}]})"
        << QStringList{first,
                       "Domain Name: xn--e1afmkfd.xn--80adxhks",
                       "Internationalized Domain Name: пример.москва",
                       "Name Server: ns1.xn--e1afmkfd.xn--80adxhks",
                       "Name Server: ns2.пример.москва",
                       "Name Server: 5"};
    // An explicit false gives a line, whereas the two rows above have no secureDNS member and
    // expect no DNSSEC line.
    QTest::newRow("unsigned delegation")
        << R"({"ldhName": "example.app",
               "secureDNS": {"delegationSigned": false}})"
        << QStringList{first, "Domain Name: example.app", "DNSSEC: unsigned"};
}

void TestRdapRender::rendersAsWhoisLines()
{
    QFETCH(QString, body);
    QFETCH(QStringList, expected);
    // The body passes through QString, which would alter invalid UTF-8; such bodies belong in the
    // tables with QByteArray columns.
    QCOMPARE(linesOf(rendered(200, body.toStdString())), expected);
}

// The expected column omits the first line and the final line break, which the test adds.
void TestRdapRender::httpStatusesAreAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("retryAfter");
    QTest::addColumn<QString>("expected");

    // The body is HTML, yet this is an answer and not an error; a 503 with an HTML page raises
    // RdapError.
    QTest::newRow("404, whatever its body")
        << 404 << "<html>Not here</html>"
        << ""
        << "% The registry holds no domain of this name (HTTP 404 Not Found).";
    QTest::newRow("429 with a wait in seconds")
        << 429 << ""
        << "120"
        << "% The registry takes no more queries for now; it asks to wait 120 seconds (HTTP 429 "
           "Too Many Requests).";
    // Only a plain number gets the word "seconds"; a date is repeated as received.
    QTest::newRow("429 with a date")
        << 429 << ""
        << "Wed, 21 Oct 2026 07:28:00 GMT"
        << "% The registry takes no more queries for now; it asks to wait Wed, 21 Oct 2026 "
           "07:28:00 GMT (HTTP 429 Too Many Requests).";
    QTest::newRow("429 without a wait")
        << 429 << ""
        << ""
        << "% The registry takes no more queries for now and names no wait (HTTP 429 Too Many "
           "Requests).";
    // The title goes on the status line, and each element of the description gets a line of its
    // own.
    QTest::newRow("another status: its error body")
        << 400
        << R"({"errorCode": 400, "title": "Bad Request", "description": ["The name is malformed.",
               "Ask for a domain name."]})"
        << ""
        << "% The registry answered HTTP 400: Bad Request\n% The name is malformed.\n% Ask for a "
           "domain name.";
}

void TestRdapRender::httpStatusesAreAnswers()
{
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(QString, retryAfter);
    QFETCH(QString, expected);
    // Compares the raw text instead of linesOf(), so the final line break is checked too.
    QCOMPARE(rendered(status, body.toStdString(), retryAfter.toStdString()),
             "% RDAP " + std::string(AskedUrl) + "\n" + expected.toStdString() + "\n");
}

void TestRdapRender::refusesWhatIsNotRdap_data()
{
    QTest::addColumn<int>("status");
    // Bytes, not QString: the conversion would replace the invalid UTF-8 below with valid
    // characters and defeat that row.
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("HTML") << 200 << QByteArray("<html><body>Whois</body></html>");
    QTest::newRow("empty") << 200 << QByteArray();
    // Valid JSON, but the top level must be an object.
    QTest::newRow("an array") << 200 << QByteArray("[{\"ldhName\": \"example.app\"}]");
    QTest::newRow("a string") << 200 << QByteArray("\"example.app\"");
    QTest::newRow("cut short") << 200 << QByteArray("{\"ldhName\": \"exam");
    QTest::newRow("invalid UTF-8") << 200 << QByteArray("{\"ldhName\": \"ex\xff\xfe\"}");
    QTest::newRow("a lone surrogate") << 200 << QByteArray("{\"ldhName\": \"\\ud800\"}");
    // Refused for its depth alone. Together with the accepted nested(60) below, it brackets the
    // bound.
    QTest::newRow("nested 100000 deep") << 200 << QByteArray::fromStdString(nested(100000));
    QTest::newRow("an error status with an HTML page")
        << 503 << QByteArray("<html>Service Unavailable</html>");
}

void TestRdapRender::refusesWhatIsNotRdap()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    // Fails if nothing is thrown, and also if the exception is of another type.
    QVERIFY_THROWS_EXCEPTION(lookup::RdapError, rendered(status, body.toStdString()));
}

void TestRdapRender::showsHostileAnswersAsText_data()
{
    QTest::addColumn<QByteArray>("body");
    // The count includes the first line with the URL.
    QTest::addColumn<int>("lines");

    QTest::newRow("every member of the wrong type")
        << QByteArray(R"({"ldhName": 1, "handle": [], "events": {}, "status": "active",
              "entities": [1, "x", null, {"roles": "registrar"}], "nameservers": {"a": 1},
              "secureDNS": [], "notices": [1, {"title": 2, "description": "x", "links": 3}],
              "redacted": {}, "links": [[]], "remarks": null})")
        << 4;
    // In a raw literal these stay JSON escapes, so the body parses and the controls appear only in
    // the decoded value. Two lines means the decoded line feed starts no third one.
    QTest::newRow("line breaks and controls inside values")
        << QByteArray(R"({"ldhName": "exa\nmple\r.app\u0000\u001b[2J\u007f"})") << 2;
    // 8 << 20 is 8388608 characters, which must come out as one unwrapped line.
    QTest::newRow("a string of 8 MiB")
        << QByteArray::fromStdString("{\"ldhName\": \"" + std::string(8 << 20, 'a') + "\"}") << 2;
    // An array as the name gives no Domain Name line, so only the first line is left.
    QTest::newRow("nested 60 deep, inside the bound") << QByteArray::fromStdString(nested(60)) << 1;
}

void TestRdapRender::showsHostileAnswersAsText()
{
    QFETCH(QByteArray, body);
    QFETCH(int, lines);
    const std::string text = rendered(200, body.toStdString());
    QVERIFY(isShowable(text));
    QCOMPARE(linesOf(text).size(), lines);
}

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestRdapRender)
#include "tst_rdaprender.moc"
