#include "resultview/resultview.h"

#include "lookup/linecutter.h"
#include "resultview/copiedtext.h"
#include "widgets/xppaint.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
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
#include <type_traits>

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

// Whether Qt's word steps take the character for punctuation between words: a step from it
// stops right after it.
bool separatesWords(QChar c)
{
    const QTextLayout probe(QString(c) + u'a');
    return probe.nextCursorPosition(0, QTextLayout::SkipWords) == 1;
}

// The most characters one text event tells of. The AT-SPI bridge sends each in one D-Bus message,
// in UTF-8, and a bus drops the connection of a program that sends one longer than 128 MiB: at
// three bytes a character this many stay well below.
constexpr qsizetype LongestToldText = 32 * 1024 * 1024;

// A text removed or inserted at `position`, as Qt's text views tell it (they tell of no change
// without text), in pieces of at most LongestToldText characters, a surrogate pair kept whole.
template <typename TextEvent>
void tellOfText(QObject *control, qsizetype position, const QString &text)
{
    constexpr bool inserted = std::is_same_v<TextEvent, QAccessibleTextInsertEvent>;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype length = std::min(LongestToldText, text.size() - at);
        if (at + length < text.size() && text.at(at + length - 1).isHighSurrogate())
            --length;
        // Each piece removed stands where the one before stood.
        TextEvent event(control, int(inserted ? position + at : position),
                        length == text.size() ? text : text.mid(at, length));
        QAccessible::updateAccessibility(&event);
        at += length;
    }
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
    std::shared_ptr<LineStore> cleared = std::exchange(lines_, std::make_shared<LineStore>());
    lines_->setCharset(charset);
    shown_ = 0;
    cursor_ = anchor_ = {};
    top_ = {};
    goalX_ = -1;
    dragging_ = false;
    mightStartDrag_ = false;
    unit_ = Unit::Character;
    relayOut();
    tellAssistiveTechnology(cleared.get());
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
    placeCursor(position, keepAnchor);
    ensureCursorVisible();
}

// As setCursorPosition(), without scrolling: the mouse leaves the view where it is, as in Qt's
// read-only views, so that a click on the row cut by the bottom edge does not move the text.
void ResultView::placeCursor(TextPosition position, bool keepAnchor)
{
    cursor_ = clamped(position);
    if (!keepAnchor)
        anchor_ = cursor_;
    goalX_ = -1;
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

// The anchor at the first, the caret at the second.
void ResultView::select(std::pair<TextPosition, TextPosition> range)
{
    anchor_ = clamped(range.first);
    placeCursor(range.second, true);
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
    tellAssistiveTechnology();
}

// Tells assistive technology what changed since it was last told, in the events Qt's text views
// send: the text removed (every shown line of `cleared`) or inserted, then the caret and the
// selection where they moved. Nothing is built while none listens: a reply may be a million
// lines.
void ResultView::tellAssistiveTechnology(const LineStore *cleared)
{
    const Told before = std::exchange(told_, {shown_, cursor_, anchor_});
    if (!QAccessible::isActive())
        return;
    // As many spaces as characters went, as Qt's text views tell it: what went no longer matters
    // to a reader, and decoding a million lines for it would hold up the new reply.
    if (cleared && before.shown > 0) {
        const qsizetype last = before.shown - 1;
        const qsizetype removed = cleared->offsetOf(last) + cleared->shown(last).size();
        tellOfText<QAccessibleTextRemoveEvent>(this, 0, QString(removed, u' '));
    }
    // The new lines follow the last one told of, after an LF.
    const qsizetype shownBefore = cleared ? 0 : before.shown;
    if (shown_ > shownBefore) {
        const TextPosition from =
            shownBefore == 0 ? TextPosition{}
                             : TextPosition{shownBefore - 1, rows_.text(shownBefore - 1).size()};
        tellOfText<QAccessibleTextInsertEvent>(this, offsetOf(from),
                                               shownText(from, endPosition()));
    }
    if (cursor_ != before.cursor) {
        QAccessibleTextCursorEvent moved(this, int(offsetOf(cursor_)));
        QAccessible::updateAccessibility(&moved);
    }
    // A selection that came, went, or has other ends; an empty one is the caret's place.
    const bool had = before.cursor != before.anchor;
    if (had != hasSelection() ||
        (hasSelection() && (cursor_ != before.cursor || anchor_ != before.anchor))) {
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

// As wide as the layout makes the character: a TAB reaches to its stop, a cluster of several code
// units or a right-to-left letter is measured where it shows. The end of a line has no width, as in
// Qt's text views.
QRect ResultView::characterRect(TextPosition position) const
{
    if (shown_ == 0)
        return {};
    position = clamped(position);
    const Row row = rows_.rowOf(position);
    const QPoint origin = rowOrigin(row);
    const QTextLayout &layout = rows_.layout(row.line, row.piece);
    const QTextLine line = layout.lineAt(row.row);
    const int column = int(position.column - rows_.pieceStart(row.line, row.piece));
    const int rowEnd = line.textStart() + line.textLength();
    const int next = column < rowEnd ? std::min(layout.nextCursorPosition(column), rowEnd) : column;
    const qreal from = line.cursorToX(column);
    const qreal to = line.cursorToX(next);
    const int left = qRound(std::min(from, to));
    return QRect(origin.x() + left, origin.y(), qRound(std::max(from, to)) - left,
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

// A step as Qt's text cursor takes it, from the line's own layout: over a grapheme cluster (a
// letter with its combining marks, an Indic or Thai cluster, an emoji sequence) or a word; from
// either end of a line to the line next to it.
TextPosition ResultView::nextCursorPosition(TextPosition position, int direction,
                                            QTextLayout::CursorMode mode) const
{
    if (shown_ == 0)
        return {};
    if (direction > 0 && position.column >= rows_.text(position.line).size())
        return position.line + 1 < shown_ ? TextPosition{position.line + 1, 0} : position;
    if (direction < 0 && position.column == 0)
        return position.line > 0
                   ? TextPosition{position.line - 1, rows_.text(position.line - 1).size()}
                   : position;
    // Of a line in pieces, the piece the step leaves: back from a piece's start, the one before.
    int piece = rows_.rowOf(position).piece;
    if (direction < 0 && position.column == rows_.pieceStart(position.line, piece))
        --piece;
    const qsizetype start = rows_.pieceStart(position.line, piece);
    const QTextLayout &layout = rows_.layout(position.line, piece);
    const int at = int(position.column - start);
    return {position.line, start + (direction > 0 ? layout.nextCursorPosition(at, mode)
                                                  : layout.previousCursorPosition(at, mode))};
}

// Where the word from `position` ends, as QTextCursor::EndOfWord has it: a word step goes past the
// spaces after the word too.
TextPosition ResultView::wordEnd(TextPosition position) const
{
    const TextPosition next = nextCursorPosition(position, 1, QTextLayout::SkipWords);
    if (next.line != position.line)
        return position;
    const QString &text = rows_.text(position.line);
    qsizetype end = next.column;
    while (end > position.column && text.at(end - 1).isSpace())
        --end;
    return {position.line, end};
}

// The word a double-click selects, as QTextCursor::WordUnderCursor: back to the start of the
// word at or before the position, then to its end. Past the end of a line, only a word that ends
// the line.
std::pair<TextPosition, TextPosition> ResultView::wordAt(TextPosition position) const
{
    const QString &text = rows_.text(position.line);
    TextPosition start = position;
    if (position.column >= text.size()) {
        if (text.isEmpty() || text.back().isSpace() || separatesWords(text.back()))
            return {position, position};
        start = nextCursorPosition(position, -1, QTextLayout::SkipWords);
    } else if (position.column > 0) {
        start =
            nextCursorPosition({position.line, position.column + 1}, -1, QTextLayout::SkipWords);
    }
    return {start, wordEnd(start)};
}

// A line with the LF after it, as a triple-click selects it; the last line has none.
std::pair<TextPosition, TextPosition> ResultView::lineAt(TextPosition position) const
{
    const TextPosition start{position.line, 0};
    return {start, position.line + 1 < shown_
                       ? TextPosition{position.line + 1, 0}
                       : TextPosition{position.line, rows_.text(position.line).size()}};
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
    Step step = key->step;
    // As Qt's text cursor moves by default (Qt::LogicalMoveStyle): Right goes on in the line's
    // reading order, which in a right-to-left line is back.
    if (shown_ > 0 && rows_.text(cursor_.line).isRightToLeft()) {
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
    switch (step) {
    case Step::NextChar:
        setCursorPosition(hasSelection() && !keep
                              ? to
                              : nextCursorPosition(cursor_, 1, QTextLayout::SkipCharacters),
                          keep);
        break;
    case Step::PreviousChar:
        setCursorPosition(hasSelection() && !keep
                              ? from
                              : nextCursorPosition(cursor_, -1, QTextLayout::SkipCharacters),
                          keep);
        break;
    case Step::NextWord:
        setCursorPosition(nextCursorPosition(cursor_, 1, QTextLayout::SkipWords), keep);
        break;
    case Step::PreviousWord:
        setCursorPosition(nextCursorPosition(cursor_, -1, QTextLayout::SkipWords), keep);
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
    else if (event->matches(QKeySequence::SelectAll)) {
        // As in Qt's views, the X11 selection gets it too; the menu's Select All leaves it.
        selectAll();
        offerSelection();
    } else if (event->matches(QKeySequence::ZoomIn))
        zoomIn();
    else if (event->matches(QKeySequence::ZoomOut))
        zoomOut();
    else if (!moveByKey(event) && !scrollByKey(event)) {
        event->ignore();
        return;
    }
    event->accept();
}

// The keys a read-only QPlainTextEdit scrolls with, leaving the caret where it is: Space pages
// down and Shift+Space up; Up and Down with a modifier the cursor keys do not take scroll a row,
// as in any scroll area.
bool ResultView::scrollByKey(QKeyEvent *event)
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
    verticalScrollBar()->triggerAction(action);
    return true;
}

void ResultView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    pressedAt_ = point;
    mightStartDrag_ = false;
    if (tripleClickTimer_.isActive() &&
        (point - doubleClickedAt_).manhattanLength() < QApplication::startDragDistance()) {
        tripleClickTimer_.stop();
        unit_ = Unit::Line;
        unitSelected_ = lineAt(cursor_);
        select(unitSelected_);
    } else if (event->modifiers() == Qt::ShiftModifier) {
        extendSelection(point);
    } else if (hasSelection() && inSelection(point)) {
        mightStartDrag_ = true;
        return;
    } else {
        unit_ = Unit::Character;
        placeCursor(positionAt(point));
    }
    dragging_ = true;
}

// As Qt's views take a press: anywhere from the selection's start to its end, it may begin
// dragging the selection out.
bool ResultView::inSelection(QPoint point) const
{
    const TextPosition at = positionAt(point);
    return at >= std::min(cursor_, anchor_) && at <= std::max(cursor_, anchor_);
}

// Out to another program as a copy: nothing here can be moved away.
void ResultView::startDrag()
{
    mightStartDrag_ = false;
    dragging_ = false;
    auto *drag = new QDrag(this);
    drag->setMimeData(copiedSelection());
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void ResultView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint point = event->position().toPoint();
    if (mightStartDrag_) {
        if ((point - pressedAt_).manhattanLength() > QApplication::startDragDistance())
            startDrag();
    } else if (dragging_) {
        dragTo(point);
    }
}

// To where the pointer is, by what the press selected: characters, words or lines.
void ResultView::extendSelection(QPoint point)
{
    const TextPosition at = positionAt(point);
    switch (unit_) {
    case Unit::Character:
        placeCursor(at, true);
        break;
    case Unit::Word:
        extendByWords(at, point.x() - Margin);
        break;
    case Unit::Line:
        extendByLines(at);
        break;
    }
}

// As Qt's views extend a double-click's word: the word first selected stays selected, and the
// selection reaches the nearer end of the word under the pointer; over the spaces between words,
// or a word that wraps, it stays as it was. The X11 selection follows at once, as in Qt.
void ResultView::extendByWords(TextPosition position, qreal x)
{
    const auto [first, last] = unitSelected_;
    if (position >= first && position <= last) {
        select(unitSelected_);
        return;
    }
    const auto [start, end] = wordAt(position);
    if (start == end || rows_.rowOf(start) != rows_.rowOf(end))
        return;
    const qreal startX = rows_.xOf(start);
    const qreal endX = rows_.xOf(end);
    if (x < std::min(startX, endX) || x > std::max(startX, endX))
        return;
    select({position < first ? last : first, x - startX < endX - x ? start : end});
    offerSelection();
}

// As Qt's views extend a triple-click's line: by whole lines, the first one selected kept.
void ResultView::extendByLines(TextPosition position)
{
    const auto [first, last] = unitSelected_;
    if (position >= first && position <= last)
        select(unitSelected_);
    else if (position < first)
        select({last, lineAt(position).first});
    else
        select({first, lineAt(position).second});
    offerSelection();
}

// Past the top or the bottom, the view scrolls on while the pointer stays there.
void ResultView::dragTo(QPoint point)
{
    dragAt_ = point;
    if (viewport()->rect().contains(point))
        dragScrollTimer_.stop();
    else if (!dragScrollTimer_.isActive())
        dragScrollTimer_.start(100, this);
    extendSelection(point);
}

// As fast as Qt's text views scroll then: a row at a time, sooner the farther the pointer is out,
// from every 100 ms up to 7 px away to every millisecond 70 px away.
void ResultView::scrollWhileDragging()
{
    if (!dragging_) { // the lines it selected went
        dragScrollTimer_.stop();
        return;
    }
    const QRect visible = viewport()->rect();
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
        scrollRows(dragAt_.y() < visible.center().y() ? -1 : 1);
    extendSelection(dragAt_);
}

void ResultView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (mightStartDrag_) {
        // Pressed in the selection and let go without dragging: a click.
        mightStartDrag_ = false;
        unit_ = Unit::Character;
        placeCursor(positionAt(event->position().toPoint()));
        return;
    }
    if (!dragging_)
        return;
    dragging_ = false;
    dragScrollTimer_.stop();
    offerSelection();
}

// Selects the word; a third click soon after, on the same spot, selects the line.
void ResultView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || shown_ == 0)
        return;
    mightStartDrag_ = false;
    const QPoint point = event->position().toPoint();
    const TextPosition at = positionAt(point);
    unitSelected_ = wordAt(at);
    unit_ = unitSelected_.first == unitSelected_.second ? Unit::Character : Unit::Word;
    if (unit_ == Unit::Word)
        select(unitSelected_);
    else
        placeCursor(at);
    doubleClickedAt_ = point;
    tripleClickTimer_.start(QApplication::doubleClickInterval(), this);
    offerSelection();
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
        scrollWhileDragging();
    } else if (event->timerId() == tripleClickTimer_.timerId()) {
        tripleClickTimer_.stop();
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
