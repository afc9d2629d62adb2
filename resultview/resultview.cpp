#include "resultview/resultview.h"

#include "lookup/linecutter.h"
#include "resultview/copiedtext.h"
#include "widgets/xppaint.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextLayout>
#include <QTextLine>
#include <algorithm>
#include <cmath>
#include <malloc.h>
#include <stdexcept>

// The scroll unit is the row, as in Qt's text views when they wrap: the scroll bar's value is the
// index of the row at the top (top_, a row of a line), its range the rows before the last page.
// Only the lines in sight are laid out; the rows of the others are estimated from their length
// (RowCount) and made exact as they are laid out, so the thumb follows the wheel and the keys
// through a long line, and the slider, touched, stays on the row it shows.

namespace {

// Space between the frame and the text, as a text document leaves.
constexpr int Margin = 4;

// Blocks of lines whose rows are counted at a time while idle, a fraction of a millisecond, and
// how many milliseconds apart: a frame, so that counting a million lines keeps the program idle
// but for a few percent of half a second.
constexpr std::size_t CountedWhenIdle = 512;
constexpr int CountingInterval = 16;

// A cleared view that held this many bytes gives the freed memory back to the system.
constexpr std::size_t LargeContent = 1024 * 1024;

// Letters, digits and the underscore make words for double-clicks and Ctrl+arrows.
bool inWord(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

QString withShortcut(const QString &text, QKeySequence::StandardKey key)
{
    if (QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus) ||
        !QGuiApplication::styleHints()->showShortcutsInContextMenus())
        return text;
    return text + u'\t' + QKeySequence(key).toString(QKeySequence::NativeText);
}

} // namespace

ResultView::ResultView(QWidget *parent)
    : QAbstractScrollArea(parent), lines_(std::make_shared<LineStore>())
{
    lines_->append("");
    // The rings are painted in event() over a two-pixel frame that the scroll area keeps free.
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(xp::RingWidth);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setCursor(Qt::IBeamCursor);
    verticalScrollBar()->setSingleStep(1);
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            &ResultView::onScrollAction);
    // The caret blinks, or stays lit, as the application's flash time says at the moment.
    connect(QGuiApplication::styleHints(), &QStyleHints::cursorFlashTimeChanged, this,
            &ResultView::restartBlinking);
    relayOut();
}

ResultView::~ResultView()
{
    keepCopiedTexts();
}

void ResultView::setCapacity(qsizetype maxLines, qsizetype maxBytes)
{
    maxLines_ = maxLines;
    maxBytes_ = maxBytes;
}

void ResultView::clearLines()
{
    const bool large = lines_->size() >= LargeContent;
    keepCopiedTexts();
    const QByteArray charset = displayCharset();
    lines_ = std::make_shared<LineStore>();
    lines_->setCharset(charset);
    shown_ = 0;
    cursor_ = anchor_ = {};
    top_ = {};
    goalX_ = -1;
    dragging_ = false;
    relayOut();
    // The allocator would keep the freed memory for later: megabytes the program may not need
    // again.
    if (large)
        malloc_trim(0);
}

void ResultView::setDisplayCharset(QByteArrayView charset)
{
    lines_->setCharset(charset);
}

void ResultView::appendLine(std::string_view line)
{
    if (lines_->count() >= maxLines_ || qsizetype(line.size()) > maxBytes_ - lines_->lineBytes())
        throw std::length_error("the result view is full");
    lines_->append(line);
}

void ResultView::appendLineBlock(std::string block)
{
    if (block.empty())
        return;
    if (block.back() != '\n')
        block.push_back('\n');
    if (lines_->appendBlock(block, maxLines_, maxBytes_))
        return;
    // Line by line, so that what fits is kept and the first line that does not throws.
    lookup::forEachReplyLine(block, [this](std::string_view line) { appendLine(line); });
}

void ResultView::appendLines(const std::vector<std::string> &lines)
{
    for (const std::string &l : lines)
        appendLine(l);
    showAppended();
}

void ResultView::showAppended()
{
    shown_ = lines_->count();
    rows_.setCount(shown_);
    lineCountChanged();
    cursor_ = anchor_ = endPosition();
    goalX_ = -1;
    scrollTo(endTop_);
    restartBlinking();
    selectionChanged();
}

QByteArray ResultView::line(qsizetype i) const
{
    Q_ASSERT(i >= 0 && i < lineCount());
    const std::string_view bytes = lines_->bytes(i);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

QByteArray ResultView::listing() const
{
    return lines_->listing(lines_->count());
}

TextPosition ResultView::endPosition() const
{
    if (shown_ == 0)
        return {};
    return {shown_ - 1, rows_.text(shown_ - 1).size()};
}

QString ResultView::shownText(TextPosition from, TextPosition to) const
{
    if (shown_ == 0)
        return {};
    return lines_->shownText(from.line, from.column, to.line + 1, to.column);
}

QString ResultView::selectedText() const
{
    return shownText(std::min(cursor_, anchor_), std::max(cursor_, anchor_));
}

void ResultView::setCursorPosition(TextPosition position, bool keepAnchor)
{
    cursor_ = clamped(position);
    if (!keepAnchor)
        anchor_ = cursor_;
    goalX_ = -1;
    ensureCursorVisible();
    restartBlinking();
    selectionChanged();
}

void ResultView::selectAll()
{
    anchor_ = {};
    cursor_ = endPosition();
    goalX_ = -1;
    viewport()->update();
    selectionChanged();
}

void ResultView::copy()
{
    if (hasSelection())
        QGuiApplication::clipboard()->setMimeData(copiedSelection());
}

// Taken from the lines only when it is pasted: selecting or copying a million lines costs
// nothing until then (X11 takes every selection, not only copies).
CopiedText *ResultView::copiedSelection()
{
    auto *copy = new CopiedText(lines_, std::min(cursor_, anchor_), std::max(cursor_, anchor_));
    std::erase_if(copies_, [](const QPointer<CopiedText> &c) { return c.isNull(); });
    copies_.emplace_back(copy);
    return copy;
}

// What the user selected goes to the X11 selection, for a middle click elsewhere.
void ResultView::offerSelection()
{
    if (hasSelection() && QGuiApplication::clipboard()->supportsSelection())
        QGuiApplication::clipboard()->setMimeData(copiedSelection(), QClipboard::Selection);
}

void ResultView::keepCopiedTexts()
{
    for (const QPointer<CopiedText> &copy : copies_) {
        if (copy)
            copy->keep();
    }
    copies_.clear();
}

void ResultView::selectionChanged()
{
    viewport()->update();
    if (!QAccessible::isActive())
        return;
    QAccessibleTextCursorEvent moved(this, int(offsetOf(cursor_)));
    QAccessible::updateAccessibility(&moved);
    if (hasSelection()) {
        QAccessibleTextSelectionEvent selected(this, int(offsetOf(std::min(cursor_, anchor_))),
                                               int(offsetOf(std::max(cursor_, anchor_))));
        QAccessible::updateAccessibility(&selected);
    }
}

TextPosition ResultView::clamped(TextPosition position) const
{
    if (shown_ == 0)
        return {};
    position.line = std::clamp<qsizetype>(position.line, 0, shown_ - 1);
    position.column = std::clamp<qsizetype>(position.column, 0, rows_.text(position.line).size());
    return position;
}

// Lays every line out anew: the lines, the width or the font changed.
void ResultView::relayOut()
{
    const bool atEnd = top_ >= endTop_;
    rows_.reset(lines_.get(), shown_, font(), viewport()->width() - 2 * Margin);
    if (shown_ > 0) {
        const int pieces = rows_.pieceCount(top_.line);
        top_.piece = std::min(top_.piece, pieces - 1);
        top_.row = std::min(top_.row, rows_.rowCount(top_.line, top_.piece) - 1);
    }
    lineCountChanged();
    if (atEnd)
        top_ = endTop_;
    scrollTo(top_);
}

// The rows the end shows on, and the scroll bar's range, are known anew.
void ResultView::lineCountChanged()
{
    endTop_ = topShowingWhole(rows_.lastRow());
    syncScrollBar();
}

// The top row from which `bottom` is the last row to show whole; `bottom` when none above fits.
ShownRows::Row ResultView::topShowingWhole(Row bottom) const
{
    const int room = viewport()->height() - 2 * Margin;
    Row top = bottom;
    for (int used = rows_.height(bottom); used < room;) {
        Row above = top;
        if (!rows_.previous(above) || (used += rows_.height(above)) > room)
            break;
        top = above;
    }
    return top;
}

// The scroll bar counts the rows anew: laying lines out makes the estimate of their rows exact.
// While the user holds the slider, it stays under the pointer.
void ResultView::syncScrollBar()
{
    syncingScrollBar_ = true;
    QScrollBar *bar = verticalScrollBar();
    bar->setRange(0, int(std::min<qint64>(rows_.indexOf(endTop_), INT_MAX)));
    if (bar->pageStep() != pageRows()) // each setting repaints the bar
        bar->setPageStep(pageRows());
    if (!bar->isSliderDown())
        bar->setValue(int(std::min<qint64>(rows_.indexOf(top_), INT_MAX)));
    syncingScrollBar_ = false;
}

// Rows of the form's font that show whole.
int ResultView::pageRows() const
{
    return std::max(1, (viewport()->height() - 2 * Margin) / rows_.rowHeight());
}

void ResultView::scrollTo(Row top)
{
    top_ = std::clamp(top, Row{}, std::max(Row{}, endTop_));
    // Laid out now rather than when painted, the rows in sight count exactly on the scroll bar.
    Row below = top_;
    rows_.move(below, pageRows() + 1);
    syncScrollBar();
    viewport()->update();
}

void ResultView::scrollRows(int rows)
{
    Row top = top_;
    rows_.move(top, rows);
    scrollTo(top);
}

void ResultView::scrollContentsBy(int, int)
{
    if (syncingScrollBar_)
        return;
    top_ = std::min(rows_.rowAtIndex(verticalScrollBar()->value()), std::max(Row{}, endTop_));
    viewport()->update();
}

// The arrows and page steps of the scroll bar go by rows, as the keys do.
void ResultView::onScrollAction(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
    case QAbstractSlider::SliderSingleStepSub:
        scrollRows(action == QAbstractSlider::SliderSingleStepAdd ? 1 : -1);
        break;
    case QAbstractSlider::SliderPageStepAdd:
    case QAbstractSlider::SliderPageStepSub:
        scrollRows(action == QAbstractSlider::SliderPageStepAdd ? pageRows() : -pageRows());
        break;
    default:
        return;
    }
}

void ResultView::ensureCursorVisible()
{
    const Row row = rows_.rowOf(cursor_);
    if (row < top_) {
        scrollTo(row);
        return;
    }
    const QPoint origin = rowOrigin(row);
    if (origin.y() + rows_.height(row) > viewport()->height() - Margin)
        scrollTo(std::max(top_, topShowingWhole(row)));
}

// Where a row's top left shows in the viewport; below it, or above it, when out of sight.
QPoint ResultView::rowOrigin(Row row) const
{
    if (row < top_)
        return QPoint(Margin, -rows_.height(row));
    const int height = viewport()->height();
    int y = Margin;
    for (Row at = top_; at != row && y < height;) {
        y += rows_.height(at);
        if (!rows_.next(at))
            break;
    }
    return QPoint(Margin, std::min(y, height));
}

QRect ResultView::cursorRect() const
{
    const Row row = rows_.rowOf(cursor_);
    const QPoint origin = rowOrigin(row);
    return QRect(origin.x() + int(rows_.xOf(cursor_)), origin.y(), 1, rows_.height(row));
}

QRect ResultView::characterRect(TextPosition position) const
{
    if (shown_ == 0)
        return {};
    position = clamped(position);
    const QPoint origin = rowOrigin(rows_.rowOf(position));
    const QString &text = rows_.text(position.line);
    const int width = position.column < text.size()
                          ? fontMetrics().horizontalAdvance(text.at(position.column))
                          : 1;
    return QRect(origin.x() + int(rows_.xOf(position)), origin.y(), std::max(1, width),
                 rows_.rowHeight());
}

// Below the rows that show whole, the row there is the first that does not.
TextPosition ResultView::positionAt(QPoint point) const
{
    const int bottom = viewport()->height() - Margin;
    Row row = top_;
    for (int y = Margin + rows_.height(row); point.y() >= y && y <= bottom && rows_.next(row);)
        y += rows_.height(row);
    return rows_.at(row, point.x() - Margin);
}

qsizetype ResultView::characterCount() const
{
    return shown_ == 0 ? 0 : offsetOf(endPosition());
}

qsizetype ResultView::offsetOf(TextPosition position) const
{
    position = clamped(position);
    return lines_->offsetOf(position.line) + position.column;
}

TextPosition ResultView::positionOfOffset(qsizetype offset) const
{
    const qsizetype line = lines_->lineAtOffset(offset, shown_);
    return clamped({line, offset - lines_->offsetOf(line)});
}

TextPosition ResultView::nextCharacter(TextPosition position, int direction) const
{
    if (shown_ == 0)
        return {};
    const QString &text = rows_.text(position.line);
    if (direction > 0) {
        if (position.column >= text.size())
            return position.line + 1 < shown_ ? TextPosition{position.line + 1, 0} : position;
        // Over both halves of a surrogate pair.
        const bool pair =
            text.at(position.column).isHighSurrogate() && position.column + 1 < text.size();
        return {position.line, position.column + (pair ? 2 : 1)};
    }
    if (position.column == 0)
        return position.line > 0
                   ? TextPosition{position.line - 1, rows_.text(position.line - 1).size()}
                   : position;
    const bool pair = position.column >= 2 && text.at(position.column - 1).isLowSurrogate();
    return {position.line, position.column - (pair ? 2 : 1)};
}

// To the start of the next word, or of this or the previous one, as Ctrl+arrows go.
TextPosition ResultView::nextWord(TextPosition position, int direction) const
{
    if (shown_ == 0)
        return {};
    const QString &text = rows_.text(position.line);
    qsizetype at = position.column;
    if (direction > 0) {
        if (at >= text.size())
            return nextCharacter(position, 1);
        while (at < text.size() && inWord(text.at(at)))
            ++at;
        while (at < text.size() && !inWord(text.at(at)))
            ++at;
        return {position.line, at};
    }
    if (at == 0)
        return nextCharacter(position, -1);
    while (at > 0 && !inWord(text.at(at - 1)))
        --at;
    while (at > 0 && inWord(text.at(at - 1)))
        --at;
    return {position.line, at};
}

// By rows, keeping the caret's x; past either end, to that end.
void ResultView::moveCursorByRows(int rows, bool keepAnchor)
{
    const qreal goal = goalX_ >= 0 ? goalX_ : rows_.xOf(cursor_);
    Row row = rows_.rowOf(cursor_);
    const bool moved = rows_.move(row, rows) == std::abs(rows);
    setCursorPosition(moved      ? rows_.at(row, goal)
                      : rows < 0 ? TextPosition{}
                                 : endPosition(),
                      keepAnchor);
    goalX_ = goal;
}

bool ResultView::moveByKey(QKeyEvent *event)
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
    const TextPosition from = std::min(cursor_, anchor_);
    const TextPosition to = std::max(cursor_, anchor_);
    switch (key->step) {
    case Step::NextChar:
        setCursorPosition(hasSelection() && !keep ? to : nextCharacter(cursor_, 1), keep);
        break;
    case Step::PreviousChar:
        setCursorPosition(hasSelection() && !keep ? from : nextCharacter(cursor_, -1), keep);
        break;
    case Step::NextWord:
        setCursorPosition(nextWord(cursor_, 1), keep);
        break;
    case Step::PreviousWord:
        setCursorPosition(nextWord(cursor_, -1), keep);
        break;
    case Step::NextRow:
    case Step::PreviousRow:
        moveCursorByRows(key->step == Step::NextRow ? 1 : -1, keep);
        break;
    case Step::NextPage:
    case Step::PreviousPage: {
        const int rows = key->step == Step::NextPage ? pageRows() : -pageRows();
        scrollRows(rows);
        moveCursorByRows(rows, keep);
        break;
    }
    case Step::RowStart:
        setCursorPosition(rows_.rowStart(cursor_), keep);
        break;
    case Step::RowEnd:
        setCursorPosition(rows_.rowEnd(cursor_), keep);
        break;
    case Step::Start:
        setCursorPosition({}, keep);
        break;
    case Step::End:
        setCursorPosition(endPosition(), keep);
        break;
    }
    if (keep)
        offerSelection();
    return true;
}

void ResultView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy))
        copy();
    else if (event->matches(QKeySequence::SelectAll))
        selectAll();
    else if (!moveByKey(event)) {
        event->ignore();
        return;
    }
    event->accept();
}

void ResultView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setCursorPosition(positionAt(event->position().toPoint()),
                      event->modifiers() & Qt::ShiftModifier);
    dragging_ = true;
}

void ResultView::mouseMoveEvent(QMouseEvent *event)
{
    if (dragging_ && (event->buttons() & Qt::LeftButton))
        dragTo(event->position().toPoint());
}

// Dragging past the top or the bottom scrolls on while the pointer stays there.
void ResultView::dragTo(QPoint point)
{
    dragAt_ = point;
    if (point.y() < 0 || point.y() >= viewport()->height()) {
        if (!dragScrollTimer_.isActive())
            dragScrollTimer_.start(50, this);
    } else {
        dragScrollTimer_.stop();
    }
    setCursorPosition(positionAt(point), true);
}

void ResultView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !dragging_)
        return;
    dragging_ = false;
    dragScrollTimer_.stop();
    offerSelection();
}

void ResultView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || shown_ == 0)
        return;
    const TextPosition at = positionAt(event->position().toPoint());
    const QString &text = rows_.text(at.line);
    qsizetype start = at.column;
    qsizetype end = at.column;
    while (start > 0 && inWord(text.at(start - 1)))
        --start;
    while (end < text.size() && inWord(text.at(end)))
        ++end;
    setCursorPosition({at.line, start});
    setCursorPosition({at.line, end}, true);
    dragging_ = false;
    offerSelection();
}

void ResultView::wheelEvent(QWheelEvent *event)
{
    wheelRest_ += event->angleDelta().y();
    const int notches = wheelRest_ / 120;
    wheelRest_ -= notches * 120;
    scrollRows(-notches * QApplication::wheelScrollLines());
    event->accept();
}

// Qt's own texts for a read-only text view, in the program's language as Qt's translations
// give them; it pops up as Qt's text views' menu does.
void ResultView::contextMenuEvent(QContextMenuEvent *event)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *copying =
        menu->addAction(withShortcut(QCoreApplication::translate("QWidgetTextControl", "&Copy"),
                                     QKeySequence::Copy),
                        this, &ResultView::copy);
    copying->setEnabled(hasSelection());
    copying->setObjectName(QStringLiteral("edit-copy"));
    menu->addSeparator();
    QAction *all = menu->addAction(
        withShortcut(QCoreApplication::translate("QWidgetTextControl", "Select All"),
                     QKeySequence::SelectAll),
        this, &ResultView::selectAll);
    all->setEnabled(characterCount() > 0);
    all->setObjectName(QStringLiteral("select-all"));
    menu->popup(event->globalPos());
}

void ResultView::focusInEvent(QFocusEvent *event)
{
    restartBlinking();
    QAbstractScrollArea::focusInEvent(event);
}

void ResultView::focusOutEvent(QFocusEvent *event)
{
    blinkTimer_.stop();
    caretOn_ = false;
    viewport()->update();
    QAbstractScrollArea::focusOutEvent(event);
}

// The caret shows at once after it moves, then blinks, while the view has the focus.
void ResultView::restartBlinking()
{
    if (!hasFocus())
        return;
    caretOn_ = true;
    const int flash = QApplication::cursorFlashTime();
    if (flash >= 2)
        blinkTimer_.start(flash / 2, this);
    else
        blinkTimer_.stop();
    viewport()->update();
}

void ResultView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == blinkTimer_.timerId()) {
        caretOn_ = !caretOn_;
        viewport()->update(cursorRect().adjusted(-1, 0, 1, 0));
    } else if (event->timerId() == countTimer_.timerId()) {
        if (!rows_.countMore(CountedWhenIdle))
            countTimer_.stop();
        syncScrollBar();
    } else if (event->timerId() == dragScrollTimer_.timerId()) {
        scrollRows(dragAt_.y() < 0 ? -1 : 1);
        setCursorPosition(positionAt(dragAt_), true);
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

void ResultView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (std::max(1, viewport()->width() - 2 * Margin) != rows_.width()) {
        relayOut();
        return;
    }
    const bool atEnd = top_ >= endTop_;
    lineCountChanged();
    scrollTo(atEnd ? endTop_ : top_);
}

void ResultView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        relayOut();
}

void ResultView::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    // The rows of a wrapped line above the top row stay out of the margin.
    p.setClipRect(viewport()->rect().adjusted(0, Margin, 0, 0));
    p.setPen(palette().color(QPalette::Text));
    const int height = viewport()->height();
    Row row = top_;
    for (int y = Margin; shown_ > 0 && y < height;) {
        const QTextLayout &layout = rows_.layout(row.line, row.piece);
        const qsizetype start = rows_.pieceStart(row.line, row.piece);
        const qsizetype end = start + layout.text().size();
        const bool lastPiece = row.piece + 1 == rows_.pieceCount(row.line);
        const QPointF origin(Margin, y - rows_.top(row));
        layout.draw(&p, origin, selectionIn(row.line, start, end), event->rect());
        if (lastPiece && std::min(cursor_, anchor_) <= TextPosition{row.line, end} &&
            std::max(cursor_, anchor_) > TextPosition{row.line, end})
            drawSelectedLineEnd(p, layout, origin);
        if (caretOn_ && cursor_.line == row.line && cursor_.column >= start &&
            (cursor_.column < end || lastPiece))
            layout.drawCursor(&p, origin, int(cursor_.column - start), 1);
        y = int(origin.y()) + rows_.bottom(row.line, row.piece);
        row.row = layout.lineCount() - 1;
        if (!rows_.next(row))
            break;
    }
    // What shows is painted: the rows of the lines not looked at yet are counted from now on.
    if (!countTimer_.isActive() && rows_.countMore(0))
        countTimer_.start(CountingInterval, this);
}

// The selected part of a piece of a line, columns [start, end), for drawing its layout.
QList<QTextLayout::FormatRange> ResultView::selectionIn(qsizetype line, qsizetype start,
                                                        qsizetype end) const
{
    const TextPosition from = std::max(std::min(cursor_, anchor_), TextPosition{line, start});
    const TextPosition to = std::min(std::max(cursor_, anchor_), TextPosition{line, end});
    if (from >= to)
        return {};
    QTextLayout::FormatRange selected;
    selected.format.setBackground(palette().brush(QPalette::Highlight));
    selected.format.setForeground(palette().brush(QPalette::HighlightedText));
    selected.start = int(from.column - start);
    selected.length = int(to.column - from.column);
    return {selected};
}

// A selection past the end of a line holds the LF after it, and shows it as Qt's text layout shows
// a selected line end: a box a quarter of the row's height wide after the last row's text, an
// empty line's too. Drawn apart from the text, the text's highlight stays one rectangle a row,
// which Qt fills and clips the selected text to quickly.
void ResultView::drawSelectedLineEnd(QPainter &p, const QTextLayout &layout, QPointF origin) const
{
    QRectF row = layout.lineAt(layout.lineCount() - 1).naturalTextRect().translated(origin);
    row.setBottom(std::ceil(row.bottom()));
    p.fillRect(QRectF(row.right(), row.top(), row.height() / 4, row.height()),
               palette().brush(QPalette::Highlight));
}

bool ResultView::event(QEvent *event)
{
    // The scroll area's own paint event draws only the frame: draw ours instead.
    if (event->type() == QEvent::Paint) {
        QPainter p(this);
        xp::drawRings(p, rect(), isEnabled());
        return true;
    }
    return QAbstractScrollArea::event(event);
}
