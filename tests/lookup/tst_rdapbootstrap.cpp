/*
 * Checks how a domain name finds its registry's RDAP base URL and how a typed address becomes
 * A-labels. serviceFor() is tried on a small fixture, where each matching rule can be seen alone,
 * and on the built-in file, with real registries. A name without a service and an address that is
 * no domain name both give an empty optional, so they are compared like other results. Text that
 * is no bootstrap throws RdapError from the constructor.
 */
#include "lookup/domainname.h"
#include "lookup/rdapbootstrap.h"
#include "lookup/rdaperror.h"

#include <QFile>
#include <QTest>

#include <optional>

// Qt's data tables store values through QMetaType, so the type must be declared before a column
// can hold it.
Q_DECLARE_METATYPE(std::optional<std::string>)

namespace {

// Labels at two levels, as RFC 9224 allows, and broken services among them.
std::string twoLevels()
{
    // The macro is a string literal, joined with the file name at compile time.
    QFile file(QStringLiteral(VELM_RDAP_FIXTURES "/two-levels.json"));
    // No row could tell anything without the fixture, so the whole program ends here.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the two-level bootstrap");
    return file.readAll().toStdString();
}

// Gives the rows an empty value of exactly the column's type; std::nullopt is of a type of its
// own, which the table would not accept.
std::optional<std::string> none = std::nullopt;

} // namespace

class TestRdapBootstrap : public QObject {
    Q_OBJECT

private slots:
    void matchesTheLongestLabels_data();
    void matchesTheLongestLabels();
    void builtInFileKnowsTheRegistries_data();
    void builtInFileKnowsTheRegistries();
    void refusesWhatIsNoBootstrap();
    void convertsToALabels_data();
    void convertsToALabels();
};

void TestRdapBootstrap::matchesTheLongestLabels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::optional<std::string>>("base");

    QTest::newRow("one label") << "example.uk"
                               << std::optional<std::string>("https://uk.example/rdap/");
    // Both "uk" and "co.uk" match this name, and the entry with more labels is taken.
    QTest::newRow("two labels win, a slash added")
        << "shop.example.co.uk" << std::optional<std::string>("https://co-uk.example/rdap/");
    QTest::newRow("the entry itself")
        << "co.uk" << std::optional<std::string>("https://co-uk.example/rdap/");
    // The text ends in "co.uk", but its last two labels are "xco" and "uk", so only the "uk" entry
    // applies.
    QTest::newRow("whole labels only")
        << "xco.uk" << std::optional<std::string>("https://uk.example/rdap/");
    QTest::newRow("letter case disregarded")
        << "Shop.Example.CO.uk" << std::optional<std::string>("https://co-uk.example/rdap/");
    // The entry offers only an http base, which is returned with the https scheme.
    QTest::newRow("an http base asked over https")
        << "a.test" << std::optional<std::string>("https://only-http.example/");
    QTest::newRow("an https base preferred")
        << "a.example" << std::optional<std::string>("https://first.example/");
    QTest::newRow("no service") << "example.ru" << none;
    QTest::newRow("a broken service skipped") << "a.broken" << none;
    // "uk" is the first label here, and entries are matched from the end of the name.
    QTest::newRow("a suffix that is no label") << "uk.example.com" << none;
}

void TestRdapBootstrap::matchesTheLongestLabels()
{
    QFETCH(QString, name);
    QFETCH(std::optional<std::string>, base);
    QCOMPARE(lookup::RdapBootstrap(twoLevels()).serviceFor(name.toStdString()), base);
}

void TestRdapBootstrap::builtInFileKnowsTheRegistries_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::optional<std::string>>("base");

    QTest::newRow(".com") << "example.com"
                          << std::optional<std::string>("https://rdap.verisign.com/com/v1/");
    // These expected values follow the registry data built into the program, so a newer file may
    // call for new ones.
    QTest::newRow(".app, whose whois name no longer resolves")
        << "example.app" << std::optional<std::string>("https://pubapi.registry.google/rdap/");
    QTest::newRow(".info, gone from port 43")
        << "example.info"
        << std::optional<std::string>("https://rdap.identitydigital.services/rdap/");
    QTest::newRow("an IDN top-level domain")
        << "xn--fsqu00a.xn--kpry57d"
        << std::optional<std::string>("https://ccrdap.twnic.tw/taiwan/");
    QTest::newRow("an http-only entry")
        << "example.kg" << std::optional<std::string>("https://rdap.cctld.kg/");
    QTest::newRow(".ru has none") << "example.ru" << none;
    // An address is looked up like a name, and no entry matches its last label, "1".
    QTest::newRow("an IPv4 address has none") << "192.0.2.1" << none;
}

void TestRdapBootstrap::builtInFileKnowsTheRegistries()
{
    QFETCH(QString, name);
    QFETCH(std::optional<std::string>, base);
    QCOMPARE(lookup::RdapBootstrap::builtIn().serviceFor(name.toStdString()), base);
}

void TestRdapBootstrap::refusesWhatIsNoBootstrap()
{
    // The first text is not JSON; the second is, but its `services` is an object where a bootstrap
    // has an array.
    QVERIFY_THROWS_EXCEPTION(lookup::RdapError, lookup::RdapBootstrap("<html>"));
    QVERIFY_THROWS_EXCEPTION(lookup::RdapError, lookup::RdapBootstrap(R"({"services": {}})"));
}

void TestRdapBootstrap::convertsToALabels_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<std::optional<std::string>>("name");

    QTest::newRow("ASCII, lower-cased, the root's dot dropped")
        << QByteArray("WWW.Example.COM.") << std::optional<std::string>("www.example.com");
    QTest::newRow("Cyrillic") << QByteArray("пример.москва")
                              << std::optional<std::string>("xn--e1afmkfd.xn--80adxhks");
    // Gives the same A-labels as the row above, so letter case is mapped before the encoding.
    QTest::newRow("Cyrillic capitals mapped")
        << QByteArray("ПРИМЕР.МОСКВА") << std::optional<std::string>("xn--e1afmkfd.xn--80adxhks");
    QTest::newRow("Han, Taiwan's IDN domain")
        << QByteArray("例子.台灣") << std::optional<std::string>("xn--fsqu00a.xn--kpry57d");
    // The older IDNA 2003 turned the sharp s into "ss", which would give strasse.de, a different
    // domain.
    QTest::newRow("sharp s kept, as IDNA 2008 has it")
        << QByteArray("straße.de") << std::optional<std::string>("xn--strae-oqa.de");
    QTest::newRow("an A-label as typed") << QByteArray("xn--e1afmkfd.xn--80adxhks")
                                         << std::optional<std::string>("xn--e1afmkfd.xn--80adxhks");
    QTest::newRow("empty") << QByteArray() << none;
    QTest::newRow("a space") << QByteArray("exa mple.com") << none;
    // The name becomes the last part of an RDAP URL, where a slash or a question mark would change
    // what is asked.
    QTest::newRow("a slash") << QByteArray("../example.com") << none;
    QTest::newRow("a query string") << QByteArray("example.com?x=1") << none;
    QTest::newRow("a whois option") << QByteArray("-T dn example.com") << none;
    // Line ends are refused and not trimmed, so a caller has to strip them first.
    QTest::newRow("CR LF") << QByteArray("example.com\r\n") << none;
    // The length is given because the constructor would otherwise stop at the NUL: 7 letters, the
    // NUL and ".com" make 12 bytes.
    QTest::newRow("a NUL") << QByteArray("example\0.com", 12) << none;
    QTest::newRow("an empty label") << QByteArray("example..com") << none;
    // DNS allows at most 63 bytes in a label, so 64 is the first length refused.
    QTest::newRow("a label of 64") << QByteArray(64, 'a') + ".com" << none;
    QTest::newRow("not UTF-8") << QByteArray("\xef\xf0\xe8\xec\xe5\xf0.com") << none;
    // Well-formed UTF-8, unlike the row above, but with a character that IDNA 2008 doesn't permit.
    QTest::newRow("a disallowed character") << QByteArray("ex\xe2\x98\x83mple.com") << none;
}

void TestRdapBootstrap::convertsToALabels()
{
    QFETCH(QByteArray, address);
    QFETCH(std::optional<std::string>, name);
    // toStdString() copies the full length, so the row with a NUL reaches the function whole.
    QCOMPARE(lookup::domainToALabels(address.toStdString()), name);
}

QTEST_GUILESS_MAIN(TestRdapBootstrap)
#include "tst_rdapbootstrap.moc"
