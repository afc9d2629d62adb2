#pragma once

#include "resultview/linestore.h"
#include "resultview/rowcount.h"

#include <QFont>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <utility>
#include <vector>

// The rows the result view shows its lines on: each line wrapped at the width, at a word boundary
// or anywhere when a word is longer than the row. Only lines asked for are decoded and laid out,
// and only the last few of them are kept. Rows are as tall as the fonts their characters show in,
// as a text document's lines are; the rows of all lines are counted for the scroll bar (RowCount),
// exactly for the lines laid out.
// A line longer than LongestPiece characters is laid out in pieces of that many, each beginning a
// row of its own: laying out a line without a break takes time that grows with the square of its
// length, and a piece is laid out only once it is in sight.
class ShownRows {
public:
    static constexpr qsizetype LongestPiece = 4096;

    // A row: of a line, of one of its pieces, counted from the piece's first.
    struct Row {
        qsizetype line = 0;
        int piece = 0;
        int row = 0;
        auto operator<=>(const Row &) const = default;
    };

    // Where a line of this text, this font and width is cut into pieces.
    static std::vector<qsizetype> pieceStarts(const QString &text);
    // A piece laid out, one row below the other from 0.
    static std::unique_ptr<QTextLayout> layOut(const QString &piece, const QFont &font, int width);
    // The start and the end of the row a column of `text` shows on, as the cursor keys see
    // them, at that font and width: for a reader, from the line's text alone.
    static std::pair<qsizetype, qsizetype> rowAround(const QString &text, qsizetype column,
                                                     const QFont &font, int width);

    // Forgets every layout: the lines, the font or the width changed. `count` lines of `lines`
    // show.
    void reset(const LineStore *lines, qsizetype count, const QFont &font, int width);
    // More of the same lines show.
    void setCount(qsizetype count);
    // How many lines show.
    qsizetype count() const { return count_; }
    // A row's height in the form's font; a row may be taller.
    int rowHeight() const { return rowHeight_; }
    int width() const { return width_; }

    const QString &text(qsizetype line);
    int pieceCount(qsizetype line);
    qsizetype pieceStart(qsizetype line, int piece);
    // Laid out, one row below the other from 0.
    const QTextLayout &layout(qsizetype line, int piece);
    int rowCount(qsizetype line, int piece);
    // Where a row starts in its piece's layout, and how tall it is.
    int top(Row row);
    int height(Row row);
    // Below the last row of a piece.
    int bottom(qsizetype line, int piece);

    // Moves by one row; false, not moving, at either end.
    bool next(Row &row);
    bool previous(Row &row);
    // Moves by up to `rows` rows (back when negative); returns how many it moved.
    int move(Row &row, int rows);
    Row lastRow();
    // Counts the rows of some more lines, from their bytes; false when all are counted.
    bool countMore(std::size_t blocks) { return counted_.countMore(blocks); }
    // Each row by its index, counted from the first, as the scroll bar counts them.
    qint64 indexOf(Row row);
    Row rowAtIndex(qint64 index);
    // The row a position shows on, and what lies at `x` on a row.
    Row rowOf(TextPosition position);
    TextPosition at(Row row, qreal x);
    qreal xOf(TextPosition position);
    // The start and the end of the row a position shows on, as the cursor keys see them.
    TextPosition rowStart(TextPosition position);
    TextPosition rowEnd(TextPosition position);

private:
    struct Line {
        qsizetype index;
        QString text;
        std::vector<qsizetype> pieces; // where each starts
        std::vector<std::unique_ptr<QTextLayout>> layouts;
        std::vector<int> pieceRows; // laid out, or estimated
    };

    Line &line(qsizetype index);
    static qsizetype pieceEnd(const Line &line, std::size_t piece);
    int pieceAt(Line &line, qsizetype column) const;

    const LineStore *lines_ = nullptr;
    qsizetype count_ = 0;
    QFont font_;
    int width_ = 1;
    int rowHeight_ = 1;
    std::vector<std::unique_ptr<Line>> kept_; // the most recently used last
    RowCount counted_;
};
