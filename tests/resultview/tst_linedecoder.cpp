/*
 * Checks the text LineDecoder makes of a reply line's raw bytes: UTF-8 where the bytes are valid,
 * windows-1251 otherwise, with control characters turned into visible pictures. Each test runs
 * once per row of its _data() table, and hands bytes over with their length, so a NUL does not end
 * the line.
 */
#include "resultview/linedecoder.h"

#include <QTest>

class LineDecoderTest : public QObject {
    Q_OBJECT
private slots:
    void decodesForDisplay_data();
    void decodesForDisplay();
    void picturesInLongLines_data();
    void picturesInLongLines();
};

void LineDecoderTest::decodesForDisplay_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("shown");

    QTest::newRow("ascii") << QByteArray("nserver: ns1.example.ru.") << "nserver: ns1.example.ru.";
    QTest::newRow("utf-8") << QByteArray("\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82")
                           << "Привет";
    QTest::newRow("windows-1251") << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2") << "Привет";
    // One bad byte changes the whole line: D0 9F alone is "П" in UTF-8, but the D0 after it lacks
    // its second byte, so all three are read as windows-1251.
    QTest::newRow("broken utf-8 as 1251") << QByteArray("\xd0\x9f\xd0") << "РџР";
    QTest::newRow("trailing CR hidden") << QByteArray("abc\r") << "abc";
    QTest::newRow("CR inside shown") << QByteArray("a\rb") << "a\u240db";
    QTest::newRow("NUL shown") << QByteArray("a\0b", 3) << "a\u2400b";
    // The literal is split because "\xa8b" would be read as one hex escape.
    QTest::newRow("line separator shown") << QByteArray("a\xe2\x80\xa8"
                                                        "b")
                                          << "a\u2424b";
    QTest::newRow("NUL in 1251 line") << QByteArray("\xcf\0", 2) << "П\u2400";
}

void LineDecoderTest::decodesForDisplay()
{
    QFETCH(QByteArray, line);
    LineDecoder decoder;
    // Each line is decoded on its own, whatever its neighbours are.
    const QByteArray lines[] = {"\xcf", line, "\xd0\x9f"};
    QStringList shown;
    // The same decoder takes all three lines, so a charset carried over from one to the next would
    // spoil the "П" expected on either side.
    for (qsizetype i = 0; i < 3; ++i) {
        QString text;
        decoder.appendShown(text, i, std::string_view(lines[i].data(), lines[i].size()));
        shown << text;
    }
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown.at(0), QStringLiteral("П"));
    QTEST(shown.at(1), "shown");
    QCOMPARE(shown.at(2), QStringLiteral("П"));
}

void LineDecoderTest::picturesInLongLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("shown");

    // Here the CR is byte 3, within the first eight bytes; the LF and ESC below are byte 8, the
    // first after them.
    QTest::newRow("CR in the first word") << QByteArray("abc\rdefghijk") << "abc\u240ddefghijk";
    QTest::newRow("NUL in the last word")
        << QByteArray("abcdefghijk\0", 12) << QString("abcdefghijk\u2400");
    QTest::newRow("LF between words")
        << QByteArray("abcdefgh\nijklmnop") << "abcdefgh\u240aijklmnop";
    QTest::newRow("ESC in the middle word")
        << QByteArray("abcdefgh\x1bijklmnopq") << "abcdefgh\u241bijklmnopq";
    QTest::newRow("plain, nine bytes") << QByteArray("abcdefghi") << "abcdefghi";
}

void LineDecoderTest::picturesInLongLines()
{
    QFETCH(QByteArray, line);
    LineDecoder decoder;
    QString shown;
    decoder.appendShown(shown, 0, std::string_view(line.data(), line.size()));
    QTEST(shown, "shown");
}

QTEST_APPLESS_MAIN(LineDecoderTest)
#include "tst_linedecoder.moc"
