/*
 * Reads and edits a single-line or a multi-line editor by character offsets, and gives places in
 * global screen coordinates. The EditText methods clamp the offsets of a change, ask mayChange()
 * and pass the work to select(), moveCursor() and replace(), which LineEditText and
 * PlainTextEditText carry out on their own widget; those three therefore rely on offsets in range.
 * A text has at most one selection, index 0.
 */
#include "controls/accessibletext.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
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
    // With no mayChange_ to ask, changes are allowed.
    return !mayChange_ || mayChange_();
}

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
    setSelection(0, startOffset, endOffset);
}

void EditText::removeSelection(int selectionIndex)
{
    // Moving the cursor to where it already stands drops the selection and nothing else.
    if (selectionIndex == 0 && mayChange())
        moveCursor(cursorPosition());
}

void EditText::setSelection(int selectionIndex, int startOffset, int endOffset)
{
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
    // Scrolls by moving the cursor to the end of the range, so the selection goes too, and nothing
    // happens while mayChange() refuses.
    setCursorPosition(endIndex);
}

QString EditText::attributes(int offset, int *startOffset, int *endOffset) const
{
    // The whole text counts as one run without attributes, whatever the offset.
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
    // Being read-only stops only edits of the text: selecting and moving the cursor ask
    // mayChange() alone.
    if (readOnly() || !mayChange())
        return;
    const int start = std::clamp(startOffset, 0, characterCount());
    // The end is clamped to no less than the start, so a reversed range removes nothing: in 10
    // characters, 7 to 3 inserts at 7, while 8 to 20 replaces 8 to 10.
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
    // Moves by the width of the text between the two places: with the cursor at 5 and offset 2,
    // characters 2 to 4 are measured and the rectangle goes left; with the two swapped, it goes
    // right by the same width.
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
    // A start after the end gives a negative length, which selects backwards: 5 to 2 is length -3
    // and leaves the cursor at 2.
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
    // setText() also clears the undo history and puts the cursor at the end.
    edit_->setText(changed);
}

std::pair<int, int> LineEditText::selected() const
{
    // Without a selection selectionStart() is -1, so an empty range stands for it.
    if (!edit_->hasSelectedText())
        return {0, 0};
    const int start = edit_->selectionStart();
    return {start, start + int(edit_->selectedText().size())};
}

bool PlainTextEditText::readOnly() const
{
    return edit_->isReadOnly();
}

int PlainTextEditText::cursorPosition() const
{
    return edit_->textCursor().position();
}

QString PlainTextEditText::text(int startOffset, int endOffset) const
{
    QTextCursor cursor(edit_->document());
    cursor.setPosition(std::clamp(startOffset, 0, characterCount()));
    cursor.setPosition(std::clamp(endOffset, 0, characterCount()), QTextCursor::KeepAnchor);
    QString text = cursor.selectedText();
    // selectedText() separates paragraphs by U+2029. One character replaces one, so offsets into
    // the text still hold.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

int PlainTextEditText::characterCount() const
{
    // The document counts the paragraph separator after the last line too.
    return std::max(0, edit_->document()->characterCount() - 1);
}

QRect PlainTextEditText::characterRect(int offset) const
{
    if (offset < 0 || offset >= characterCount())
        return {};
    QTextCursor cursor(edit_->document());
    cursor.setPosition(offset);
    // cursorRect() is in viewport coordinates, so the viewport does the mapping, not the editor
    // with its frame.
    return characterAt(edit_->viewport(), edit_->cursorRect(cursor), edit_->fontMetrics(),
                       edit_->document()->characterAt(offset));
}

int PlainTextEditText::offsetAtPoint(const QPoint &point) const
{
    return edit_->cursorForPosition(edit_->viewport()->mapFromGlobal(point)).position();
}

void PlainTextEditText::select(int start, int end)
{
    QTextCursor cursor(edit_->document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    // The cursor built here is separate from the editor's: the selection shows only once it is
    // set.
    edit_->setTextCursor(cursor);
}

void PlainTextEditText::moveCursor(int position)
{
    select(position, position);
    edit_->ensureCursorVisible();
}

void PlainTextEditText::replace(int start, int end, const QString &text)
{
    QTextCursor cursor(edit_->document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    // Removes the selected range first, as one undo step with the insertion.
    cursor.insertText(text);
}

std::pair<int, int> PlainTextEditText::selected() const
{
    const QTextCursor cursor = edit_->textCursor();
    // With nothing selected both are the cursor's position, which selectionCount() takes as none.
    return {cursor.selectionStart(), cursor.selectionEnd()};
}
