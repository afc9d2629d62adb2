/*
 * Fills the data table of any test that fetches "reply", with "lines" and "first" as the expected
 * results. The rows fix the cutting rule: only a line feed ends a line, a carriage return stays in
 * it, and a final line feed opens no further line.
 */
#pragma once

#include <QByteArrayList>
#include <QTest>

// The replies every run and the line cutter are tried with, their reply lines and their first
// reply line: a _data() table.
inline void replyShapes()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QByteArray>("first");
    QTest::newRow("CR LF line ends")
        << QByteArray("A\r\nB\r\n") << QByteArrayList{"A\r", "B\r"} << QByteArray("A\r");
    QTest::newRow("no final line feed")
        << QByteArray("A\nB") << QByteArrayList{"A", "B"} << QByteArray("A");
    QTest::newRow("no line feed") << QByteArray("whole\rreply") << QByteArrayList{"whole\rreply"}
                                  << QByteArray("whole\rreply");
    QTest::newRow("leading line feed")
        << QByteArray("\nA") << QByteArrayList{"", "A"} << QByteArray("");
    QTest::newRow("two line feeds")
        << QByteArray("\n\n") << QByteArrayList{"", ""} << QByteArray("");
    // The lengths are given because a NUL would otherwise end the literal early.
    QTest::newRow("bytes above 127 and NUL")
        << QByteArray("\xc0\x00\xff\n\x80", 5)
        << QByteArrayList{QByteArray("\xc0\x00\xff", 3), "\x80"} << QByteArray("\xc0\x00\xff", 3);
    // No bytes give no lines, yet the first line still exists as an empty one.
    QTest::newRow("empty") << QByteArray() << QByteArrayList{} << QByteArray("");
}
