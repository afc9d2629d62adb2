#include "accessibility/accessibletext.h"

#include "resultview/resultview.h"
#include "resultview/shownrows.h"
#include "resultview/textcursor.h"

#include <QLineEdit>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

namespace {

// A character's rectangle from where a cursor stands before it.
QRect characterAt(const QWidget *viewport, QRect cursor, const QFontMetrics &metrics, QChar c)
{
    // At least one pixel wide, so that a character with no advance, such as a combining mark,
    // still has a rectangle that is not empty.
    const QRect local(cursor.x(), cursor.y(), std::max(1, metrics.horizontalAdvance(c)),
                      cursor.height());
    return QRect(viewport->mapToGlobal(local.topLeft()), local.size());
}

} // namespace

bool EditText::mayChange() const
{
    // An empty callback means no gate, and changes pass; calling it would throw.
    return !mayChange_ || mayChange_();
}

// There is at most one selection, so 0 is the only index the methods below accept.
int EditText::selectionCount() const
{
    const auto [start, end] = selected();
    return start < end ? 1 : 0;
}

void EditText::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    const auto [start, end] = selected();
    const bool one = selectionIndex == 0 && start < end;
    *startOffset = one ? start : 0;
    *endOffset = one ? end : 0;
}

void EditText::addSelection(int startOffset, int endOffset)
{
    // With one selection at most, adding one replaces what was selected.
    setSelection(0, startOffset, endOffset);
}

void EditText::removeSelection(int selectionIndex)
{
    // Putting the cursor where it already stands drops the selection without moving anything.
    if (selectionIndex == 0 && mayChange())
        moveCursor(cursorPosition());
}

// Offsets out of the text are the edit's to refuse, as Qt's own edits refuse them.
void EditText::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0 && mayChange())
        select(startOffset, endOffset);
}

void EditText::setCursorPosition(int position)
{
    if (mayChange())
        moveCursor(position);
}

void EditText::scrollToSubstring(int startIndex, int endIndex)
{
    Q_UNUSED(startIndex);
    // Works by moving the cursor to the range's end, so the gate and the clamping of
    // setCursorPosition() apply here too.
    setCursorPosition(endIndex);
}

QString EditText::attributes(int offset, int *startOffset, int *endOffset) const
{
    // No attributes are reported, so one run covers the whole text, whichever offset is asked.
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}

void EditText::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void EditText::insertText(int offset, const QString &text)
{
    replaceText(offset, offset, text);
}

void EditText::replaceText(int startOffset, int endOffset, const QString &text)
{
    // The one check for all three kinds of change: deleting comes here with an empty text,
    // inserting with an empty range.
    if (readOnly() || !mayChange())
        return;
    const int start = std::clamp(startOffset, 0, characterCount());
    // The end is clamped from start, not from 0, so a reversed range shrinks to an insertion: 7
    // and 3 become 7 and 7.
    replace(start, std::clamp(endOffset, start, characterCount()), text);
}

bool LineEditText::readOnly() const
{
    return edit_->isReadOnly();
}

int LineEditText::cursorPosition() const
{
    return edit_->cursorPosition();
}

QString LineEditText::text(int startOffset, int endOffset) const
{
    return edit_->text().mid(startOffset, endOffset - startOffset);
}

int LineEditText::characterCount() const
{
    return int(edit_->text().size());
}

QRect LineEditText::characterRect(int offset) const
{
    const QString text = edit_->text();
    if (offset < 0 || offset >= text.size())
        return {};
    // Qt says where its cursor is; every other place is measured from there.
    QRect cursor = edit_->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QFontMetrics metrics = edit_->fontMetrics();
    const int from = edit_->cursorPosition();
    // Shifts by the width of the text between cursor and character, to the left when the character
    // comes first. With the cursor at 5, offset 2 measures characters 2 to 4 and moves left;
    // offset 8 measures 5 to 7 and moves right.
    cursor.translate(
        metrics.horizontalAdvance(text.mid(std::min(from, offset), std::abs(offset - from))) *
            (offset < from ? -1 : 1),
        0);
    return characterAt(edit_, cursor, metrics, text[offset]);
}

int LineEditText::offsetAtPoint(const QPoint &point) const
{
    return edit_->cursorPositionAt(edit_->mapFromGlobal(point));
}

void LineEditText::select(int start, int end)
{
    // QLineEdit takes a length, and a negative one selects backwards: start 5 and end 2 give -3.
    edit_->setSelection(start, end - start);
}

void LineEditText::moveCursor(int position)
{
    edit_->setCursorPosition(position);
}

void LineEditText::replace(int start, int end, const QString &text)
{
    QString changed = edit_->text();
    changed.replace(start, end - start, text);
    // setText() leaves the cursor at the end, clears the undo history and emits textChanged but
    // not textEdited.
    edit_->setText(changed);
}

std::pair<int, int> LineEditText::selected() const
{
    // selectionStart() is -1 without a selection, so this case must leave first.
    if (!edit_->hasSelectedText())
        return {0, 0};
    const int start = edit_->selectionStart();
    return {start, start + int(edit_->selectedText().size())};
}

int ResultViewText::cursorPosition() const
{
    return int(view_->offsetOf(view_->cursorPosition()));
}

QString ResultViewText::text(int startOffset, int endOffset) const
{
    // Clamped here because clients call this directly, without EditText's checks: with 10
    // characters, 8 and 3 become 8 and 8.
    const int count = characterCount();
    const int start = std::clamp(startOffset, 0, count);
    const int end = std::clamp(endOffset, start, count);
    return view_->shownText(view_->positionOfOffset(start), view_->positionOfOffset(end));
}

int ResultViewText::characterCount() const
{
    return int(view_->characterCount());
}

QRect ResultViewText::characterRect(int offset) const
{
    if (offset < 0 || offset >= characterCount())
        return {};
    const QRect local = view_->characterRect(view_->positionOfOffset(offset));
    // The rectangle is relative to the viewport, so the viewport and not the view maps it to the
    // screen.
    return QRect(view_->viewport()->mapToGlobal(local.topLeft()), local.size());
}

int ResultViewText::offsetAtPoint(const QPoint &point) const
{
    return int(view_->offsetOf(view_->positionAt(view_->viewport()->mapFromGlobal(point))));
}

namespace {

// Where a word around `column` starts and ends, as Qt's text cursor moves to the start of a word
// and then to its end (QTextCursor::StartOfWord, EndOfWord), from the piece the row shows in.
std::pair<qsizetype, qsizetype> wordAround(const QString &line, qsizetype column)
{
    const std::vector<qsizetype> starts = ShownRows::pieceStarts(line);
    const auto after = std::upper_bound(starts.begin() + 1, starts.end(), column);
    const qsizetype from = *(after - 1);
    const QString piece = line.sliced(from, (after == starts.end() ? line.size() : *after) - from);
    const QTextLayout layout(piece);
    const auto separates = [](QChar c) { return !c.isSpace() && separatesWords(c); };
    qsizetype at = column - from;
    const qsizetype length = piece.size();
    if (at > 0 && !(at == length && (piece.at(at - 1).isSpace() || separates(piece.at(at - 1)))))
        at = layout.previousCursorPosition(int(at < length ? at + 1 : at), QTextLayout::SkipWords);
    qsizetype end = at;
    if (end < length && separates(piece.at(end))) {
        while (++end < length && separates(piece.at(end))) {
        }
    } else {
        while (end < length && !piece.at(end).isSpace() && !separates(piece.at(end)))
            ++end;
    }
    return {from + at, from + end};
}

// The sentence around `column`, as QTextBoundaryFinder finds it in the line.
std::pair<qsizetype, qsizetype> sentenceAround(const QString &line, qsizetype column)
{
    QTextBoundaryFinder sentences(QTextBoundaryFinder::Sentence, line);
    sentences.setPosition(column);
    qsizetype start = column;
    if (!(sentences.boundaryReasons() & QTextBoundaryFinder::StartOfItem))
        start = sentences.toPreviousBoundary();
    sentences.setPosition(column);
    const qsizetype end = sentences.toNextBoundary();
    return {start < 0 ? 0 : start, end < 0 ? line.size() : end};
}

} // namespace

// The piece of text around `offset` that the boundary makes, from the offset's line alone, as a
// read-only QPlainTextEdit tells it: a character (the LF after a line too), a word, a sentence,
// the row the offset shows on, or the line itself for a paragraph. The end of the text, where
// every run leaves the caret, has no character, and its word and row are the last ones.
QString ResultViewText::around(int offset, QAccessible::TextBoundaryType boundaryType,
                               int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = -1;
    const int count = characterCount();
    if (offset < 0 || offset > count || view_->shownLineCount() == 0)
        return {};
    if (boundaryType == QAccessible::NoBoundary) {
        *startOffset = 0;
        *endOffset = count;
        return text(0, count);
    }
    const TextPosition at = view_->positionOfOffset(offset);
    const int lineStart = offset - int(at.column);
    QString line = shownLine(at.line);
    std::pair<qsizetype, qsizetype> piece{0, line.size()};
    switch (boundaryType) {
    case QAccessible::CharBoundary:
        if (at.line + 1 < view_->shownLineCount())
            line.append(QLatin1Char('\n'));
        piece = {at.column, std::min(line.size(), at.column + 1)};
        break;
    case QAccessible::WordBoundary:
        piece = wordAround(line, at.column);
        break;
    case QAccessible::SentenceBoundary:
        piece = sentenceAround(line, at.column);
        break;
    case QAccessible::LineBoundary:
        piece = ShownRows::rowAround(line, at.column, view_->font(), rowWidth());
        break;
    default:
        break;
    }
    *startOffset = lineStart + int(piece.first);
    *endOffset = lineStart + int(piece.second);
    return line.mid(piece.first, piece.second - piece.first);
}

// A reader asks of the same line row after row: a megabyte line is decoded once, not for every
// row. Lines are only ever added after the last, so a shown line reads the same until the view
// is cleared.
const QString &ResultViewText::shownLine(qsizetype line) const
{
    if (decoded_.line != line || decoded_.generation != view_->textGeneration())
        decoded_ = {line, view_->textGeneration(), view_->shownLine(line)};
    return decoded_.text;
}

// The rows are as wide as the viewport leaves room inside a text document's margin.
int ResultViewText::rowWidth() const
{
    return view_->viewport()->width() - 2 * int(QTextDocument().documentMargin());
}

QString ResultViewText::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                     int *startOffset, int *endOffset) const
{
    return around(offset, boundaryType, startOffset, endOffset);
}

// As Qt's text views answer: the piece that ends where the one at the offset starts, or at the
// start of the text that one again.
QString ResultViewText::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int *startOffset, int *endOffset) const
{
    around(offset, boundaryType, startOffset, endOffset);
    if (*startOffset < 0)
        return {};
    return around(*startOffset > 0 ? *startOffset - 1 : offset, boundaryType, startOffset,
                  endOffset);
}

// The piece that starts where the one at the offset ends; at the end of the text, none.
QString ResultViewText::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                        int *startOffset, int *endOffset) const
{
    around(offset, boundaryType, startOffset, endOffset);
    if (*endOffset < 0)
        return {};
    return around(*endOffset, boundaryType, startOffset, endOffset);
}

bool ResultViewText::inText(int offset) const
{
    return offset >= 0 && offset <= characterCount();
}

// As QPlainTextEdit's interface selects, by QTextCursor::setPosition() to the start and then to
// the end, which ignores an end out of the text, and so places the cursor in one step.
void ResultViewText::select(int start, int end)
{
    TextPosition anchor = view_->anchorPosition();
    TextPosition caret = view_->cursorPosition();
    if (inText(start))
        anchor = caret = view_->positionOfOffset(start);
    if (inText(end))
        caret = view_->positionOfOffset(end);
    view_->select(anchor, caret);
}

void ResultViewText::moveCursor(int position)
{
    if (inText(position))
        view_->setCursorPosition(view_->positionOfOffset(position));
}

std::pair<int, int> ResultViewText::selected() const
{
    const qsizetype cursor = view_->offsetOf(view_->cursorPosition());
    const qsizetype anchor = view_->offsetOf(view_->anchorPosition());
    // The anchor lies after the cursor in a backward selection, hence the sorting. Equal offsets
    // give an empty range, which selectionCount() counts as none.
    return {int(std::min(cursor, anchor)), int(std::max(cursor, anchor))};
}
