#include "resultview/resultview.h"
#include "resultview/shownrows.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTextBlock>
#include <QWheelEvent>
#include <memory>

namespace {

using Lines = std::vector<std::string>;

QByteArray bytes(const std::string &s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

// The lines as the view shows them (and as a copy of all of it would give them).
QStringList shownLines(const ResultView &view)
{
    // An LF inside a line is shown as a picture character, so splitting at LF gives one entry per
    // line. A view with no lines still gives one empty entry here, so emptiness is checked with
    // shownLineCount().
    return view.shownText().split(QLatin1Char('\n'));
}

QString shownLine(const ResultView &view, int i)
{
    return shownLines(view).value(i);
}

// What Ctrl+C puts on the clipboard as text; nothing when nothing is selected.
QString copied(ResultView &view)
{
    // Cleared first, so that text from an earlier copy cannot pass for the result when Ctrl+C
    // copies nothing.
    QGuiApplication::clipboard()->clear();
    QTest::keySequence(&view, QKeySequence::Copy);
    return QGuiApplication::clipboard()->text();
}

Lines numberedLines(int count)
{
    Lines lines;
    for (int i = 0; i < count; ++i)
        lines.push_back("line " + std::to_string(i));
    return lines;
}

// The column and line of the keyboard caret.
QPoint cursorAt(const ResultView &view)
{
    return QPoint(int(view.cursorPosition().column), int(view.cursorPosition().line));
}

void putCursorOnLine(ResultView &view, int line)
{
    view.setCursorPosition({line, 0});
}

// A view of the main window's form's size.
void showLikeTheForm(ResultView &view, const Lines &lines)
{
    // The size fixes where lines wrap and how many rows show. The view is shown before the lines
    // go in, and they leave it scrolled to the end, so tests that start at the top press Ctrl+Home
    // first.
    view.resize(433, 209);
    view.show();
    view.clearLines();
    view.appendLines(lines);
    view.setFocus();
}

// A long line of words, wrapped into many rows at the form's width.
std::string words(int count)
{
    // A word takes 6 to 8 characters with its space for counts up to 1000, so words(300) makes
    // 2290 characters and words(1000) makes 7890, more than one display piece of 4096. The last
    // word keeps its trailing space.
    std::string line;
    for (int i = 0; i < count; ++i)
        line += "word" + std::to_string(i) + " ";
    return line;
}

// What Qt's own read-only text view makes of the same lines, beside the view: the same font,
// palette and viewport size, its scroll bar always there as the view's is.
std::unique_ptr<QPlainTextEdit> besideQt(const ResultView &view, const Lines &lines)
{
    auto edit = std::make_unique<QPlainTextEdit>();
    edit->setReadOnly(true);
    edit->setFont(view.font());
    edit->setPalette(view.palette());
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QStringList text;
    for (const std::string &line : lines)
        text << QString::fromStdString(line);
    edit->setPlainText(text.join(QLatin1Char('\n')));
    edit->show();
    // Resizes the whole widget by the difference between the viewports, as the frame and the
    // scroll bar take a share that is not known here. If Qt's viewport is 3 pixels narrower, the
    // widget grows by 3. The layout may shift once the events are handled, hence a second pass;
    // equal sizes end the loop at once.
    for (int i = 0; i < 2 && edit->viewport()->size() != view.viewport()->size(); ++i) {
        edit->resize(edit->size() + view.viewport()->size() - edit->viewport()->size());
        QCoreApplication::processEvents();
    }
    return edit;
}

void turnWheel(QAbstractScrollArea &view, int degrees)
{
    QWidget *area = view.viewport();
    // Qt counts wheel turns in eighths of a degree: 15 degrees become 120, one notch of a common
    // mouse. A negative turn scrolls down. The event goes to the viewport, where a scroll area
    // receives its wheel events.
    QWheelEvent wheel(QPointF(area->rect().center()), area->mapToGlobal(area->rect().center()),
                      QPoint(), QPoint(0, degrees * 8), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(area, &wheel);
}

// Where the view's text was painted in the highlight colour, as a picture of the viewport.
QImage highlighted(QAbstractScrollArea &view)
{
    const QImage painted = view.viewport()->grab().toImage();
    const QColor highlight = view.palette().color(QPalette::Highlight);
    // One bit per pixel drops colours other than the highlight. Glyphs drawn over it leave holes
    // in the mask, so for two masks to be equal the letters have to stand at the same pixels too.
    QImage mask(painted.size(), QImage::Format_Mono);
    mask.fill(0);
    for (int y = 0; y < painted.height(); ++y) {
        for (int x = 0; x < painted.width(); ++x) {
            if (painted.pixelColor(x, y) == highlight)
                mask.setPixel(x, y, 1);
        }
    }
    return mask;
}

} // namespace

class ResultViewTest : public QObject {
    Q_OBJECT
private slots:
    void startsWithOneEmptyLine();
    void clearLeavesNoLines();
    void appendsAfterTheInitialEmptyLine();
    void appendsInSeveralSteps();
    void appendsLineBlocks_data();
    void appendsLineBlocks();
    void showsAndCopiesInItsCharset_data();
    void showsAndCopiesInItsCharset();
    void eachLineInTheCharsetItWasAppendedUnder();
    void movesWithTheKeys_data();
    void movesWithTheKeys();
    void pageKeysMoveByAPage();
    void selectsWithTheMouseAndScrollsWithTheWheel();
    void stopsDragScrollingWhenANewRunClears();
    void forgetsATripleClickWhenANewRunClears();
    void scrollsToTheEnd();
    void scrollBarCountsEveryRow();
    void pagesThroughAllLinesAndBack();
    void scrollBarFollowsTheWheelRowByRow_data();
    void scrollBarFollowsTheWheelRowByRow();
    void sliderStaysOnTheRowItShows_data();
    void sliderStaysOnTheRowItShows();
    void countsRowsWithoutLayingOutEveryLine();
    void countsRowsShownInSteps();
    void highlightsTheSelectionAsQtDoes_data();
    void highlightsTheSelectionAsQtDoes();
    void clearsTheTopMarginAboveTheFirstRowOnly();
    void rowsAreAsTallAsTheirFonts_data();
    void rowsAreAsTallAsTheirFonts();
    void copiesLinesWithLineFeeds();
    void copyOutlivesTheLines_data();
    void copyOutlivesTheLines();
    void showsAppendedLinesInOneStep();
    void showsLongLinesInPieces_data();
    void showsLongLinesInPieces();
    void scrollsThroughALineTallerThanTheView();
    void refusesLinesPastCapacity_data();
    void refusesLinesPastCapacity();
    void isReadOnly();
};

void ResultViewTest::startsWithOneEmptyLine()
{
    ResultView view;
    QCOMPARE(view.lineCount(), 1);
    QCOMPARE(view.listing(), QByteArray("\r\n"));
}

void ResultViewTest::clearLeavesNoLines()
{
    ResultView view;
    view.appendLines({"a", "b"});
    view.clearLines();
    QCOMPARE(view.lineCount(), 0);
    QCOMPARE(view.listing(), QByteArray());
    QCOMPARE(view.shownText(), QString());
    QCOMPARE(view.shownLineCount(), 0);

    // Keys and clicks find nothing to move over.
    view.resize(433, 209);
    view.show();
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_Right, Qt::NoModifier},       {Qt::Key_Right, Qt::ControlModifier},
        {Qt::Key_Left, Qt::ControlModifier},   {Qt::Key_Down, Qt::ShiftModifier},
        {Qt::Key_PageDown, Qt::ShiftModifier}, {Qt::Key_End, Qt::ShiftModifier},
        {Qt::Key_A, Qt::ControlModifier}};
    for (const auto &[key, modifiers] : keys)
        QTest::keyClick(&view, key, modifiers);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(view.cursorPosition(), TextPosition{});
    QCOMPARE(copied(view), QString());
    QCOMPARE(view.characterCount(), 0);
}

void ResultViewTest::appendsAfterTheInitialEmptyLine()
{
    ResultView view;
    view.appendLines({"a"});
    QCOMPARE(view.listing(), QByteArray("\r\na\r\n"));
    QCOMPARE(view.shownText(), QStringLiteral("\na"));
}

void ResultViewTest::appendsInSeveralSteps()
{
    ResultView view;
    view.clearLines();
    view.appendLines({"one", "two"});
    view.appendLines({});
    view.appendLines({"three"});
    QCOMPARE(view.listing(), QByteArray("one\r\ntwo\r\nthree\r\n"));
    QCOMPARE(view.shownText(), QStringLiteral("one\ntwo\nthree"));
}

void ResultViewTest::appendsLineBlocks_data()
{
    QTest::addColumn<Lines>("before");
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QStringList>("shown");

    // The block is cut at LF alone: the CR stays in the bytes of the first line and is hidden only
    // in the text. The LF at the end closes b and opens no further line.
    QTest::newRow("block into an empty view")
        << Lines{} << QByteArray("a\r\nb\n") << QByteArrayList{"a\r", "b"} << QStringList{"a", "b"};
    // Of the two LFs the first ends a and the second ends an empty line.
    QTest::newRow("block after lines") << Lines{"x"} << QByteArray("a\n\n")
                                       << QByteArrayList{"x", "a", ""} << QStringList{"x", "a", ""};
    QTest::newRow("no line feed at the end")
        << Lines{} << QByteArray("a\nb") << QByteArrayList{"a", "b"} << QStringList{"a", "b"};
    QTest::newRow("empty block") << Lines{"x"} << QByteArray() << QByteArrayList{"x"}
                                 << QStringList{"x"};
    // appendLine() does not cut at LF, so line starts cannot be found again by searching the
    // stored bytes for one.
    QTest::newRow("line feed inside an appended line")
        << Lines{"a\nb"} << QByteArray("c\n") << QByteArrayList{"a\nb", "c"}
        << QStringList{"a\u240ab", "c"};
}

void ResultViewTest::appendsLineBlocks()
{
    QFETCH(Lines, before);
    QFETCH(QByteArray, block);
    QFETCH(QByteArrayList, lines);
    ResultView view;
    view.clearLines();
    for (const std::string &l : before)
        view.appendLine(l);
    view.appendLineBlock(block.toStdString());
    view.showAppended();
    QCOMPARE(view.lineCount(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        QCOMPARE(view.line(i), lines[i]);
    // Joining is enough because the rows of this table leave at least one line; an empty view
    // would list nothing.
    QCOMPARE(view.listing(), lines.join("\r\n") + "\r\n");
    QTEST(shownLines(view), "shown");
}

void ResultViewTest::showsAndCopiesInItsCharset_data()
{
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("shown");

    const QByteArray latin1 = "ISO-8859-1";
    const QByteArray cp1251 = "windows-1251";
    const QByteArray nucleo = "N\xfa"
                              "cleo de Inf. e Coord.";
    const QByteArray islandi = "Internet \xe1 \xcdslandi hf.";
    const QByteArray domain = "\x1b$B%I%a%$%s>pJs\x1b(B"; // ISO-2022-JP for "ドメイン情報"
    // UTF-8 wins over the server's charset when the bytes are valid UTF-8.
    QTest::newRow("utf-8 Cyrillic from a Latin-1 server")
        << latin1 << QByteArray("\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82") << "Привет";
    QTest::newRow("utf-8 Latin letters from a Latin-1 server") << latin1
                                                               << QByteArray("N\xc3\xba"
                                                                             "cleo")
                                                               << "Núcleo";
    QTest::newRow("Latin-1 from a Latin-1 server") << latin1 << nucleo << "Núcleo de Inf. e Coord.";
    QTest::newRow("Latin-1 capitals") << latin1 << islandi << "Internet á Íslandi hf.";
    // FA is ú in Latin-1 and ъ in windows-1251, so here only the charset decides.
    QTest::newRow("same bytes from another server")
        << cp1251 << nucleo << "Nъcleo de Inf. e Coord.";
    QTest::newRow("same capitals from another server")
        << cp1251 << islandi << "Internet б Нslandi hf.";
    QTest::newRow("windows-1251") << cp1251 << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2") << "Привет";
    // Escape sequences mark ISO-2022-JP in the bytes themselves, so it is recognised under either
    // charset.
    QTest::newRow("iso-2022-jp") << cp1251 << domain << "ドメイン情報";
    QTest::newRow("iso-2022-jp from a Latin-1 server") << latin1 << domain << "ドメイン情報";
    QTest::newRow("iso-2022-jp among ascii") << cp1251 << "[" + domain + "] example.jp\r"
                                             << "[ドメイン情報] example.jp";
    // ESC $ @ selects the 1978 set and ESC ( J the JIS Roman one, in which the backslash byte is a
    // yen sign; after ESC ( B the same byte is a backslash again.
    QTest::newRow("iso-2022-jp 1978 shift and JIS Roman")
        << cp1251 << QByteArray("\x1b$@%I\x1b(J\\\x1b(B\\") << "ド¥\\";
    QTest::newRow("iso-2022-jp with a NUL")
        << cp1251 << QByteArray("\x1b$B%I\x1b(B\0", 9) << "ド\u2400";
    QTest::newRow("lone ESC") << cp1251
                              << QByteArray("a\x1b"
                                            "b")
                              << "a\u241bb";
    // An ESC that starts no known shift is shown as a picture and the rest of the sequence as
    // plain text.
    QTest::newRow("ESC of a terminal colour")
        << latin1 << QByteArray("\x1b[1mbold\x1b[0m") << "\u241b[1mbold\u241b[0m";
    QTest::newRow("tab kept") << cp1251 << QByteArray("nserver:\tns1.example.ru.")
                              << "nserver:\tns1.example.ru.";
    // A byte above 127 cannot occur in ISO-2022-JP, so the shift is not followed and the line is
    // read as windows-1251, where CF is П.
    QTest::newRow("shift in an 8-bit line") << cp1251 << QByteArray("\x1b$B\xcf") << "\u241b$BП";
}

// What the view shows is what Ctrl+C copies; the bytes stay as they came.
void ResultViewTest::showsAndCopiesInItsCharset()
{
    QFETCH(QByteArray, charset);
    QFETCH(QByteArray, line);
    ResultView view;
    view.clearLines();
    view.setDisplayCharset(charset);
    view.appendLines({line.toStdString()});
    QTEST(view.shownText(), "shown");
    view.selectAll();
    QTEST(copied(view), "shown");
    QCOMPARE(view.line(0), line);
    QCOMPARE(view.listing(), line + "\r\n");
}

void ResultViewTest::eachLineInTheCharsetItWasAppendedUnder()
{
    ResultView view;
    view.clearLines();
    view.setDisplayCharset("ISO-8859-1");
    // Three lines of the same byte wait unshown, so the charset has to be kept with the line and
    // not looked up when it is shown.
    view.appendLine("\xe1");
    view.setDisplayCharset("windows-1251");
    view.appendLine("\xe1");
    // Setting the same charset again must not disturb which lines it covers.
    view.setDisplayCharset("ISO-8859-1");
    view.setDisplayCharset("ISO-8859-1");
    view.appendLine("\xe1");
    view.showAppended(); // all three at once, each in its own charset
    QCOMPARE(shownLines(view), QStringList({"á", "б", "á"}));

    // Clearing keeps the charset for the lines to come.
    view.clearLines();
    view.appendLines({"\xe1"});
    QCOMPARE(view.shownText(), QStringLiteral("á"));
    QCOMPARE(view.listing(), QByteArray("\xe1\r\n"));
}

void ResultViewTest::movesWithTheKeys_data()
{
    QTest::addColumn<int>("startLine");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QPoint>("cursor"); // column, line
    QTest::addColumn<QString>("copied");
    QTest::addColumn<bool>("followsCursor"); // scrolled to the cursor, as any text view does

    QStringList all;
    for (const std::string &line : numberedLines(200))
        all << QString::fromStdString(line);
    QTest::newRow("Ctrl+Home") << 150 << QKeySequence("Ctrl+Home") << QPoint(0, 0) << "" << true;
    QTest::newRow("Ctrl+End") << 0 << QKeySequence("Ctrl+End") << QPoint(8, 199) << "" << true;
    QTest::newRow("Down") << 0 << QKeySequence("Down") << QPoint(0, 1) << "" << true;
    QTest::newRow("Down past a noted line start")
        << 63 << QKeySequence("Down") << QPoint(0, 64) << "" << true;
    QTest::newRow("Up before a noted line start")
        << 64 << QKeySequence("Up") << QPoint(0, 63) << "" << true;
    QTest::newRow("Down on the last line stays")
        << 199 << QKeySequence("Down") << QPoint(0, 199) << "" << true;
    QTest::newRow("Up on the first line stays")
        << 0 << QKeySequence("End, Up") << QPoint(6, 0) << "" << true;
    QTest::newRow("Right, Left") << 5 << QKeySequence("Right, Right, Left") << QPoint(1, 5) << ""
                                 << true;
    QTest::newRow("End") << 5 << QKeySequence("End") << QPoint(6, 5) << "" << true;
    QTest::newRow("End, Home") << 5 << QKeySequence("End, Home") << QPoint(0, 5) << "" << true;
    QTest::newRow("Shift+Down") << 0 << QKeySequence("Shift+Down") << QPoint(0, 1) << "line 0\n"
                                << true;
    QTest::newRow("Shift+Down across noted line starts")
        << 62 << QKeySequence("Shift+Down, Shift+Down, Shift+Down") << QPoint(0, 65)
        << "line 62\nline 63\nline 64\n"
        << true;
    QTest::newRow("Shift+End") << 3 << QKeySequence("Shift+End") << QPoint(6, 3) << "line 3"
                               << true;
    QTest::newRow("Shift+Ctrl+End")
        << 198 << QKeySequence("Shift+Ctrl+End") << QPoint(8, 199) << "line 198\nline 199" << true;
    QTest::newRow("Shift+Ctrl+Home")
        << 1 << QKeySequence("End, Shift+Ctrl+Home") << QPoint(0, 0) << "line 0\nline 1" << true;
    QTest::newRow("Shift+Right past the line end")
        << 3 << QKeySequence("End, Shift+Right, Shift+Right") << QPoint(1, 4) << "\nl" << true;
    QTest::newRow("Shift+Left past the line start")
        << 4 << QKeySequence("Shift+Left, Shift+Left") << QPoint(5, 3) << "3\n"
        << true;
    QTest::newRow("Right ends a selection at its end")
        << 5 << QKeySequence("Shift+Right, Shift+Right, Right") << QPoint(2, 5) << "" << true;
    QTest::newRow("Left ends a selection at its start")
        << 5 << QKeySequence("End, Shift+Left, Shift+Left, Left") << QPoint(4, 5) << "" << true;
    QTest::newRow("Ctrl+Right") << 5 << QKeySequence("Ctrl+Right") << QPoint(5, 5) << "" << true;
    QTest::newRow("Shift+Ctrl+Right twice")
        << 5 << QKeySequence("Shift+Ctrl+Right, Shift+Ctrl+Right") << QPoint(6, 5) << "line 5"
        << true;
    QTest::newRow("Shift+Ctrl+Left")
        << 5 << QKeySequence("End, Shift+Ctrl+Left") << QPoint(5, 5) << "5" << true;
    QTest::newRow("Ctrl+A") << 100 << QKeySequence("Ctrl+A") << QPoint(8, 199)
                            << all.join(QLatin1Char('\n')) << false;
    QTest::newRow("Ctrl+A, Shift+Up") << 100 << QKeySequence("Ctrl+A, Shift+Up") << QPoint(8, 198)
                                      << all.mid(0, 199).join(QLatin1Char('\n')) << true;
}

// Real key presses, Ctrl+C at the end; wherever the cursor goes, the view shows it.
void ResultViewTest::movesWithTheKeys()
{
    QFETCH(int, startLine);
    QFETCH(QKeySequence, keys);
    ResultView view;
    showLikeTheForm(view, numberedLines(200));
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    putCursorOnLine(view, startLine);

    QTest::keySequence(&view, keys);

    QTEST(cursorAt(view), "cursor");
    QTEST(view.viewport()->rect().contains(view.cursorRect()), "followsCursor");
    QTEST(copied(view), "copied");
}

void ResultViewTest::pageKeysMoveByAPage()
{
    ResultView view;
    showLikeTheForm(view, numberedLines(200));
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    putCursorOnLine(view, 0);
    // A page is about as many lines as the view shows.
    const int visibleLines = view.viewport()->height() / view.fontMetrics().lineSpacing();
    // A page may keep a row or two of the old one in sight, and a row may be cut at the bottom, so
    // a difference of 2 is let through.
    auto aPage = [&](qsizetype lines) { return std::abs(lines - visibleLines) <= 2; };

    QTest::keyClick(&view, Qt::Key_PageDown);
    const int line = cursorAt(view).y();
    QVERIFY2(aPage(line), qPrintable(QString::number(line)));
    QVERIFY(view.verticalScrollBar()->value() > 0);
    QVERIFY(view.viewport()->rect().contains(view.cursorRect()));

    QTest::keyClick(&view, Qt::Key_PageDown, Qt::ShiftModifier);
    // An LF in the copy stands for one line moved, so counting them gives the length of the page.
    QVERIFY(aPage(copied(view).count(QLatin1Char('\n'))));

    QTest::keyClick(&view, Qt::Key_PageUp);
    QTest::keyClick(&view, Qt::Key_PageUp);
    QCOMPARE(cursorAt(view), QPoint(0, 0));
    QCOMPARE(view.verticalScrollBar()->value(), 0);
}

void ResultViewTest::selectsWithTheMouseAndScrollsWithTheWheel()
{
    ResultView view;
    showLikeTheForm(view, numberedLines(200));
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    const QRect first = view.cursorRect();
    const int lineHeight = view.fontMetrics().lineSpacing();

    // From the start of the first line to past the end of the third.
    QWidget *area = view.viewport();
    const QPoint from(first.left(), first.center().y());
    const QPoint to(area->width() - 4, first.center().y() + 2 * lineHeight);
    QTest::mousePress(area, Qt::LeftButton, {}, from);
    QTest::mouseMove(area, to);
    QTest::mouseRelease(area, Qt::LeftButton, {}, to);
    QCOMPARE(copied(view), QStringLiteral("line 0\nline 1\nline 2"));

    auto turnWheel = [&](int degrees) {
        QWheelEvent wheel(QPointF(area->rect().center()), area->mapToGlobal(area->rect().center()),
                          QPoint(), QPoint(0, degrees * 8), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(area, &wheel);
    };
    turnWheel(-15); // one notch towards the user
    QCOMPARE(view.verticalScrollBar()->value(), QApplication::wheelScrollLines());
    turnWheel(15);
    QCOMPARE(view.verticalScrollBar()->value(), 0);
}

// A run that clears the view while a selection is dragged past the bottom ends the drag: the new
// lines neither scroll nor get selected.
void ResultViewTest::stopsDragScrollingWhenANewRunClears()
{
    ResultView view;
    showLikeTheForm(view, numberedLines(200));
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    QWidget *area = view.viewport();
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(10, 10));
    // Leaving the viewport with the button held makes the view scroll by itself; there is no
    // release before the lines are cleared.
    QTest::mouseMove(area, QPoint(10, area->height() + 60));
    view.clearLines();
    view.appendLines(numberedLines(200));
    // Appending scrolls to the end; this brings the view back to the top, so a later move can only
    // come from the drag.
    view.setCursorPosition({});
    // Gives a scroll timer that is still running time to fire.
    QTest::qWait(300);
    QCOMPARE(view.topLine(), 0);
    QVERIFY(!view.hasSelection());
}

// A run that clears the view between a double-click and a third click on its spot ends the
// gesture: the press that follows is a click, on a view left with no lines as on the new reply,
// and reads nothing of the lines that went.
void ResultViewTest::forgetsATripleClickWhenANewRunClears()
{
    ResultView view;
    showLikeTheForm(view, {"alpha beta", "gamma"});
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QWidget *area = view.viewport();
    const QPoint inBeta = view.characterRect({0, 7}).center();
    QTest::mouseDClick(area, Qt::LeftButton, {}, inBeta);
    view.clearLines();
    QTest::mouseClick(area, Qt::LeftButton, {}, inBeta);
    QCOMPARE(view.cursorPosition(), TextPosition{});
    QVERIFY(!view.hasSelection());

    view.appendLines({"alpha beta", "gamma"});
    QTest::mouseDClick(area, Qt::LeftButton, {}, inBeta);
    view.clearLines();
    view.appendLines({"delta epsilon", "zeta"});
    QTest::mouseClick(area, Qt::LeftButton, {}, inBeta);
    QCOMPARE(view.cursorPosition(), view.positionAt(inBeta));
    QVERIFY(!view.hasSelection());
}

// Long lines are checked eight bytes at a time: a byte to show as a picture anywhere in a word.
void ResultViewTest::scrollsToTheEnd()
{
    ResultView view;
    view.resize(433, 209);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.appendLines(Lines(500, "line"));
    QVERIFY(view.verticalScrollBar()->maximum() > 0);
    QCOMPARE(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
    view.appendLines({"last"});
    QCOMPARE(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
}

void ResultViewTest::scrollBarCountsEveryRow()
{
    // Lines of one row each: the scroll bar counts them, none of them laid out but those in sight.
    ResultView view;
    view.resize(433, 209);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.clearLines();
    Lines lines;
    for (int i = 0; i < 1000; ++i)
        lines.push_back("line " + std::to_string(i));
    view.appendLines(lines);
    QCOMPARE(view.shownLineCount(), 1000);
    // The last value has the last page in sight: with a page step of 12 the maximum for 1000 rows
    // would be 988.
    QCOMPARE(view.verticalScrollBar()->maximum(), 1000 - view.verticalScrollBar()->pageStep());
    QCOMPARE(shownLine(view, 999), QStringLiteral("line 999"));
    // Where lines take one row each, a scroll value is the number of the top line.
    view.verticalScrollBar()->setValue(500);
    QCOMPARE(view.topLine(), 500);
    QCOMPARE(view.positionAt(QPoint(10, 10)).line, 500);
    QCOMPARE(view.shownLine(500), QStringLiteral("line 500"));
}

// Lines shown and scrolled away again keep showing and counting.
void ResultViewTest::pagesThroughAllLinesAndBack()
{
    ResultView view;
    showLikeTheForm(view, numberedLines(2000));
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const int maximum = view.verticalScrollBar()->maximum();
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    while (view.verticalScrollBar()->value() < maximum) {
        QTest::keyClick(&view, Qt::Key_PageDown);
        // Painting at once makes the view draw the page just reached; repaints left to the event
        // loop could be merged.
        view.viewport()->repaint();
        QCoreApplication::processEvents();
    }
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    view.viewport()->repaint();
    QCoreApplication::processEvents();

    QCOMPARE(view.shownLineCount(), 2000);
    // Rows of lines that were laid out on the way must agree with the count made before, or the
    // bar would change its range.
    QCOMPARE(view.verticalScrollBar()->maximum(), maximum);
    QCOMPARE(view.verticalScrollBar()->value(), 0);
    QTest::keySequence(&view, QKeySequence("Ctrl+End, Shift+Home"));
    QCOMPARE(copied(view), QStringLiteral("line 1999"));
}

// Replies with long lines among short ones, wrapped at the form's width.
void scrollTexts()
{
    QTest::addColumn<Lines>("lines");
    QTest::newRow("one long line") << Lines{"before", words(300), "after"};
    QTest::newRow("two long lines") << Lines{"before", words(300), "middle", words(200), "after"};
    QTest::newRow("long line last") << Lines{"before", "middle", words(400)};
    Lines many;
    for (int i = 0; i < 60; ++i)
        many.push_back(i % 7 == 3 ? words(40) : "line " + std::to_string(i));
    QTest::newRow("lines of a few rows") << many;
}

void ResultViewTest::scrollBarFollowsTheWheelRowByRow_data()
{
    scrollTexts();
}

// Notch by notch from the top to the end, the thumb where Qt's own text view has it: a row of a
// long line counts as one, as a short line does.
void ResultViewTest::scrollBarFollowsTheWheelRowByRow()
{
    QFETCH(Lines, lines);
    ResultView view;
    showLikeTheForm(view, lines);
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const auto qt = besideQt(view, lines);
    // Different widths would wrap the lines differently, and the row counts below could not match.
    QCOMPARE(qt->viewport()->size(), view.viewport()->size());
    QScrollBar *bar = view.verticalScrollBar();
    QScrollBar *qtBar = qt->verticalScrollBar();
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(bar->value(), 0);
    for (int notch = 0; notch < 1000 && qtBar->value() < qtBar->maximum(); ++notch) {
        turnWheel(view, -15);
        turnWheel(*qt, -15);
        QCoreApplication::processEvents(); // Qt's view lays out what it paints
        QCOMPARE(bar->value(), qtBar->value());
    }
    // Checked after the way down, when Qt's view has laid out the lines and its maximum has
    // settled.
    QCOMPARE(bar->maximum(), qtBar->maximum());
    QCOMPARE(bar->pageStep(), qtBar->pageStep());
    for (int notch = 0; notch < 1000 && qtBar->value() > 0; ++notch) {
        turnWheel(view, 15);
        turnWheel(*qt, 15);
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), qtBar->value());
    }
    QCOMPARE(bar->value(), 0);
}

void ResultViewTest::sliderStaysOnTheRowItShows_data()
{
    scrollTexts();
}

// Every value of the slider shows a row of its own, the next value the next row; touching the
// slider leaves the row at the top where it is, inside a long line too.
void ResultViewTest::sliderStaysOnTheRowItShows()
{
    QFETCH(Lines, lines);
    ResultView view;
    showLikeTheForm(view, lines);
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QScrollBar *bar = view.verticalScrollBar();
    // Just inside the margin of 4 pixels, so it hits the top row near its left edge.
    const QPoint topLeft(5, 5);
    TextPosition previous{-1, 0};
    for (int value = 0; value <= bar->maximum(); ++value) {
        bar->setValue(value);
        QCOMPARE(bar->value(), value);
        const TextPosition top = view.positionAt(topLeft);
        // A row shown for two values would give the same position twice, and a step back a smaller
        // one.
        QVERIFY2(top > previous, qPrintable(QString::number(value)));
        previous = top;
    }

    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    // With 3 lines to a notch this goes 15 rows down, which is inside the long line where that
    // comes second.
    for (int notch = 0; notch < 5; ++notch)
        turnWheel(view, -15);
    const int value = bar->value();
    const TextPosition top = view.positionAt(topLeft);
    QVERIFY(value > 0);
    // The bar's own initStyleOption() is protected, so the option is filled in by hand to ask the
    // style where the thumb is.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                     QStyle::SC_ScrollBarSlider, bar);
    QTest::mousePress(bar, Qt::LeftButton, {}, thumb.center());
    // One pixel may stand for less than a row or for many. Coming back to the pressed point has to
    // bring back the same value and the same row.
    QTest::mouseMove(bar, thumb.center() + QPoint(0, 1));
    QTest::mouseMove(bar, thumb.center());
    QTest::mouseRelease(bar, Qt::LeftButton, {}, thumb.center());
    QCOMPARE(bar->value(), value);
    QCOMPARE(view.positionAt(topLeft), top);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(bar->value(), value + 1);
    QVERIFY(view.positionAt(topLeft) > top);
}

// A million lines, a few of them long: the scroll bar counts rows at once, and the rows of the
// long lines laid out for the page shown are exact.
void ResultViewTest::countsRowsWithoutLayingOutEveryLine()
{
    ResultView view;
    view.resize(433, 209);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.clearLines();
    std::string block;
    for (int i = 0; i < 1'000'000; ++i)
        block += i % 100'000 == 0 ? words(300) + "\n" : "line " + std::to_string(i) + "\n";
    view.appendLineBlock(std::move(block));
    view.showAppended();
    QScrollBar *bar = view.verticalScrollBar();
    // Right after showing, a line counts as at least one row, the long ones perhaps too low.
    QVERIFY(bar->maximum() >= 1'000'000 - bar->pageStep());
    LineStore store;
    store.append(words(300));
    ShownRows laidOut;
    // Lays out the long line alone at the view's text width: the viewport less a margin of 4
    // pixels on either side. It has 2290 characters, under the 4096 of a piece, so piece 0 holds
    // all its rows.
    laidOut.reset(&store, 1, view.font(), view.viewport()->width() - 8);
    const int longRows = laidOut.rowCount(0, 0);
    // Counted while idle, the long lines take about as many rows as they fill.
    const int rows = 1'000'000 - 10 + 10 * longRows - bar->pageStep();
    QTRY_VERIFY2(std::abs(bar->maximum() - rows) < 10 * longRows / 5,
                 qPrintable(QStringLiteral("%1 for %2").arg(bar->maximum()).arg(rows)));
    QCOMPARE(bar->value(), bar->maximum());

    // The long line at the top, laid out: its rows one by one.
    const int line = 500'000;
    view.setCursorPosition({line, 0});
    const int value = bar->value();
    QCOMPARE(view.topLine(), line);
    for (int row = 1; row < longRows; ++row) {
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(bar->value(), value + row);
        QCOMPARE(view.topLine(), line);
    }
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(view.topLine(), line + 1);
}

// Lines shown in several steps count as the same lines shown at once, a block of the line index
// cut by a step too.
void ResultViewTest::countsRowsShownInSteps()
{
    Lines lines;
    for (int i = 0; i < 500; ++i)
        lines.push_back(i % 50 == 7 ? words(60) : "line " + std::to_string(i));
    ResultView atOnce;
    showLikeTheForm(atOnce, lines);
    ResultView inSteps;
    showLikeTheForm(inSteps, {});
    // Steps of 70 lines give seven full ones and a last one of 10; the min() keeps that one inside
    // the vector.
    for (std::size_t from = 0; from < lines.size(); from += 70)
        inSteps.appendLines(Lines(lines.begin() + qsizetype(from),
                                  lines.begin() + qsizetype(std::min(from + 70, lines.size()))));
    QCOMPARE(inSteps.shownText(), atOnce.shownText());
    for (ResultView *view : {&atOnce, &inSteps})
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    // Both views start at the top and get the same turns, so a row counted differently shows once
    // the wheel has passed it.
    for (int notch = 0; notch < 100; ++notch) {
        turnWheel(atOnce, -15);
        turnWheel(inSteps, -15);
        QCOMPARE(inSteps.verticalScrollBar()->value(), atOnce.verticalScrollBar()->value());
        QCOMPARE(inSteps.verticalScrollBar()->maximum(), atOnce.verticalScrollBar()->maximum());
    }
}

void ResultViewTest::highlightsTheSelectionAsQtDoes_data()
{
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<TextPosition>("from");
    QTest::addColumn<TextPosition>("to");
    const Lines three{"alpha", "", "gamma delta"};
    QTest::newRow("all, an empty line among them")
        << three << TextPosition{} << TextPosition{2, 11};
    // The selection holds just the LF of the empty line, which has no character to paint.
    QTest::newRow("an empty line alone") << three << TextPosition{1, 0} << TextPosition{2, 0};
    // This row and the one that ends at column 5 of the same line select the same letters, pha;
    // they differ by the LF, which is painted after the last letter.
    QTest::newRow("past a line's end") << three << TextPosition{0, 2} << TextPosition{1, 0};
    QTest::newRow("from a line's end") << three << TextPosition{0, 5} << TextPosition{2, 5};
    QTest::newRow("up to a line's end") << three << TextPosition{0, 2} << TextPosition{0, 5};
    QTest::newRow("inside a line") << three << TextPosition{2, 1} << TextPosition{2, 8};
    const Lines wrapped{"before", words(40), "after"};
    QTest::newRow("wrapped line and past it")
        << wrapped << TextPosition{1, 20} << TextPosition{2, 2};
    QTest::newRow("wrapped line's rows") << wrapped << TextPosition{1, 20} << TextPosition{1, 150};
}

// Pixel for pixel where Qt's read-only text view highlights the same selection: the LF after a
// line, which a copy holds, shows after the line's last character, on an empty line too.
void ResultViewTest::highlightsTheSelectionAsQtDoes()
{
    QFETCH(Lines, lines);
    QFETCH(TextPosition, from);
    QFETCH(TextPosition, to);
    ResultView view;
    showLikeTheForm(view, lines);
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The first call sets the fixed end of the selection, the second moves the cursor and keeps
    // that end.
    view.setCursorPosition(from);
    view.setCursorPosition(to, true);
    const auto qt = besideQt(view, lines);
    QTextCursor cursor = qt->textCursor();
    // The offset counts characters over the lines with one for an LF between them, which is how Qt
    // numbers positions in a document.
    cursor.setPosition(int(view.offsetOf(from)));
    cursor.setPosition(int(view.offsetOf(to)), QTextCursor::KeepAnchor);
    qt->setTextCursor(cursor);
    // Qt separates blocks with U+2029 in selectedText(). The texts are compared first, so a
    // difference in the pictures means painting and not another selection.
    QCOMPARE(qt->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n'),
             view.selectedText());
    const QImage ours = highlighted(view);
    // Two null images compare equal, so an empty grab would pass the next check.
    QVERIFY(!ours.isNull());
    QCOMPARE(ours, highlighted(*qt));
}

// As in QPlainTextEdit, the margin above the text is clear above its first row only: scrolled,
// the rows begin at the viewport's top edge.
void ResultViewTest::clearsTheTopMarginAboveTheFirstRowOnly()
{
    ResultView view;
    showLikeTheForm(view, {words(300), "after"});
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.selectAll();
    QScrollBar *bar = view.verticalScrollBar();
    const int margin = 4; // the view's, as a text document leaves
    const QColor base = view.palette().color(QPalette::Base);
    for (int value : {0, 1, 5}) {
        bar->setValue(value);
        const int clear = value == 0 ? margin : 0;
        const QImage painted = view.viewport()->grab().toImage();
        for (int y = 0; y < clear; ++y) {
            for (int x = 0; x < painted.width(); ++x) {
                QVERIFY2(painted.pixelColor(x, y) == base,
                         qPrintable(QStringLiteral("%1 at %2,%3").arg(value).arg(x).arg(y)));
            }
        }
        QVERIFY(painted.pixelColor(painted.width() / 2, clear + 1) != base); // the text below
    }
}

void ResultViewTest::rowsAreAsTallAsTheirFonts_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("taller"); // than a row of the form's font
    QTest::newRow("Latin") << "example.in" << false;
    // Lohit Devanagari, the fallback for Devanagari, reaches far above and below the form's font.
    QTest::newRow("Devanagari") << "\u0909\u0926\u093e\u0939\u0930\u0923.\u092d\u093e\u0930\u0924"
                                << true;
    QTest::newRow("Arabic") << "\u0645\u062b\u0627\u0644.\u0627\u0645\u0627\u0631\u0627\u062a"
                            << false;
    // Wraps into many rows, so a wrong height adds up and moves the lines after it.
    QTest::newRow("Devanagari wrapped")
        << QString("\u0909\u0926\u093e\u0939\u0930\u0923 ").repeated(40) << true;
}

void ResultViewTest::rowsAreAsTallAsTheirFonts()
{
    QFETCH(QString, line);
    QFETCH(bool, taller);
    const Lines lines{"domain: before", line.toStdString(), "domain: after", "last"};
    ResultView view;
    showLikeTheForm(view, lines);
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    const auto qt = besideQt(view, lines);
    for (int i = 0; i < int(lines.size()); ++i) {
        view.setCursorPosition({i, 0});
        QTextCursor cursor(qt->document()->findBlockByNumber(i));
        qt->setTextCursor(cursor);
        QCOMPARE(view.cursorRect().top(), qt->cursorRect().top());
        QCOMPARE(view.cursorRect().height(), qt->cursorRect().height());
    }
    view.setCursorPosition({1, 0});
    // The caret is as tall as its row, so it tells whether the fallback font raised the row above
    // the view's own font.
    QCOMPARE(view.cursorRect().height() > view.fontMetrics().lineSpacing(), taller);
    view.selectAll();
    qt->selectAll();
    QCOMPARE(highlighted(view), highlighted(*qt));
}

void ResultViewTest::copiesLinesWithLineFeeds()
{
    ResultView view;
    view.clearLines();
    view.appendLines(Lines(100, "x"));
    view.selectAll();
    view.copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringList(100, "x").join(QLatin1Char('\n')));
}

void ResultViewTest::copyOutlivesTheLines_data()
{
    QTest::addColumn<Lines>("lines");
    QTest::newRow("a few lines") << Lines{"a", "b"};
    // 20,000 lines of 60 characters and the LFs between them make 1,219,999 characters.
    QTest::newRow("more than a megabyte") << Lines(20'000, std::string(60, 'x'));
}

// The copied text is taken from the lines when it is pasted, however the view changes meanwhile:
// lines appended, the lines cleared, the view gone.
void ResultViewTest::copyOutlivesTheLines()
{
    QFETCH(Lines, lines);
    QStringList text;
    for (const std::string &l : lines)
        text << QString::fromStdString(l);
    const QString all = text.join(QLatin1Char('\n'));
    auto view = std::make_unique<ResultView>();
    view->clearLines();
    view->appendLines(lines);
    view->selectAll();
    view->copy();
    // The view's lines change after the copy; what is pasted must still be the old lines without
    // this one.
    view->appendLines({"c"});
    QCOMPARE(QGuiApplication::clipboard()->text(), all);
    view->clearLines();
    view->appendLines({"d"});
    QCOMPARE(QGuiApplication::clipboard()->text(), all);
    QCOMPARE(QGuiApplication::clipboard()->text(), all); // pasted twice

    // From the first line's second character to the last line's first.
    view->clearLines();
    view->appendLines(lines);
    view->setCursorPosition({0, 1});
    view->setCursorPosition({qsizetype(lines.size()) - 1, 1}, true);
    view->copy();
    // The clipboard is read only after the view is gone, so the copy must keep the lines alive by
    // itself.
    view.reset();
    // Leaves out the first character, and the last line except for one character. For the lines a
    // and b the whole text has 3 characters, and mid(1, 2) gives the LF and b.
    QCOMPARE(QGuiApplication::clipboard()->text(), all.mid(1, all.size() - text.back().size()));
}

void ResultViewTest::showsAppendedLinesInOneStep()
{
    ResultView view;
    view.clearLines();
    const int count = 40'000; // in many blocks of the line index
    for (int i = 0; i < count; ++i)
        view.appendLine("line " + std::to_string(i));
    QCOMPARE(view.lineCount(), qsizetype(count));
    QCOMPARE(view.shownText(), QString()); // kept, not shown yet
    QCOMPARE(view.shownLineCount(), 0);
    view.showAppended();
    const QStringList shown = shownLines(view);
    QCOMPARE(shown.size(), count);
    constexpr int step = LineStore::IndexStep;
    // First and last lines of index blocks, where an off-by-one in finding a line start would give
    // a neighbour's text.
    for (int i : {0, step - 1, step, 2 * step - 1, 2 * step, count - step, count - 1})
        QCOMPARE(shown[i], QStringLiteral("line %1").arg(i));
    QCOMPARE(view.shownLineCount(), count);
    view.showAppended(); // nothing new: nothing changes
    QCOMPARE(shownLines(view).size(), count);
}

void ResultViewTest::showsLongLinesInPieces_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("pieces");
    QTest::newRow("4096 characters") << QByteArray(4096, 'A') << 1;
    QTest::newRow("4097 characters") << QByteArray(4097, 'A') << 2;
    // 1,048,576 characters divided by 4096 is exactly 256; the 9000 of the next row make two full
    // pieces and a third of 808.
    QTest::newRow("1 MiB") << QByteArray(1024 * 1024, 'A') << 256;
    QTest::newRow("windows-1251") << QByteArray(9000, '\xcf') << 3;
    QByteArray emoji = "a"; // then pairs of UTF-16 halves, the cut falling inside one
    for (int i = 0; i < 3000; ++i)
        emoji += "\xf0\x9f\x98\x80";
    // The a and 3000 emoji make 6001 UTF-16 units. Pairs begin at odd indexes, so a cut at 4096
    // would split the pair at 4095 and 4096; the first piece has to end after 4095 units and
    // leaves 1906 for the second.
    QTest::newRow("surrogate pair at the cut") << emoji << 2;
}

// The bytes stay one line, and so does its text, copied too; only the display cuts it into pieces
// of at most 4096 characters, each beginning a row of its own.
void ResultViewTest::showsLongLinesInPieces()
{
    QFETCH(QByteArray, line);
    QFETCH(int, pieces);
    ResultView view;
    view.clearLines();
    view.appendLines({line.toStdString()});
    QCOMPARE(view.lineCount(), 1);
    QCOMPARE(view.line(0), line);
    const QString shown = view.shownLine(0);
    view.selectAll();
    QCOMPARE(copied(view), shown);

    LineStore lines;
    lines.append(line.toStdString());
    ShownRows rows;
    // Far wider than 4096 characters of text, so wrapping adds no row and a piece is one row.
    rows.reset(&lines, 1, view.font(), 1'000'000);
    QCOMPARE(rows.pieceCount(0), pieces);
    QString joined;
    for (int piece = 0; piece < pieces; ++piece) {
        const QString text = rows.layout(0, piece).text();
        QVERIFY(text.size() <= ShownRows::LongestPiece);
        // A piece ending in a high surrogate would show two broken characters in place of one.
        QVERIFY(!text.back().isHighSurrogate());
        QCOMPARE(rows.rowCount(0, piece), 1); // wide enough for any piece
        joined += text;
    }
    QCOMPARE(joined, shown);
}

// One line of a hundred rows and more, between two short ones: the keys and the wheel go through it
// row by row, and the scroll bar's value is the row at the top meanwhile, as in Qt's text view.
void ResultViewTest::scrollsThroughALineTallerThanTheView()
{
    const Lines lines{"before", words(1000), "after"};
    ResultView view;
    showLikeTheForm(view, lines);
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    // The long line is laid out in pieces, each beginning a row: its rows, those of the pieces.
    LineStore store;
    store.append(lines[1]);
    ShownRows laidOut;
    laidOut.reset(&store, 1, view.font(), view.viewport()->width() - 8);
    // 7890 characters make two pieces, so the rows of both are added up; the short lines before
    // and after add one row each below.
    int longRows = 0;
    for (int piece = 0; piece < laidOut.pieceCount(0); ++piece)
        longRows += laidOut.rowCount(0, piece);
    QCOMPARE(view.verticalScrollBar()->maximum(),
             1 + longRows + 1 - view.verticalScrollBar()->pageStep());

    // Down, row by row, the caret always in sight.
    qsizetype column = 0;
    int rows = 0;
    TextPosition top = view.positionAt(QPoint(5, 5));
    int value = 0;
    // The first Down leaves the line before, and the loop ends when a Down reaches the line after;
    // rows counts the steps in between.
    for (QTest::keyClick(&view, Qt::Key_Down); view.cursorPosition().line == 1;
         QTest::keyClick(&view, Qt::Key_Down), ++rows) {
        // The first row starts at column 0, which is not greater than the initial 0, so it is let
        // through.
        QVERIFY(view.cursorPosition().column > column || rows == 0);
        column = view.cursorPosition().column;
        QVERIFY(view.viewport()->rect().contains(view.cursorRect()));
        // One row further down, one more on the scroll bar.
        const TextPosition nextTop = view.positionAt(QPoint(5, 5));
        // While the caret moves down inside the first page the top stays, and so does the bar;
        // after that a Down moves both by one row.
        value += nextTop != top ? 1 : 0;
        QCOMPARE(view.verticalScrollBar()->value(), value);
        top = nextTop;
    }
    QVERIFY2(rows > 100, qPrintable(QString::number(rows)));
    QCOMPARE(view.cursorPosition().line, 2);

    // The scroll bar's arrow, row by row too.
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    QScrollBar *bar = view.verticalScrollBar();
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(view.positionAt(QPoint(5, 5)), (TextPosition{1, 0}));
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QVERIFY(view.positionAt(QPoint(5, 5)).line == 1 && view.positionAt(QPoint(5, 5)).column > 0);
    QCOMPARE(bar->value(), 2);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(view.positionAt(QPoint(5, 5)), (TextPosition{1, 0}));

    // The wheel from the top: the long line's middle rows come to the top one after the other.
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    QWidget *area = view.viewport();
    top = view.positionAt(QPoint(5, 5));
    int middles = 0;
    for (int notch = 0; notch < 1000; ++notch) {
        QWheelEvent wheel(QPointF(area->rect().center()), area->mapToGlobal(area->rect().center()),
                          QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(area, &wheel);
        const TextPosition next = view.positionAt(QPoint(5, 5));
        if (next == top)
            break; // at the end
        QVERIFY(next > top);
        // Counts the notches that leave the top inside the long line. With more than 100 rows and
        // 3 rows to a notch, the 20 asked for below leaves room for the last page, whose lower
        // rows do not come to the top.
        middles += next.line == 1 && next.column > 0 ? 1 : 0;
        top = next;
    }
    QVERIFY2(middles > 20, qPrintable(QString::number(middles)));
    // Not past the end: the last row shows at the bottom.
    QCOMPARE(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    QVERIFY(view.viewport()->rect().contains(view.cursorRect()));
    QCOMPARE(copied(view), QString());
    QTest::keyClick(&view, Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(&view, Qt::Key_Home, Qt::ShiftModifier);
    // Shift+Up goes from the last line into the last row of the long one and Shift+Home to that
    // row's start, so the copy ends with its last word, trailing space included.
    QVERIFY(copied(view).endsWith(QStringLiteral("word999 \nafter")));
}

void ResultViewTest::refusesLinesPastCapacity_data()
{
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<int>("taken");     // the rest is refused
    QTest::addColumn<bool>("oneBlock"); // appended with appendLineBlock()
    QTest::newRow("lines") << Lines{"1", "2", "3", "4"} << 3 << false;
    // 12345 and 67890 fill the 10 bytes exactly, which is allowed; one more byte is refused. Line
    // ends do not count, or the block of the same lines would hold fewer.
    QTest::newRow("bytes") << Lines{"12345", "67890", "x"} << 2 << false;
    // 11 bytes against 10: the line is refused whole, not cut.
    QTest::newRow("one line past all bytes") << Lines{"12345678901"} << 0 << false;
    QTest::newRow("lines in one block") << Lines{"1", "2", "3", "4"} << 3 << true;
    QTest::newRow("bytes in one block") << Lines{"12345", "67890", "x"} << 2 << true;
}

// A view set to hold at most 3 lines and 10 bytes.
void ResultViewTest::refusesLinesPastCapacity()
{
    QFETCH(Lines, lines);
    QFETCH(int, taken);
    QFETCH(bool, oneBlock);
    ResultView view;
    view.clearLines();
    view.setCapacity(3, 10);
    if (oneBlock) {
        std::string block;
        for (const std::string &l : lines)
            block += l + "\n";
        // A block that does not fit is not refused as a whole: the lines that fit are taken, and
        // the exception reports the rest.
        QVERIFY_THROWS_EXCEPTION(std::length_error, view.appendLineBlock(block));
    } else {
        for (int i = 0; i < taken; ++i)
            view.appendLine(lines[size_t(i)]);
        QVERIFY_THROWS_EXCEPTION(std::length_error, view.appendLine(lines[size_t(taken)]));
    }
    QCOMPARE(view.lineCount(), qsizetype(taken));
    QByteArray listing;
    for (int i = 0; i < taken; ++i)
        listing += bytes(lines[size_t(i)]) + "\r\n";
    QCOMPARE(view.listing(), listing);
}

void ResultViewTest::isReadOnly()
{
    ResultView view;
    view.clearLines();
    view.appendLines({"kept"});
    QTest::keyClicks(&view, "typed");
    QCOMPARE(view.shownText(), QStringLiteral("kept"));
    QCOMPARE(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

QTEST_MAIN(ResultViewTest)
#include "tst_resultview.moc"
