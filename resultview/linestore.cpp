#include "resultview/linestore.h"

#include <algorithm>
#include <cstring>

namespace {

// Counts in runs of up to 255 bytes, into a byte-sized count the compiler can keep in vector
// registers: a reply of a million lines is counted in a few milliseconds. A run in which a line
// numbered a multiple of LineStore::IndexStep starts is looked at again, byte by byte, to note
// where. Lines are numbered from `first`, which starts at `base`; returns the count.
qsizetype countAndIndex(std::string_view block, qsizetype first, std::size_t base,
                        std::vector<std::size_t> &starts)
{
    constexpr qsizetype step = LineStore::IndexStep;
    if (first % step == 0)
        starts.push_back(base);
    qsizetype line = first; // the line the current byte belongs to
    for (std::size_t at = 0; at < block.size();) {
        const std::size_t run = std::min<std::size_t>(block.size() - at, 255);
        unsigned char found = 0;
        for (std::size_t i = 0; i < run; ++i)
            found += static_cast<unsigned char>(block[at + i] == '\n');
        if ((line + found) / step != line / step) {
            for (std::size_t i = at; i < at + run; ++i) {
                if (block[i] == '\n' && ++line % step == 0 && i + 1 < block.size())
                    starts.push_back(base + i + 1);
            }
        } else {
            line += found;
        }
        at += run;
    }
    return line - first;
}

} // namespace

void LineStore::setCharset(QByteArrayView charset)
{
    decoder_.setCharset(count_, charset);
}

void LineStore::append(std::string_view line)
{
    if (count_ % IndexStep == 0)
        starts_.push_back(bytes_.size());
    for (std::size_t lf = line.find('\n'); lf != std::string_view::npos;
         lf = line.find('\n', lf + 1))
        innerLineFeeds_.push_back(bytes_.size() + lf);
    bytes_.append(line);
    bytes_.push_back('\n');
    ++count_;
}

bool LineStore::appendBlock(std::string &block, qsizetype maxLines, qsizetype maxBytes)
{
    const std::size_t noted = starts_.size();
    const qsizetype lines = countAndIndex(block, count_, bytes_.size(), starts_);
    if (count_ + lines > maxLines || qsizetype(block.size()) - lines > maxBytes - lineBytes()) {
        starts_.resize(noted);
        return false;
    }
    count_ += lines;
    if (bytes_.empty())
        bytes_ = std::move(block);
    else
        bytes_.append(block);
    return true;
}

std::size_t LineStore::lineStart(qsizetype line) const
{
    std::size_t start = starts_[std::size_t(line / IndexStep)];
    for (qsizetype skipped = line - line % IndexStep; skipped < line; ++skipped)
        start = lineEnd(start) + 1;
    return start;
}

// The LF that ends the line starting at `start`.
std::size_t LineStore::lineEnd(std::size_t start) const
{
    const char *const begin = bytes_.data();
    const char *lf =
        static_cast<const char *>(std::memchr(begin + start, '\n', bytes_.size() - start));
    while (!innerLineFeeds_.empty() &&
           std::binary_search(innerLineFeeds_.begin(), innerLineFeeds_.end(), lf - begin))
        lf = static_cast<const char *>(std::memchr(lf + 1, '\n', bytes_.size() - (lf + 1 - begin)));
    return std::size_t(lf - begin);
}

std::string_view LineStore::bytes(qsizetype line) const
{
    const std::size_t start = lineStart(line);
    return std::string_view(bytes_).substr(start, lineEnd(start) - start);
}

QString LineStore::shown(qsizetype line) const
{
    QString text;
    decoder_.appendShown(text, line, bytes(line));
    return text;
}

QString LineStore::shownText(qsizetype from, qsizetype fromColumn, qsizetype to,
                             qsizetype toColumn) const
{
    QString text;
    if (from >= to)
        return text;
    text.reserve(qsizetype(lineStart(to - 1) - lineStart(from)) + (to - from) * 2);
    // A text from the start passes every line's start: noting those that offsetOf() wants spares
    // it decoding the same lines again, as telling a screen reader of a new reply would.
    const bool fromStart = from == 0 && fromColumn == 0;
    forEachLine(from, to, [&](qsizetype i, std::string_view line) {
        if (fromStart && i % IndexStep == 0 && offsets_.size() == std::size_t(i / IndexStep))
            offsets_.push_back(text.size());
        const qsizetype lineStarts = text.size();
        decoder_.appendShown(text, i, line);
        if (i + 1 == to)
            text.truncate(std::min(text.size(), lineStarts + toColumn));
        if (i == from) // small yet: cut the first line's start off before the rest follows
            text.remove(0, std::min(fromColumn, text.size()));
        if (i + 1 < to)
            text.append(QChar(u'\n'));
    });
    return text;
}

std::size_t LineStore::bytesBetween(qsizetype from, qsizetype to) const
{
    const auto startOf = [this](qsizetype line) {
        return line >= count_ ? bytes_.size() : lineStart(line);
    };
    return startOf(to) - startOf(from);
}

QByteArray LineStore::listing(qsizetype lines) const
{
    QByteArray out;
    out.reserve(qsizetype(bytes_.size()) + lines);
    forEachLine(0, lines, [&out](qsizetype, std::string_view line) {
        out.append(line.data(), qsizetype(line.size()));
        out.append("\r\n", 2);
    });
    return out;
}

qsizetype LineStore::shownLength(std::string_view bytes, qsizetype line) const
{
    scratch_.resize(0);
    decoder_.appendShown(scratch_, line, bytes);
    return scratch_.size();
}

// The shown lengths of the lines [from, to), each with the LF after it.
qsizetype LineStore::shownLengths(qsizetype from, qsizetype to) const
{
    qsizetype length = 0;
    forEachLine(from, to,
                [&](qsizetype i, std::string_view line) { length += shownLength(line, i) + 1; });
    return length;
}

// Notes the shown offsets of the first `marks` lines of starts_.
void LineStore::extendOffsets(std::size_t marks) const
{
    marks = std::min(marks, starts_.size());
    if (offsets_.empty() && marks > 0)
        offsets_.push_back(0);
    while (offsets_.size() < marks) {
        const auto first = qsizetype(offsets_.size() - 1) * IndexStep;
        offsets_.push_back(offsets_.back() + shownLengths(first, first + IndexStep));
    }
}

qsizetype LineStore::offsetOf(qsizetype line) const
{
    if (line <= 0 || count_ == 0)
        return 0;
    line = std::min(line, count_);
    const std::size_t mark = std::size_t((line - 1) / IndexStep);
    extendOffsets(mark + 1);
    return offsets_[mark] + shownLengths(qsizetype(mark) * IndexStep, line);
}

qsizetype LineStore::lineAtOffset(qsizetype offset, qsizetype lines) const
{
    if (lines <= 0)
        return 0;
    extendOffsets(std::size_t((lines - 1) / IndexStep) + 1);
    const auto after = std::upper_bound(offsets_.begin(), offsets_.end(), offset);
    const qsizetype mark = std::clamp<qsizetype>(std::distance(offsets_.begin(), after) - 1, 0,
                                                 (lines - 1) / IndexStep);
    qsizetype line = mark * IndexStep;
    qsizetype start = offsetOf(line);
    for (; line + 1 < lines; ++line) {
        const qsizetype next = start + shownLength(bytes(line), line) + 1;
        if (next > offset)
            break;
        start = next;
    }
    return line;
}
