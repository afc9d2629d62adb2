// What a screen reader reads of the result view, by characters, words, sentences, rows and
// lines, beside what it reads of a read-only QPlainTextEdit with the same text, font and size.

#include "accessibility/accessiblecontrols.h"
#include "resultview/resultview.h"
#include "tests/resultview/likeview.h"

#include <QAccessible>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

namespace {

struct Sides {
    ResultView view;
    QPlainTextEdit edit;

    explicit Sides(const QStringList &lines)
    {
        setUpLike(edit, view);
        for (QAbstractScrollArea *side : {static_cast<QAbstractScrollArea *>(&view),
                                          static_cast<QAbstractScrollArea *>(&edit)}) {
            side->setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
            side->resize(433, 209);
            side->show();
        }
        view.clearLines();
        for (const QString &line : lines)
            view.appendLine(line.toStdString());
        view.showAppended();
        edit.setPlainText(lines.join(u'\n'));
    }
    QAccessibleTextInterface *viewText()
    {
        return QAccessible::queryAccessibleInterface(&view)->textInterface();
    }
    QAccessibleTextInterface *editText()
    {
        return QAccessible::queryAccessibleInterface(&edit)->textInterface();
    }
};

using Request = QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int *,
                                                      int *) const;

QString answer(QAccessibleTextInterface *text, Request request, int offset,
               QAccessible::TextBoundaryType boundary)
{
    int start = -2;
    int end = -2;
    const QString got = (text->*request)(offset, boundary, &start, &end);
    return QStringLiteral("%1-%2 \"%3\"").arg(start).arg(end).arg(got);
}

QString words(int count)
{
    QString line;
    for (int i = 0; i < count; ++i)
        line += QStringLiteral("word%1 ").arg(i);
    return line;
}

} // namespace

class AccessibleTextTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readsAsQPlainTextEdit_data();
    void readsAsQPlainTextEdit();
    void readsARowOfAMegabyteLine();
    void readsTheLineAnewOnceItChanges();
};

void AccessibleTextTest::initTestCase()
{
    installAccessibleControls();
}

// Each row: the lines, and the boundary a reader reads by.
void AccessibleTextTest::readsAsQPlainTextEdit_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QAccessible::TextBoundaryType>("boundary");
    const QStringList reply = {
        QStringLiteral("domain:        EXAMPLE.RU"),
        QStringLiteral("% Remarks of the registry. They run on! Do they? ") + words(40),
        QString(),
        QStringLiteral("e-mail: info@example.ru, (c) 2026. state: ПРИВЕТ, мир."),
        QStringLiteral("key:\tvalue\t\tend  --  a    b"),
        QStringLiteral("last line"),
    };
    const std::pair<const char *, QAccessible::TextBoundaryType> boundaries[] = {
        {"characters", QAccessible::CharBoundary},      {"words", QAccessible::WordBoundary},
        {"sentences", QAccessible::SentenceBoundary},   {"rows", QAccessible::LineBoundary},
        {"paragraphs", QAccessible::ParagraphBoundary}, {"all", QAccessible::NoBoundary},
    };
    for (const auto &[name, boundary] : boundaries)
        QTest::newRow(name) << reply << boundary;
    QTest::newRow("rows of a line that ends in a space")
        << QStringList{words(30), QStringLiteral("next")} << QAccessible::LineBoundary;
}

// At every offset, what a reader is given at it, before it and after it.
void AccessibleTextTest::readsAsQPlainTextEdit()
{
    QFETCH(QStringList, lines);
    QFETCH(QAccessible::TextBoundaryType, boundary);
    Sides sides(lines);
    QVERIFY(QTest::qWaitForWindowExposed(&sides.view));
    QAccessibleTextInterface *view = sides.viewText();
    QAccessibleTextInterface *edit = sides.editText();
    QCOMPARE(view->characterCount(), edit->characterCount());
    QStringList ours;
    QStringList qts;
    for (int offset = 0; offset <= view->characterCount(); ++offset) {
        for (const auto &[name, request] :
             {std::pair{"at", &QAccessibleTextInterface::textAtOffset},
              std::pair{"before", &QAccessibleTextInterface::textBeforeOffset},
              std::pair{"after", &QAccessibleTextInterface::textAfterOffset}}) {
            const QString prefix = QStringLiteral("%1 %2: ").arg(QLatin1String(name)).arg(offset);
            const QString a = answer(view, request, offset, boundary);
            const QString b = answer(edit, request, offset, boundary);
            if (a != b) {
                ours << prefix + a;
                qts << prefix + b;
            }
        }
    }
    QCOMPARE(ours.mid(0, 8), qts.mid(0, 8));
}

// A reader asking for the current line of a line of a megabyte gets the row on screen, as it
// gets from QPlainTextEdit: a row's worth of text.
void AccessibleTextTest::readsARowOfAMegabyteLine()
{
    const QString line = words(120000).left(1000000);
    Sides sides({QStringLiteral("first"), line.left(20000)});
    QVERIFY(QTest::qWaitForWindowExposed(&sides.view));
    sides.view.clearLines();
    sides.view.appendLines({"first", line.toStdString()});
    QAccessibleTextInterface *view = sides.viewText();
    for (const int column : {0, 5000, 500000, 999990}) {
        int start = -1;
        int end = -1;
        const QString row = view->textAtOffset(6 + column, QAccessible::LineBoundary, &start, &end);
        QVERIFY2(row.size() > 10 && row.size() < 100, qPrintable(row));
        QVERIFY(start <= 6 + column && 6 + column <= end);
        QCOMPARE(row, line.mid(start - 6, end - start));
    }
}

// A reader reads the line as it shows now, not as it was decoded for an earlier request, also
// after a new reply of as many lines and characters.
void AccessibleTextTest::readsTheLineAnewOnceItChanges()
{
    Sides sides({QStringLiteral("domain: ONE.RU"), QStringLiteral("state: FREE")});
    QAccessibleTextInterface *view = sides.viewText();
    const auto currentLine = [view] {
        int start = -1;
        int end = -1;
        return view->textAtOffset(2, QAccessible::LineBoundary, &start, &end);
    };
    QCOMPARE(currentLine(), QStringLiteral("domain: ONE.RU"));
    sides.view.clearLines();
    sides.view.appendLines({"domain: TWO.RU", "state: BUSY"});
    QCOMPARE(currentLine(), QStringLiteral("domain: TWO.RU"));
}

QTEST_MAIN(AccessibleTextTest)
#include "tst_accessibletext.moc"
