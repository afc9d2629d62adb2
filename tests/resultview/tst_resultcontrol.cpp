/*
 * Drives ResultControl without a real result view: key and mouse events are built by hand and
 * passed straight to its handlers. The control works on a LineStore and its ShownRows, and asks a
 * counting view for positions and scrolling. The tests then compare the control's cursor, the
 * selected text and the view's counters. Each table row and each test starts from a fresh set of
 * these objects.
 */
#include "resultview/linestore.h"
#include "resultview/resultcontrol.h"
#include "resultview/shownrows.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <memory>

namespace {

// A view in which a point's x is the column and its y the line, a page is ten rows, and what the
// control asks of it is counted.
class CountingView : public ResultControl::View {
public:
    TextPosition textAt(QPoint point) const override { return {point.y(), point.x()}; }
    int textLeft() const override { return 0; }
    int rowTop(ShownRows::Row row) const override { return int(row.line); }
    // The three lines show whole: nothing scrolls. A page is ten rows.
    bool scrollRows(int rows) override
    {
        // Adds up what was asked for, even though the answer is that nothing moved; a page up
        // therefore leaves -10 here.
        scrolled += rows;
        return false;
    }
    bool scrollPage(int direction) override { return scrollRows(10 * direction); }
    void showCursor() override { ++cursorShown; }
    void selectionChanged() override {}
    void zoomBy(float range) override { zoomed += range; }

    int scrolled = 0;
    int cursorShown = 0;
    float zoomed = 0;
};

// The control over three short lines, each one row wide.
struct Controlled {
    // The lines go in first, since the rows are set up for the count passed to them. The width of
    // 10'000 keeps each line on one row, which rowTop() in the view depends on.
    Controlled()
    {
        for (const char *line : {"alpha beta", "gamma", "delta epsilon"})
            lines->append(line);
        rows.reset(lines.get(), lines->count(), QFont(), 10'000);
        control.reset(lines);
    }

    // Reads the text between the two ends of the control's selection; it is empty when nothing is
    // selected.
    QString selected()
    {
        const TextCursor &cursor = control.cursor();
        return CursorSteps(*lines, rows).text(cursor.selectionStart(), cursor.selectionEnd());
    }

    // The order of the members matters: the control is built from the widget, view and rows
    // declared before it and is destroyed before them, and the lines outlive the rows, which were
    // given a plain pointer to them.
    std::shared_ptr<LineStore> lines = std::make_shared<LineStore>();
    ShownRows rows;
    QAbstractScrollArea widget;
    CountingView view;
    ResultControl control{&widget, view, rows};
};

// The reverse of CountingView::textAt(), so a cursor can be compared with the point that was
// clicked.
QPoint columnAndLine(TextPosition position)
{
    return QPoint(int(position.column), int(position.line));
}

// Sends one event only, so a whole click takes two calls, a press and then a release.
void click(ResultControl &control, QEvent::Type type, QPoint point)
{
    // The left button is the cause of each event, but on release it is no longer among the buttons
    // held down.
    QMouseEvent event(type, point, point, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    switch (type) {
    case QEvent::MouseButtonPress:
        control.mousePressEvent(&event);
        break;
    case QEvent::MouseButtonDblClick:
        control.mouseDoubleClickEvent(&event);
        break;
    default:
        control.mouseReleaseEvent(&event);
        break;
    }
}

} // namespace

class ResultControlTest : public QObject {
    Q_OBJECT
private slots:
    void takesTheKeysOfItsTable_data();
    void takesTheKeysOfItsTable();
    void selectsWordsAndLinesByClicks();
};

void ResultControlTest::takesTheKeysOfItsTable_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QPoint>("cursor"); // column, line
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("scrolled"); // rows
    QTest::addColumn<bool>("shown");   // asked to scroll the caret into sight
    QTest::addColumn<float>("zoomed");

    QTest::newRow("Right") << QKeySequence("Right") << true << QPoint(1, 0) << "" << 0 << true
                           << 0.f;
    // A key that cannot move the caret is still taken, and still asks for the caret to be shown.
    QTest::newRow("Shift+Left at the start stays")
        << QKeySequence("Shift+Left") << true << QPoint(0, 0) << "" << 0 << true << 0.f;
    // "alpha" fills columns 0 to 4 and the space is column 5, so the next word begins at 6.
    QTest::newRow("Ctrl+Right past the spaces")
        << QKeySequence("Ctrl+Right") << true << QPoint(6, 0) << "" << 0 << true << 0.f;
    QTest::newRow("End of the row")
        << QKeySequence("End") << true << QPoint(10, 0) << "" << 0 << true << 0.f;
    QTest::newRow("Shift+Down") << QKeySequence("Shift+Down") << true << QPoint(0, 1)
                                << "alpha beta\n"
                                << 0 << true << 0.f;
    QTest::newRow("Ctrl+End") << QKeySequence("Ctrl+End") << true << QPoint(13, 2) << "" << 0
                              << true << 0.f;
    QTest::newRow("Up on the first row stays")
        << QKeySequence("Right, Up") << true << QPoint(1, 0) << "" << 0 << true << 0.f;
    // Ctrl+End puts the caret at column 13 and Shift+Left selects the "n" back to 12. Down has no
    // row to go to, so unlike a plain move it leaves that selection alone.
    QTest::newRow("Down on the last row stays, the selection too")
        << QKeySequence("Ctrl+End, Shift+Left, Down") << true << QPoint(12, 2) << "n" << 0 << true
        << 0.f;
    // With Shift the same key does move on the last row: from column 0 to the line's end at 13.
    QTest::newRow("Shift+Down on the last row to the end")
        << QKeySequence("Ctrl+End, Home, Shift+Down") << true << QPoint(13, 2) << "delta epsilon"
        << 0 << true << 0.f;
    // The view reports that nothing scrolled, yet the caret goes on to the last row, at the column
    // it had.
    QTest::newRow("PageDown on the last page to the last row, keeping x")
        << QKeySequence("Right, PgDown") << true << QPoint(1, 2) << "" << 10 << true << 0.f;
    QTest::newRow("PageUp on the first page, moving nothing, keeps the selection")
        << QKeySequence("Shift+Right, PgUp") << true << QPoint(1, 0) << "a" << -10 << true << 0.f;
    // The caret lands at the end of the text, but the view is not asked to scroll there.
    QTest::newRow("Ctrl+A") << QKeySequence("Ctrl+A") << true << QPoint(13, 2)
                            << "alpha beta\ngamma\ndelta epsilon" << 0 << false << 0.f;
    QTest::newRow("Ctrl+Plus zooms")
        << QKeySequence(QKeySequence::ZoomIn) << true << QPoint(0, 0) << "" << 0 << false << 1.f;
    // The key is accepted while the caret, the selection and the view's counters stay as they
    // were.
    QTest::newRow("Space scrolls, the caret stays")
        << QKeySequence("Space") << true << QPoint(0, 0) << "" << 0 << false << 0.f;
    QTest::newRow("a letter is not taken")
        << QKeySequence("A") << false << QPoint(0, 0) << "" << 0 << false << 0.f;
}

void ResultControlTest::takesTheKeysOfItsTable()
{
    QFETCH(QKeySequence, keys);
    Controlled controlled;
    bool taken = true;
    for (int i = 0; i < keys.count(); ++i) {
        // A new event counts as accepted until a handler ignores it, so the row for the letter
        // passes only if the control ignores the key.
        QKeyEvent event(QEvent::KeyPress, keys[i].key(), keys[i].keyboardModifiers());
        controlled.control.keyPressEvent(&event);
        taken = taken && event.isAccepted();
    }
    QTEST(taken, "taken");
    QTEST(columnAndLine(controlled.control.cursor().position), "cursor");
    QTEST(controlled.selected(), "selected");
    QTEST(controlled.view.scrolled, "scrolled");
    // Only whether the caret was shown matters, as a row of several keys may ask for it more than
    // once.
    QTEST(controlled.view.cursorShown > 0, "shown");
    QTEST(controlled.view.zoomed, "zoomed");
}

// A click places the caret, a double-click selects the word, a press on its spot soon after the
// line with its LF.
void ResultControlTest::selectsWordsAndLinesByClicks()
{
    Controlled controlled;
    ResultControl &control = controlled.control;
    // Column 8 is the "t" of "beta", which spans columns 6 to 9.
    const QPoint inBeta(8, 0);
    click(control, QEvent::MouseButtonPress, inBeta);
    click(control, QEvent::MouseButtonRelease, inBeta);
    QCOMPARE(columnAndLine(control.cursor().position), inBeta);
    QCOMPARE(controlled.selected(), QString());

    click(control, QEvent::MouseButtonDblClick, inBeta);
    click(control, QEvent::MouseButtonRelease, inBeta);
    QCOMPARE(controlled.selected(), QStringLiteral("beta"));

    // This is an ordinary press, not a special event: the control has to remember the double-click
    // before it. No wait may come between them, or the press would count as a new click.
    click(control, QEvent::MouseButtonPress, inBeta);
    click(control, QEvent::MouseButtonRelease, inBeta);
    QCOMPARE(controlled.selected(), QStringLiteral("alpha beta\n"));
    QCOMPARE(controlled.view.cursorShown, 0); // the mouse leaves the view where it is
}

// Needs a QApplication, unlike a test of the line store alone, because the fixture holds a widget
// and lays out rows with a font.
QTEST_MAIN(ResultControlTest)
#include "tst_resultcontrol.moc"
