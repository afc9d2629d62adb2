// The result view given the same gestures as a read-only QPlainTextEdit holding the same text, in
// the same font and size: what each then has selected, where its caret and its top row are, what
// a copy gives, how large the text is, what the X11 selection holds and what a drag carries out.

#include "resultview/resultview.h"
#include "resultview/shownrows.h"
#include "tests/resultview/likeview.h"
#include "tests/resultview/samplereply.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDebug>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QWheelEvent>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace {

// From row to row, DejaVu Sans is 14 px at 9 points and 16 px at 10 points.
QFont sharedFont(int points = 9)
{
    // At the default 9 points a row is a whole number of pixels high, so rows fall at the same
    // places in both views. The rows of the gesture table that ask for 10 points expect a
    // different top row for that reason.
    return QFont(QStringLiteral("DejaVu Sans"), points);
}

// One of the two views, driven the same way: points are found from text positions, so that a
// gesture lands on the same character in both.
class Side {
public:
    virtual ~Side() = default;
    virtual QAbstractScrollArea &widget() = 0;
    // In the viewport: the left edge of the character at the column, half-way down its row.
    virtual QPoint edge(int line, int column) = 0;
    // In viewport coordinates, as edge() is, so area() can map it to the screen.
    virtual QRect caretRect() = 0;
    // Lines are joined by a line feed on both sides, so that the strings can be compared.
    virtual QString selected() = 0;
    virtual QPoint caret() = 0; // column, line
    virtual int topRow() = 0;
    virtual void setText(const QStringList &lines) = 0;

    // Mouse and wheel events go to the viewport, where a scroll area receives them; key() sends to
    // the widget itself, which has the focus.
    QWidget *area() { return widget().viewport(); }
    // A quarter into a character of a left-to-right line: a click there goes before the
    // character in both views, whichever way each rounds a pixel.
    QPoint at(int line, int column)
    {
        // With characters 8 px wide and the left edge at 100, the point is at 102. A character
        // narrower than 4 px, or one whose successor lies to its left, still gets 1 px. The column
        // must be less than the line's length, since the edge of the next column is asked for; at
        // the end of a line and on an empty line the gestures use edge().
        const QPoint left = edge(line, column);
        return QPoint(left.x() + std::max(1, (edge(line, column + 1).x() - left.x()) / 4),
                      left.y());
    }
    int rowHeight() { return widget().fontMetrics().lineSpacing(); }

    void press(QPoint point, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(area(), Qt::LeftButton, modifiers, point);
    }
    void move(QPoint point)
    {
        QMouseEvent event(QEvent::MouseMove, point, area()->mapToGlobal(point), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(area(), &event);
    }
    void release(QPoint point) { QTest::mouseRelease(area(), Qt::LeftButton, {}, point); }
    void click(QPoint point, Qt::KeyboardModifiers modifiers = {})
    {
        press(point, modifiers);
        release(point);
    }
    // As a widget gets one from the X server: press, release, and the second press as the
    // double-click alone; the button stays down.
    void doubleClick(QPoint point)
    {
        click(point);
        QMouseEvent event(QEvent::MouseButtonDblClick, point, area()->mapToGlobal(point),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(area(), &event);
    }
    void tripleClick(QPoint point)
    {
        doubleClick(point);
        release(point);
        press(point);
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(&widget(), key, modifiers);
    }
    void wheel(int eighths, Qt::KeyboardModifiers modifiers = {})
    {
        const QPoint point = area()->rect().center();
        QWheelEvent event(point, area()->mapToGlobal(point), QPoint(), QPoint(0, eighths),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(area(), &event);
    }
    QString copied()
    {
        QGuiApplication::clipboard()->clear();
        key(Qt::Key_C, Qt::ControlModifier);
        return QGuiApplication::clipboard()->text();
    }
    qreal zoom() { return widget().font().pointSizeF(); }
};

class ResultViewSide : public Side {
public:
    ResultView view;

    QAbstractScrollArea &widget() override { return view; }
    QPoint edge(int line, int column) override
    {
        const QRect r = view.characterRect({line, column});
        return QPoint(r.left(), r.center().y());
    }
    QRect caretRect() override { return view.cursorRect(); }
    QString selected() override { return view.selectedText(); }
    QPoint caret() override
    {
        // A QPoint keeps the column as x and the line as y, the same way round as
        // PlainTextEditSide::caret().
        return QPoint(int(view.cursorPosition().column), int(view.cursorPosition().line));
    }
    int topRow() override { return int(view.topLine()); }
    void setText(const QStringList &lines) override
    {
        view.clearLines();
        for (const QString &line : lines)
            view.appendLine(line.toStdString());
        view.showAppended();
        // setPlainText() leaves the caret of a QPlainTextEdit at the start of the text; both sides
        // have to begin a gesture from the same place.
        view.setCursorPosition({});
    }
};

class PlainTextEditSide : public Side {
public:
    QPlainTextEdit edit;

    explicit PlainTextEditSide(const ResultView &like) { setUpLike(edit, like); }
    QAbstractScrollArea &widget() override { return edit; }
    QPoint edge(int line, int column) override
    {
        QTextCursor cursor(edit.document()->findBlockByNumber(line));
        cursor.setPosition(cursor.position() + column);
        const QRect r = edit.cursorRect(cursor);
        return QPoint(r.left(), r.center().y());
    }
    QRect caretRect() override { return edit.cursorRect(); }
    QString selected() override
    {
        return edit.textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
    }
    QPoint caret() override
    {
        return QPoint(edit.textCursor().positionInBlock(), edit.textCursor().blockNumber());
    }
    int topRow() override { return edit.verticalScrollBar()->value(); }
    void setText(const QStringList &lines) override { edit.setPlainText(lines.join(u'\n')); }
};

struct Sides {
    ResultViewSide view;
    // Built from the result view's settings, so it has to be declared after `view`: members are
    // initialized in the order of their declaration.
    PlainTextEditSide edit{view.view};

    explicit Sides(const QStringList &lines, const QFont &font = sharedFont())
    {
        for (Side *side : all()) {
            side->widget().setFont(font);
            // The same outer size for both, so that a page and the row cut by the bottom edge are
            // the same in each.
            side->widget().resize(433, 209);
            side->widget().show();
            side->setText(lines);
        }
    }
    // The result view is always at index 0 and QPlainTextEdit at 1; the tests that keep their
    // walks in an array of two rely on this order.
    std::array<Side *, 2> all() { return {&view, &edit}; }
};

using Gesture = std::function<void(Side &)>;

// What a gesture left, as each view has it.
struct Outcome {
    QString selected;
    QPoint caret;
    int topRow;
    QString copied;
    qreal zoom;
    // Empty on a platform that has no selection clipboard.
    QString primary;
    // Empty when the gesture started no drag.
    QString dragged;
};

// The text dragged out by the gesture, if it starts a drag: read while the drag runs (a platform
// with a real drag waits for the drop, so the drag is cancelled then) or once it has returned.
QString draggedBy(Side &side, const Gesture &gesture)
{
    QString dragged;
    // A QDrag is a child of the widget it starts from, and findChild() searches the viewport too.
    // The first text read is kept, so a second look after the drag has ended cannot lose it.
    auto read = [&side, &dragged] {
        if (auto *drag = side.widget().findChild<QDrag *>(); drag && dragged.isEmpty())
            dragged = drag->mimeData()->text();
    };
    // Set before the gesture, because a real drag runs an event loop of its own inside the call to
    // gesture(). Only a timer already pending gets a turn in there to read the data and cancel.
    QTimer::singleShot(100, &side.widget(), [&side, read] {
        read();
        if (side.widget().findChild<QDrag *>())
            QDrag::cancel();
    });
    gesture(side);
    read();
    // Longer than the timer's 100 ms, so that it has fired before this function returns: its
    // callback refers to `dragged` and would otherwise write to a variable that is gone.
    QTest::qWait(150);
    return dragged;
}

Outcome outcomeOf(Side &side, const Gesture &gesture)
{
    Outcome o;
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The selection clipboard is shared by both views; without this, a gesture that selects
    // nothing would show what the other view had put there.
    if (clipboard->supportsSelection())
        clipboard->clear(QClipboard::Selection);
    o.dragged = draggedBy(side, gesture);
    o.selected = side.selected();
    o.caret = side.caret();
    o.topRow = side.topRow();
    o.zoom = side.zoom();
    o.primary = clipboard->supportsSelection() ? clipboard->text(QClipboard::Selection) : QString();
    // Taken last, since it sends a key to the view and overwrites the clipboard; the rest of the
    // outcome is read before that.
    o.copied = side.copied();
    return o;
}

// Scrolls as the scroll bar's arrows do, a row at a time: down for a positive count.
void scrollRows(Side &side, int rows)
{
    for (int n = 0; n < std::abs(rows); ++n)
        side.widget().verticalScrollBar()->triggerAction(
            rows > 0 ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
}

// Zooms by wheel notches with Ctrl, in for a positive count. QPlainTextEdit takes its new range
// once events have been handled.
void zoom(Side &side, int notches)
{
    for (int n = 0; n < std::abs(notches); ++n) {
        side.wheel(notches > 0 ? 120 : -120, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }
}

// A whois reply as a registry sends it, long enough to scroll.
QStringList reply()
{
    return sampleReply(120);
}

// A line of `count` words without a break.
QString words(int count)
{
    QString line;
    for (int i = 0; i < count; ++i)
        line += QStringLiteral("w%1 ").arg(i);
    return line;
}

// A reply of fewer rows than the view holds.
QStringList shortReply()
{
    return {QStringLiteral("domain:        EXAMPLE.RU"),
            QStringLiteral("state:         REGISTERED, DELEGATED, VERIFIED"),
            QStringLiteral("Last update of WHOIS database: 2026-12-25")};
}

template <typename T> QString described(const T &value)
{
    QString text;
    // QDebug can print every type an Outcome holds, and puts strings in quotes with line feeds
    // escaped, so a failure message shows exactly where two texts differ.
    QDebug(&text) << value;
    return text;
}

QPoint right(QPoint p, int dx)
{
    return p + QPoint(dx, 0);
}

QPoint below(QPoint p, int dy)
{
    return p + QPoint(0, dy);
}

} // namespace

// Lets a gesture be a column of the test data. The macro specializes a Qt template, so it has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Gesture)

class ResultViewBesideQtTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void behavesAsQPlainTextEdit_data();
    void behavesAsQPlainTextEdit();
    void movesOverCharactersAndWordsAsQt_data();
    void movesOverCharactersAndWordsAsQt();
    void stepsOverTheCutOfALongLine_data();
    void stepsOverTheCutOfALongLine();
    void findsTheRowUnderEveryPixelAfterScrolling_data();
    void findsTheRowUnderEveryPixelAfterScrolling();
    void findsTheCharacterUnderEveryPixelOfARowBrokenInAWord();
    void keepsTheTopRowsPlaceInItsLineWhenZooming_data();
    void keepsTheTopRowsPlaceInItsLineWhenZooming();
    void dragScrollingSpeedsUpWithTheDistance();
    void opensTheKeyboardsMenuAtTheCaret();
    void showsTheCaretSteadyWhileFocused();
};

void ResultViewBesideQtTest::initTestCase()
{
    // Fixed, so that the gestures know which moves start a drag: 40 px does and 4 px does not,
    // whatever the desktop's setting.
    QApplication::setStartDragDistance(10);
}

// Each row: a gesture, the font's size, what of the outcome differs from QPlainTextEdit's on
// purpose, and the text: a reply that scrolls, or one shorter than the view.
void ResultViewBesideQtTest::behavesAsQPlainTextEdit_data()
{
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<int>("points");
    QTest::addColumn<QStringList>("differs");
    QTest::addColumn<QStringList>("lines");
    const QStringList same;
    const auto row = [](const char *name, Gesture gesture, const QStringList &differs = {},
                        int points = 9) {
        QTest::newRow(name) << gesture << points << differs << reply();
    };
    const auto shortRow = [](const char *name, Gesture gesture) {
        QTest::newRow(name) << gesture << 9 << QStringList() << shortReply();
    };

    row("click", [](Side &s) { s.click(s.at(1, 18)); });
    row("click on the row cut by the bottom edge",
        [](Side &s) { s.click(below(s.edge(0, 3), s.area()->height() - 12)); });
    row("drag over lines", [](Side &s) {
        s.press(s.at(0, 2));
        s.move(s.at(2, 20));
        s.release(s.at(2, 20));
    });
    row("Shift+click", [](Side &s) {
        s.click(s.at(0, 3));
        s.click(s.at(3, 10), Qt::ShiftModifier);
    });
    row("double-click a word", [](Side &s) {
        s.doubleClick(s.at(0, 17));
        s.release(s.at(0, 17));
    });
    row("double-click a dotted name", [](Side &s) {
        s.doubleClick(s.at(1, 20));
        s.release(s.at(1, 20));
    });
    row("double-click a comma", [](Side &s) {
        s.doubleClick(s.at(2, 25));
        s.release(s.at(2, 25));
    });
    row("double-click a space between words", [](Side &s) {
        s.doubleClick(s.at(2, 26));
        s.release(s.at(2, 26));
    });
    row("double-click an empty line", [](Side &s) { s.doubleClick(s.edge(5, 0)); });
    row("double-click past a colon ending the line",
        [](Side &s) { s.doubleClick(right(s.edge(4, 11), 30)); });
    row("double-click past a word ending the line",
        [](Side &s) { s.doubleClick(right(s.edge(0, 25), 30)); });
    row("double-click, drag on by words", [](Side &s) {
        s.doubleClick(s.at(2, 17));
        s.move(s.at(2, 33));
        s.release(s.at(2, 33));
    });
    row("double-click, drag back by words", [](Side &s) {
        s.doubleClick(s.at(2, 30));
        s.move(s.at(2, 16));
        s.release(s.at(2, 16));
    });
    row("double-click, drag onto spaces", [](Side &s) {
        s.doubleClick(s.at(2, 17));
        s.move(s.at(2, 33));
        s.move(s.at(2, 26));
        s.release(s.at(2, 26));
    });
    row("double-click, drag to the next line", [](Side &s) {
        s.doubleClick(s.at(1, 17));
        s.move(s.at(2, 23));
    });
    row("double-click, Shift+click", [](Side &s) {
        s.doubleClick(s.at(2, 16));
        s.release(s.at(2, 16));
        s.click(s.at(2, 40), Qt::ShiftModifier);
    });
    row("triple-click", [](Side &s) {
        s.tripleClick(s.at(1, 17));
        s.release(s.at(1, 17));
    });
    row("triple-click the last line", [](Side &s) {
        s.key(Qt::Key_End, Qt::ControlModifier);
        s.tripleClick(s.at(127, 5));
        s.release(s.at(127, 5));
    });
    row("triple-click, drag down by lines", [](Side &s) {
        s.tripleClick(s.at(1, 17));
        s.move(s.at(3, 4));
        s.release(s.at(3, 4));
    });
    row("triple-click, drag up by lines", [](Side &s) {
        s.tripleClick(s.at(3, 17));
        s.move(s.at(1, 4));
        s.release(s.at(1, 4));
    });
    row("triple-click, Shift+click", [](Side &s) {
        s.tripleClick(s.at(1, 17));
        s.release(s.at(1, 17));
        s.click(s.at(3, 2), Qt::ShiftModifier);
    });
    row("click in the selection", [](Side &s) {
        s.doubleClick(s.at(2, 16));
        s.release(s.at(2, 16));
        s.click(s.at(2, 18));
    });
    // The platform's drag takes the release.
    row("drag the selection out", [](Side &s) {
        s.doubleClick(s.at(2, 16));
        s.release(s.at(2, 16));
        s.press(s.at(2, 18));
        s.move(right(s.at(2, 18), 40));
    });
    row("move less than the drag distance in the selection", [](Side &s) {
        s.doubleClick(s.at(2, 16));
        s.release(s.at(2, 16));
        s.press(s.at(2, 18));
        s.move(right(s.at(2, 18), 4));
        s.release(right(s.at(2, 18), 4));
    });
    row("double-click, click in the selection, Shift+click by words", [](Side &s) {
        s.doubleClick(s.at(2, 16));
        s.release(s.at(2, 16));
        s.click(s.at(2, 18));
        s.click(s.at(2, 40), Qt::ShiftModifier);
    });
    row("triple-click, click in the selection, Shift+click by lines", [](Side &s) {
        s.tripleClick(s.at(1, 17));
        s.release(s.at(1, 17));
        s.click(s.at(1, 5));
        s.click(s.at(3, 2), Qt::ShiftModifier);
    });
    row("click just below the top row, scrolled", [](Side &s) {
        s.wheel(-120);
        s.click(QPoint(s.at(0, 10).x(), s.rowHeight() + 1));
    });
    row("drag out above the view, scrolled", [](Side &s) {
        s.wheel(-120);
        const QPoint from(s.at(0, 10).x(), 3 * s.rowHeight() + 5);
        s.press(from);
        s.move(QPoint(from.x(), -20));
        s.release(QPoint(from.x(), -20));
    });
    row("drag out below the view", [](Side &s) {
        s.press(s.at(0, 3));
        const QPoint out(s.at(0, 10).x(), s.area()->height() + 30);
        s.move(out);
        s.release(out);
    });
    shortRow("click below a short reply", [](Side &s) { s.click(below(s.at(2, 5), 40)); });
    shortRow("click in the top margin", [](Side &s) {
        s.key(Qt::Key_End, Qt::ControlModifier);
        s.click(QPoint(s.at(0, 10).x(), 1));
    });
    shortRow("Shift+click below a short reply", [](Side &s) {
        s.click(s.at(0, 3));
        s.click(below(s.at(1, 5), 60), Qt::ShiftModifier);
    });
    shortRow("drag below a short reply", [](Side &s) {
        s.press(s.at(1, 5));
        s.move(below(s.at(2, 5), 40));
        s.release(below(s.at(2, 5), 40));
    });
    shortRow("drag into the top margin", [](Side &s) {
        s.press(s.at(2, 5));
        s.move(QPoint(s.at(0, 10).x(), 1));
        s.release(QPoint(s.at(0, 10).x(), 1));
    });
    shortRow("double-click below a short reply", [](Side &s) {
        s.doubleClick(below(s.at(1, 3), 50));
        s.release(below(s.at(1, 3), 50));
    });
    shortRow("double-click in the top margin", [](Side &s) {
        s.doubleClick(QPoint(s.at(0, 12).x(), 2));
        s.release(QPoint(s.at(0, 12).x(), 2));
    });
    shortRow("double-click, drag below a short reply", [](Side &s) {
        s.doubleClick(s.at(0, 17));
        s.move(below(s.at(2, 5), 40));
        s.release(below(s.at(2, 5), 40));
    });
    shortRow("triple-click, drag below a short reply", [](Side &s) {
        s.tripleClick(s.at(0, 3));
        s.move(below(s.at(2, 5), 40));
        s.release(below(s.at(2, 5), 40));
    });
    row("Ctrl+A", [](Side &s) { s.key(Qt::Key_A, Qt::ControlModifier); });
    row("Shift+Down, Shift+End", [](Side &s) {
        s.key(Qt::Key_Down, Qt::ShiftModifier);
        s.key(Qt::Key_End, Qt::ShiftModifier);
    });
    row("Ctrl+Right twice, Shift+Ctrl+Left", [](Side &s) {
        s.key(Qt::Key_Down);
        s.key(Qt::Key_Right, Qt::ControlModifier);
        s.key(Qt::Key_Right, Qt::ControlModifier);
        s.key(Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier);
    });
    row("Ctrl+End", [](Side &s) { s.key(Qt::Key_End, Qt::ControlModifier); });
    row("PageDown twice, PageUp", [](Side &s) {
        s.key(Qt::Key_PageDown);
        s.key(Qt::Key_PageDown);
        s.key(Qt::Key_PageUp);
    });
    // Both ends of the text, where the keys find no row or no page further that way.
    row("Up on the first row", [](Side &s) {
        s.key(Qt::Key_End);
        s.key(Qt::Key_Up);
    });
    row("Shift+Right, Up on the first row", [](Side &s) {
        s.key(Qt::Key_Right, Qt::ShiftModifier);
        s.key(Qt::Key_Up);
    });
    row("Shift+Up on the first row, Shift+Down", [](Side &s) {
        s.key(Qt::Key_Down);
        s.key(Qt::Key_End);
        s.key(Qt::Key_Up, Qt::ShiftModifier);
        s.key(Qt::Key_Up, Qt::ShiftModifier);
        s.key(Qt::Key_Down, Qt::ShiftModifier);
    });
    row("Down on the last row", [](Side &s) {
        s.key(Qt::Key_End, Qt::ControlModifier);
        s.key(Qt::Key_Home);
        s.key(Qt::Key_Down);
    });
    row("Shift+Left, Down on the last row", [](Side &s) {
        s.key(Qt::Key_End, Qt::ControlModifier);
        s.key(Qt::Key_Left, Qt::ShiftModifier);
        s.key(Qt::Key_Down);
    });
    row("Shift+Down on the last row, Shift+Up", [](Side &s) {
        s.key(Qt::Key_End, Qt::ControlModifier);
        s.key(Qt::Key_Up);
        s.key(Qt::Key_Home);
        s.key(Qt::Key_Down, Qt::ShiftModifier);
        s.key(Qt::Key_Down, Qt::ShiftModifier);
        s.key(Qt::Key_Up, Qt::ShiftModifier);
    });
    row("PageUp on the first page", [](Side &s) {
        s.key(Qt::Key_Down);
        s.key(Qt::Key_Right);
        s.key(Qt::Key_PageUp);
    });
    row("Shift+Right, PageUp at the start", [](Side &s) {
        s.key(Qt::Key_Right, Qt::ShiftModifier);
        s.key(Qt::Key_Home);
        s.key(Qt::Key_Right, Qt::ShiftModifier);
        s.key(Qt::Key_Left);
        s.key(Qt::Key_Right, Qt::ShiftModifier);
        s.key(Qt::Key_Up);
        s.key(Qt::Key_PageUp);
    });
    row("Shift+PageUp on the first page", [](Side &s) {
        s.key(Qt::Key_Down);
        s.key(Qt::Key_Down);
        s.key(Qt::Key_Right);
        s.key(Qt::Key_PageUp, Qt::ShiftModifier);
    });
    row("PageDown on the last page", [](Side &s) {
        s.key(Qt::Key_End, Qt::ControlModifier);
        s.key(Qt::Key_Up);
        s.key(Qt::Key_Up);
        s.key(Qt::Key_Home);
        s.key(Qt::Key_Right);
        s.key(Qt::Key_PageDown);
    });
    row("Shift+PageDown at the end", [](Side &s) {
        s.key(Qt::Key_End, Qt::ControlModifier);
        s.key(Qt::Key_Up);
        s.key(Qt::Key_Home);
        s.key(Qt::Key_PageDown, Qt::ShiftModifier);
        s.key(Qt::Key_PageDown, Qt::ShiftModifier);
    });
    row("Shift+Left, PageDown at the end", [](Side &s) {
        s.key(Qt::Key_End, Qt::ControlModifier);
        s.key(Qt::Key_Left, Qt::ShiftModifier);
        s.key(Qt::Key_PageDown);
    });
    row("PageDown to the last page, PageUp", [](Side &s) {
        for (int i = 0; i < 10; ++i)
            s.key(Qt::Key_PageDown);
        s.key(Qt::Key_PageUp);
    });
    row("Ctrl+End, PageUp twice", [](Side &s) {
        s.key(Qt::Key_End, Qt::ControlModifier);
        s.key(Qt::Key_PageUp);
        s.key(Qt::Key_PageUp);
    });
    row("Space twice, Shift+Space", [](Side &s) {
        s.key(Qt::Key_Space);
        s.key(Qt::Key_Space);
        s.key(Qt::Key_Space, Qt::ShiftModifier);
    });
    row("Ctrl+Down three times, Ctrl+Up", [](Side &s) {
        for (int i = 0; i < 3; ++i)
            s.key(Qt::Key_Down, Qt::ControlModifier);
        s.key(Qt::Key_Up, Qt::ControlModifier);
    });
    row("wheel a notch down", [](Side &s) { s.wheel(-120); });
    row("wheel in small steps", [](Side &s) {
        for (int i = 0; i < 7; ++i)
            s.wheel(-30);
    });
    row("wheel in small steps, then back", [](Side &s) {
        for (int i = 0; i < 5; ++i)
            s.wheel(-30);
        s.wheel(30);
    });
    row("wheel up at the top, then down", [](Side &s) {
        s.wheel(30);
        s.wheel(-30);
        s.wheel(-30);
    });
    row("Shift+wheel a notch down", [](Side &s) { s.wheel(-120, Qt::ShiftModifier); });
    row("Shift+wheel half a notch down", [](Side &s) { s.wheel(-60, Qt::ShiftModifier); });
    row("Ctrl+wheel a notch up", [](Side &s) { s.wheel(120, Qt::ControlModifier); });
    row("Ctrl+wheel two notches down", [](Side &s) {
        s.wheel(-120, Qt::ControlModifier);
        s.wheel(-120, Qt::ControlModifier);
    });
    row("Ctrl+wheel half a notch up", [](Side &s) { s.wheel(60, Qt::ControlModifier); });
    // A page up from a row inside a long line, the page above reaching into the line before:
    // QPlainTextEdit goes there block by block and takes that line's row.
    QTest::newRow("Shift+PageDown, Shift+PageUp in a long wrapped line")
        << Gesture([](Side &s) {
               s.click(QPoint(80, 190));
               s.key(Qt::Key_PageDown, Qt::ShiftModifier);
               s.key(Qt::Key_PageUp, Qt::ShiftModifier);
           })
        << 9 << QStringList()
        << QStringList{QStringLiteral("first"), words(2000), QStringLiteral("last")};
    // QPlainTextEdit takes the scroll range of the smaller font only once it is resized: at the
    // end it keeps its top row, with empty space under the text.
    row("Shift+Ctrl+End, Ctrl+wheel three notches down",
        [](Side &s) {
            s.key(Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier);
            zoom(s, -3);
        },
        {"top row"});
    // QPlainTextEdit zooms only with the wheel; the result view with the keys that zoom
    // elsewhere too.
    row("Ctrl+plus", [](Side &s) { s.key(Qt::Key_Plus, Qt::ControlModifier); }, {"zoom"});
    row("Ctrl+minus", [](Side &s) { s.key(Qt::Key_Minus, Qt::ControlModifier); }, {"zoom"});
    // At 10 points a row is 16 px, the font's line spacing 15: a page holds the rows that show
    // whole, not what the line spacing would fit.
    row(
        "PageDown, 10 points", [](Side &s) { s.key(Qt::Key_PageDown); }, {}, 10);
    row(
        "Space, 10 points", [](Side &s) { s.key(Qt::Key_Space); }, {}, 10);
}

void ResultViewBesideQtTest::behavesAsQPlainTextEdit()
{
    QFETCH(Gesture, gesture);
    QFETCH(int, points);
    QFETCH(QStringList, differs);
    QFETCH(QStringList, lines);
    Sides sides(lines, sharedFont(points));
    for (Side *side : sides.all())
        QVERIFY(QTest::qWaitForWindowExposed(&side->widget()));
    const Outcome view = outcomeOf(sides.view, gesture);
    const Outcome edit = outcomeOf(sides.edit, gesture);
    const auto check = [&differs](const char *aspect, const auto &ours, const auto &qts) {
        if (differs.contains(QLatin1String(aspect)) == (ours == qts))
            QFAIL(qPrintable(
                QStringLiteral("%1: %2, QPlainTextEdit %3 (%4 expected)")
                    .arg(QLatin1String(aspect), described(ours), described(qts),
                         differs.contains(QLatin1String(aspect)) ? u"a difference" : u"the same")));
    };
    check("selected", view.selected, edit.selected);
    check("caret", view.caret, edit.caret);
    check("top row", view.topRow, edit.topRow);
    check("copied", view.copied, edit.copied);
    check("zoom", view.zoom, edit.zoom);
    check("primary", view.primary, edit.primary);
    check("dragged", view.dragged, edit.dragged);
}

// Each row: a line of text; the caret walks it with the arrows and Ctrl+arrows, and a
// double-click falls on every few pixels of it.
void ResultViewBesideQtTest::movesOverCharactersAndWordsAsQt_data()
{
    QTest::addColumn<QString>("text");
    // The e and the accent are columns 3 and 4 but one grapheme cluster, so the columns the caret
    // stops at need not be consecutive.
    QTest::newRow("combining acute") << QStringLiteral("cafe\u0301 au lait");
    QTest::newRow("Devanagari") << QStringLiteral("नमस्ते दुनिया, क्षत्रिय");
    QTest::newRow("Thai") << QStringLiteral("สวัสดีครับ ชาวโลก น้ำ");
    // The flag and the thumb with its skin tone are each two code points of two UTF-16 units, four
    // columns for one cluster.
    QTest::newRow("flag and skin tone") << QStringLiteral("ru 🇷🇺 ok 👍🏽 yes");
    // Three emoji of two units and two joiners between them: eight columns for one cluster.
    QTest::newRow("family sequence") << QStringLiteral("a 👨‍👩‍👧 b");
    QTest::newRow("Arabic") << QStringLiteral("مرحبا بالعالم العربي");
    QTest::newRow("Hebrew") << QStringLiteral("שלום עולם, ישראל");
    // The first strongly directional letter decides the direction of the paragraph, so this row
    // and the next mix the same kinds of text in opposite base directions.
    QTest::newRow("mixed, left to right first") << QStringLiteral("domain: مثال.امارات (ae) ok");
    QTest::newRow("mixed, right to left first") << QStringLiteral("نطاق: example.qa ok");
    QTest::newRow("CJK") << QStringLiteral("域名：例子。中国 test");
    QTest::newRow("tabs") << QStringLiteral("key:\tvalue\t\tend");
    QTest::newRow("runs of spaces") << QStringLiteral("a    b  -- c");
    QTest::newRow("whois punctuation") << QStringLiteral("e-mail: info@example.ru, (c) 2026.");
}

void ResultViewBesideQtTest::movesOverCharactersAndWordsAsQt()
{
    QFETCH(QString, text);
    // The second line gives a walk somewhere to go when it leaves the first, so crossing the end
    // of a line is compared as well.
    Sides sides({text, QStringLiteral("next")});
    QStringList walks[2];
    for (int i = 0; i < 2; ++i) {
        Side &side = *sides.all()[std::size_t(i)];
        for (const auto &[key, modifiers] :
             {std::pair{Qt::Key_Right, Qt::NoModifier}, std::pair{Qt::Key_Left, Qt::NoModifier},
              std::pair{Qt::Key_Right, Qt::ControlModifier},
              std::pair{Qt::Key_Left, Qt::ControlModifier}}) {
            QStringList steps;
            // Walks to the right start at the beginning of the first line and walks to the left at
            // its end. Ctrl+End puts the caret in "next", and Up with End brings it back; after
            // Ctrl+Home the other two keys change nothing.
            side.key(key == Qt::Key_Right ? Qt::Key_Home : Qt::Key_End, Qt::ControlModifier);
            side.key(Qt::Key_Up);
            side.key(key == Qt::Key_Right ? Qt::Key_Home : Qt::Key_End);
            // A step passes at least one UTF-16 unit, so one step more than the text has units is
            // enough to run off the line, even when no cluster is longer than a unit.
            for (int n = 0; n <= text.size(); ++n) {
                side.key(key, modifiers);
                steps << QString::number(side.caret().y() * 1000 + side.caret().x());
            }
            walks[i] << steps.join(u' ');
        }
        // Two steps with Shift select two clusters; the copy shows that none of them was cut in
        // half.
        side.key(Qt::Key_Home, Qt::ControlModifier);
        side.key(Qt::Key_Right, Qt::ShiftModifier);
        side.key(Qt::Key_Right, Qt::ShiftModifier);
        walks[i] << QStringLiteral("two characters: ") + side.copied();
        const int y = side.at(0, 0).y();
        for (int x = 1; x < side.area()->width(); x += 3) {
            side.doubleClick(QPoint(x, y));
            side.release(QPoint(x, y));
            walks[i] << QStringLiteral("x %1: %2").arg(x).arg(side.selected());
            // A click three rows lower, below both lines, drops the selection and separates the
            // double-clicks. They are only 3 px apart, within the drag distance, so the next press
            // could otherwise count as a triple click or as the start of a drag.
            side.click(QPoint(x, y + 3 * side.rowHeight()));
        }
    }
    QCOMPARE(walks[0], walks[1]);
}

// The result view lays a line longer than ShownRows::LongestPiece out in pieces; the caret walks
// over where one ends and the next begins as over any other place. Each row: the text around the
// cut, and whether the walk differs from QPlainTextEdit's.
void ResultViewBesideQtTest::stepsOverTheCutOfALongLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("differs");
    // The longest piece ends 6 units into whatever follows these letters. In the first row that is
    // in the middle of the thumb's surrogate pair, units 5 and 6, so a cut between whole
    // characters falls before the emoji and the walk stays the same. In the second it is inside
    // the skin tone, units 5 and 6 again, and the cut falls between thumb and tone.
    const QString before(ShownRows::LongestPiece - 6, u'a');
    QTest::newRow("words and an emoji sequence")
        << before + QStringLiteral(" b c 👍🏽 cc dd") << false;
    // ShownRows cuts a piece only between whole UTF-16 characters, not between grapheme
    // clusters or words: a cluster or a word the cut falls in is two to the result view.
    QTest::newRow("an emoji sequence across the cut")
        << before + QStringLiteral(" b 👍🏽 cc dd") << true;
    // The b's continue the word of a's, so the cut comes after six of them, in the middle of one
    // word.
    QTest::newRow("a word across the cut") << before + QStringLiteral("bbbbbbbbbb cc") << true;
}

void ResultViewBesideQtTest::stepsOverTheCutOfALongLine()
{
    QFETCH(QString, text);
    QFETCH(bool, differs);
    Sides sides({QStringLiteral("first"), text});
    QStringList walks[2];
    for (int i = 0; i < 2; ++i) {
        Side &side = *sides.all()[std::size_t(i)];
        side.key(Qt::Key_End, Qt::ControlModifier);
        // The text after the a's is at most 15 units long, so 16 steps left from the end pass the
        // cut in every row, and 16 steps right pass it again.
        for (const auto &[key, modifiers, times] :
             {std::tuple{Qt::Key_Left, Qt::NoModifier, 16},
              std::tuple{Qt::Key_Right, Qt::NoModifier, 16},
              std::tuple{Qt::Key_Left, Qt::ControlModifier, 5}}) {
            for (int n = 0; n < times; ++n) {
                side.key(key, modifiers);
                walks[i] << QString::number(side.caret().x());
            }
        }
    }
    // A row marked as different fails as well once the two walks agree, so the mark cannot go
    // stale unnoticed.
    QCOMPARE(walks[0] != walks[1], differs);
}

// Dragged past the bottom, both views scroll no faster than every 100 ms a few pixels out, and
// many times faster far out.
// Each row: scrolling a view of wrapped lines; then a click on every pixel row of the top rows
// must put the caret where QPlainTextEdit's goes. QPlainTextEdit places a row inside a line below
// the natural, fractional height of the row above, and scrolls by whole pixels, keeping what
// the step leaves over: after scrolling back up the rows stand a pixel higher than when scrolled
// down to the same row, and after zooming a fraction off the pixels, where a click can fall below
// a row's natural height, past its end.
void ResultViewBesideQtTest::findsTheRowUnderEveryPixelAfterScrolling_data()
{
    QTest::addColumn<Gesture>("scrolls");
    QTest::newRow("two rows down") << Gesture([](Side &s) { scrollRows(s, 2); });
    QTest::newRow("two rows down, one up") << Gesture([](Side &s) {
        scrollRows(s, 2);
        scrollRows(s, -1);
    });
    QTest::newRow("into the next line and back") << Gesture([](Side &s) {
        scrollRows(s, 6);
        scrollRows(s, -3);
    });
    QTest::newRow("three rows down, zoomed in") << Gesture([](Side &s) {
        scrollRows(s, 3);
        zoom(s, 1);
    });
    QTest::newRow("three rows down, zoomed out, a row up") << Gesture([](Side &s) {
        scrollRows(s, 3);
        zoom(s, -1);
        scrollRows(s, -1);
    });
    QTest::newRow("two rows down, zoomed in twice, a row down and one up") << Gesture([](Side &s) {
        scrollRows(s, 2);
        zoom(s, 2);
        scrollRows(s, 1);
        scrollRows(s, -1);
    });
    QTest::newRow("zoomed in twice, a wheel notch down, a row up") << Gesture([](Side &s) {
        zoom(s, 2);
        s.wheel(-120);
        scrollRows(s, -1);
    });
}

void ResultViewBesideQtTest::findsTheRowUnderEveryPixelAfterScrolling()
{
    QFETCH(Gesture, scrolls);
    const QStringList lines{QStringLiteral("% a remark"), words(150), QStringLiteral("short"),
                            words(300)};
    // Fresh views for every click: a click on a row the top edge cuts scrolls it into sight.
    for (int y = 0; y < 3 * QFontMetrics(sharedFont()).lineSpacing(); ++y) {
        Sides sides(lines);
        std::array<QPoint, 2> carets;
        for (int i = 0; i < 2; ++i) {
            Side &side = *sides.all()[i];
            QVERIFY(QTest::qWaitForWindowExposed(&side.widget()));
            scrolls(side);
            side.click(QPoint(40, y));
            carets[i] = side.caret();
        }
        QVERIFY2(carets[0] == carets[1],
                 qPrintable(QStringLiteral("a click at y %1: %2, QPlainTextEdit %3")
                                .arg(y)
                                .arg(described(carets[0]), described(carets[1]))));
    }
}

// A row broken inside a word ends in a character like any other: its right half is before the
// next row's first character, only past the row's end is the caret kept on the row.
void ResultViewBesideQtTest::findsTheCharacterUnderEveryPixelOfARowBrokenInAWord()
{
    Sides sides({QString(300, u'x') + QStringLiteral(" end"), QStringLiteral("last")});
    std::array<QStringList, 2> carets;
    for (int i = 0; i < 2; ++i) {
        Side &side = *sides.all()[i];
        QVERIFY(QTest::qWaitForWindowExposed(&side.widget()));
        const int y = side.at(0, 0).y();
        for (int x = 0; x < side.area()->width(); ++x) {
            side.click(QPoint(x, y));
            carets[i] << QStringLiteral("%1: %2").arg(x).arg(side.caret().x());
        }
    }
    QCOMPARE(carets[0], carets[1]);
}

// QPlainTextEdit keeps the top row's number within its line through a zoom: where the line has
// fewer rows in the smaller font, that many rows on into the lines below come to the top.
void ResultViewBesideQtTest::keepsTheTopRowsPlaceInItsLineWhenZooming_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("notches");
    for (const int rows : {3, 6, 7, 8, 9})
        for (const int notches : {-1, -2, -3, 1})
            QTest::addRow("%d rows down, %d notches", rows, notches) << rows << notches;
}

void ResultViewBesideQtTest::keepsTheTopRowsPlaceInItsLineWhenZooming()
{
    QFETCH(int, rows);
    QFETCH(int, notches);
    const QStringList lines{QStringLiteral("% a remark"), words(100), QStringLiteral("short"),
                            words(300)};
    Sides sides(lines);
    std::array<QPoint, 2> carets;
    for (int i = 0; i < 2; ++i) {
        Side &side = *sides.all()[i];
        QVERIFY(QTest::qWaitForWindowExposed(&side.widget()));
        scrollRows(side, rows);
        zoom(side, notches);
        side.click(QPoint(40, QFontMetrics(side.widget().font()).lineSpacing() / 2 + 4));
        carets[i] = side.caret();
    }
    QVERIFY2(carets[0] == carets[1],
             qPrintable(QStringLiteral("the top row holds %1, "
                                       "QPlainTextEdit's %2")
                            .arg(described(carets[0]), described(carets[1]))));
}

// Dragged past the bottom, both views scroll no faster than every 100 ms a few pixels out, and
// many times faster far out.
void ResultViewBesideQtTest::dragScrollingSpeedsUpWithTheDistance()
{
    Sides sides(reply());
    for (Side *side : sides.all()) {
        QVERIFY(QTest::qWaitForWindowExposed(&side->widget()));
        const QPoint start = side->at(0, 3);
        for (const int out : {3, 70}) {
            side->key(Qt::Key_Home, Qt::ControlModifier);
            side->press(start);
            const QPoint outside(start.x(), side->area()->height() + out);
            // While the button is held outside, QPlainTextEdit scrolls on a timer that asks for
            // the real pointer's position, so the pointer has to be out there too and not just in
            // the event.
            QCursor::setPos(side->area()->mapToGlobal(outside));
            side->move(outside);
            // Read after the move, which may itself scroll a row; only what the timer adds is
            // counted.
            const int top = side->topRow();
            if (out < 7) {
                QTest::qWait(500);
                // At a row every 100 ms, 500 ms gives 5 rows; the sixth allows for a late timer.
                QVERIFY2(side->topRow() - top <= 6, qPrintable(QString::number(side->topRow())));
            } else {
                // At the slow rate a second would give about 10 rows, so 40 can only be reached by
                // speeding up. The reply's 128 lines leave room for them.
                QTRY_VERIFY_WITH_TIMEOUT(side->topRow() - top >= 40, 1000);
            }
            // Ends the drag, and with it the scrolling, before the next distance is tried.
            side->release(outside);
        }
    }
}

// The Menu key's menu opens where the caret is, as the platform asks the focused widget for it.
void ResultViewBesideQtTest::opensTheKeyboardsMenuAtTheCaret()
{
    Sides sides(reply());
    for (Side *side : sides.all()) {
        QWidget &widget = side->widget();
        widget.activateWindow();
        // A window hands a keyboard context menu event on to the widget with the focus, so the
        // view needs it before the event is sent.
        widget.setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&widget));
        side->key(Qt::Key_Down);
        side->key(Qt::Key_Down);
        side->key(Qt::Key_End);
        // The event has no useful position of its own; the place has to come from the caret
        // rectangle the focused widget reports.
        QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        QCoreApplication::sendEvent(widget.windowHandle(), &keyboard);
        QTRY_VERIFY(QApplication::activePopupWidget());
        QWidget *menu = QApplication::activePopupWidget();
        const QRect caret = side->caretRect();
        // Makes sure the keys have moved the caret well away from the corner, where a menu opened
        // at a default place could match by chance.
        QVERIFY(caret.top() > 2 * side->rowHeight());
        QCOMPARE(menu->pos(), side->area()->mapToGlobal(caret.center()));
        // Closed so that the next view's wait finds its own menu and not this one.
        menu->close();
    }
}

// A read-only QPlainTextEdit's caret shows, steady, while the view has the focus, whatever the
// flash time, and not at all without it.
void ResultViewBesideQtTest::showsTheCaretSteadyWhileFocused()
{
    const int flashTime = QApplication::cursorFlashTime();
    const auto restore = qScopeGuard([flashTime] { QApplication::setCursorFlashTime(flashTime); });
    QApplication::setCursorFlashTime(40);
    Sides sides(reply());
    for (Side *side : sides.all()) {
        QWidget &widget = side->widget();
        widget.activateWindow();
        widget.setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&widget));
        side->key(Qt::Key_Down);
        const QImage focused = side->area()->grab().toImage();
        for (int i = 0; i < 5; ++i) {
            QTest::qWait(15);
            QCOMPARE(side->area()->grab().toImage(), focused);
        }
        widget.clearFocus();
        QVERIFY(side->area()->grab().toImage() != focused);
    }
}

QTEST_MAIN(ResultViewBesideQtTest)
#include "tst_resultviewbesideqt.moc"
