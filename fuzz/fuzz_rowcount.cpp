// RowCount beside a naive model that knows every line's rows: the line a row is on holds it, a
// line's first row is the one lineAt() gives, and once every block is counted the rows are the
// model's, line for line, and countMore() says there is no more.

#include "fuzzinput.h"
#include "resultview/linestore.h"
#include "resultview/rowcount.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace {

// A broken promise ends the run, naming the line of the check.
void check(bool holds, int line = __builtin_LINE())
{
    if (!holds) {
        std::fprintf(stderr, "fuzz_rowcount.cpp:%d: the check failed\n", line);
        std::abort();
    }
}

// The rows RowCount counts for a line that it was not told of.
int modelEstimate(std::string_view bytes, int perRow)
{
    if (qsizetype(bytes.size()) <= perRow)
        return 1;
    qsizetype characters = qsizetype(bytes.size());
    if (bytes.size() <= 64 * 1024)
        characters = std::count_if(bytes.begin(), bytes.end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
        });
    return std::max(1, int(std::ceil(qreal(characters) / perRow)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput in(data, size);
    const int perRow = 1 + int(in.byte() % 80);
    // A reply's lines take turns from a few kinds, so that a short input makes many blocks.
    std::vector<std::string> kinds(1 + in.byte() % 4);
    for (std::string &kind : kinds) {
        kind = in.line();
        std::erase(kind, '\n');
    }
    LineStore lines;
    std::vector<int> model;
    const unsigned count = in.number(3000);
    for (unsigned i = 0; i < count; ++i) {
        const std::string &line = kinds[i % kinds.size()];
        lines.append(line);
        model.push_back(modelEstimate(line, perRow));
    }
    qsizetype shown = lines.count() == 0 ? 0 : 1 + qsizetype(in.number(unsigned(lines.count())));
    RowCount rows;
    rows.reset(&lines, shown, perRow);
    while (in.more()) {
        switch (in.byte() % 6) {
        case 0: {
            if (shown == 0)
                break;
            const qint64 asked = qint64(in.number(60'000)) - 100;
            const auto [line, first] = rows.lineAt(asked);
            const qint64 row = std::clamp<qint64>(asked, 0, rows.total() - 1);
            check(line >= 0 && line < shown);
            check(first <= row);
            const qint64 next = line + 1 < shown ? rows.firstRow(line + 1) : rows.total();
            check(row < next);
            check(rows.firstRow(line) == first);
            break;
        }
        case 1:
            if (shown > 0) {
                const auto line = qsizetype(in.number(unsigned(shown)));
                const qint64 first = rows.firstRow(line);
                check(rows.lineAt(first) == std::make_pair(line, first));
            }
            break;
        case 2:
            if (shown > 0) {
                const auto line = qsizetype(in.number(unsigned(shown)));
                std::vector<int> pieces(1 + in.byte() % 3);
                for (int &p : pieces)
                    p = 1 + int(in.byte() % 5);
                rows.setRows(line, pieces);
                model[std::size_t(line)] = std::accumulate(pieces.begin(), pieces.end(), 0);
            }
            break;
        case 3:
            rows.countMore(in.byte() % 4);
            break;
        case 4:
            if (shown < lines.count()) {
                shown += 1 + qsizetype(in.number(unsigned(lines.count() - shown)));
                rows.setCount(shown);
            }
            break;
        default:
            rows.total();
        }
    }
    while (rows.countMore(1)) {
    }
    check(!rows.countMore(0));
    qint64 first = 0;
    for (qsizetype line = 0; line < shown; ++line) {
        check(rows.firstRow(line) == first);
        first += model[std::size_t(line)];
    }
    check(rows.total() == first);
    return 0;
}
