// The charset a server's reply lines are shown in when they are not UTF-8.
#include "lookup/displaycharset.h"

#include <QTest>

class DisplayCharsetTest : public QObject {
    Q_OBJECT

private slots:
    void displayCharsetOfServer_data();
    void displayCharsetOfServer();
};

// Each row is named after its server, so a failure shows which one got the wrong charset.
void DisplayCharsetTest::displayCharsetOfServer_data()
{
    QTest::addColumn<QByteArray>("server");
    QTest::addColumn<QByteArray>("charset");
    for (const char *server :
         {"whois.apnic.net", "whois.dns.pt", "whois.fi", "whois.isnic.is", "whois.nic.hu",
          "whois.norid.no", "whois.punktum.dk", "whois.registro.br", "whois.ripe.net"})
        QTest::newRow(server) << QByteArray(server) << QByteArray("ISO-8859-1");
    // These get the fallback, windows-1251: besides real names, a bare address and an empty server
    // name must yield it too.
    for (const char *server : {"whois.kg", "whois.tcinet.ru", "whois.ua", "whois.arin.net",
                               "whois.lacnic.net", "127.0.0.1", ""})
        QTest::newRow(server) << QByteArray(server) << QByteArray("windows-1251");
}

void DisplayCharsetTest::displayCharsetOfServer()
{
    QFETCH(QByteArray, server);
    // The argument is a temporary that dies with this statement, so the returned view must not
    // point into it: the next line still reads it.
    const std::string_view charset = lookup::displayCharset(server.toStdString());
    QTEST(QByteArray(charset.data(), static_cast<qsizetype>(charset.size())), "charset");
}

QTEST_GUILESS_MAIN(DisplayCharsetTest)
#include "tst_displaycharset.moc"
