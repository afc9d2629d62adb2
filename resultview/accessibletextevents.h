#pragma once

#include "resultview/textcursor.h"

class LineStore;
class QObject;

// What assistive technology is told of a text view's text, caret and selection: the events Qt's
// text views send, for what changed since it was last told. Nothing is built while none listens:
// a reply may be a million lines.
class AccessibleTextEvents {
public:
    // The events are of `view`.
    explicit AccessibleTextEvents(QObject *view) : view_(view) {}

    // How the caret and the selection came where they are: Qt's text views tell of each way in
    // an order of its own, and a reader may speak what it is told last.
    enum class Change {
        // By the mouse, a key, a reply: the caret, then the selection.
        Moved,
        // By a Shift+key that moves by characters, words, rows or to an end: as Moved, but the
        // selection told even when nothing moved.
        Extended,
        // By a page key, the program or a screen reader, as QPlainTextEdit::setTextCursor()
        // places the cursor: the selection, then the caret.
        Placed,
        // By Select All: the selection alone, not the caret.
        SelectedAll,
    };

    // The text removed (every shown line of `cleared`, the lines that showed before) or inserted,
    // then the caret and the selection where they moved, as the change tells of them.
    void tell(const CursorSteps &shown, const TextCursor &cursor, Change change = Change::Moved,
              const LineStore *cleared = nullptr);

private:
    void tellOfCaret(const CursorSteps &shown, const TextCursor &cursor, TextPosition before);
    void tellOfSelection(const CursorSteps &shown, const TextCursor &cursor);

    QObject *view_;
    // What was last told of.
    struct Told {
        qsizetype shown = 1;
        TextPosition cursor;
        TextPosition anchor;
    } told_;
};
