/*
 * Checks that LineStore gives back the bytes it was given, whatever their charset, and ends each
 * line with CR LF in its listing. Every row of the table has at least one line, which the look at
 * the last line's text relies on.
 */
#include "resultview/linestore.h"

#include <QTest>

namespace {

using Lines = std::vector<std::string>;

// Copies by length, so lines with a NUL inside are compared to their end.
QByteArray bytes(std::string_view s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

} // namespace

class LineStoreTest : public QObject {
    Q_OBJECT
private slots:
    void keepsBytes_data();
    void keepsBytes();
};

void LineStoreTest::keepsBytes_data()
{
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<QByteArray>("listing");

    QTest::newRow("ascii") << Lines{"domain: example.ru", "state: REGISTERED"}
                           << QByteArray("domain: example.ru\r\nstate: REGISTERED\r\n");
    QTest::newRow("empty line") << Lines{""} << QByteArray("\r\n");
    QTest::newRow("empty lines around") << Lines{"", "x", ""} << QByteArray("\r\nx\r\n\r\n");
    // The line's own CR stays before the CR LF the listing adds, hence two CRs in a row.
    QTest::newRow("trailing CR kept") << Lines{"a\r", "b"} << QByteArray("a\r\r\nb\r\n");
    QTest::newRow("bytes above 127") << Lines{"\xcf\xf0\xe8\xe2\xe5\xf2", "\xd0\x9f\xff"}
                                     << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2\r\n\xd0\x9f\xff\r\n");
    QTest::newRow("NUL inside") << Lines{std::string("a\0b", 3)} << QByteArray("a\0b\r\n", 5);
}

void LineStoreTest::keepsBytes()
{
    QFETCH(Lines, lines);
    LineStore store;
    for (const std::string &line : lines)
        store.append(line);
    QTEST(store.listing(store.count()), "listing");
    QCOMPARE(store.count(), qsizetype(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i)
        QCOMPARE(bytes(store.bytes(qsizetype(i))), bytes(lines[i]));
    // The shown text is asked for up to the last line's end. It must split at LF into as many
    // parts as there are lines; a single empty line still gives one part.
    const qsizetype last = store.count() - 1;
    const QString shown = store.shownText(0, 0, store.count(), store.shown(last).size());
    QCOMPARE(shown.split(QLatin1Char('\n')).size(), qsizetype(lines.size()));
}

QTEST_APPLESS_MAIN(LineStoreTest)
#include "tst_linestore.moc"
