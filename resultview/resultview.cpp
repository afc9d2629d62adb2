#include "resultview/resultview.h"

#include "lookup/linecutter.h"
#include "widgets/xppaint.h"

#include <QApplication>
#include <QContextMenuEvent>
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
    control_.reset(lines_);
    relayOut();
}

ResultView::~ResultView() = default;

void ResultView::setCapacity(qsizetype maxLines, qsizetype maxBytes)
{
    maxLines_ = maxLines;
    maxBytes_ = maxBytes;
}

void ResultView::clearLines()
{
    const bool large = lines_->size() >= LargeContent;
    const QByteArray charset = displayCharset();
    std::shared_ptr<LineStore> cleared = std::exchange(lines_, std::make_shared<LineStore>());
    lines_->setCharset(charset);
    shown_ = 0;
    ++textGeneration_;
    top_ = {};
    fracture_ = 0;
    control_.reset(lines_);
    relayOut();
    control_.tellAssistiveTechnology(cleared.get());
    cleared.reset();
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
    scrollTo(endTop_);
    control_.placeCursor(endPosition());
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
    return steps().end();
}

QString ResultView::shownText(TextPosition from, TextPosition to) const
{
    return steps().text(from, to);
}

QString ResultView::selectedText() const
{
    return shownText(control_.cursor().selectionStart(), control_.cursor().selectionEnd());
}

void ResultView::setCursorPosition(TextPosition position, bool keepAnchor)
{
    control_.placeCursor(position, keepAnchor, ResultControl::Change::Placed);
    ensureCursorVisible();
}

void ResultView::select(TextPosition anchor, TextPosition position)
{
    control_.select({anchor, position}, ResultControl::Change::Placed);
    ensureCursorVisible();
}

void ResultView::selectAll()
{
    control_.selectAll();
}

void ResultView::zoomIn(float range)
{
    QFont zoomed = font();
    const qreal size = zoomed.pointSizeF() + range;
    if (range == 0 || size <= 0)
        return;
    zoomed.setPointSizeF(size);
    setFont(zoomed);
}

void ResultView::copy()
{
    control_.copy();
}

// Lays every line out anew: the lines, the width or the font changed. The top row keeps its
// place in its line, as in QPlainTextEdit when it zooms: where the line has fewer rows now, the
// rows it lost are counted on into the lines below.
void ResultView::relayOut()
{
    rows_.reset(lines_.get(), shown_, font(), viewport()->width() - 2 * Margin);
    if (shown_ > 0) {
        const int pieces = rows_.pieceCount(top_.line);
        top_.piece = std::min(top_.piece, pieces - 1);
        const int past = top_.row;
        top_.row = 0;
        rows_.move(top_, past);
    }
    lineCountChanged();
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
    setTop(std::clamp(top, Row{}, std::max(Row{}, endTop_)));
    // Laid out now rather than when painted, the rows in sight count exactly on the scroll bar.
    Row below = top_;
    rows_.move(below, pageRows() + 1);
    syncScrollBar();
    viewport()->update();
}

bool ResultView::scrollRows(int rows)
{
    const Row before = top_;
    Row top = top_;
    rows_.move(top, rows);
    scrollTo(top);
    return top_ != before;
}

bool ResultView::scrollPage(int direction)
{
    const Row before = top_;
    scrollTo(pageTop(direction));
    return top_ != before;
}

// The top row of the next page down (`direction` > 0) or up, as QPlainTextEdit finds it: block by
// block from the top one (a piece of a line is a block here), down to the block the viewport's
// bottom edge is in and there its first row not shown whole; up to the block a viewport's height
// above the top edge is in and there its first row that begins at that height or below, or, when
// none does, the first row of the block after, unless that is the top block.
ShownRows::Row ResultView::pageTop(int direction) const
{
    if (shown_ == 0)
        return top_;
    const auto natural = [this](Row row) {
        return rows_.layout(row.line, row.piece).lineAt(row.row).naturalTextRect();
    };
    // To the first row of the block after, from a block's first row.
    const auto next = [this](Row &block) {
        Row last{block.line, block.piece, rows_.rowCount(block.line, block.piece) - 1};
        if (!rows_.next(last))
            return false;
        block = last;
        return true;
    };
    const qreal top = topOffset(top_) + fracture_; // from the top block's top
    const int height = viewport()->height();
    Row block{top_.line, top_.piece, 0};
    qreal y = 0; // the block's top
    if (direction > 0) {
        const qreal bottom = top + height;
        while (y + blockHeight(block) <= bottom) {
            const Row above = block;
            if (!next(block))
                return top_; // the end shows whole
            y += blockHeight(above);
        }
        const int rows = rows_.rowCount(block.line, block.piece);
        while (block.row < rows - 1 && natural(block).bottom() <= bottom - y)
            ++block.row;
        return block;
    }
    const qreal wanted = top - height;
    while (y >= wanted) {
        Row above = block;
        if (!rows_.previous(above))
            break;
        block = {above.line, above.piece, 0};
        y -= blockHeight(block);
    }
    const int rows = rows_.rowCount(block.line, block.piece);
    while (block.row < rows && natural(block).top() < wanted - y)
        ++block.row;
    if (block.row < rows)
        return block;
    Row after = block;
    if (next(after) && (after.line != top_.line || after.piece != top_.piece))
        return after;
    return {block.line, block.piece, rows - 1};
}

// A block's height as QPlainTextEdit's document layout gives it: the last has the margin below.
qreal ResultView::blockHeight(Row block) const
{
    const bool last = block.line + 1 == shown_ && block.piece + 1 == rows_.pieceCount(block.line);
    return rows_.bottom(block.line, block.piece) + (last ? Margin : 0);
}

void ResultView::scrollContentsBy(int, int)
{
    if (syncingScrollBar_)
        return;
    setTop(std::min(rows_.rowAtIndex(verticalScrollBar()->value()), std::max(Row{}, endTop_)));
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
        scrollPage(action == QAbstractSlider::SliderPageStepAdd ? 1 : -1);
        break;
    default:
        return;
    }
}

void ResultView::ensureCursorVisible()
{
    const Row row = rows_.rowOf(cursorPosition());
    if (row < top_) {
        scrollTo(row);
        return;
    }
    const QPointF origin = rowOrigin(row);
    if (origin.y() + rows_.height(row) > viewport()->height() - Margin)
        scrollTo(std::max(top_, topShowingWhole(row)));
}

// How far into its line's layout the viewport begins with `top` the top row, as QPlainTextEdit
// reckons it: above the first row by the margin; at the bottom of the natural, fractional height
// of the row above, when both are rows of one line (a QTextLine's step to the next row is whole).
qreal ResultView::topOffset(Row top) const
{
    if (top == Row{})
        return -Margin;
    if (top.row == 0)
        return 0;
    return rows_.layout(top.line, top.piece).lineAt(top.row - 1).naturalTextRect().bottom();
}

// Where the top row begins in the viewport.
qreal ResultView::rowsTop() const
{
    return rows_.top(top_) - topOffset(top_) - fracture_;
}

// As QPlainTextEdit scrolls: the viewport moves by whole pixels, towards zero, and what that
// leaves of the exact step stays, so that the place of the rows depends on how the view got
// there. Keeping it, the same point lies on the same row in both views.
void ResultView::setTop(Row top)
{
    if (top == top_)
        return;
    if (viewport()->isVisible() && updatesEnabled()) {
        const auto fraction = [](qreal v) { return v - std::floor(v); };
        const qreal step = fracture_ + fraction(topOffset(top_)) - fraction(topOffset(top));
        fracture_ = top > top_ ? step - std::ceil(step) : step - std::floor(step);
    } else {
        fracture_ = 0;
    }
    top_ = top;
}

// Where a row's top left shows in the viewport; below it, or above it, when out of sight.
QPointF ResultView::rowOrigin(Row row) const
{
    if (row < top_)
        return QPointF(Margin, -rows_.height(row));
    const int height = viewport()->height();
    qreal y = rowsTop();
    for (Row at = top_; at != row && y < height;) {
        y += rows_.height(at);
        if (!rows_.next(at))
            break;
    }
    return QPointF(Margin, std::min<qreal>(y, height));
}

QRect ResultView::cursorRect() const
{
    const Row row = rows_.rowOf(cursorPosition());
    const QPointF origin = rowOrigin(row);
    return QRect(int(origin.x()) + int(rows_.xOf(cursorPosition())), qRound(origin.y()), 1,
                 rows_.height(row));
}

// As wide as the layout makes the character: a TAB reaches to its stop, a cluster of several code
// units or a right-to-left letter is measured where it shows. The end of a line has no width, as in
// Qt's text views.
QRect ResultView::characterRect(TextPosition position) const
{
    if (shown_ == 0)
        return {};
    position = steps().clamped(position);
    const Row row = rows_.rowOf(position);
    const QPointF origin = rowOrigin(row);
    const QTextLayout &layout = rows_.layout(row.line, row.piece);
    const QTextLine line = layout.lineAt(row.row);
    const int column = int(position.column - rows_.pieceStart(row.line, row.piece));
    const int rowEnd = line.textStart() + line.textLength();
    const int next = column < rowEnd ? std::min(layout.nextCursorPosition(column), rowEnd) : column;
    const qreal from = line.cursorToX(column);
    const qreal to = line.cursorToX(next);
    const int left = qRound(std::min(from, to));
    return QRect(int(origin.x()) + left, qRound(origin.y()), qRound(std::max(from, to)) - left,
                 rows_.rowHeight());
}

// As QPlainTextEdit finds it: on the row level with the point, in sight or not, so that a drag
// out of the view selects to the row the pointer is level with; above the first row the start of
// the text, below the last its end. The point goes into the text as QPlainTextEdit takes a mouse
// event's, rounded to a whole pixel there, where the rows stand at whole pixels.
TextPosition ResultView::positionAt(QPoint point) const
{
    if (shown_ == 0)
        return {};
    const int below = qRound(point.y() + topOffset(top_) + fracture_) - rows_.top(top_);
    Row row = top_;
    int y = 0; // the top of `row`, from the top row's
    while (below < y) {
        if (!rows_.previous(row))
            return {};
        y -= rows_.height(row);
    }
    for (y += rows_.height(row); below >= y; y += rows_.height(row)) {
        if (!rows_.next(row))
            return endPosition();
    }
    return rows_.at(row, point.x() - Margin);
}

int ResultView::textLeft() const
{
    return Margin;
}

// The rows stand where QPlainTextEdit places its own (rowsTop()).
int ResultView::rowTop(Row row) const
{
    return qRound(rowOrigin(row).y());
}

qsizetype ResultView::characterCount() const
{
    return shown_ == 0 ? 0 : offsetOf(endPosition());
}

qsizetype ResultView::offsetOf(TextPosition position) const
{
    return steps().offsetOf(position);
}

TextPosition ResultView::positionOfOffset(qsizetype offset) const
{
    return steps().positionOfOffset(offset);
}

// What the user does with the keys and the mouse is the control's.
void ResultView::keyPressEvent(QKeyEvent *event)
{
    control_.keyPressEvent(event);
}

void ResultView::mousePressEvent(QMouseEvent *event)
{
    control_.mousePressEvent(event);
}

void ResultView::mouseMoveEvent(QMouseEvent *event)
{
    control_.mouseMoveEvent(event);
}

void ResultView::mouseReleaseEvent(QMouseEvent *event)
{
    control_.mouseReleaseEvent(event);
}

void ResultView::mouseDoubleClickEvent(QMouseEvent *event)
{
    control_.mouseDoubleClickEvent(event);
}

// As a read-only QPlainTextEdit takes the wheel: with Ctrl it zooms, a step of the font's size a
// notch.
void ResultView::wheelEvent(QWheelEvent *event)
{
    const QPoint angle = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier)
        zoomIn(float(angle.y()) / 120);
    else if (std::abs(angle.x()) <= std::abs(angle.y()))
        scrollByWheel(angle.y() / 120.0, event->modifiers());
    event->accept();
}

// As QScrollBar takes the wheel: a notch scrolls wheelScrollLines() rows, and what a touchpad or a
// high-resolution wheel turns by less adds up until it makes a row; with Shift, a notch scrolls a
// page. At most a page at a time.
void ResultView::scrollByWheel(qreal notches, Qt::KeyboardModifiers modifiers)
{
    const int page = pageRows();
    int rows;
    if (modifiers & Qt::ShiftModifier) {
        rows = int(notches * page);
        wheelRest_ = 0;
    } else {
        if (wheelRest_ * notches < 0) // turned the other way
            wheelRest_ = 0;
        wheelRest_ += notches * QApplication::wheelScrollLines();
        rows = int(wheelRest_);
        wheelRest_ -= rows;
    }
    scrollRows(-std::clamp(rows, -page, page));
    // What is left waits for more turning, but not at the end it would scroll past.
    if (notches > 0 ? top_ == Row{} : top_ >= endTop_)
        wheelRest_ = 0;
}

QVariant ResultView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImCursorRectangle)
        return cursorRect().translated(viewport()->pos());
    return QAbstractScrollArea::inputMethodQuery(query);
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

// The caret shows, steady, while the view has the focus, as a read-only QPlainTextEdit's does:
// no timer wakes the program to blink it.
void ResultView::focusInEvent(QFocusEvent *event)
{
    viewport()->update();
    QAbstractScrollArea::focusInEvent(event);
}

void ResultView::focusOutEvent(QFocusEvent *event)
{
    viewport()->update();
    QAbstractScrollArea::focusOutEvent(event);
}

void ResultView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == countTimer_.timerId()) {
        if (!rows_.countMore(CountedWhenIdle))
            countTimer_.stop();
        syncScrollBar();
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

// The end stays in sight when it showed.
void ResultView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    const bool atEnd = top_ >= endTop_;
    if (std::max(1, viewport()->width() - 2 * Margin) != rows_.width())
        relayOut();
    else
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
    p.setPen(palette().color(QPalette::Text));
    const int height = viewport()->height();
    const TextCursor &cursor = control_.cursor();
    const bool caretShows = hasFocus();
    Row row = top_;
    for (qreal y = rowsTop(); shown_ > 0 && y < height;) {
        const QTextLayout &layout = rows_.layout(row.line, row.piece);
        const qsizetype start = rows_.pieceStart(row.line, row.piece);
        const qsizetype end = start + layout.text().size();
        const bool lastPiece = row.piece + 1 == rows_.pieceCount(row.line);
        const QPointF origin(Margin, y - rows_.top(row));
        layout.draw(&p, origin, selectionIn(row.line, start, end), event->rect());
        if (lastPiece && cursor.selectionStart() <= TextPosition{row.line, end} &&
            cursor.selectionEnd() > TextPosition{row.line, end})
            drawSelectedLineEnd(p, layout, origin);
        const TextPosition caret = cursor.position;
        if (caretShows && caret.line == row.line && caret.column >= start &&
            (caret.column < end || lastPiece))
            layout.drawCursor(&p, origin, int(caret.column - start), 1);
        y = origin.y() + rows_.bottom(row.line, row.piece);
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
    const TextPosition from =
        std::max(control_.cursor().selectionStart(), TextPosition{line, start});
    const TextPosition to = std::min(control_.cursor().selectionEnd(), TextPosition{line, end});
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
