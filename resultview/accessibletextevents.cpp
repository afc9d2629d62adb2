#include "resultview/accessibletextevents.h"

#include <QAccessible>
#include <algorithm>
#include <type_traits>
#include <utility>

namespace {

// The most characters one text event tells of. The AT-SPI bridge sends each in one D-Bus message,
// in UTF-8, and a bus drops the connection of a program that sends one longer than 128 MiB: at
// three bytes a character this many stay well below.
constexpr qsizetype LongestToldText = 32 * 1024 * 1024;

// A text removed or inserted at `position`, as Qt's text views tell it (they tell of no change
// without text), in pieces of at most LongestToldText characters, a surrogate pair kept whole.
template <typename TextEvent>
void tellOfText(QObject *control, qsizetype position, const QString &text)
{
    constexpr bool inserted = std::is_same_v<TextEvent, QAccessibleTextInsertEvent>;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype length = std::min(LongestToldText, text.size() - at);
        if (at + length < text.size() && text.at(at + length - 1).isHighSurrogate())
            --length;
        // Each piece removed stands where the one before stood.
        TextEvent event(control, int(inserted ? position + at : position),
                        length == text.size() ? text : text.mid(at, length));
        QAccessible::updateAccessibility(&event);
        at += length;
    }
}

} // namespace

void AccessibleTextEvents::tell(const CursorSteps &shown, const TextCursor &cursor, Change change,
                                const LineStore *cleared)
{
    const Told before = std::exchange(told_, {shown.count(), cursor.position, cursor.anchor});
    if (!QAccessible::isActive())
        return;
    // As many spaces as characters went, as Qt's text views tell it: what went no longer matters
    // to a reader, and decoding a million lines for it would hold up the new reply.
    if (cleared && before.shown > 0) {
        const qsizetype last = before.shown - 1;
        const qsizetype removed = cleared->offsetOf(last) + cleared->shown(last).size();
        tellOfText<QAccessibleTextRemoveEvent>(view_, 0, QString(removed, u' '));
    }
    // The new lines follow the last one told of, after an LF.
    const qsizetype shownBefore = cleared ? 0 : before.shown;
    if (shown.count() > shownBefore) {
        const TextPosition from =
            shownBefore == 0 ? TextPosition{} : shown.lineEnd(shownBefore - 1);
        tellOfText<QAccessibleTextInsertEvent>(view_, shown.offsetOf(from),
                                               shown.text(from, shown.end()));
    }
    // A selection that came, went, or has other ends.
    const bool had = before.cursor != before.anchor;
    const bool selectionChanged = had != cursor.hasSelection() ||
                                  (cursor.hasSelection() && (cursor.position != before.cursor ||
                                                             cursor.anchor != before.anchor));
    switch (change) {
    case Change::Moved:
    case Change::Extended:
        tellOfCaret(shown, cursor, before.cursor);
        if (selectionChanged || change == Change::Extended)
            tellOfSelection(shown, cursor);
        break;
    case Change::Placed:
        if (selectionChanged)
            tellOfSelection(shown, cursor);
        tellOfCaret(shown, cursor, before.cursor);
        break;
    case Change::SelectedAll:
        if (selectionChanged)
            tellOfSelection(shown, cursor);
        break;
    }
}

void AccessibleTextEvents::tellOfCaret(const CursorSteps &shown, const TextCursor &cursor,
                                       TextPosition before)
{
    if (cursor.position == before)
        return;
    QAccessibleTextCursorEvent moved(view_, int(shown.offsetOf(cursor.position)));
    QAccessible::updateAccessibility(&moved);
}

// An empty selection is the caret's place.
void AccessibleTextEvents::tellOfSelection(const CursorSteps &shown, const TextCursor &cursor)
{
    QAccessibleTextSelectionEvent selected(view_, int(shown.offsetOf(cursor.selectionStart())),
                                           int(shown.offsetOf(cursor.selectionEnd())));
    QAccessible::updateAccessibility(&selected);
}
