// The address list editor: its sorted list, the add and remove commands and the two timers.
#include "windows/tsortedlistbox.h"
#include "windows/unit4.h"

#include "tests/support/findcontrol.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

class ListEditorTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void addsInSortedOrder_data();
    void addsInSortedOrder();
    void addButtonTakesEntryUnchangedAndClearsIt();
    void selectionStaysWithItemOnInsert();
    void removeWithoutSelectionClearsMirrorOnly();
    void secondRemoveBeforeTick_data();
    void secondRemoveBeforeTick();
    void countBoxAfterTick_data();
    void countBoxAfterTick();
    void equalTextsAreNotRewritten();
    void timersTickWhileHidden();
    void closingOnlyHides();
    void layout();
    void tabOrder();
    void staysOnTopWhileActive();
    void verticalScrollBarWhenRowsDoNotFit_data();
    void verticalScrollBarWhenRowsDoNotFit();
    void pressBelowLastRowSelectsIt();

private:
    template <typename T> T *control(const char *name) const { return findControl<T>(form, name); }
    TSortedListBox *list() const { return control<TSortedListBox>("ListBox1"); }
    QLineEdit *entry() const { return control<QLineEdit>("PDJXPEdit1"); }
    QLineEdit *mirror() const { return control<QLineEdit>("PDJXPEdit2"); }
    QLineEdit *countBox() const { return control<QLineEdit>("Edit1"); }
    QStringList addresses() const;
    void add(const QStringList &texts);

    QWidget *main = nullptr;
    TForm4 *form = nullptr;
};

void ListEditorTest::initTestCase()
{
    // The order is the user's language's; Russian puts "ё" beside "е", not after "я".
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void ListEditorTest::init()
{
    main = new QWidget;
    form = new TForm4(main);
    form->Timer1Timer(); // the remembered index outlives a window; start from "no selection"
}

void ListEditorTest::cleanup()
{
    delete main;
}

QStringList ListEditorTest::addresses() const
{
    QStringList result;
    for (int i = 0; i < form->addressCount(); ++i)
        result << form->address(i);
    return result;
}

void ListEditorTest::add(const QStringList &texts)
{
    for (const QString &text : texts) {
        entry()->setText(text);
        form->PDJXPButton1Click();
    }
}

void ListEditorTest::addsInSortedOrder_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("letter case ignored")
        << QStringList{"delta.ru", "Alpha.com", "charlie.org", "Bravo.net"}
        << QStringList{"Alpha.com", "Bravo.net", "charlie.org", "delta.ru"};
    QTest::newRow("cyrillic") << QStringList{"яндекс.рф", "Банк.рф", "авто.рф"}
                              << QStringList{"авто.рф", "Банк.рф", "яндекс.рф"};
    QTest::newRow("language-aware")
        << QStringList{"жук.рф", "ёж.рф", "еда.рф"} << QStringList{"еда.рф", "ёж.рф", "жук.рф"};
    QTest::newRow("empty entry first")
        << QStringList{"b.ru", "", "a.ru"} << QStringList{"", "a.ru", "b.ru"};
    QTest::newRow("repeated entry twice")
        << QStringList{"a.ru", "b.ru", "a.ru"} << QStringList{"a.ru", "a.ru", "b.ru"};
    QTest::newRow("kept as typed")
        << QStringList{" b.ru", "A&B.ru "} << QStringList{" b.ru", "A&B.ru "};
}

void ListEditorTest::addsInSortedOrder()
{
    QFETCH(QStringList, typed);
    QFETCH(QStringList, listed);
    add(typed);
    QCOMPARE(addresses(), listed);
}

void ListEditorTest::addButtonTakesEntryUnchangedAndClearsIt()
{
    mirror()->setText("shown");
    QTest::keyClicks(entry(), " Mixed.Case ");
    QTest::mouseClick(control<QWidget>("PDJXPButton1"), Qt::LeftButton);
    QCOMPARE(addresses(), QStringList{" Mixed.Case "});
    QCOMPARE(entry()->text(), QString());
    QCOMPARE(mirror()->text(), QString("shown"));
}

void ListEditorTest::selectionStaysWithItemOnInsert()
{
    add({"m.ru", "z.ru"});
    list()->setCurrentRow(0);
    form->Timer1Timer();
    add({"a.ru"});
    QCOMPARE(list()->selectedIndex(), 1);
    QCOMPARE(list()->itemText(1), QString("m.ru"));

    // Until the next tick the remembered index is the old one.
    form->PDJXPButton2Click();
    QCOMPARE(addresses(), (QStringList{"m.ru", "z.ru"}));
    QCOMPARE(list()->selectedIndex(), 0);
    form->Timer1Timer();
    QCOMPARE(mirror()->text(), QString("m.ru"));
    form->PDJXPButton2Click();
    QCOMPARE(addresses(), QStringList{"z.ru"});
}

void ListEditorTest::removeWithoutSelectionClearsMirrorOnly()
{
    add({"a.ru", "b.ru"});
    mirror()->setText("a.ru");
    form->Timer1Timer();
    QCOMPARE(mirror()->text(), QString("a.ru")); // nothing selected: the mirror keeps its text
    QTest::mouseClick(control<QWidget>("PDJXPButton2"), Qt::LeftButton);
    QCOMPARE(addresses(), (QStringList{"a.ru", "b.ru"}));
    QCOMPARE(mirror()->text(), QString());
}

void ListEditorTest::secondRemoveBeforeTick_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("next item moves up") << 1 << QStringList{"a.ru"};
    QTest::newRow("last item") << 2 << QStringList{"a.ru", "b.ru"};
}

void ListEditorTest::secondRemoveBeforeTick()
{
    QFETCH(int, selected);
    QFETCH(QStringList, left);
    add({"a.ru", "b.ru", "c.ru"});
    list()->setCurrentRow(selected);
    form->Timer1Timer();
    form->PDJXPButton2Click();
    QCOMPARE(list()->selectedIndex(), -1);
    form->PDJXPButton2Click();
    QCOMPARE(addresses(), left);
    form->Timer1Timer();
    QCOMPARE(mirror()->text(), QString());
}

void ListEditorTest::countBoxAfterTick_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty list") << QStringList{} << "0";
    QTest::newRow("three items") << QStringList{"a.ru", "", "a.ru"} << "3";
}

void ListEditorTest::countBoxAfterTick()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, shown);
    add(typed);
    QCOMPARE(countBox()->text(), QString());
    form->Timer2Timer();
    QCOMPARE(countBox()->text(), shown);
}

void ListEditorTest::equalTextsAreNotRewritten()
{
    add({"alpha.ru"});
    list()->setCurrentRow(0);
    form->Timer1Timer();
    form->Timer2Timer();
    mirror()->setCursorPosition(2);
    countBox()->setSelection(0, 1);
    QSignalSpy mirrorChanges(mirror(), &QLineEdit::textChanged);
    QSignalSpy countChanges(countBox(), &QLineEdit::textChanged);

    form->Timer1Timer();
    form->Timer2Timer();
    QCOMPARE(mirror()->cursorPosition(), 2);
    QVERIFY(countBox()->hasSelectedText());
    QCOMPARE(mirrorChanges.count(), 0);
    QCOMPARE(countChanges.count(), 0);

    add({"beta.ru"});
    form->Timer2Timer();
    QCOMPARE(countBox()->text(), QString("2"));
    QCOMPARE(countChanges.count(), 1);
}

void ListEditorTest::timersTickWhileHidden()
{
    const auto *timer1 = control<QTimer>("Timer1");
    const auto *timer2 = control<QTimer>("Timer2");
    QCOMPARE(timer1->interval(), 50);
    QCOMPARE(timer2->interval(), 1000);
    add({"a.ru"});
    list()->setCurrentRow(0);
    QVERIFY(!form->isVisible());
    QTRY_COMPARE(mirror()->text(), QString("a.ru"));
    QTRY_COMPARE_WITH_TIMEOUT(countBox()->text(), QString("1"), 3000);
}

void ListEditorTest::closingOnlyHides()
{
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    form->move(30, 40);
    add({"a.ru", "b.ru"});
    list()->setCurrentRow(1);
    form->Timer1Timer();
    entry()->setText("typed");
    QPointer<TForm4> guard(form);

    QVERIFY(form->close());
    QCoreApplication::processEvents();
    QVERIFY(guard);
    QVERIFY(!form->isVisible());
    form->Show();
    QCOMPARE(form->pos(), QPoint(30, 40));
    QCOMPARE(addresses(), (QStringList{"a.ru", "b.ru"}));
    QCOMPARE(list()->selectedIndex(), 1);
    QCOMPARE(mirror()->text(), QString("b.ru"));
    QCOMPARE(entry()->text(), QString("typed"));
}

void ListEditorTest::layout()
{
    QCOMPARE(form->windowTitle(), QString("Состав списка сканирования"));
    QCOMPARE(form->minimumSize(), QSize(319, 375));
    QCOMPARE(form->maximumSize(), QSize(319, 375));
    QVERIFY(!form->isVisible());
    QVERIFY(form->windowFlags() & Qt::Window);
    QCOMPARE(control<QGroupBox>("GroupBox1")->title(), QString("Список адресов"));
    QCOMPARE(control<QGroupBox>("GroupBox2")->title(), QString("Редактор списка"));

    // The count box lies in front of the list, 24 px in from its right and 4 px up from its bottom.
    const QRect listRect = list()->geometry();
    const QRect countRect = countBox()->geometry();
    QCOMPARE(listRect.right() - countRect.right(), 24);
    QCOMPARE(listRect.bottom() - countRect.bottom(), 4);
    QCOMPARE(control<QWidget>("GroupBox1")->childAt(countRect.center()), countBox());
}

void ListEditorTest::tabOrder()
{
    form->Show();
    QTRY_COMPARE(QApplication::activeWindow(), form);
    list()->setFocus();
    const char *const order[] = {"PDJXPButton1", "PDJXPEdit1", "PDJXPEdit2",
                                 "PDJXPButton2", "Edit1",      "ListBox1"};
    for (const char *name : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(name));
    }
}

void ListEditorTest::staysOnTopWhileActive()
{
    form->Show();
    QTRY_COMPARE(QApplication::activeWindow(), form);
    QCOMPARE(QGuiApplication::applicationState(), Qt::ApplicationActive);
    QVERIFY(form->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
}

void ListEditorTest::verticalScrollBarWhenRowsDoNotFit_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("scrollBar");
    QTest::newRow("15 rows fit") << 15 << false;
    QTest::newRow("16th row cut") << 16 << true;
}

void ListEditorTest::verticalScrollBarWhenRowsDoNotFit()
{
    QFETCH(int, rows);
    QFETCH(bool, scrollBar);
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    for (int i = 0; i < rows; ++i)
        list()->add(QString::number(i));
    QCOMPARE(list()->visualItemRect(list()->item(0)).height(), TSortedListBox::ItemHeight);
    QTRY_COMPARE(list()->verticalScrollBar()->isVisible(), scrollBar);
    QVERIFY(!list()->horizontalScrollBar()->isVisible());
}

void ListEditorTest::pressBelowLastRowSelectsIt()
{
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    add({"a.ru", "b.ru", "c.ru"});
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(10, 200));
    QCOMPARE(list()->selectedIndex(), 2);
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(10, 20));
    QCOMPARE(list()->selectedIndex(), 1);
}

QTEST_MAIN(ListEditorTest)
#include "tst_listeditor.moc"
