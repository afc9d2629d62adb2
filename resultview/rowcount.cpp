#include "resultview/rowcount.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

namespace {

constexpr qsizetype Step = LineStore::IndexStep;

// Blocks looked into as soon as they show: a reply of some hundred lines is counted exactly in a
// few microseconds.
constexpr std::size_t CountedAtOnce = 8;

// Blocks whose lines' rows are kept: those at the top and at the end of the view, and a few more.
constexpr std::size_t KeptBlocks = 4;

// Lines longer than this are counted by their bytes: they show in pieces, and once decoded they
// are counted piece by piece (ShownRows); counting their characters first would mean reading
// megabytes twice.
constexpr std::size_t CountedByBytes = 64 * 1024;

// Characters of UTF-8 start at every byte but a continuation byte; a byte of a one-byte charset
// in that range is a rare sign, its Cyrillic letters lie above it.
qsizetype characters(std::string_view bytes)
{
    if (bytes.size() > CountedByBytes)
        return qsizetype(bytes.size());
    return std::count_if(bytes.begin(), bytes.end(),
                         [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; });
}

} // namespace

void RowCount::reset(const LineStore *lines, qsizetype count, qreal charactersPerRow)
{
    lines_ = lines;
    charactersPerRow_ = std::max<qreal>(1, charactersPerRow);
    known_.clear();
    blockRows_.clear();
    opened_.clear();
    unopened_ = 0;
    count_ = 0;
    linesOfBlocks_.clear();
    setCount(count);
}

void RowCount::setCount(qsizetype count)
{
    if (count == count_ && !blockRows_.empty())
        return;
    // The last block may have been short of lines: it is counted anew.
    const std::size_t from = count_ % Step == 0 ? blockRows_.size() : blockRows_.size() - 1;
    count_ = count;
    forgetLinesOf(from);
    const auto blocks = std::size_t((count + Step - 1) / Step);
    blockRows_.resize(blocks);
    opened_.resize(blocks);
    for (std::size_t block = from; block < blocks; ++block) {
        opened_[block] = false;
        blockRows_[block] = roughRows(block);
    }
    rebuildTree();
    unopened_ = std::min(unopened_, from);
    countMore(CountedAtOnce);
}

bool RowCount::countMore(std::size_t blocks)
{
    skipOpened();
    for (; blocks > 0 && unopened_ < opened_.size(); --blocks) {
        open(unopened_);
        skipOpened();
    }
    return unopened_ < opened_.size();
}

// Past the blocks that lookups have looked into already.
void RowCount::skipOpened()
{
    while (unopened_ < opened_.size() && opened_[unopened_])
        ++unopened_;
}

int RowCount::estimate(qsizetype characters) const
{
    return std::max(1, int(std::ceil(qreal(characters) / charactersPerRow_)));
}

int RowCount::estimate(std::string_view bytes) const
{
    // No more characters than bytes: most lines of a reply fit a row without being looked at.
    if (qreal(bytes.size()) <= charactersPerRow_)
        return 1;
    return estimate(characters(bytes));
}

// A long line's estimate is noted as if told: it is not read again when its rows are told.
int RowCount::lineRows(qsizetype line, std::string_view bytes)
{
    if (const std::vector<int> *pieces = rows(line))
        return std::accumulate(pieces->begin(), pieces->end(), 0);
    const int rows = estimate(bytes);
    if (bytes.size() > CountedByBytes)
        known_.emplace(line, std::vector<int>{rows});
    return rows;
}

qsizetype RowCount::blockEnd(std::size_t block) const
{
    return std::min(count_, qsizetype(block + 1) * Step);
}

int RowCount::roughRows(std::size_t block) const
{
    const qsizetype first = qsizetype(block) * Step;
    const qsizetype lines = blockEnd(block) - first;
    const auto bytes = qsizetype(lines_->bytesBetween(first, first + lines)) - lines;
    return std::max(int(lines), estimate(bytes));
}

void RowCount::open(std::size_t block)
{
    if (opened_[block])
        return;
    int rows = 0;
    if (const std::vector<int> *kept = keptRowsOfLines(block))
        rows = std::accumulate(kept->begin(), kept->end(), 0);
    else
        lines_->forEachLine(
            qsizetype(block) * Step, blockEnd(block),
            [&](qsizetype line, std::string_view bytes) { rows += lineRows(line, bytes); });
    opened_[block] = true;
    addRows(block, rows - blockRows_[block]);
}

// The rows of each line of a block, kept for the few blocks asked about last: the top and the end
// of the view are asked about again and again.
const std::vector<int> &RowCount::rowsOfLines(std::size_t block)
{
    if (std::vector<int> *kept = keptRowsOfLines(block))
        return *kept;
    if (linesOfBlocks_.size() >= KeptBlocks)
        linesOfBlocks_.erase(linesOfBlocks_.begin());
    BlockLines &lines = linesOfBlocks_.emplace_back(BlockLines{block, {}});
    lines_->forEachLine(qsizetype(block) * Step, blockEnd(block),
                        [&](qsizetype line, std::string_view bytes) {
                            lines.rows.push_back(lineRows(line, bytes));
                        });
    return lines.rows;
}

std::vector<int> *RowCount::keptRowsOfLines(std::size_t block)
{
    const auto kept = std::find_if(linesOfBlocks_.begin(), linesOfBlocks_.end(),
                                   [block](const BlockLines &b) { return b.block == block; });
    return kept == linesOfBlocks_.end() ? nullptr : &kept->rows;
}

void RowCount::forgetLinesOf(std::size_t block)
{
    std::erase_if(linesOfBlocks_, [block](const BlockLines &b) { return b.block >= block; });
}

qint64 RowCount::firstRow(qsizetype line)
{
    if (count_ == 0)
        return 0;
    line = std::clamp<qsizetype>(line, 0, count_ - 1);
    const auto block = std::size_t(line / Step);
    const std::vector<int> &rows = rowsOfLines(block);
    open(block);
    return rowsBefore(block) + std::accumulate(rows.begin(), rows.begin() + line % Step, qint64(0));
}

std::pair<qsizetype, qint64> RowCount::lineAt(qint64 row)
{
    if (count_ == 0)
        return {0, 0};
    // Counted from its characters, a block may take fewer rows than its bytes promised, and the
    // row then lies in a block after it, or more, and a row past the end then lies further on:
    // the block is looked for again until it is one counted.
    const qint64 asked = row;
    std::size_t block = 0;
    for (;;) {
        row = std::clamp<qint64>(asked, 0, total() - 1);
        block = blockAt(row);
        if (opened_[block])
            break;
        rowsOfLines(block); // kept for the lookup that follows
        open(block);
    }
    const std::vector<int> &rows = rowsOfLines(block);
    qint64 first = rowsBefore(block);
    std::size_t line = 0;
    for (; line + 1 < rows.size() && row >= first + rows[line]; ++line)
        first += rows[line];
    return {qsizetype(block) * Step + qsizetype(line), first};
}

void RowCount::setRows(qsizetype line, std::vector<int> pieceRows)
{
    if (line < 0 || line >= count_)
        return;
    const int after = std::accumulate(pieceRows.begin(), pieceRows.end(), 0);
    // The bytes of a long line, once noted, are not counted again for each piece laid out.
    const auto known = known_.find(line);
    int before = 0;
    if (known != known_.end()) {
        before = std::accumulate(known->second.begin(), known->second.end(), 0);
        known->second = std::move(pieceRows);
    } else {
        // From the block's lines, read once for the lines of a page laid out one after the other.
        before = rowsOfLines(std::size_t(line / Step))[std::size_t(line % Step)];
        // A line of one piece whose bytes tell its rows needs no note: most lines of a reply.
        if (pieceRows.size() > 1 || after != before)
            known_.insert_or_assign(line, std::move(pieceRows));
    }
    const auto block = std::size_t(line / Step);
    if (std::vector<int> *kept = keptRowsOfLines(block))
        (*kept)[std::size_t(line % Step)] = after;
    if (!opened_[block])
        open(block);
    else
        addRows(block, after - before);
}

const std::vector<int> *RowCount::rows(qsizetype line) const
{
    if (known_.empty())
        return nullptr;
    const auto found = known_.find(line);
    return found == known_.end() ? nullptr : &found->second;
}

void RowCount::addRows(std::size_t block, qint64 rows)
{
    blockRows_[block] += int(rows);
    for (std::size_t i = block + 1; i < tree_.size(); i += i & (~i + 1))
        tree_[i] += rows;
}

qint64 RowCount::rowsBefore(std::size_t block) const
{
    qint64 rows = 0;
    for (std::size_t i = block; i > 0; i -= i & (~i + 1))
        rows += tree_[i];
    return rows;
}

// The block whose rows hold `row`: every block has one at least.
std::size_t RowCount::blockAt(qint64 row) const
{
    std::size_t block = 0;
    for (std::size_t step = std::bit_floor(tree_.size() - 1); step > 0; step >>= 1) {
        if (block + step < tree_.size() && tree_[block + step] <= row) {
            block += step;
            row -= tree_[block];
        }
    }
    return std::min(block, blockRows_.size() - 1);
}

void RowCount::rebuildTree()
{
    tree_.assign(blockRows_.size() + 1, 0);
    for (std::size_t i = 1; i < tree_.size(); ++i) {
        tree_[i] += blockRows_[i - 1];
        const std::size_t parent = i + (i & (~i + 1));
        if (parent < tree_.size())
            tree_[parent] += tree_[i];
    }
}
