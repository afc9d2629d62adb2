/*
 * Answers Qt's text interfaces from a line edit or the result view. EditText keeps the common
 * rules: its methods that change something check the gate, clamp offsets to the text and then call
 * the protected select(), moveCursor() and replace() that each edit supplies. Offsets count from
 * 0, and ranges leave out their end. In LineEditText an offset is simply an index into the string;
 * ResultViewText turns it into a line and column of the view and back. Nothing is cached, so each
 * call reads the current text.
 */
#include "accessibility/accessibletext.h"

#include "resultview/resultview.h"

#include <QLineEdit>
#include <QTextBoundaryFinder>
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

void EditText::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // Each end is clamped by itself and their order is kept: 5 and 2 select backwards and leave
    // the cursor at 2.
    if (selectionIndex == 0 && mayChange())
        select(std::clamp(startOffset, 0, characterCount()),
               std::clamp(endOffset, 0, characterCount()));
}

void EditText::setCursorPosition(int position)
{
    if (mayChange())
        moveCursor(std::clamp(position, 0, characterCount()));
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

// The piece of text around `offset` that the boundary makes, from the offset's line alone (with
// the LF after it): a character, a word, or the line itself for a line, sentence or paragraph.
// The end of the text, where every run leaves the caret, has no character, and its word and line
// are the last ones, as in Qt's text views.
QString ResultViewText::around(int offset, QAccessible::TextBoundaryType boundaryType,
                               int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = -1;
    const int count = characterCount();
    // The -1 pair set above stays as the answer on failure; textBeforeOffset() and
    // textAfterOffset() test for it.
    if (offset < 0 || offset > count || view_->shownLineCount() == 0)
        return {};
    if (boundaryType == QAccessible::NoBoundary) {
        *startOffset = 0;
        *endOffset = count;
        return text(0, count);
    }
    const TextPosition at = view_->positionOfOffset(offset);
    // Subtracting the column gives the offset where the line begins. With lines "ab" and "cd",
    // offset 4 is column 1 of the second line, which begins at 3.
    const int lineStart = offset - int(at.column);
    QString line = view_->shownLine(at.line);
    // The LF counts as its line's last character, so that the pieces join without gaps. Without
    // it, textAfterOffset() would land on the LF and get the same line again.
    if (at.line + 1 < view_->shownLineCount())
        line.append(QLatin1Char('\n'));
    int start = 0;
    int end = int(line.size());
    if (boundaryType == QAccessible::CharBoundary) {
        start = int(at.column);
        // At the end of the text start equals the line's size, which makes the piece empty.
        end = std::min(int(line.size()), start + 1);
    } else if (boundaryType == QAccessible::WordBoundary) {
        QTextBoundaryFinder words(QTextBoundaryFinder::Word, line);
        words.setPosition(int(at.column));
        // Inside a word, steps back to its beginning. In "foo bar" the boundaries are 0, 3, 4 and
        // 7: column 5 goes back to 4, while column 3 stays and yields the space. The end of the
        // text, 7, is a boundary with nothing after it, so it goes back to 4 as well.
        if (at.column > 0 && (!words.isAtBoundary() || offset == count))
            words.toPreviousBoundary();
        start = std::max(0, int(words.position()));
        // A result of -1 means that no boundary follows, as on an empty last line; the piece then
        // runs to the line's end.
        const qsizetype next = words.toNextBoundary();
        end = next < 0 ? int(line.size()) : int(next);
    }
    *startOffset = lineStart + start;
    *endOffset = lineStart + end;
    return line.mid(start, end - start);
}

QString ResultViewText::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                     int *startOffset, int *endOffset) const
{
    return around(offset, boundaryType, startOffset, endOffset);
}

QString ResultViewText::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int *startOffset, int *endOffset) const
{
    int start = 0;
    int end = 0;
    around(offset, boundaryType, &start, &end);
    // Covers the failed lookup, -1, and a first piece, which starts at 0. Otherwise the character
    // just before the piece lies in the one wanted: in "foo bar", offset 5 finds the word from 4
    // to 7, and offset 3 then gives the space.
    if (start <= 0) {
        *startOffset = *endOffset = -1;
        return {};
    }
    return around(start - 1, boundaryType, startOffset, endOffset);
}

QString ResultViewText::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                        int *startOffset, int *endOffset) const
{
    int start = 0;
    int end = 0;
    around(offset, boundaryType, &start, &end);
    // The end is not part of the piece, so it is already the next one's first offset. With lines
    // "ab" and "cd", the line at offset 1 ends at 3 and the next runs from 3 to 5; there the end
    // equals the count and nothing follows.
    if (end < 0 || end >= characterCount()) {
        *startOffset = *endOffset = -1;
        return {};
    }
    return around(end, boundaryType, startOffset, endOffset);
}

void ResultViewText::select(int start, int end)
{
    // The order matters: the first call sets the fixed end, and the second, with true, extends the
    // selection from it to the cursor.
    view_->setCursorPosition(view_->positionOfOffset(start));
    view_->setCursorPosition(view_->positionOfOffset(end), true);
}

void ResultViewText::moveCursor(int position)
{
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
