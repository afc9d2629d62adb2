#include "resultview/linestore.h"
#include "resultview/rowcount.h"

#include <QTest>
#include <string>

namespace {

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
    void countsLinesShownInStepsAsAtOnce();
    void countsLaidOutLinesExactly();
};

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

QTEST_APPLESS_MAIN(RowCountTest)
#include "tst_rowcount.moc"
