#include "resultview/textcursor.h"

bool separatesWords(QChar c)
{
    const QTextLayout probe(QString(c) + u'a');
    return probe.nextCursorPosition(0, QTextLayout::SkipWords) == 1;
}

TextPosition CursorSteps::end() const
{
    if (count() == 0)
        return {};
    return lineEnd(count() - 1);
}

TextPosition CursorSteps::clamped(TextPosition position) const
{
    if (count() == 0)
        return {};
    position.line = std::clamp<qsizetype>(position.line, 0, count() - 1);
    position.column = std::clamp<qsizetype>(position.column, 0, rows_.text(position.line).size());
    return position;
}

QString CursorSteps::text(TextPosition from, TextPosition to) const
{
    if (count() == 0)
        return {};
    return lines_.shownText(from.line, from.column, to.line + 1, to.column);
}

qsizetype CursorSteps::offsetOf(TextPosition position) const
{
    position = clamped(position);
    return lines_.offsetOf(position.line) + position.column;
}

TextPosition CursorSteps::positionOfOffset(qsizetype offset) const
{
    const qsizetype line = lines_.lineAtOffset(offset, count());
    return clamped({line, offset - lines_.offsetOf(line)});
}

// A step as Qt's text cursor takes it, from the line's own layout: over a grapheme cluster (a
// letter with its combining marks, an Indic or Thai cluster, an emoji sequence) or a word; from
// either end of a line to the line next to it.
TextPosition CursorSteps::next(TextPosition position, int direction,
                               QTextLayout::CursorMode mode) const
{
    if (count() == 0)
        return {};
    if (direction > 0 && position.column >= rows_.text(position.line).size())
        return position.line + 1 < count() ? TextPosition{position.line + 1, 0} : position;
    if (direction < 0 && position.column == 0)
        return position.line > 0 ? lineEnd(position.line - 1) : position;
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

// As QTextCursor::EndOfWord has it: a word step goes past the spaces after the word too.
TextPosition CursorSteps::wordEnd(TextPosition position) const
{
    const TextPosition after = next(position, 1, QTextLayout::SkipWords);
    if (after.line != position.line)
        return position;
    const QString &text = rows_.text(position.line);
    qsizetype end = after.column;
    while (end > position.column && text.at(end - 1).isSpace())
        --end;
    return {position.line, end};
}

// As QTextCursor::WordUnderCursor: back to the start of the word at or before the position, then
// to its end. Past the end of a line, only a word that ends the line.
std::pair<TextPosition, TextPosition> CursorSteps::wordAt(TextPosition position) const
{
    const QString &text = rows_.text(position.line);
    TextPosition start = position;
    if (position.column >= text.size()) {
        if (text.isEmpty() || text.back().isSpace() || separatesWords(text.back()))
            return {position, position};
        start = next(position, -1, QTextLayout::SkipWords);
    } else if (position.column > 0) {
        start = next({position.line, position.column + 1}, -1, QTextLayout::SkipWords);
    }
    return {start, wordEnd(start)};
}

// A line with the LF after it; the last line has none.
std::pair<TextPosition, TextPosition> CursorSteps::lineAt(TextPosition position) const
{
    const TextPosition start{position.line, 0};
    return {start, position.line + 1 < count() ? TextPosition{position.line + 1, 0}
                                               : lineEnd(position.line)};
}
