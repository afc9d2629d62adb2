#include "resultview/resultcontrol.h"

#include "resultview/copiedtext.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// Whether what a double or a triple click took holds anything.
bool selects(const std::pair<TextPosition, TextPosition> &range)
{
    return range.first != range.second;
}

} // namespace

ResultControl::ResultControl(QAbstractScrollArea *widget, View &view, ShownRows &rows)
    : widget_(widget), view_(view), rows_(rows), screenReaders_(widget)
{
}

ResultControl::~ResultControl()
{
    keepCopiedTexts();
}

void ResultControl::reset(std::shared_ptr<const LineStore> lines)
{
    keepCopiedTexts();
    lines_ = std::move(lines);
    cursor_ = {};
    pageStepY_.reset();
    dragging_ = false;
    mightStartDrag_ = false;
    wordSelected_ = lineSelected_ = {};
    // Neither a third click nor a drag's scrolling goes on over the new lines.
    tripleClickTimer_.stop();
    dragScrollTimer_.stop();
}

// The mouse leaves the view where it is, as in Qt's read-only views, so that a click on the row
// cut by the bottom edge does not move the text.
void ResultControl::placeCursor(TextPosition position, bool keepAnchor, Change change)
{
    const TextPosition before = cursor_.position;
    cursor_.position = steps().clamped(position);
    if (cursor_.position != before)
        pageStepY_.reset();
    if (!keepAnchor)
        cursor_.anchor = cursor_.position;
    cursor_.goalX = -1;
    selectionChanged(change);
}

// As placeCursor(), and the caret scrolled into sight, as the keys move it.
void ResultControl::setCursorPosition(TextPosition position, bool keepAnchor)
{
    placeCursor(position, keepAnchor,
                pageKey_     ? Change::Placed
                : keepAnchor ? Change::Extended
                             : Change::Moved);
    view_.showCursor();
}

void ResultControl::select(std::pair<TextPosition, TextPosition> range, Change change)
{
    cursor_.anchor = steps().clamped(range.first);
    placeCursor(range.second, true, change);
}

void ResultControl::selectAll()
{
    cursor_ = {steps().end(), {}};
    selectionChanged(Change::SelectedAll);
}

void ResultControl::selectionChanged(Change change)
{
    view_.selectionChanged();
    tellAssistiveTechnology(nullptr, change);
}

void ResultControl::tellAssistiveTechnology(const LineStore *cleared, Change change)
{
    screenReaders_.tell(steps(), cursor_, change, cleared);
}

void ResultControl::copy()
{
    if (cursor_.hasSelection())
        QGuiApplication::clipboard()->setMimeData(copiedSelection());
}

// Taken from the lines only when it is pasted: selecting or copying a million lines costs
// nothing until then (X11 takes every selection, not only copies).
CopiedText *ResultControl::copiedSelection()
{
    auto *copy = new CopiedText(lines_, cursor_.selectionStart(), cursor_.selectionEnd());
    std::erase_if(copies_, [](const QPointer<CopiedText> &c) { return c.isNull(); });
    copies_.emplace_back(copy);
    return copy;
}

// What the user selected goes to the X11 selection, for a middle click elsewhere.
void ResultControl::offerSelection()
{
    if (cursor_.hasSelection() && QGuiApplication::clipboard()->supportsSelection())
        QGuiApplication::clipboard()->setMimeData(copiedSelection(), QClipboard::Selection);
}

void ResultControl::keepCopiedTexts()
{
    for (const QPointer<CopiedText> &copy : copies_) {
        if (copy)
            copy->keep();
    }
    copies_.clear();
}

void ResultControl::keyPressEvent(QKeyEvent *event)
{
    pageKey_ = event->matches(QKeySequence::MoveToNextPage) ||
               event->matches(QKeySequence::SelectNextPage) ||
               event->matches(QKeySequence::MoveToPreviousPage) ||
               event->matches(QKeySequence::SelectPreviousPage);
    if (event->matches(QKeySequence::Copy))
        copy();
    else if (event->matches(QKeySequence::SelectAll)) {
        // As in Qt's views, the X11 selection gets it too; the menu's Select All leaves it.
        selectAll();
        offerSelection();
    } else if (event->matches(QKeySequence::ZoomIn))
        view_.zoomBy(1);
    else if (event->matches(QKeySequence::ZoomOut))
        view_.zoomBy(-1);
    else if (!moveByKey(event) && !scrollByKey(event)) {
        event->ignore();
        return;
    }
    event->accept();
}

// The keys that move the caret, as Qt's text cursor moves: by a character or a word (a step of
// CursorSteps::next(), which at either end of the text stays there), by rows and pages
// (moveCursorByRow(), moveCursorByPage()), to either end of a row, or of the text.
bool ResultControl::moveByKey(QKeyEvent *event)
{
    enum class Step {
        NextChar,
        PreviousChar,
        NextWord,
        PreviousWord,
        NextRow,
        PreviousRow,
        NextPage,
        PreviousPage,
        RowStart,
        RowEnd,
        Start,
        End
    };
    static const struct {
        QKeySequence::StandardKey move;
        QKeySequence::StandardKey select;
        Step step;
    } keys[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, Step::NextChar},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, Step::PreviousChar},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, Step::NextWord},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, Step::PreviousWord},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, Step::NextRow},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, Step::PreviousRow},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, Step::NextPage},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, Step::PreviousPage},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, Step::RowStart},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, Step::RowEnd},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, Step::Start},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, Step::End},
    };
    const auto key = std::find_if(std::begin(keys), std::end(keys), [event](const auto &k) {
        return event->matches(k.move) || event->matches(k.select);
    });
    if (key == std::end(keys))
        return false;
    const bool keep = event->matches(key->select);
    const CursorSteps shown = steps();
    const TextPosition caret = cursor_.position;
    Step step = key->step;
    // As Qt's text cursor moves by default (Qt::LogicalMoveStyle): Right goes on in the line's
    // reading order, which in a right-to-left line is back.
    if (shown.count() > 0 && rows_.text(caret.line).isRightToLeft()) {
        static const std::pair<Step, Step> mirrors[] = {{Step::NextChar, Step::PreviousChar},
                                                        {Step::PreviousChar, Step::NextChar},
                                                        {Step::NextWord, Step::PreviousWord},
                                                        {Step::PreviousWord, Step::NextWord}};
        for (const auto &[given, mirror] : mirrors) {
            if (step == given) {
                step = mirror;
                break;
            }
        }
    }
    const bool collapses = cursor_.hasSelection() && !keep;
    switch (step) {
    case Step::NextChar:
        setCursorPosition(collapses ? cursor_.selectionEnd()
                                    : shown.next(caret, 1, QTextLayout::SkipCharacters),
                          keep);
        break;
    case Step::PreviousChar:
        setCursorPosition(collapses ? cursor_.selectionStart()
                                    : shown.next(caret, -1, QTextLayout::SkipCharacters),
                          keep);
        break;
    case Step::NextWord:
        setCursorPosition(shown.next(caret, 1, QTextLayout::SkipWords), keep);
        break;
    case Step::PreviousWord:
        setCursorPosition(shown.next(caret, -1, QTextLayout::SkipWords), keep);
        break;
    case Step::NextRow:
    case Step::PreviousRow:
        moveCursorByRow(key->step == Step::NextRow ? 1 : -1, keep);
        break;
    case Step::NextPage:
    case Step::PreviousPage:
        moveCursorByPage(key->step == Step::NextPage ? 1 : -1, keep);
        break;
    case Step::RowStart:
        setCursorPosition(rows_.rowStart(caret), keep);
        break;
    case Step::RowEnd:
        setCursorPosition(rows_.rowEnd(caret), keep);
        break;
    case Step::Start:
        setCursorPosition({}, keep);
        break;
    case Step::End:
        setCursorPosition(shown.end(), keep);
        break;
    }
    // As in Qt's views, what stays selected after a cursor key goes to the X11 selection;
    // QPlainTextEdit's page keys give it only with Shift.
    if (keep || (key->step != Step::NextPage && key->step != Step::PreviousPage))
        offerSelection();
    return true;
}

// Where Up and Down keep the caret: where it was before the first of them in a row.
qreal ResultControl::goalX() const
{
    return cursor_.goalX >= 0 ? cursor_.goalX : rows_.xOf(cursor_.position);
}

// A row down (`direction` > 0) or up, keeping the caret's x. On the last row or the first, as in
// Qt's views, Shift+Down and Shift+Up select to that end of the text, whose x they keep from
// then on; Down and Up leave the caret and the selection there.
void ResultControl::moveCursorByRow(int direction, bool keepAnchor)
{
    const qreal goal = goalX();
    ShownRows::Row row = rows_.rowOf(cursor_.position);
    if (rows_.move(row, direction) == 0) {
        if (keepAnchor)
            setCursorPosition(direction < 0 ? TextPosition{} : steps().end(), true);
        else
            view_.showCursor();
        return;
    }
    setCursorPosition(rows_.at(row, goal), keepAnchor);
    cursor_.goalX = goal;
}

// As QPlainTextEdit pages: the view scrolls a page down (`direction` > 0) or up, and the caret
// goes down or up, keeping its x, until it is as far down the viewport as it was before the first
// of the page steps in a row. With no page left that way it goes to the last row or the first.
// A step that moves the caret nowhere leaves the selection as it was, with or without Shift.
void ResultControl::moveCursorByPage(int direction, bool keepAnchor)
{
    view_.showCursor();
    ShownRows::Row row = rows_.rowOf(cursor_.position);
    const int y = pageStepY_ ? *pageStepY_ : view_.rowTop(row);
    const bool scrolled = view_.scrollPage(direction);
    const auto shortOfY = [&] {
        const int top = view_.rowTop(row);
        return direction > 0 ? top < y : top > y;
    };
    bool moved = false;
    while (rows_.move(row, direction) == 1) {
        moved = true;
        if (scrolled && !shortOfY())
            break;
    }
    if (moved) {
        const qreal goal = goalX();
        setCursorPosition(rows_.at(row, goal), keepAnchor);
        cursor_.goalX = goal;
    }
    pageStepY_ = y;
}

// The keys a read-only QPlainTextEdit scrolls with, leaving the caret where it is: Space pages
// down and Shift+Space up; Up and Down with a modifier the cursor keys do not take scroll a row,
// as in any scroll area.
bool ResultControl::scrollByKey(QKeyEvent *event)
{
    QAbstractSlider::SliderAction action;
    switch (event->key()) {
    case Qt::Key_Space:
        action = event->modifiers() & Qt::ShiftModifier ? QAbstractSlider::SliderPageStepSub
                                                        : QAbstractSlider::SliderPageStepAdd;
        break;
    case Qt::Key_Up:
        action = QAbstractSlider::SliderSingleStepSub;
        break;
    case Qt::Key_Down:
        action = QAbstractSlider::SliderSingleStepAdd;
        break;
    default:
        return false;
    }
    widget_->verticalScrollBar()->triggerAction(action);
    return true;
}

// A click places the caret where textAt() says; a press soon after a double-click, on its spot,
// selects the line; with Shift, the selection extends; in the selection, it may drag it out.
void ResultControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    pressedAt_ = point;
    mightStartDrag_ = false;
    if (tripleClickTimer_.isActive() &&
        (point - doubleClickedAt_).manhattanLength() < QApplication::startDragDistance()) {
        tripleClickTimer_.stop();
        lineSelected_ = steps().lineAt(cursor_.position);
        select(lineSelected_);
    } else if (event->modifiers() == Qt::ShiftModifier) {
        extendSelection(point);
    } else if (cursor_.hasSelection() && inSelection(point)) {
        mightStartDrag_ = true;
        return;
    } else {
        wordSelected_ = lineSelected_ = {};
        placeCursor(view_.textAt(point));
    }
    dragging_ = true;
}

// As Qt's views take a press: anywhere from the selection's start to its end, it may begin
// dragging the selection out.
bool ResultControl::inSelection(QPoint point) const
{
    const TextPosition at = view_.textAt(point);
    return at >= cursor_.selectionStart() && at <= cursor_.selectionEnd();
}

// Out to another program as a copy: nothing here can be moved away.
void ResultControl::startDrag()
{
    mightStartDrag_ = false;
    dragging_ = false;
    auto *drag = new QDrag(widget_);
    drag->setMimeData(copiedSelection());
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void ResultControl::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint point = event->position().toPoint();
    if (mightStartDrag_) {
        if ((point - pressedAt_).manhattanLength() > QApplication::startDragDistance())
            startDrag();
    } else if (extending()) {
        dragTo(point);
    }
}

// To where the pointer is, by what a triple or a double click selected, else by characters.
void ResultControl::extendSelection(QPoint point)
{
    const TextPosition at = view_.textAt(point);
    if (selects(lineSelected_))
        extendByLines(at);
    else if (selects(wordSelected_))
        extendByWords(at, point.x() - view_.textLeft());
    else
        placeCursor(at, true);
}

// As Qt's views extend a double-click's word: the word first selected stays selected, and the
// selection reaches the nearer end of the word under the pointer; over the spaces between words,
// or a word that wraps, and at the start of a line, it stays as it was. The X11 selection follows
// at once, as in Qt.
void ResultControl::extendByWords(TextPosition position, qreal x)
{
    const auto [first, last] = wordSelected_;
    if (position >= first && position <= last) {
        keepSelected(wordSelected_);
        return;
    }
    if (position.column == 0)
        return;
    const auto [start, end] = steps().wordAt(position);
    if (start == end || rows_.rowOf(start) != rows_.rowOf(end))
        return;
    // Measured from the word's start to its end, as Qt measures: never in a right-to-left word.
    const qreal startX = rows_.xOf(start);
    const qreal endX = rows_.xOf(end);
    if (x < startX || x > endX)
        return;
    select({position < first ? last : first, x - startX < endX - x ? start : end});
    offerSelection();
}

// Back over what a double or triple click selected, that alone is selected again, and its end
// scrolled into sight, as Qt's views set their cursor then; the X11 selection keeps what it had.
void ResultControl::keepSelected(std::pair<TextPosition, TextPosition> range)
{
    select(range);
    view_.showCursor();
}

// As Qt's views extend a triple-click's line: by whole lines, the first one selected kept.
void ResultControl::extendByLines(TextPosition position)
{
    const auto [first, last] = lineSelected_;
    if (position >= first && position <= last) {
        keepSelected(lineSelected_);
        return;
    }
    if (position < first)
        select({last, steps().lineAt(position).first});
    else
        select({first, steps().lineAt(position).second});
    offerSelection();
}

// Past the top or the bottom, the view scrolls on while the pointer stays there.
void ResultControl::dragTo(QPoint point)
{
    dragAt_ = point;
    if (widget_->viewport()->rect().contains(point))
        dragScrollTimer_.stop();
    else if (!dragScrollTimer_.isActive())
        dragScrollTimer_.start(100, this);
    extendSelection(point);
}

// As fast as Qt's text views scroll then: a row at a time, sooner the farther the pointer is out,
// from every 100 ms up to 7 px away to every millisecond 70 px away.
void ResultControl::scrollWhileDragging()
{
    if (!extending()) { // the lines it selected went
        dragScrollTimer_.stop();
        return;
    }
    const QRect visible = widget_->viewport()->rect();
    const int outY =
        std::max(dragAt_.y() - visible.top(), visible.bottom() - dragAt_.y()) - visible.height();
    const int outX =
        std::max(dragAt_.x() - visible.left(), visible.right() - dragAt_.x()) - visible.width();
    const int out = std::max(outX, outY);
    if (out < 0)
        return;
    const int distance = std::max(out, 7);
    dragScrollTimer_.start(4900 / (distance * distance), this);
    if (outY > 0)
        view_.scrollRows(dragAt_.y() < visible.center().y() ? -1 : 1);
    extendSelection(dragAt_);
}

void ResultControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (mightStartDrag_) {
        // Pressed in the selection and let go without dragging: a click, after which a drag or a
        // Shift+click still extends by what a double or triple click selected, as in Qt's views.
        mightStartDrag_ = false;
        placeCursor(view_.textAt(event->position().toPoint()));
        return;
    }
    const bool pressed = std::exchange(dragging_, false);
    // Let go out of the view, the caret comes into sight, as in QPlainTextEdit.
    if (dragScrollTimer_.isActive()) {
        dragScrollTimer_.stop();
        view_.showCursor();
    }
    // What a press began goes to the X11 selection now; what a double-click extends went there
    // as it grew, as in Qt's views.
    if (pressed)
        offerSelection();
}

// With the button down after a press, or after a double-click, which the platform sends in place
// of its second press: a move extends by lines or words, as in Qt's views.
bool ResultControl::extending() const
{
    return dragging_ || selects(wordSelected_) || selects(lineSelected_);
}

// Selects the word; a third click soon after, on the same spot, selects the line.
void ResultControl::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || steps().count() == 0)
        return;
    mightStartDrag_ = false;
    const QPoint point = event->position().toPoint();
    const TextPosition at = view_.textAt(point);
    wordSelected_ = steps().wordAt(at);
    if (selects(wordSelected_))
        select(wordSelected_);
    else
        placeCursor(at);
    doubleClickedAt_ = point;
    tripleClickTimer_.start(QApplication::doubleClickInterval(), this);
    offerSelection();
}

void ResultControl::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == dragScrollTimer_.timerId())
        scrollWhileDragging();
    else if (event->timerId() == tripleClickTimer_.timerId())
        tripleClickTimer_.stop();
    else
        QObject::timerEvent(event);
}
