/*
 * Checks how ShownRows breaks one line into rows at a given width. Each data row gives a line, the
 * text that sets the width and the rows expected; the test steps through the rows, cuts each one's
 * text out of the line and compares the list.
 */
#include "resultview/linestore.h"
#include "resultview/shownrows.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTest>
#include <QTextLine>
#include <cmath>

class ShownRowsTest : public QObject {
    Q_OBJECT
private slots:
    void wrapsAtTheWidth_data();
    void wrapsAtTheWidth();
};

void ShownRowsTest::wrapsAtTheWidth_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("widest"); // what just fits on a row
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("fits") << "alpha beta"
                          << "alpha beta" << QStringList{"alpha beta"};
    // Twelve characters fit, but "gamma" does not, so the break comes after eleven, and the space
    // stays on the upper row.
    QTest::newRow("at the last space that fits")
        << "alpha beta gamma"
        << "alpha beta g" << QStringList{"alpha beta ", "gamma"};
    QTest::newRow("a word longer than the row anywhere")
        << "abcdefghij"
        << "abcd" << QStringList{"abcd", "efgh", "ij"};
    // "cdefghij" is longer than any row, yet it starts a new one instead of filling the fourth
    // column after "ab ".
    QTest::newRow("a long word after a short one") << "ab cdefghij"
                                                   << "abcd" << QStringList{"ab ", "cdef", "ghij"};
    // An empty line still takes one row.
    QTest::newRow("empty") << ""
                           << "abcd" << QStringList{""};
}

// Rows of a monospaced font, so that what fits is known.
void ShownRowsTest::wrapsAtTheWidth()
{
    QFETCH(QString, line);
    QFETCH(QString, widest);
    QFETCH(QStringList, rows);
    const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    LineStore lines;
    lines.append(line.toStdString());
    ShownRows shown;
    // Rounded up, as a width cut to whole pixels could be too narrow for the widest text.
    shown.reset(&lines, 1, font, int(std::ceil(QFontMetricsF(font).horizontalAdvance(widest))));
    QStringList laidOut;
    for (ShownRows::Row row;;) {
        const TextPosition start = shown.at(row, 0);
        const QTextLine textLine = shown.layout(0, 0).lineAt(row.row);
        QCOMPARE(start.column, textLine.textStart());
        laidOut << line.mid(textLine.textStart(), textLine.textLength());
        if (!shown.next(row))
            break;
    }
    QCOMPARE(laidOut, rows);
    QCOMPARE(shown.rowCount(0, 0), rows.size());
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv); // fonts, no widgets
    ShownRowsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shownrows.moc"
