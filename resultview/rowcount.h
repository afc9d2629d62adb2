#pragma once

#include "resultview/linestore.h"

#include <QtGlobal>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// How many rows the shown lines take at the view's width, and which row is which, for the scroll
// bar: exactly for the lines laid out, estimated from their length for the others, so that a
// reply of a million lines is counted without laying it out.
// Lines are counted in blocks of LineStore::IndexStep, where the line index notes their bytes: a
// block not looked into yet counts as many rows as its bytes fill, or one a line if that is more;
// once a row in it is asked for, or countMore() comes to it, its lines are counted one by one.
// Looking into every block of a million lines takes some milliseconds: the first blocks are
// looked into at once, the others a few at a time, while the program is idle.
class RowCount {
public:
    // `count` lines of `lines` show, about `charactersPerRow` characters to a row.
    void reset(const LineStore *lines, qsizetype count, qreal charactersPerRow);
    // More of the same lines show.
    void setCount(qsizetype count);
    // Looks into up to `blocks` more blocks; false when every block has been looked into.
    bool countMore(std::size_t blocks);

    // The rows a piece of text of so many characters takes, as far as is known before laying it
    // out.
    int estimate(qsizetype characters) const;
    qint64 total() const { return rowsBefore(blockRows_.size()); }
    // The index of a line's first row.
    qint64 firstRow(qsizetype line);
    // The line a row is on (the row clamped to those there are), and the index of its first row.
    std::pair<qsizetype, qint64> lineAt(qint64 row);

    // The rows each piece of a line takes: laid out, or estimated from the piece's characters.
    void setRows(qsizetype line, std::vector<int> pieceRows);
    // What setRows() said of a line, or a long line's estimate; null when its bytes tell it.
    const std::vector<int> *rows(qsizetype line) const;

private:
    int estimate(std::string_view bytes) const;
    int lineRows(qsizetype line, std::string_view bytes);
    qsizetype blockEnd(std::size_t block) const;
    int roughRows(std::size_t block) const;
    void open(std::size_t block);
    void skipOpened();
    const std::vector<int> &rowsOfLines(std::size_t block);
    std::vector<int> *keptRowsOfLines(std::size_t block);
    void forgetLinesOf(std::size_t block);
    void addRows(std::size_t block, qint64 rows);
    qint64 rowsBefore(std::size_t block) const;
    std::size_t blockAt(qint64 row) const;
    void rebuildTree();

    const LineStore *lines_ = nullptr;
    qsizetype count_ = 0;
    qreal charactersPerRow_ = 1;
    std::vector<int> blockRows_;
    std::vector<bool> opened_;
    std::size_t unopened_ = 0; // no block before it is still to look into
    std::vector<qint64> tree_; // a Fenwick tree of blockRows_, for the rows before a block
    std::unordered_map<qsizetype, std::vector<int>> known_;
    struct BlockLines {
        std::size_t block;
        std::vector<int> rows;
    };
    std::vector<BlockLines> linesOfBlocks_;
};
