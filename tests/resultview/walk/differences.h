#pragma once

// What the walk beside QPlainTextEdit may find the result view doing otherwise. A difference is
// named by the class of the step that showed it: the gesture, where it landed as QPlainTextEdit
// lays the text out, where the caret was before a key, whether there was a selection and the
// view was scrolled. An entry matches the class from its start with a regular expression, on
// one text or on any.

struct ListedDifference {
    const char *step; // a regular expression matching the step's class from its start
    const char *text; // the text walked on; any when null
    const char *why;
};

// Differences kept on purpose, each with its reason.
inline constexpr ListedDifference KeptDifferences[] = {
    // Laying out a megabyte line without a break takes time that grows with the square of its
    // length: ShownRows lays a line longer than 4096 characters out in pieces, each beginning a
    // row of its own, and only the pieces in sight.
    {".*, past the first cut of a long line", "a line of 100,000 characters",
     "a line longer than 4096 characters shows in pieces, each beginning a row: past the first "
     "cut the rows, and what lies at a point of them, are not QPlainTextEdit's"},
    // Above the line at the top of the viewport, QPlainTextEdit steps back from line to line by
    // the height of the line it leaves rather than of the one it comes to: where lines differ in
    // height, a drag there selects to a line the pointer is not level with.
    {"(drag|double-click and drag|triple-click and drag) .* to outside the view, above the top "
     "line",
     nullptr,
     "above the top line the result view finds the row level with the point, QPlainTextEdit a "
     "line found by the heights of the lines below it"},
    // Zoomed out at the end of a reply, QPlainTextEdit leaves empty space under the last row, and
    // its scroll bar still reaches as far as the larger font needed.
    {".*, with QPlainTextEdit's range from before a zoom", nullptr,
     "QPlainTextEdit takes the scroll range of a new font only once it is resized; the result "
     "view takes it at once, the top row going up as far as the end allows"},
    // A drag of QPlainTextEdit's selection that begins with the pointer already out of the
    // viewport, dropped outside it, leaves its scrolling timer on and the drag armed (the release
    // went to where it was dropped): each tick of the timer drags the selection anew, with no
    // button held or while the button is held over another widget, and the pointer stays caught
    // in a drag until a release reaches the view.
    {".*, after QPlainTextEdit dragged on its own", nullptr,
     "QPlainTextEdit drags its selection again once a drag out of it ends outside it, with or "
     "without a button held; the result view ends a drag as it began"},
};
