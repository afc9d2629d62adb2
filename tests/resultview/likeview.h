#pragma once

#include "resultview/resultview.h"

#include <QPlainTextEdit>
#include <QTextOption>

// A QPlainTextEdit set up as the result view is, for the tests that hold the view beside it:
// read-only with a keyboard caret, the same frame and scroll bars, wrapping at word boundaries
// or anywhere in a word longer than the row.
inline void setUpLike(QPlainTextEdit &edit, const ResultView &view)
{
    edit.setReadOnly(true);
    edit.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    edit.setFrameStyle(view.frameStyle());
    edit.setLineWidth(view.lineWidth());
    edit.setVerticalScrollBarPolicy(view.verticalScrollBarPolicy());
    edit.setHorizontalScrollBarPolicy(view.horizontalScrollBarPolicy());
    edit.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}
