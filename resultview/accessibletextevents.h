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

    // The text removed (every shown line of `cleared`, the lines that showed before) or inserted,
    // then the caret and the selection where they moved.
    void tell(const CursorSteps &shown, const TextCursor &cursor,
              const LineStore *cleared = nullptr);

private:
    QObject *view_;
    // What was last told of.
    struct Told {
        qsizetype shown = 1;
        TextPosition cursor;
        TextPosition anchor;
    } told_;
};
