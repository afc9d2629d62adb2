// The server list as data: the shipped list, and what the build makes of other texts.
#include "lookup/displaycharset.h"
#include "lookup/servertable.h"

#include <QTest>

#include <string>

namespace {

QByteArray bytes(std::string_view text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// The shipped list's text with `line` put in before the line of `before`.
std::string shippedWith(const std::string &line, const std::string &before)
{
    std::string text(lookup::serverListText);
    text.insert(text.find("\n" + before + " ") + 1, line + "\n");
    return text;
}

} // namespace

class ServerTableTest : public QObject {
    Q_OBJECT

private slots:
    void shippedList();
    void addingOneServerIsOneLine();
    void malformedListIsRefused_data();
    void malformedListIsRefused();
};

void ServerTableTest::shippedList()
{
    QCOMPARE(lookup::servers.size(), std::size_t(84));
    QCOMPARE(bytes(lookup::servers[74].host), QByteArray("whois.tcinet.ru"));
    QCOMPARE(bytes(lookup::selectedAtStart(lookup::servers)), QByteArray("whois.tcinet.ru"));
    // The package's texts are counted by the build from the same file.
    QCOMPARE(lookup::servers.size(), std::size_t(VELM_PACKAGE_SERVER_COUNT));
    for (const lookup::Server &server : lookup::servers)
        QCOMPARE(bytes(lookup::displayCharset(server.host)), bytes(server.charset));
}

// A server put in at its place before the selected one moves the selected one down, and neither
// changes which server is selected nor any other server's charset.
void ServerTableTest::addingOneServerIsOneLine()
{
    const std::string text = shippedWith("whois.nic.ly ISO-8859-1", "whois.nic.md");

    const std::vector<lookup::Server> added = lookup::parseServerList(text);

    QCOMPARE(added.size(), lookup::servers.size() + 1);
    QCOMPARE(bytes(lookup::selectedAtStart(added)), QByteArray("whois.tcinet.ru"));
    QCOMPARE(bytes(added[75].host), QByteArray("whois.tcinet.ru"));
    for (const lookup::Server &server : lookup::servers) {
        const auto found = std::ranges::find(added, server.host, &lookup::Server::host);
        QVERIFY2(found != added.end(), bytes(server.host).constData());
        QCOMPARE(bytes(found->charset), bytes(server.charset));
        QCOMPARE(found->selectedAtStart, server.selectedAtStart);
    }
}

void ServerTableTest::malformedListIsRefused_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("none selected") << QByteArray("whois.a windows-1251\nwhois.b ISO-8859-1\n");
    QTest::newRow("two selected") << QByteArray(
        "whois.a windows-1251 selected\nwhois.b ISO-8859-1 selected\n");
    QTest::newRow("out of order") << QByteArray(
        "whois.b windows-1251 selected\nwhois.a ISO-8859-1\n");
    QTest::newRow("a hyphen counts for nothing")
        << QByteArray("whois.a-c windows-1251 selected\nwhois.ab ISO-8859-1\n");
    QTest::newRow("a host name alone") << QByteArray("whois.a\n");
    QTest::newRow("another mark") << QByteArray("whois.a windows-1251 default\n");
}

void ServerTableTest::malformedListIsRefused()
{
    QFETCH(QByteArray, text);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, lookup::parseServerList(text.toStdString()));
}

QTEST_GUILESS_MAIN(ServerTableTest)
#include "tst_servertable.moc"
