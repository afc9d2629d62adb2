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
};

// Differences the result view is to lose, each a fault seen today: an entry goes once the walk
// no longer finds it.
inline constexpr ListedDifference KnownToday[] = {
    {".*(below the text|in the top margin)", nullptr,
     "under the last row and in the top margin, a press, a drag's end or a double-click takes "
     "the pointer's x in the last or the first row; QPlainTextEdit takes the end or the start "
     "of the text (a double-click there, the last or the first word)"},
    {".*to outside the view", nullptr,
     "dragged out above or below the view, QPlainTextEdit scrolls at once to the row the pointer "
     "is level with and selects to it (to the start or the end of the text where none is); the "
     "result view selects to the row at the edge and scrolls a row at a time while the pointer "
     "stays out"},
    {"(double|triple)-click and drag ", nullptr,
     "a double or triple click held and dragged under X (press, release, press, double-click, "
     "moves) does not extend by words or lines as QPlainTextEdit does"},
    {"(click|Shift\\+click|double-click|triple-click|drag|hold) .*, scrolled", nullptr,
     "once scrolled, QPlainTextEdit's rows begin at the viewport's top edge, the result view's "
     "four pixels lower: a point near a row's edge falls on another row"},
    {"(Shift\\+click|drag) .*, since a (double|triple)-click", nullptr,
     "after a double or triple click, and a click in its selection, QPlainTextEdit extends a "
     "Shift+click or a drag by words or lines; the result view by characters"},
};
