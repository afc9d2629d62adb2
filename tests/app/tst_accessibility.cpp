// What assistive technology learns about the windows' controls, through Qt's accessibility API
// (the same interfaces the AT-SPI bridge reads).
#include "app/application.h"
#include "app/mainwindow.h"
#include "resultview/resultview.h"
#include "widgets/cylinderprogressbar.h"
#include "windows/aboutwindow.h"
#include "windows/addresslisteditor.h"

#include "tests/support/findcontrol.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QLineEdit>
#include <QTest>
#include <utility>

namespace {

// The window under test, shared by the helpers and the test functions. It is set only between
// init() and cleanup(), so a _data function, which Qt Test runs before init(), must not use it.
// Widgets and interfaces reached through it are to be looked up again in each row.
MainWindow *mainWindow = nullptr;

QAccessibleInterface *interfaceOf(const QWidget *window, const char *name)
{
    // The interface belongs to Qt's accessibility cache, so the callers never delete it.
    return QAccessible::queryAccessibleInterface(findControl<QWidget>(window, name));
}

// Any name but "editor" gives the main window, a misspelt one too. The editor is asked of the main
// window, so mainWindow must be set first.
QWidget *windowNamed(const QString &which)
{
    if (which == "editor")
        return mainWindow->listEditor();
    return mainWindow;
}

} // namespace

// Qt Test finds the private slots by name: X_data fills the table for X, and X then runs once for
// each row, with init() before and cleanup() after it. Renaming one of such a pair without the
// other cuts the test off from its rows.
class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    // A new window for each row, so that text, selection or switched-off input from one row cannot
    // change the result of the next.
    void init() { mainWindow = new MainWindow; }
    // The pointer is already null while the window is being destroyed, and a second call would
    // delete null, which does nothing.
    void cleanup() { delete std::exchange(mainWindow, nullptr); }

    void controlsSayWhatTheyAre_data();
    void controlsSayWhatTheyAre();
    void progressBarReportsItsValue();
    void windowWithoutInputRefusesActions_data();
    void windowWithoutInputRefusesActions();
    void resultViewReadsAsText_data();
    void resultViewReadsAsText();
};

// Each row names a window, the object name of a control in it, and the role, name and description
// a reader should get. The buttons of the main window are expected to repeat their name as
// description; the other rows expect an empty one.
void AccessibilityTest::controlsSayWhatTheyAre_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    const auto button = QAccessible::Button;
    QTest::newRow("single lookup") << "main"
                                   << "lookUpButton" << button << "Искать по одному адресу"
                                   << "Искать по одному адресу";
    QTest::newRow("save") << "main"
                          << "saveButton" << button << "Сохранить листинг"
                          << "Сохранить листинг";
    QTest::newRow("about") << "main"
                           << "aboutButton" << button << "О программе"
                           << "О программе";
    QTest::newRow("compose") << "main"
                             << "composeListButton" << button << "Составить список адресов"
                             << "Составить список адресов";
    QTest::newRow("list lookup") << "main"
                                 << "listLookUpButton" << button << "Искать по списку адресов"
                                 << "Искать по списку адресов";
    // A separator has a role and nothing to say, so both texts are expected empty.
    QTest::newRow("separator 1") << "main"
                                 << "separator1" << QAccessible::Separator << ""
                                 << "";
    QTest::newRow("separator 2") << "main"
                                 << "separator2" << QAccessible::Separator << ""
                                 << "";
    QTest::newRow("address field")
        << "main"
        << "addressField" << QAccessible::EditableText << "Ведите адрес сайта"
        << "";
    QTest::newRow("server box") << "main"
                                << "serverBox" << QAccessible::ComboBox << "Выбрать сервера Whois"
                                << "";
    QTest::newRow("result view") << "main"
                                 << "resultView" << QAccessible::EditableText
                                 << "Найденная инфа о ресурсе"
                                 << "";
    QTest::newRow("list mode box")
        << "main"
        << "listModeBox" << QAccessible::CheckBox << "Использовать список адресов для проверки"
        << "";
    QTest::newRow("progress bar") << "main"
                                  << "progressBar" << QAccessible::ProgressBar << "Настройка"
                                  << "";
    QTest::newRow("result group") << "main"
                                  << "resultGroup" << QAccessible::Grouping
                                  << "Найденная инфа о ресурсе"
                                  << "";
    QTest::newRow("address list") << "editor"
                                  << "addressList" << QAccessible::List << "Список адресов"
                                  << "";
    QTest::newRow("entry field") << "editor"
                                 << "newAddressField" << QAccessible::EditableText << "Новый адрес"
                                 << "";
    QTest::newRow("mirror field") << "editor"
                                  << "selectedAddressField" << QAccessible::EditableText
                                  << "Выбранный адрес"
                                  << "";
    QTest::newRow("add button") << "editor"
                                << "addButton" << button << "Добавить"
                                << "";
}

void AccessibilityTest::controlsSayWhatTheyAre()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QAccessibleInterface *iface = interfaceOf(windowNamed(window), qPrintable(control));
    // Stops the row here when there is no interface, since the comparisons below dereference it.
    QVERIFY(iface);
    QCOMPARE(iface->role(), role);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QCOMPARE(iface->text(QAccessible::Description), description);
}

void AccessibilityTest::progressBarReportsItsValue()
{
    auto *bar = findControl<CylinderProgressBar>(mainWindow, "progressBar");
    // A maximum other than 100 tells a position from a percentage: 21 of 84 is a quarter, so a bar
    // that reported percent would give 25 and fail.
    bar->setMax(84);
    bar->setPosition(21);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(bar);
    QAccessibleValueInterface *value = iface->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->currentValue().toInt(), 21);
    QCOMPARE(value->minimumValue().toInt(), 0);
    QCOMPARE(value->maximumValue().toInt(), 84);
    // Compared with the bar's own text, not a literal, so the wording can change as long as both
    // change together.
    QCOMPARE(iface->text(QAccessible::Value), bar->displayText());
    value->setCurrentValue(50); // only the runs move it
    // Asks the widget itself, not the interface, whether the 50 got through.
    QCOMPARE(bar->position(), 21);
}

void AccessibilityTest::windowWithoutInputRefusesActions_data()
{
    QTest::addColumn<bool>("inputEnabled");
    QTest::newRow("input on") << true;
    QTest::newRow("input off") << false;
}

void AccessibilityTest::windowWithoutInputRefusesActions()
{
    QFETCH(bool, inputEnabled);
    mainWindow->bringUp();
    mainWindow->setInputEnabled(inputEnabled);
    // In both rows each control must have an action interface, as it is dereferenced unchecked;
    // with input off its list of actions is empty.
    for (const char *name :
         {"aboutButton", "addressField", "serverBox", "listModeBox", "resultView", "saveButton"}) {
        QAccessibleInterface *iface = interfaceOf(mainWindow, name);
        QCOMPARE(iface->state().disabled, !inputEnabled);
        QCOMPARE(iface->actionInterface()->actionNames().isEmpty(), !inputEnabled);
    }
    // Pressed as a screen reader would, with the name of the action it saw before.
    QAccessibleInterface *about = interfaceOf(mainWindow, "aboutButton");
    // Called without looking at actionNames(), so the row with input off checks that the action
    // itself is refused, not merely left out of the list.
    about->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The row with input on shows that the press works at all; without it, a press that never did
    // anything would pass.
    QCOMPARE(mainWindow->aboutWindow()->isVisible(), inputEnabled);
    // Typed in: the field changes only while the window takes input.
    QAccessibleInterface *field = interfaceOf(mainWindow, "addressField");
    // Set on the widget, not through accessibility, so both rows start from the same text whatever
    // the input state.
    findControl<QLineEdit>(mainWindow, "addressField")->setText("example.ru");
    // Expected with input off too: the refusal shows in insertText() changing nothing, not in a
    // missing interface.
    QVERIFY(field->editableTextInterface());
    field->editableTextInterface()->insertText(0, "www.");
    QCOMPARE(field->textInterface()->text(0, field->textInterface()->characterCount()),
             QString(inputEnabled ? "www.example.ru" : "example.ru"));
    // Nothing looks disabled: Qt's own enabled state is left alone.
    QVERIFY(findControl<QWidget>(mainWindow, "aboutButton")->isEnabled());
}

void AccessibilityTest::resultViewReadsAsText_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QAccessible::TextBoundaryType>("boundary");
    QTest::addColumn<QString>("at");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("after");
    // "domain: example.ru\n" is 0-18, "state: ПРИВЕТ\n" 19-32, "" 33, "end" 34-36.
    QTest::newRow("line") << 22 << QAccessible::LineBoundary << "state: ПРИВЕТ\n" << 19 << "\n";
    // An empty line is just its LF, 33 to 34; the last line has no LF, so what follows is a bare
    // "end".
    QTest::newRow("empty line") << 33 << QAccessible::LineBoundary << "\n" << 33 << "end";
    // Offset 28 is inside the word, which starts at 19 + 7 = 26; the LF at 32 counts as the next
    // word.
    QTest::newRow("word") << 28 << QAccessible::WordBoundary << "ПРИВЕТ" << 26 << "\n";
    QTest::newRow("character") << 9 << QAccessible::CharBoundary << "x" << 9 << "a";
}

// The shown lines, one text with LFs between them, read-only; the caret where the keys put it.
void AccessibilityTest::resultViewReadsAsText()
{
    QFETCH(int, offset);
    QFETCH(QAccessible::TextBoundaryType, boundary);
    auto *view = findControl<ResultView>(mainWindow, "resultView");
    view->clearLines();
    // The view takes UTF-8 bytes but offsets count characters: the second line is 19 bytes and 13
    // characters.
    view->appendLines({"domain: example.ru",
                       "state: \xd0\x9f\xd0\xa0\xd0\x98\xd0\x92\xd0\x95\xd0\xa2", "", "end"});
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(view);
    QAccessibleTextInterface *text = iface->textInterface();
    QVERIFY(text);
    // The role is still EditableText, so the missing interface and the readOnly state are what
    // tell a reader that it cannot type here.
    QVERIFY(!iface->editableTextInterface());
    QVERIFY(iface->state().readOnly);
    QVERIFY(iface->state().multiLine);
    const QString all = QStringLiteral("domain: example.ru\nstate: ПРИВЕТ\n\nend");
    QCOMPARE(text->characterCount(), all.size());
    QCOMPARE(text->text(0, text->characterCount()), all);
    QCOMPARE(iface->text(QAccessible::Value), all);
    QCOMPARE(text->cursorPosition(), all.size()); // at the end, as after every reply

    int start = -1;
    int end = -1;
    // QTEST compares with the column of that name in the current row, so these columns need no
    // QFETCH.
    QTEST(text->textAtOffset(offset, boundary, &start, &end), "at");
    QTEST(start, "start");
    QFETCH(QString, at);
    // The end is one past the last character: "state: ПРИВЕТ\n" has 14, so 19 gives 33. This must
    // come before the next request, which overwrites start and end.
    QCOMPARE(end, start + at.size());
    QTEST(text->textAfterOffset(offset, boundary, &start, &end), "after");

    // The end is exclusive, so 19 to 32 takes the 13 characters of the second line without its LF.
    text->setSelection(0, 19, 32);
    QCOMPARE(view->selectedText(), QStringLiteral("state: ПРИВЕТ"));
    int from = -1;
    int to = -1;
    text->selection(0, &from, &to);
    QCOMPARE(std::pair(from, to), std::pair(19, 32));
    text->setCursorPosition(35);
    QCOMPARE(view->cursorPosition(), (TextPosition{3, 1}));
    QVERIFY(!view->hasSelection());
}

// Written out because the windows are tested under the program's own Application, which must exist
// before any widget. The exit code is qExec()'s result, zero when nothing failed.
int main(int argc, char **argv)
{
    Application app(argc, argv);
    AccessibilityTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_accessibility.moc"
