// The sorted list box: its order, its rows and a press below the last row.
#include "widgets/sortedlistbox.h"

#include <QScrollBar>
#include <QTest>
#include <utility>

namespace {

// The size the address list editor gives its list: 15 whole rows inside the frame.
constexpr QSize EditorListSize(289, 257);

// Reads the rows back from top to bottom, so a whole list can be compared at once, order included.
QStringList texts(const SortedListBox &box)
{
    QStringList result;
    for (int i = 0; i < box.count(); ++i)
        result << box.itemText(i);
    return result;
}

} // namespace

// init and cleanup run around every test and every table row, so each starts with an empty box of
// the editor's size.
class SortedListBoxTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void addsInSortedOrder_data();
    void addsInSortedOrder();
    void verticalScrollBarWhenRowsDoNotFit_data();
    void verticalScrollBarWhenRowsDoNotFit();
    void pressBelowLastRowSelectsIt();

private:
    void bringUp();

    SortedListBox *box = nullptr;
};

void SortedListBoxTest::initTestCase()
{
    // The order is the user's language's; Russian puts "ё" beside "е", not after "я".
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void SortedListBoxTest::init()
{
    box = new SortedListBox; // after the default locale is set: the box takes its order from it
    box->resize(EditorListSize);
}

void SortedListBoxTest::cleanup()
{
    // Leaves the member null, so no pointer to the deleted box remains between tests.
    delete std::exchange(box, nullptr);
}

// A scroll bar counts as visible only inside a shown window, so tests that ask about one or click
// in the list call this first.
void SortedListBoxTest::bringUp()
{
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box));
}

void SortedListBoxTest::addsInSortedOrder_data()
{
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("letter case ignored")
        << QStringList{"delta.ru", "Alpha.com", "charlie.org", "Bravo.net"}
        << QStringList{"Alpha.com", "Bravo.net", "charlie.org", "delta.ru"};
    // By character code the capital Б would come before the small а; ignoring case puts "авто.рф"
    // first.
    QTest::newRow("cyrillic") << QStringList{"яндекс.рф", "Банк.рф", "авто.рф"}
                              << QStringList{"авто.рф", "Банк.рф", "яндекс.рф"};
    // By character code ё comes after я and so after ж, which would put "ёж.рф" last.
    QTest::newRow("language-aware")
        << QStringList{"жук.рф", "ёж.рф", "еда.рф"} << QStringList{"еда.рф", "ёж.рф", "жук.рф"};
    QTest::newRow("empty text first")
        << QStringList{"b.ru", "", "a.ru"} << QStringList{"", "a.ru", "b.ru"};
    // Equal texts are not merged; each call adds a row.
    QTest::newRow("repeated text twice")
        << QStringList{"a.ru", "b.ru", "a.ru"} << QStringList{"a.ru", "a.ru", "b.ru"};
    // Spaces at either end and the ampersand must come back unchanged.
    QTest::newRow("kept as given")
        << QStringList{" b.ru", "A&B.ru "} << QStringList{" b.ru", "A&B.ru "};
}

void SortedListBoxTest::addsInSortedOrder()
{
    QFETCH(QStringList, added);
    QFETCH(QStringList, listed);
    // Texts go in one by one, so each has to find its place among those already there.
    for (const QString &text : added)
        box->add(text);
    QCOMPARE(texts(*box), listed);
}

void SortedListBoxTest::verticalScrollBarWhenRowsDoNotFit_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("scrollBar");
    // The editor's height holds exactly 15 rows, so these two rows test both sides of the limit.
    QTest::newRow("15 rows fit") << 15 << false;
    QTest::newRow("16th row cut") << 16 << true;
}

void SortedListBoxTest::verticalScrollBarWhenRowsDoNotFit()
{
    QFETCH(int, rows);
    QFETCH(bool, scrollBar);
    bringUp();
    for (int i = 0; i < rows; ++i)
        box->add(QString::number(i));
    QCOMPARE(box->visualItemRect(box->item(0)).height(), SortedListBox::ItemHeight);
    // The layout may follow the additions only later, so the check is repeated until it holds or
    // times out.
    QTRY_COMPARE(box->verticalScrollBar()->isVisible(), scrollBar);
    QVERIFY(!box->horizontalScrollBar()->isVisible());
}

void SortedListBoxTest::pressBelowLastRowSelectsIt()
{
    bringUp();
    for (const char *text : {"a.ru", "b.ru", "c.ru"})
        box->add(text);
    // With 15 rows in 257 px a row is at most 17 px high, so three rows end by y 51 and y 200 is
    // in the empty space. The last row, index 2, gets selected.
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, QPoint(10, 200));
    QCOMPARE(box->selectedIndex(), 2);
    // A press on a real row still selects that row: y 20 falls in the second one, index 1.
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, QPoint(10, 20));
    QCOMPARE(box->selectedIndex(), 1);
}

QTEST_MAIN(SortedListBoxTest)
#include "tst_sortedlistbox.moc"
