/*
 * Checks that a TPDJXPMemo keeps lines as raw bytes while showing them as decoded text. Lines go
 * in through appendLines(), which also displays them, or through appendLine(), which needs a later
 * showAppended(). The tests then compare the two sides: line() and listing() for the stored bytes,
 * toPlainText(), the scroll bar and the clipboard for what the user sees. A new memo already holds
 * one empty line, so tests that need exact contents call clearLines() first.
 */
#include "controls/tpdjxpmemo.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

namespace {

using Lines = std::vector<std::string>;

// The explicit size keeps NUL bytes, at which a conversion from a plain C string would stop.
QByteArray bytes(const std::string &s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

// The lines as the view shows them (and as a copy of all of it would give them).
QStringList shownLines(const TPDJXPMemo &memo)
{
    return memo.toPlainText().split(QLatin1Char('\n'));
}

// An index past the end gives an empty string, so a missing line fails the comparison instead of
// reading out of range.
QString shownLine(const TPDJXPMemo &memo, int i)
{
    return shownLines(memo).value(i);
}

} // namespace

class MemoTest : public QObject {
    Q_OBJECT
private slots:
    void startsWithOneEmptyLine();
    void clearLeavesNoLines();
    void keepsBytes_data();
    void keepsBytes();
    void appendsAfterTheInitialEmptyLine();
    void appendsInSeveralSteps();
    void decodesForDisplay_data();
    void decodesForDisplay();
    void scrollsToTheEnd();
    void scrollBarCountsEveryLine();
    void copiesLinesWithLineFeeds();
    void showsAppendedLinesInOneStep();
    void isReadOnly();
};

void MemoTest::startsWithOneEmptyLine()
{
    TPDJXPMemo memo;
    QCOMPARE(memo.lineCount(), 1);
    QCOMPARE(memo.listing(), QByteArray("\r\n"));
}

void MemoTest::clearLeavesNoLines()
{
    TPDJXPMemo memo;
    memo.appendLines({"a", "b"});
    memo.clearLines();
    // The initial empty line goes too: three lines become none. The text alone could not show
    // this, since it is empty both for no lines and for one empty line.
    QCOMPARE(memo.lineCount(), 0);
    QCOMPARE(memo.listing(), QByteArray());
    QCOMPARE(memo.toPlainText(), QString());
}

void MemoTest::keepsBytes_data()
{
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<QByteArray>("listing");

    QTest::newRow("ascii") << Lines{"domain: example.ru", "state: REGISTERED"}
                           << QByteArray("domain: example.ru\r\nstate: REGISTERED\r\n");
    QTest::newRow("empty line") << Lines{""} << QByteArray("\r\n");
    QTest::newRow("empty lines around") << Lines{"", "x", ""} << QByteArray("\r\nx\r\n\r\n");
    // The listing adds CR LF to each line without merging it with a CR already there: "a\r"
    // becomes "a\r\r\n".
    QTest::newRow("trailing CR kept") << Lines{"a\r", "b"} << QByteArray("a\r\r\nb\r\n");
    QTest::newRow("bytes above 127") << Lines{"\xcf\xf0\xe8\xe2\xe5\xf2", "\xd0\x9f\xff"}
                                     << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2\r\n\xd0\x9f\xff\r\n");
    // Both lengths are given because the literals contain a NUL: three bytes of line plus CR LF
    // make five.
    QTest::newRow("NUL inside") << Lines{std::string("a\0b", 3)} << QByteArray("a\0b\r\n", 5);
}

void MemoTest::keepsBytes()
{
    QFETCH(Lines, lines);
    TPDJXPMemo memo;
    memo.clearLines();
    memo.appendLines(lines);
    QTEST(memo.listing(), "listing");
    QCOMPARE(memo.lineCount(), qsizetype(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i)
        QCOMPARE(memo.line(qsizetype(i)), bytes(lines[i]));
    // Splitting an empty text still gives one item, which agrees with the "empty line" row.
    QCOMPARE(shownLines(memo).size(), qsizetype(lines.size()));
}

void MemoTest::appendsAfterTheInitialEmptyLine()
{
    TPDJXPMemo memo;
    memo.appendLines({"a"});
    QCOMPARE(memo.listing(), QByteArray("\r\na\r\n"));
    QCOMPARE(memo.toPlainText(), QStringLiteral("\na"));
}

void MemoTest::appendsInSeveralSteps()
{
    TPDJXPMemo memo;
    memo.clearLines();
    memo.appendLines({"one", "two"});
    // An empty batch must not leave a blank line between "two" and "three".
    memo.appendLines({});
    memo.appendLines({"three"});
    QCOMPARE(memo.listing(), QByteArray("one\r\ntwo\r\nthree\r\n"));
    QCOMPARE(memo.toPlainText(), QStringLiteral("one\ntwo\nthree"));
}

void MemoTest::decodesForDisplay_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("shown");

    QTest::newRow("ascii") << QByteArray("nserver: ns1.example.ru.") << "nserver: ns1.example.ru.";
    QTest::newRow("utf-8") << QByteArray("\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82")
                           << "Привет";
    QTest::newRow("windows-1251") << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2") << "Привет";
    // The last byte starts a UTF-8 sequence that is cut short, so the whole line falls back to
    // windows-1251, even its valid first pair: D0, 9F, D0 become three letters.
    QTest::newRow("broken utf-8 as 1251") << QByteArray("\xd0\x9f\xd0") << "РџР";
    // Hidden in the view only; keepsBytes() expects the listing to keep it.
    QTest::newRow("trailing CR hidden") << QByteArray("abc\r") << "abc";
    QTest::newRow("CR inside shown") << QByteArray("a\rb") << "a\u240db";
    QTest::newRow("NUL shown") << QByteArray("a\0b", 3) << "a\u2400b";
    // E2 80 A8 is U+2028, which a QTextDocument treats as a line break, so shown as it is it would
    // split the line in two. The literal is in two parts because "b" would otherwise be read as
    // another digit of the hex escape.
    QTest::newRow("line separator shown") << QByteArray("a\xe2\x80\xa8"
                                                        "b")
                                          << "a\u2424b";
    QTest::newRow("NUL in 1251 line") << QByteArray("\xcf\0", 2) << "П\u2400";
}

void MemoTest::decodesForDisplay()
{
    QFETCH(QByteArray, line);
    TPDJXPMemo memo;
    memo.clearLines();
    // Each line is decoded on its own, whatever its neighbours are.
    memo.appendLines({"\xcf", line.toStdString(), "\xd0\x9f"});
    QCOMPARE(shownLines(memo).size(), 3);
    // The same letter comes from CF in windows-1251 here and from D0 9F in UTF-8 in the last line,
    // so one encoding chosen for the whole batch would get one of them wrong.
    QCOMPARE(shownLine(memo, 0), QStringLiteral("П"));
    QTEST(shownLine(memo, 1), "shown");
    QCOMPARE(shownLine(memo, 2), QStringLiteral("П"));
}

void MemoTest::scrollsToTheEnd()
{
    TPDJXPMemo memo;
    memo.resize(433, 209);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    memo.appendLines(Lines(500, "line"));
    // Without a real scroll range the next comparison would pass as 0 == 0.
    QVERIFY(memo.verticalScrollBar()->maximum() > 0);
    QCOMPARE(memo.verticalScrollBar()->value(), memo.verticalScrollBar()->maximum());
    memo.appendLines({"last"});
    QCOMPARE(memo.verticalScrollBar()->value(), memo.verticalScrollBar()->maximum());
}

void MemoTest::scrollBarCountsEveryLine()
{
    // Lines share paragraphs; the scroll range must still know each of them before layout.
    TPDJXPMemo memo;
    memo.resize(433, 209);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    memo.clearLines();
    Lines lines;
    for (int i = 0; i < 1000; ++i)
        lines.push_back("line " + std::to_string(i));
    memo.appendLines(lines);
    // Counts lines, not paragraphs, so lines sharing a paragraph still count one by one.
    QCOMPARE(memo.document()->lineCount(), 1000);
    QVERIFY(memo.verticalScrollBar()->maximum() > 950);
    QCOMPARE(shownLine(memo, 999), QStringLiteral("line 999"));
    memo.verticalScrollBar()->setValue(500);
    QTextCursor top = memo.cursorForPosition(QPoint(10, 10));
    top.select(QTextCursor::LineUnderCursor);
    QCOMPARE(top.selectedText(), QStringLiteral("line 500"));
}

void MemoTest::copiesLinesWithLineFeeds()
{
    TPDJXPMemo memo;
    memo.clearLines();
    memo.appendLines(Lines(100, "x"));
    memo.selectAll();
    memo.copy();
    // The breaks inside a shared paragraph must also reach the clipboard as line feeds: 100 lines
    // give 99 of them, with none at the end.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringList(100, "x").join(QLatin1Char('\n')));
}

void MemoTest::showsAppendedLinesInOneStep()
{
    TPDJXPMemo memo;
    memo.clearLines();
    const int count = 40'000; // more than one piece of insertion
    for (int i = 0; i < count; ++i)
        memo.appendLine("line " + std::to_string(i));
    QCOMPARE(memo.lineCount(), qsizetype(count));
    QCOMPARE(memo.toPlainText(), QString()); // kept, not shown yet
    memo.showAppended();
    const QStringList shown = shownLines(memo);
    QCOMPARE(shown.size(), count);
    // Besides the first and last line, two pairs of neighbours are checked: a line lost, doubled
    // or joined on the way would shift the number found there.
    for (int i : {0, 63, 64, 16'383, 16'384, count - 1})
        QCOMPARE(shown[i], QStringLiteral("line %1").arg(i));
    QCOMPARE(memo.document()->lineCount(), count);
    memo.showAppended(); // nothing new: nothing changes
    // Still 40,000: lines already shown must not be inserted a second time.
    QCOMPARE(shownLines(memo).size(), count);
}

void MemoTest::isReadOnly()
{
    TPDJXPMemo memo;
    memo.clearLines();
    memo.appendLines({"kept"});
    QTest::keyClicks(&memo, "typed");
    QCOMPARE(memo.toPlainText(), QStringLiteral("kept"));
    QCOMPARE(memo.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

// The caller owns the suite; the runner in main.cpp holds it in a unique_ptr and deletes it after
// its run.
QObject *newMemoTest()
{
    return new MemoTest;
}

#include "tst_memo.moc"
