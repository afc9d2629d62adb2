// The address list editor: the add and remove commands, the selection mirror, the count and the
// pollers behind them.
#include "widgets/sortedlistbox.h"
#include "windows/addresslisteditor.h"

#include "tests/support/findcontrol.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

// Most tests play the pollers themselves: a direct call of mirrorSelection() or showAddressCount()
// is one tick. Between such calls they avoid running the event loop, because a real timer tick
// there would change the remembered index or the count box. Tests about the timers wait with QTRY
// macros instead.
class ListEditorTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void addButtonTakesEntryUnchangedAndClearsIt();
    void selectionStaysWithItemOnInsert();
    void removeWithoutSelectionClearsMirrorOnly();
    void eachEditorRemembersItsOwnSelection();
    void secondRemoveBeforeTick_data();
    void secondRemoveBeforeTick();
    void hiddenPauseKeepsTheLag_data();
    void hiddenPauseKeepsTheLag();
    void countBoxAfterTick_data();
    void countBoxAfterTick();
    void equalTextsAreNotRewritten();
    void pollersTickWhileHidden();
    void closingOnlyHides();
    void layout();
    void tabOrder();
    void staysOnTopWhileActive();

private:
    template <typename T> T *control(const char *name) const
    {
        return findControl<T>(window, name);
    }
    SortedListBox *list() const { return control<SortedListBox>("addressList"); }
    QLineEdit *entry() const { return control<QLineEdit>("newAddressField"); }
    QLineEdit *mirror() const { return control<QLineEdit>("selectedAddressField"); }
    QLineEdit *countBox() const { return control<QLineEdit>("countField"); }
    // The addresses in list order, read through the editor's own interface and not from the list
    // widget.
    QStringList addresses() const;
    // Adds the texts one by one through the entry field and the add command, without running the
    // event loop, so no tick comes in between.
    void add(const QStringList &texts);

    QWidget *main = nullptr;
    AddressListEditor *window = nullptr;
};

void ListEditorTest::init()
{
    main = new QWidget;
    window = new AddressListEditor(main);
    // Start from "no selection": until its first tick an editor remembers the first address.
    window->mirrorSelection();
}

void ListEditorTest::cleanup()
{
    delete main;
}

QStringList ListEditorTest::addresses() const
{
    QStringList result;
    for (int i = 0; i < window->addressCount(); ++i)
        result << window->address(i);
    return result;
}

void ListEditorTest::add(const QStringList &texts)
{
    for (const QString &text : texts) {
        entry()->setText(text);
        window->onAddClicked();
    }
}

void ListEditorTest::addButtonTakesEntryUnchangedAndClearsIt()
{
    // A marker text: adding an address must leave the mirror alone.
    mirror()->setText("shown");
    // The outer spaces and capitals show that the entry is neither trimmed nor lowercased.
    QTest::keyClicks(entry(), " Mixed.Case ");
    QTest::mouseClick(control<QWidget>("addButton"), Qt::LeftButton);
    QCOMPARE(addresses(), QStringList{" Mixed.Case "});
    QCOMPARE(entry()->text(), QString());
    QCOMPARE(mirror()->text(), QString("shown"));
}

void ListEditorTest::selectionStaysWithItemOnInsert()
{
    add({"m.ru", "z.ru"});
    list()->setCurrentRow(0);
    window->mirrorSelection();
    add({"a.ru"});
    // "a.ru" sorts before "m.ru" and pushes it from row 0 to row 1; the selection moves along with
    // the item.
    QCOMPARE(list()->selectedIndex(), 1);
    QCOMPARE(list()->itemText(1), QString("m.ru"));

    // Until the next tick the remembered index is the old one.
    window->onRemoveClicked();
    // The remembered index 0 now means "a.ru", so that is removed although "m.ru" is selected.
    // "m.ru" slides back to row 0 and keeps the selection.
    QCOMPARE(addresses(), (QStringList{"m.ru", "z.ru"}));
    QCOMPARE(list()->selectedIndex(), 0);
    window->mirrorSelection();
    QCOMPARE(mirror()->text(), QString("m.ru"));
    window->onRemoveClicked();
    QCOMPARE(addresses(), QStringList{"z.ru"});
}

void ListEditorTest::eachEditorRemembersItsOwnSelection()
{
    // Not ticked by init(), so this editor still remembers index 0, while the one under test
    // remembers no selection.
    auto *other = new AddressListEditor(main);
    auto *otherEntry = findControl<QLineEdit>(other, "newAddressField");
    for (const QString text : {"a.ru", "b.ru"}) {
        otherEntry->setText(text);
        other->onAddClicked();
    }
    // This editor remembers "no selection"; the other one has not ticked yet.
    other->onRemoveClicked();
    // Index 0 was "a.ru". If the editors shared one remembered index, "no selection" would apply
    // here and both addresses would remain.
    QCOMPARE(other->addressCount(), 1);
    QCOMPARE(other->address(0), QString("b.ru"));
    QCOMPARE(window->addressCount(), 0);
}

void ListEditorTest::removeWithoutSelectionClearsMirrorOnly()
{
    add({"a.ru", "b.ru"});
    mirror()->setText("a.ru");
    window->mirrorSelection();
    QCOMPARE(mirror()->text(), QString("a.ru")); // nothing selected: the mirror keeps its text
    QTest::mouseClick(control<QWidget>("removeButton"), Qt::LeftButton);
    QCOMPARE(addresses(), (QStringList{"a.ru", "b.ru"}));
    QCOMPARE(mirror()->text(), QString());
}

void ListEditorTest::secondRemoveBeforeTick_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("left");
    // Removing row 1 takes "b.ru" and moves "c.ru" into its place, so the second command, still
    // acting on index 1, takes "c.ru" as well.
    QTest::newRow("next item moves up") << 1 << QStringList{"a.ru"};
    // Removing row 2 leaves two rows; the remembered index 2 is then past the end and the second
    // command removes nothing.
    QTest::newRow("last item") << 2 << QStringList{"a.ru", "b.ru"};
}

void ListEditorTest::secondRemoveBeforeTick()
{
    QFETCH(int, selected);
    QFETCH(QStringList, left);
    add({"a.ru", "b.ru", "c.ru"});
    list()->setCurrentRow(selected);
    window->mirrorSelection();
    window->onRemoveClicked();
    // The list itself has no selection after a removal, so the second command can go by the
    // remembered index alone.
    QCOMPARE(list()->selectedIndex(), -1);
    window->onRemoveClicked();
    QCOMPARE(addresses(), left);
    window->mirrorSelection();
    // A tick without a selection writes nothing to the mirror, so it is empty because the remove
    // command cleared it.
    QCOMPARE(mirror()->text(), QString());
}

// The pollers sleep while the editor is hidden; "Удалить" still acts on the index as ticking
// pollers would have left it: the selection as the last tick saw it, one tick behind.
void ListEditorTest::hiddenPauseKeepsTheLag_data()
{
    // In the three selection columns -1 means that the step is skipped.
    QTest::addColumn<int>("selectedBeforeHiding");
    QTest::addColumn<int>("selectedWhileHidden");
    QTest::addColumn<int>("selectedAfterShowing");
    QTest::addColumn<QStringList>("left");
    // The tick that still follows closing sees row 1, so "b.ru" goes.
    QTest::newRow("selected just before hiding") << 1 << -1 << -1 << QStringList{"a.ru", "c.ru"};
    // Selecting row 2 wakes the poller, which replaces the remembered 0 by 2, so "c.ru" goes.
    QTest::newRow("selected while hidden") << 0 << 2 << -1 << QStringList{"a.ru", "b.ru"};
    // Row 2 is selected too late for a tick; the index is still 0 and "a.ru" goes.
    QTest::newRow("selected after showing, before a tick")
        << 0 << -1 << 2 << QStringList{"b.ru", "c.ru"};
}

void ListEditorTest::hiddenPauseKeepsTheLag()
{
    QFETCH(int, selectedBeforeHiding);
    QFETCH(int, selectedWhileHidden);
    QFETCH(int, selectedAfterShowing);
    QFETCH(QStringList, left);
    const auto *poller = control<QTimer>("selectionMirror");
    add({"a.ru", "b.ru", "c.ru"});
    window->bringUp();
    list()->setCurrentRow(selectedBeforeHiding);
    window->close();
    QTRY_VERIFY(!poller->isActive()); // asleep, after one more tick
    if (selectedWhileHidden >= 0) {
        list()->setCurrentRow(selectedWhileHidden);
        // A new selection must start the sleeping poller again, or the remembered index would stay
        // at the old row.
        QVERIFY(poller->isActive());
        QTRY_VERIFY(!poller->isActive());
    }
    window->bringUp();
    QVERIFY(poller->isActive());
    // From here to the remove command the event loop does not run, so the restarted poller cannot
    // pick up this selection.
    if (selectedAfterShowing >= 0)
        list()->setCurrentRow(selectedAfterShowing);
    window->onRemoveClicked();
    QCOMPARE(addresses(), left);
}

void ListEditorTest::countBoxAfterTick_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty list") << QStringList{} << "0";
    // An empty text and a repeated address are entries of their own: three added, three counted.
    QTest::newRow("three items") << QStringList{"a.ru", "", "a.ru"} << "3";
}

void ListEditorTest::countBoxAfterTick()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, shown);
    add(typed);
    // Adding does not touch the count box; it stays empty until the tick.
    QCOMPARE(countBox()->text(), QString());
    window->showAddressCount();
    QCOMPARE(countBox()->text(), shown);
}

void ListEditorTest::equalTextsAreNotRewritten()
{
    add({"alpha.ru"});
    list()->setCurrentRow(0);
    window->mirrorSelection();
    window->showAddressCount();
    // QLineEdit::setText() moves the cursor to the end and drops the selection even when the text
    // is the same, so a needless rewrite would show in both boxes.
    mirror()->setCursorPosition(2);
    countBox()->setSelection(0, 1);
    // The spies start after the first tick, so its writes are not counted.
    QSignalSpy mirrorChanges(mirror(), &QLineEdit::textChanged);
    QSignalSpy countChanges(countBox(), &QLineEdit::textChanged);

    window->mirrorSelection();
    window->showAddressCount();
    QCOMPARE(mirror()->cursorPosition(), 2);
    QVERIFY(countBox()->hasSelectedText());
    QCOMPARE(mirrorChanges.count(), 0);
    QCOMPARE(countChanges.count(), 0);

    add({"beta.ru"});
    window->showAddressCount();
    QCOMPARE(countBox()->text(), QString("2"));
    // A changed count is written exactly once, from "1" to "2".
    QCOMPARE(countChanges.count(), 1);
}

void ListEditorTest::pollersTickWhileHidden()
{
    QCOMPARE(control<QTimer>("selectionMirror")->interval(), 50);
    QCOMPARE(control<QTimer>("countDisplay")->interval(), 1000);
    add({"a.ru"});
    list()->setCurrentRow(0);
    QVERIFY(!window->isVisible());
    // The window was never shown, yet changes made to it must reach both boxes through the timers
    // alone.
    QTRY_COMPARE(mirror()->text(), QString("a.ru"));
    // The count ticks once a second, so the limit leaves room for about three ticks.
    QTRY_COMPARE_WITH_TIMEOUT(countBox()->text(), QString("1"), 3000);
}

void ListEditorTest::closingOnlyHides()
{
    window->bringUp();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->move(30, 40);
    add({"a.ru", "b.ru"});
    list()->setCurrentRow(1);
    window->mirrorSelection();
    entry()->setText("typed");
    // Turns null if closing deletes the window, which `window` itself could not tell.
    QPointer<AddressListEditor> guard(window);

    QVERIFY(window->close());
    QCoreApplication::processEvents();
    QVERIFY(guard);
    QVERIFY(!window->isVisible());
    window->bringUp();
    QCOMPARE(window->pos(), QPoint(30, 40));
    QCOMPARE(addresses(), (QStringList{"a.ru", "b.ru"}));
    QCOMPARE(list()->selectedIndex(), 1);
    QCOMPARE(mirror()->text(), QString("b.ru"));
    QCOMPARE(entry()->text(), QString("typed"));
}

void ListEditorTest::layout()
{
    QCOMPARE(window->windowTitle(), QString("Состав списка сканирования"));
    QCOMPARE(window->minimumSize(), QSize(319, 375));
    QCOMPARE(window->maximumSize(), QSize(319, 375));
    QVERIFY(!window->isVisible());
    // Despite its parent the editor must be a window of its own, not a widget inside the main one.
    QVERIFY(window->windowFlags() & Qt::Window);
    QCOMPARE(control<QGroupBox>("listGroup")->title(), QString("Список адресов"));
    QCOMPARE(control<QGroupBox>("editorGroup")->title(), QString("Редактор списка"));

    // The count box lies in front of the list, 24 px in from its right and 4 px up from its bottom.
    const QRect listRect = list()->geometry();
    QCOMPARE(listRect.size(), QSize(289, 257)); // 15 whole rows; the 16th brings the scroll bar
    const QRect countRect = countBox()->geometry();
    QCOMPARE(listRect.right() - countRect.right(), 24);
    QCOMPARE(listRect.bottom() - countRect.bottom(), 4);
    // childAt() returns the topmost child at that point, so this fails if the list covers the
    // count box.
    QCOMPARE(control<QWidget>("listGroup")->childAt(countRect.center()), countBox());
}

void ListEditorTest::tabOrder()
{
    window->bringUp();
    QTRY_COMPARE(QApplication::activeWindow(), window);
    // The list comes last in the expected order, so six Tabs go round the full circle and end
    // where they began.
    list()->setFocus();
    const char *const order[] = {"addButton",    "newAddressField", "selectedAddressField",
                                 "removeButton", "countField",      "addressList"};
    for (const char *name : order) {
        // The focus widget is asked for anew each time, since the key has to go to the control the
        // last Tab reached.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(name));
    }
}

void ListEditorTest::staysOnTopWhileActive()
{
    window->bringUp();
    QTRY_COMPARE(QApplication::activeWindow(), window);
    // The flag is tied to the application being active, so that state is confirmed before the flag
    // is read.
    QCOMPARE(QGuiApplication::applicationState(), Qt::ApplicationActive);
    QVERIFY(window->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
}

QTEST_MAIN(ListEditorTest)
#include "tst_listeditor.moc"
