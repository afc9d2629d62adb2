#pragma once

#include "resultview/linedecoder.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A place in the shown lines: a line, and a column in UTF-16 code units of the line as it shows.
struct TextPosition {
    qsizetype line = 0;
    qsizetype column = 0;
    auto operator<=>(const TextPosition &) const = default;
};

// The lines the result view holds: every line's bytes exactly as appended, each followed by an LF,
// and how each shows (LineDecoder). Lines are only ever added at the end, and a line shows in the
// charset it was appended under, so what a kept line shows never changes: a copy can read from
// here long after it was made.
// Where lines start is noted for every IndexStep-th line only; a line is found from the note
// before it with a few memchr calls.
class LineStore {
public:
    static constexpr qsizetype IndexStep = 64;

    // No lines; lines not valid UTF-8 show in LineDecoder's charset until setCharset().
    LineStore() = default;

    qsizetype count() const { return count_; }
    // The bytes of all lines, not counting the LFs after them.
    qsizetype lineBytes() const { return qsizetype(bytes_.size()) - count_; }
    std::size_t size() const { return bytes_.size(); }
    const QByteArray &charset() const { return decoder_.charset(); }
    void setCharset(QByteArrayView charset);

    void append(std::string_view line);
    // The lines of `block`, which ends with an LF, when the lines afterwards would be at most
    // `maxLines` and their bytes at most `maxBytes`; otherwise nothing, and false. Takes the block
    // itself into a holder without lines.
    bool appendBlock(std::string &block, qsizetype maxLines, qsizetype maxBytes);

    std::string_view bytes(qsizetype line) const;
    // Calls f(line, bytes) for the lines [from, to) in order, finding each from the one before.
    template <typename F> void forEachLine(qsizetype from, qsizetype to, F f) const
    {
        if (from >= to)
            return;
        for (std::size_t start = lineStart(from); from < to; ++from) {
            const std::size_t lf = lineEnd(start);
            f(from, std::string_view(bytes_).substr(start, lf - start));
            start = lf + 1;
        }
    }
    // The line as it shows.
    QString shown(qsizetype line) const;
    // The shown lines [from, to) with an LF between them, from `fromColumn` of the first to
    // `toColumn` of the last.
    QString shownText(qsizetype from, qsizetype fromColumn, qsizetype to, qsizetype toColumn) const;
    // The bytes from the start of line `from` to the start of line `to` (at most count()).
    std::size_t bytesBetween(qsizetype from, qsizetype to) const;
    // The first `lines` lines, each followed by CR LF.
    QByteArray listing(qsizetype lines) const;

    // Where the line starts in the shown text of all lines joined by LFs, and back. The first call
    // for a line far down decodes every line before it once.
    qsizetype offsetOf(qsizetype line) const;
    qsizetype lineAtOffset(qsizetype offset, qsizetype lines) const;

private:
    std::size_t lineStart(qsizetype line) const;
    std::size_t lineEnd(std::size_t start) const;
    qsizetype shownLength(std::string_view bytes, qsizetype line) const;
    qsizetype shownLengths(qsizetype from, qsizetype to) const;
    void extendOffsets(std::size_t marks) const;

    std::string bytes_;
    std::vector<std::size_t>
        innerLineFeeds_;              // ascending: LFs inside lines, which appendLine brings
    std::vector<std::size_t> starts_; // of the lines 0, IndexStep, 2 * IndexStep...
    qsizetype count_ = 0;
    mutable LineDecoder decoder_;
    mutable std::vector<qsizetype> offsets_; // shown offsets of the first lines in starts_
    mutable QString scratch_;
};
