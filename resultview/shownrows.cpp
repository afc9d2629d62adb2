#include "resultview/shownrows.h"

#include <QFontMetrics>
#include <QTextLine>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Lines kept decoded, far more than any window shows at once; and, of a long line, pieces kept
// laid out with their shapes, some hundred kilobytes each.
constexpr std::size_t KeptLines = 512;
constexpr int KeptPiecesOfALine = 16;

// How far a row reaches down, as a text document's layout steps from one line to the next.
int stepDown(const QTextLine &line)
{
    // Negative leading pulls the next row up, and ceil rounds it towards zero: height 17 with
    // leading -1.5 steps down 16.
    return int(line.height()) + (line.leading() < 0 ? int(std::ceil(line.leading())) : 0);
}

// About how wide a character of a reply is: the font's own average counts in the narrow
// punctuation and the spaces, which leave room at the end of a wrapped row anyway.
qreal characterWidth(const QFont &font)
{
    static const QString sample = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    // At least 1, because reset() divides the width by this.
    return std::max<qreal>(1, QFontMetricsF(font).horizontalAdvance(sample) / sample.size());
}

} // namespace

// Never between the two halves of a surrogate pair.
std::vector<qsizetype> ShownRows::pieceStarts(const QString &text)
{
    std::vector<qsizetype> starts{0};
    for (qsizetype rest = text.size(); rest > LongestPiece;) {
        const qsizetype from = starts.back();
        const qsizetype piece =
            LongestPiece - (text.at(from + LongestPiece - 1).isHighSurrogate() ? 1 : 0);
        starts.push_back(from + piece);
        rest -= piece;
    }
    return starts;
}

std::unique_ptr<QTextLayout> ShownRows::layOut(const QString &piece, const QFont &font, int width)
{
    auto layout = std::make_unique<QTextLayout>(piece, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    for (int y = 0;;) {
        QTextLine textLine = layout->createLine();
        if (!textLine.isValid())
            break;
        textLine.setLeadingIncluded(true);
        textLine.setLineWidth(width);
        textLine.setPosition(QPointF(0, y));
        y += stepDown(textLine);
    }
    layout->endLayout();
    return layout;
}

// Only the piece of the column is laid out: a reader asks of a megabyte line row by row.
std::pair<qsizetype, qsizetype> ShownRows::rowAround(const QString &text, qsizetype column,
                                                     const QFont &font, int width)
{
    const std::vector<qsizetype> starts = pieceStarts(text);
    const auto after = std::upper_bound(starts.begin() + 1, starts.end(), column);
    const qsizetype start = *(after - 1);
    const qsizetype end = after == starts.end() ? text.size() : *after;
    const auto layout = layOut(text.sliced(start, end - start), font, std::max(1, width));
    const QTextLine row = layout->lineForTextPosition(int(column - start));
    if (!row.isValid())
        return {start, end};
    const qsizetype rowStart = start + row.textStart();
    qsizetype rowEnd = rowStart + row.textLength();
    // As Qt's cursor does: a wrapped row ends before the space it was wrapped at.
    if (row.lineNumber() + 1 < layout->lineCount() && rowEnd > rowStart &&
        text.at(rowEnd - 1).isSpace())
        --rowEnd;
    return {rowStart, rowEnd};
}

void ShownRows::reset(const LineStore *lines, qsizetype count, const QFont &font, int width)
{
    lines_ = lines;
    count_ = count;
    font_ = font;
    width_ = std::max(1, width);
    rowHeight_ = std::max(1, QFontMetrics(font).lineSpacing());
    // Kept layouts were wrapped with the old font and width, so none may survive.
    kept_.clear();
    counted_.reset(lines, count, width_ / characterWidth(font));
}

// Keeps the decoded lines and their layouts, so it suits only a change that leaves the text of the
// earlier lines as it was.
void ShownRows::setCount(qsizetype count)
{
    count_ = count;
    counted_.setCount(count);
}

ShownRows::Line &ShownRows::line(qsizetype index)
{
    const auto found = std::find_if(kept_.rbegin(), kept_.rend(),
                                    [index](const auto &l) { return l->index == index; });
    if (found != kept_.rend()) {
        std::rotate(found.base() - 1, found.base(), kept_.end()); // the most recently used last
        return *kept_.back();
    }
    auto l = std::make_unique<Line>();
    l->index = index;
    l->text = lines_->shown(index);
    l->pieces = pieceStarts(l->text);
    l->layouts.resize(l->pieces.size());
    // What is known of its rows from before it was last let go, or an estimate of each piece.
    const std::vector<int> *known = counted_.rows(index);
    if (known && known->size() == l->pieces.size()) {
        l->pieceRows = *known;
    } else {
        for (std::size_t piece = 0; piece < l->pieces.size(); ++piece)
            l->pieceRows.push_back(counted_.estimate(pieceEnd(*l, piece) - l->pieces[piece]));
        // Counted piece by piece from now on, as its rows are counted here.
        if (l->pieces.size() > 1)
            counted_.setRows(index, l->pieceRows);
    }
    if (kept_.size() >= KeptLines)
        kept_.erase(kept_.begin());
    kept_.push_back(std::move(l));
    return *kept_.back();
}

const QString &ShownRows::text(qsizetype index)
{
    return line(index).text;
}

int ShownRows::pieceCount(qsizetype index)
{
    return int(line(index).pieces.size());
}

qsizetype ShownRows::pieceStart(qsizetype index, int piece)
{
    return line(index).pieces[std::size_t(piece)];
}

qsizetype ShownRows::pieceEnd(const Line &l, std::size_t piece)
{
    return piece + 1 < l.pieces.size() ? l.pieces[piece + 1] : l.text.size();
}

int ShownRows::pieceAt(Line &l, qsizetype column) const
{
    // Finds the last piece starting at or before the column: with starts 0, 4096 and 8192, column
    // 4095 is in piece 0 and 4096 in piece 1.
    const auto after = std::upper_bound(l.pieces.begin(), l.pieces.end(), column);
    return int(std::max<std::ptrdiff_t>(0, std::distance(l.pieces.begin(), after) - 1));
}

const QTextLayout &ShownRows::layout(qsizetype index, int piece)
{
    Line &l = line(index);
    std::unique_ptr<QTextLayout> &layout = l.layouts[std::size_t(piece)];
    if (layout)
        return *layout;
    // Of a long line, the pieces farthest from this one go first.
    const auto laidOut = std::count_if(l.layouts.begin(), l.layouts.end(),
                                       [](const auto &other) { return bool(other); });
    if (laidOut >= KeptPiecesOfALine) {
        std::size_t farthest = 0;
        for (std::size_t i = 0; i < l.layouts.size(); ++i) {
            const auto distance = [piece](std::size_t at) { return std::abs(int(at) - piece); };
            if (l.layouts[i] && (!l.layouts[farthest] || distance(i) > distance(farthest)))
                farthest = i;
        }
        l.layouts[farthest].reset();
    }
    const qsizetype start = l.pieces[std::size_t(piece)];
    const qsizetype end = pieceEnd(l, std::size_t(piece));
    layout =
        layOut(l.pieces.size() == 1 ? l.text : l.text.sliced(start, end - start), font_, width_);
    l.pieceRows[std::size_t(piece)] = std::max(1, layout->lineCount());
    counted_.setRows(index, l.pieceRows);
    return *layout;
}

int ShownRows::top(Row row)
{
    if (count_ == 0)
        return 0;
    const QTextLine textLine = layout(row.line, row.piece).lineAt(row.row);
    return textLine.isValid() ? int(textLine.y()) : 0;
}

int ShownRows::height(Row row)
{
    if (count_ == 0)
        return rowHeight_;
    const QTextLine textLine = layout(row.line, row.piece).lineAt(row.row);
    return textLine.isValid() ? std::max(1, stepDown(textLine)) : rowHeight_;
}

int ShownRows::bottom(qsizetype line, int piece)
{
    const Row last{line, piece, rowCount(line, piece) - 1};
    return top(last) + height(last);
}

int ShownRows::rowCount(qsizetype index, int piece)
{
    return std::max(1, layout(index, piece).lineCount());
}

// The row is left untouched at the end of the text, so callers can go on using it after false.
bool ShownRows::next(Row &row)
{
    if (count_ == 0)
        return false;
    if (row.row + 1 < rowCount(row.line, row.piece))
        ++row.row;
    else if (row.piece + 1 < pieceCount(row.line))
        row = {row.line, row.piece + 1, 0};
    else if (row.line + 1 < count_)
        row = {row.line + 1, 0, 0};
    else
        return false;
    return true;
}

bool ShownRows::previous(Row &row)
{
    if (row.row > 0)
        --row.row;
    else if (row.piece > 0)
        row = {row.line, row.piece - 1, rowCount(row.line, row.piece - 1) - 1};
    else if (row.line > 0) {
        // The last row of the line above is known only once its last piece is laid out.
        const int piece = pieceCount(row.line - 1) - 1;
        row = {row.line - 1, piece, rowCount(row.line - 1, piece) - 1};
    } else
        return false;
    return true;
}

int ShownRows::move(Row &row, int rows)
{
    int moved = 0;
    while (moved < std::abs(rows) && (rows > 0 ? next(row) : previous(row)))
        ++moved;
    return moved;
}

ShownRows::Row ShownRows::lastRow()
{
    if (count_ == 0)
        return {};
    const qsizetype last = count_ - 1;
    const int piece = pieceCount(last) - 1;
    return {last, piece, rowCount(last, piece) - 1};
}

// With 100 rows before the line and pieces of 50 and 48 rows, row 3 of piece 1 has index 100 + 50
// + 3 = 153.
qint64 ShownRows::indexOf(Row row)
{
    if (count_ == 0)
        return 0;
    const Line &l = line(row.line);
    return counted_.firstRow(row.line) +
           std::accumulate(l.pieceRows.begin(), l.pieceRows.begin() + row.piece, qint64(0)) +
           row.row;
}

ShownRows::Row ShownRows::rowAtIndex(qint64 index)
{
    if (count_ == 0)
        return {};
    const auto [found, first] = counted_.lineAt(index);
    const Line &l = line(found);
    qint64 rest = index - first;
    int piece = 0;
    // The reverse of indexOf(): index 153 leaves 53, less 50 for piece 0, so row 3 of piece 1. The
    // last piece takes whatever remains, and the clamp below handles an index out of range.
    for (const int last = int(l.pieces.size()) - 1;
         piece < last && rest >= l.pieceRows[std::size_t(piece)]; ++piece)
        rest -= l.pieceRows[std::size_t(piece)];
    // Laid out, the piece may have fewer rows than estimated.
    return {found, piece, int(std::clamp<qint64>(rest, 0, rowCount(found, piece) - 1))};
}

ShownRows::Row ShownRows::rowOf(TextPosition position)
{
    if (count_ == 0)
        return {};
    Line &l = line(position.line);
    const int piece = pieceAt(l, position.column);
    // Layouts count from their piece's start, so the column is made relative to it.
    const QTextLine textLine =
        layout(position.line, piece).lineForTextPosition(int(position.column - l.pieces[piece]));
    return {position.line, piece,
            textLine.isValid() ? textLine.lineNumber() : rowCount(position.line, piece) - 1};
}

TextPosition ShownRows::at(Row row, qreal x)
{
    if (count_ == 0)
        return {};
    const QTextLine textLine = layout(row.line, row.piece).lineAt(row.row);
    const qsizetype start = pieceStart(row.line, row.piece);
    qsizetype column = start + textLine.xToCursor(x);
    const qsizetype rowEnds = start + textLine.textStart() + textLine.textLength();
    // Past the end of a wrapped row is still on it, not at the start of the next: QTextLine
    // keeps it there itself but on the last row of its layout, which a piece's last row is.
    const bool pieceEnds = row.piece + 1 < pieceCount(row.line) &&
                           row.row + 1 == layout(row.line, row.piece).lineCount();
    if (pieceEnds && column >= rowEnds && textLine.textLength() > 0 &&
        x >= textLine.naturalTextWidth())
        column = rowEnds - 1;
    return {row.line, column};
}

qreal ShownRows::xOf(TextPosition position)
{
    if (count_ == 0)
        return 0;
    const Row row = rowOf(position);
    return layout(row.line, row.piece)
        .lineAt(row.row)
        .cursorToX(int(position.column - pieceStart(row.line, row.piece)));
}

TextPosition ShownRows::rowStart(TextPosition position)
{
    if (count_ == 0)
        return {};
    const Row row = rowOf(position);
    const QTextLine textLine = layout(row.line, row.piece).lineAt(row.row);
    return {row.line, pieceStart(row.line, row.piece) + textLine.textStart()};
}

TextPosition ShownRows::rowEnd(TextPosition position)
{
    if (count_ == 0)
        return {};
    const Row row = rowOf(position);
    const QTextLine textLine = layout(row.line, row.piece).lineAt(row.row);
    const qsizetype start = pieceStart(row.line, row.piece) + textLine.textStart();
    qsizetype end = start + textLine.textLength();
    // As Qt's cursor does: a wrapped row ends before the space it was wrapped at.
    Row after = row;
    // "hello " wrapped before "world" ends at 5, not 6. The first test keeps at(end - 1) within
    // the row when it is empty, and a space ending the line's last row is kept.
    if (end > start && next(after) && after.line == row.line &&
        text(row.line).at(end - 1).isSpace())
        --end;
    return {row.line, end};
}
