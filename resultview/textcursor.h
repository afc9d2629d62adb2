#pragma once

#include "resultview/linestore.h"
#include "resultview/shownrows.h"

#include <QString>
#include <QTextLayout>
#include <algorithm>
#include <utility>

// Whether Qt's word steps take the character for punctuation between words: a step from it
// stops right after it.
bool separatesWords(QChar c);

// The keyboard caret in the shown lines, the other end of its selection, and where Up and Down
// keep the caret (none when negative), as QTextCursor holds them.
struct TextCursor {
    TextPosition position;
    TextPosition anchor;
    qreal goalX = -1;

    bool hasSelection() const { return position != anchor; }
    TextPosition selectionStart() const { return std::min(position, anchor); }
    TextPosition selectionEnd() const { return std::max(position, anchor); }
};

// The steps a caret takes over the shown lines and their rows, as Qt's text cursor takes them,
// and the places of the shown text as one text with LFs between its lines, for assistive
// technology. A view of the lines and their rows, made where it is needed.
class CursorSteps {
public:
    CursorSteps(const LineStore &lines, ShownRows &rows) : lines_(lines), rows_(rows) {}

    // How many lines show, and the place after the last one's last character.
    qsizetype count() const { return rows_.count(); }
    TextPosition end() const;
    TextPosition lineEnd(qsizetype line) const { return {line, rows_.text(line).size()}; }
    // The nearest place there is.
    TextPosition clamped(TextPosition position) const;
    // The shown text between two places.
    QString text(TextPosition from, TextPosition to) const;

    // By character offsets in the shown text.
    qsizetype offsetOf(TextPosition position) const;
    TextPosition positionOfOffset(qsizetype offset) const;

    // One step forward (`direction` > 0) or back, over a character or a word.
    TextPosition next(TextPosition position, int direction, QTextLayout::CursorMode mode) const;
    // Where the word from `position` ends, the word a double-click there selects, and the line
    // a triple-click selects.
    TextPosition wordEnd(TextPosition position) const;
    std::pair<TextPosition, TextPosition> wordAt(TextPosition position) const;
    std::pair<TextPosition, TextPosition> lineAt(TextPosition position) const;

private:
    const LineStore &lines_;
    ShownRows &rows_;
};
