// RowCount beside a model that counts every line's rows from its characters: the row index and
// the line agree both ways whatever was estimated first, and countMore() tells the truth about
// what is left to count.

#include "resultview/linestore.h"
#include "resultview/rowcount.h"

#include <QTest>
#include <string>
#include <vector>

namespace {

constexpr qsizetype Step = LineStore::IndexStep;

// Blocks enough that most are counted later than at once.
constexpr int Blocks = 20;

std::string repeated(const std::string &piece, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

// Short lines, and every fiftieth a line of 600 characters, ten rows at 60 characters a row.
LineStore someLongLines(int count)
{
    LineStore lines;
    for (int i = 0; i < count; ++i)
        lines.append(i % 50 == 7 ? std::string(600, 'w') : "line " + std::to_string(i));
    return lines;
}

void countEveryBlock(RowCount &rows)
{
    while (rows.countMore(1)) {
    }
}

} // namespace

class RowCountTest : public QObject {
    Q_OBJECT
private slots:
    void rowsAndLinesAgree_data();
    void rowsAndLinesAgree();
    void aRowPastTheEndIsOnTheLastLine();
    void countsNoMoreOnceLookupsOpenedEveryBlock_data();
    void countsNoMoreOnceLookupsOpenedEveryBlock();
    void countsLinesShownInStepsAsAtOnce();
    void countsLaidOutLinesExactly();
};

// Each row: a line's bytes, the characters it shows, and the characters to a row. Every line
// takes the same rows, so row r is on line r / rowsPerLine.
void RowCountTest::rowsAndLinesAgree_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("characters");
    QTest::addColumn<qreal>("perRow");
    // Two bytes a letter: the bytes of a block promise twice the rows its letters take.
    QTest::newRow("Cyrillic, one row a line")
        << QByteArray::fromStdString(repeated("д", 30)) << 30 << qreal(40);
    QTest::newRow("Cyrillic, two rows a line")
        << QByteArray::fromStdString(repeated("д", 70)) << 70 << qreal(40);
    QTest::newRow("Latin, two rows a line")
        << QByteArray::fromStdString(repeated("a", 70)) << 70 << qreal(40);
}

void RowCountTest::rowsAndLinesAgree()
{
    QFETCH(QByteArray, line);
    QFETCH(int, characters);
    QFETCH(qreal, perRow);
    const int rowsPerLine = (characters + int(perRow) - 1) / int(perRow);
    LineStore lines;
    for (qsizetype i = 0; i < Blocks * Step; ++i)
        lines.append(line.toStdString());
    // While the blocks before are estimated, where a row is may be off; which line holds it,
    // and from which row, never: asked first of a row far down, as a slider dropped there asks.
    for (qint64 row = 8 * Step; row < 12 * Step * rowsPerLine; row += 5) {
        RowCount count;
        count.reset(&lines, lines.count(), perRow);
        const auto [found, first] = count.lineAt(row);
        QVERIFY2(
            first <= row && row < first + rowsPerLine,
            qPrintable(QStringLiteral("row %1 on line %2 from %3").arg(row).arg(found).arg(first)));
        QCOMPARE(count.firstRow(found), first);
        QCOMPARE(count.firstRow(found + 1), first + rowsPerLine);
    }
    RowCount count;
    count.reset(&lines, lines.count(), perRow);
    while (count.countMore(1)) {
    }
    for (qsizetype l = 0; l < lines.count(); l += 5) {
        const qint64 first = count.firstRow(l);
        QCOMPARE(first, qint64(l) * rowsPerLine);
        QCOMPARE(count.lineAt(first + rowsPerLine - 1), std::make_pair(l, first));
    }
    QCOMPARE(count.total(), qint64(lines.count()) * rowsPerLine);
}

// Empty lines among lines of two rows: the bytes of a block promise fewer rows than it takes.
void RowCountTest::aRowPastTheEndIsOnTheLastLine()
{
    LineStore lines;
    for (qsizetype i = 0; i < Blocks * Step; ++i)
        lines.append(i % 2 == 0 ? std::string() : std::string(20, 'a'));
    RowCount count;
    count.reset(&lines, lines.count(), 10);
    const auto [line, first] = count.lineAt(qint64(1) << 40);
    QCOMPARE(line, lines.count() - 1);
    QCOMPARE(first + 2, count.total());
}

// Each row: the first block a lookup opens (every one after it too), and what countMore(0), then
// countMore(1), then countMore(0) again say.
void RowCountTest::countsNoMoreOnceLookupsOpenedEveryBlock_data()
{
    QTest::addColumn<int>("firstLookedUp");
    QTest::addColumn<QList<bool>>("more");
    QTest::newRow("every block opened by counting or a lookup")
        << 8 << QList<bool>{false, false, false};
    QTest::newRow("one block left before those a lookup opened")
        << 9 << QList<bool>{true, false, false};
    QTest::newRow("two blocks left") << 10 << QList<bool>{true, true, true};
}

void RowCountTest::countsNoMoreOnceLookupsOpenedEveryBlock()
{
    QFETCH(int, firstLookedUp);
    QFETCH(QList<bool>, more);
    LineStore lines;
    for (qsizetype i = 0; i < Blocks * Step; ++i)
        lines.append("line " + std::to_string(i));
    RowCount count;
    count.reset(&lines, lines.count(), 40); // counts the first eight blocks at once
    for (qsizetype l = firstLookedUp * Step; l < lines.count(); l += Step)
        count.firstRow(l);
    QCOMPARE((QList<bool>{count.countMore(0), count.countMore(1), count.countMore(0)}), more);
    QCOMPARE(count.total(), qint64(lines.count()));
}

// A block of the line index cut by a step is counted anew when more of its lines show.
void RowCountTest::countsLinesShownInStepsAsAtOnce()
{
    const LineStore lines = someLongLines(500);
    RowCount atOnce;
    atOnce.reset(&lines, 500, 60);
    RowCount inSteps;
    inSteps.reset(&lines, 0, 60);
    for (qsizetype count = 70; count < 500 + 70; count += 70)
        inSteps.setCount(std::min<qsizetype>(count, 500));
    for (RowCount *rows : {&atOnce, &inSteps})
        countEveryBlock(*rows);
    QCOMPARE(atOnce.total(), qint64(490 + 10 * 10));
    QCOMPARE(inSteps.total(), atOnce.total());
    for (qsizetype line = 0; line < 500; ++line)
        QCOMPARE(inSteps.firstRow(line), atOnce.firstRow(line));
}

// What a line's layout says replaces the estimate, for the rows after it too.
void RowCountTest::countsLaidOutLinesExactly()
{
    const LineStore lines = someLongLines(100);
    RowCount rows;
    rows.reset(&lines, 100, 60);
    countEveryBlock(rows);
    const qint64 estimated = rows.total();
    QCOMPARE(rows.firstRow(8) - rows.firstRow(7), 10);
    rows.setRows(7, {12});
    QCOMPARE(rows.total(), estimated + 2);
    QCOMPARE(rows.firstRow(8) - rows.firstRow(7), 12);
    QCOMPARE(rows.lineAt(rows.firstRow(8) - 1), std::make_pair(qsizetype(7), rows.firstRow(7)));
}

QTEST_GUILESS_MAIN(RowCountTest)
#include "tst_rowcount.moc"
