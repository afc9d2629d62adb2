/*
 * Drives a ResultView through its two-sided contract: bytes are stored exactly as given, while the
 * display decodes them line by line. appendLines() stores and shows in one call; appendLine() only
 * stores, and showAppended() brings the display up to date. Stored content is read back with
 * line(), lineCount() and listing(), displayed content through the text, document, scroll bar and
 * clipboard. Every test builds its own view, which begins with one empty line until clearLines()
 * removes it.
 */
#include "controls/resultview.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

namespace {

using Lines = std::vector<std::string>;

// Built from pointer and size, so a line with a NUL inside is compared in full.
QByteArray bytes(const std::string &s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

// The lines as the view shows them (and as a copy of all of it would give them).
QStringList shownLines(const ResultView &view)
{
    return view.toPlainText().split(QLatin1Char('\n'));
}

// value() returns an empty string for an index out of range, so a view with too few lines fails a
// test rather than crashing it.
QString shownLine(const ResultView &view, int i)
{
    return shownLines(view).value(i);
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
    ResultView view;
    QCOMPARE(view.lineCount(), 1);
    QCOMPARE(view.listing(), QByteArray("\r\n"));
}

void MemoTest::clearLeavesNoLines()
{
    ResultView view;
    view.appendLines({"a", "b"});
    view.clearLines();
    // Zero, not the one line of a new view: clearing does not restore the starting state. The line
    // count and the listing tell the two apart, the plain text does not.
    QCOMPARE(view.lineCount(), 0);
    QCOMPARE(view.listing(), QByteArray());
    QCOMPARE(view.toPlainText(), QString());
}

void MemoTest::keepsBytes_data()
{
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<QByteArray>("listing");

    QTest::newRow("ascii") << Lines{"domain: example.ru", "state: REGISTERED"}
                           << QByteArray("domain: example.ru\r\nstate: REGISTERED\r\n");
    QTest::newRow("empty line") << Lines{""} << QByteArray("\r\n");
    // Each empty line adds its own CR LF, at the end too: three lines, three terminators.
    QTest::newRow("empty lines around") << Lines{"", "x", ""} << QByteArray("\r\nx\r\n\r\n");
    QTest::newRow("trailing CR kept") << Lines{"a\r", "b"} << QByteArray("a\r\r\nb\r\n");
    // The second line is not valid UTF-8, and its bytes must come back unchanged all the same.
    QTest::newRow("bytes above 127") << Lines{"\xcf\xf0\xe8\xe2\xe5\xf2", "\xd0\x9f\xff"}
                                     << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2\r\n\xd0\x9f\xff\r\n");
    QTest::newRow("NUL inside") << Lines{std::string("a\0b", 3)} << QByteArray("a\0b\r\n", 5);
}

void MemoTest::keepsBytes()
{
    QFETCH(Lines, lines);
    ResultView view;
    // Without this the listing would begin with the CR LF of the initial empty line.
    view.clearLines();
    view.appendLines(lines);
    QTEST(view.listing(), "listing");
    QCOMPARE(view.lineCount(), qsizetype(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i)
        QCOMPARE(view.line(qsizetype(i)), bytes(lines[i]));
    QCOMPARE(shownLines(view).size(), qsizetype(lines.size()));
}

void MemoTest::appendsAfterTheInitialEmptyLine()
{
    ResultView view;
    view.appendLines({"a"});
    // Appending does not replace the initial empty line, so "a" becomes the second one.
    QCOMPARE(view.listing(), QByteArray("\r\na\r\n"));
    QCOMPARE(view.toPlainText(), QStringLiteral("\na"));
}

void MemoTest::appendsInSeveralSteps()
{
    ResultView view;
    view.clearLines();
    view.appendLines({"one", "two"});
    view.appendLines({});
    view.appendLines({"three"});
    QCOMPARE(view.listing(), QByteArray("one\r\ntwo\r\nthree\r\n"));
    QCOMPARE(view.toPlainText(), QStringLiteral("one\ntwo\nthree"));
}

void MemoTest::decodesForDisplay_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("shown");

    QTest::newRow("ascii") << QByteArray("nserver: ns1.example.ru.") << "nserver: ns1.example.ru.";
    QTest::newRow("utf-8") << QByteArray("\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82")
                           << "Привет";
    // These bytes are not valid UTF-8, so each is read as one windows-1251 letter: six bytes, six
    // letters.
    QTest::newRow("windows-1251") << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2") << "Привет";
    // One incomplete sequence at the end changes the decoding of the whole line: D0 9F is no
    // longer one Cyrillic letter but two windows-1251 characters, and the final D0 a third.
    QTest::newRow("broken utf-8 as 1251") << QByteArray("\xd0\x9f\xd0") << "РџР";
    QTest::newRow("trailing CR hidden") << QByteArray("abc\r") << "abc";
    // Only a CR at the very end is hidden; elsewhere it appears as the visible symbol U+240D.
    QTest::newRow("CR inside shown") << QByteArray("a\rb") << "a\u240db";
    QTest::newRow("NUL shown") << QByteArray("a\0b", 3) << "a\u2400b";
    // The bytes are U+2028, a line break inside a paragraph for QTextDocument; the substitute
    // symbol keeps this one line. Splitting the literal ends the hex escape before "b", itself a
    // hex digit.
    QTest::newRow("line separator shown") << QByteArray("a\xe2\x80\xa8"
                                                        "b")
                                          << "a\u2424b";
    // The symbol for NUL is also used when the line has fallen back to windows-1251.
    QTest::newRow("NUL in 1251 line") << QByteArray("\xcf\0", 2) << "П\u2400";
}

void MemoTest::decodesForDisplay()
{
    QFETCH(QByteArray, line);
    ResultView view;
    view.clearLines();
    // Each line is decoded on its own, whatever its neighbours are.
    view.appendLines({"\xcf", line.toStdString(), "\xd0\x9f"});
    // Three lines in, three shown: no control character within the middle line may break it.
    QCOMPARE(shownLines(view).size(), 3);
    QCOMPARE(shownLine(view, 0), QStringLiteral("П"));
    QTEST(shownLine(view, 1), "shown");
    QCOMPARE(shownLine(view, 2), QStringLiteral("П"));
}

void MemoTest::scrollsToTheEnd()
{
    ResultView view;
    view.resize(433, 209);
    view.show();
    // The scroll range depends on the size and layout of a view that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.appendLines(Lines(500, "line"));
    QVERIFY(view.verticalScrollBar()->maximum() > 0);
    QCOMPARE(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
    view.appendLines({"last"});
    // The maximum is read anew after the second append, so the view must have followed the added
    // line.
    QCOMPARE(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
}

void MemoTest::scrollBarCountsEveryLine()
{
    // Lines share paragraphs; the scroll range must still know each of them before layout.
    ResultView view;
    view.resize(433, 209);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.clearLines();
    Lines lines;
    for (int i = 0; i < 1000; ++i)
        lines.push_back("line " + std::to_string(i));
    view.appendLines(lines);
    QCOMPARE(view.document()->lineCount(), 1000);
    // The range is counted in lines: 1000 less those that fit in the window, so it passes 950 as
    // long as fewer than 50 fit.
    QVERIFY(view.verticalScrollBar()->maximum() > 950);
    QCOMPARE(shownLine(view, 999), QStringLiteral("line 999"));
    view.verticalScrollBar()->setValue(500);
    QTextCursor top = view.cursorForPosition(QPoint(10, 10));
    // Selecting the paragraph instead would take in the other lines that share it.
    top.select(QTextCursor::LineUnderCursor);
    QCOMPARE(top.selectedText(), QStringLiteral("line 500"));
}

void MemoTest::copiesLinesWithLineFeeds()
{
    ResultView view;
    view.clearLines();
    view.appendLines(Lines(100, "x"));
    view.selectAll();
    view.copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringList(100, "x").join(QLatin1Char('\n')));
}

void MemoTest::showsAppendedLinesInOneStep()
{
    ResultView view;
    view.clearLines();
    const int count = 40'000; // more than one piece of insertion
    for (int i = 0; i < count; ++i)
        view.appendLine("line " + std::to_string(i));
    QCOMPARE(view.lineCount(), qsizetype(count));
    // appendLine() leaves the document alone, so 40,000 calls cost no display update until
    // showAppended() inserts the lines together.
    QCOMPARE(view.toPlainText(), QString()); // kept, not shown yet
    view.showAppended();
    const QStringList shown = shownLines(view);
    QCOMPARE(shown.size(), count);
    // Samples both ends and two neighbouring pairs; text and index must agree, so a lost or
    // repeated line shows up in every later sample.
    for (int i : {0, 63, 64, 16'383, 16'384, count - 1})
        QCOMPARE(shown[i], QStringLiteral("line %1").arg(i));
    QCOMPARE(view.document()->lineCount(), count);
    view.showAppended(); // nothing new: nothing changes
    // A second call that inserted everything again would give 80,000 lines.
    QCOMPARE(shownLines(view).size(), count);
}

void MemoTest::isReadOnly()
{
    ResultView view;
    view.clearLines();
    view.appendLines({"kept"});
    // The keys go straight to the view, whose text must stay as it was.
    QTest::keyClicks(&view, "typed");
    QCOMPARE(view.toPlainText(), QStringLiteral("kept"));
    QCOMPARE(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

// Returns a new suite that the caller must delete.
QObject *newMemoTest()
{
    return new MemoTest;
}

#include "tst_resultview.moc"
