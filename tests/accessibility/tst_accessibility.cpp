// What assistive technology learns about the controls and the windows, through Qt's accessibility
// API (the same interfaces the AT-SPI bridge reads). A control is tried on its own where what it
// says does not depend on its window; the names the windows give their controls, and the input
// flag of a window, on the program's windows.
#include "app/application.h"
#include "app/mainwindow.h"
#include "buildinfo/buildinfo.h"
#include "resultview/resultview.h"
#include "widgets/clicklabel.h"
#include "widgets/cylinderprogressbar.h"
#include "widgets/xpcombobox.h"
#include "widgets/xplineedit.h"
#include "windows/aboutwindow.h"
#include "windows/addresslisteditor.h"
#include "windows/servererrorwindow.h"

#include "tests/support/findcontrol.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <map>
#include <tuple>
#include <utility>

namespace {

QAccessibleInterface *interfaceOf(const QWidget *window, const char *name)
{
    return QAccessible::queryAccessibleInterface(findControl<QWidget>(window, name));
}

QWidget *windowNamed(MainWindow &main, const QString &which)
{
    if (which == "editor")
        return main.listEditor();
    if (which == "error")
        return main.errorWindow();
    if (which == "about")
        return main.aboutWindow();
    return &main;
}

// A server list as the main window's, on its own.
struct ServerBox {
    ServerBox()
    {
        box.addItems({"whois.nic.ar", "whois.nic.at", "whois.tcinet.ru"});
        box.setCurrentIndex(2);
    }
    QAccessibleInterface *iface() { return QAccessible::queryAccessibleInterface(&box); }

    XpComboBox box;
};

// The text events controls send, as words: "inserted 4 text", "removed 0 text", "caret 7",
// "selection 2-5" (its ends in order). Qt's text views put U+2029 between lines; here it is an LF,
// as the result view has.
class TextEventLog {
public:
    TextEventLog()
    {
        current = this;
        previous_ = QAccessible::installUpdateHandler(record);
    }
    ~TextEventLog()
    {
        QAccessible::installUpdateHandler(previous_);
        current = nullptr;
    }
    QStringList take(const QObject *control) { return std::exchange(events_[control], {}); }

private:
    static void record(QAccessibleEvent *event)
    {
        QString said = described(event);
        if (current && !said.isEmpty())
            current->events_[event->object()] << said.replace(QChar::ParagraphSeparator, u'\n');
    }
    static QString described(QAccessibleEvent *event)
    {
        switch (event->type()) {
        case QAccessible::TextInserted: {
            const auto *e = static_cast<QAccessibleTextInsertEvent *>(event);
            return QStringLiteral("inserted %1 ").arg(e->changePosition()) + e->textInserted();
        }
        case QAccessible::TextRemoved: {
            const auto *e = static_cast<QAccessibleTextRemoveEvent *>(event);
            return QStringLiteral("removed %1 ").arg(e->changePosition()) + e->textRemoved();
        }
        case QAccessible::TextUpdated:
            return QStringLiteral("updated");
        case QAccessible::TextCaretMoved:
            return QStringLiteral("caret %1")
                .arg(static_cast<QAccessibleTextCursorEvent *>(event)->cursorPosition());
        case QAccessible::TextSelectionChanged: {
            const auto *e = static_cast<QAccessibleTextSelectionEvent *>(event);
            return QStringLiteral("selection %1-%2")
                .arg(std::min(e->selectionStart(), e->selectionEnd()))
                .arg(std::max(e->selectionStart(), e->selectionEnd()));
        }
        default:
            return {};
        }
    }

    static inline TextEventLog *current = nullptr;
    QAccessible::UpdateHandler previous_;
    std::map<const QObject *, QStringList> events_;
};

// A read-only QPlainTextEdit beside a result view, both shown with the same font and size.
struct SideBySide {
    SideBySide()
    {
        const QFont font(QStringLiteral("DejaVu Sans Mono"), 10);
        for (QAbstractScrollArea *area : {static_cast<QAbstractScrollArea *>(&view),
                                          static_cast<QAbstractScrollArea *>(&edit)}) {
            area->setFont(font);
            area->resize(300, 200);
            area->show();
        }
        edit.setReadOnly(true);
        edit.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
    // A run's lines, as a run shows them: the old ones go, the caret ends at the end.
    void showReply(const QStringList &lines)
    {
        view.clearLines();
        for (const QString &line : lines)
            view.appendLine(line.toStdString());
        view.showAppended();
        edit.setPlainText(lines.join(u'\n'));
        edit.moveCursor(QTextCursor::End);
    }

    ResultView view;
    QPlainTextEdit edit;
};

// Whether the widgets send accessibility events: only while Qt's AT-SPI bridge is on, which it
// turns on once it has found the accessibility bus (with_accessibility_bus.sh gives it one).
bool accessibilityActive()
{
    static const bool active = [] {
        QAccessible::isActive(); // makes the bridge, which looks for the bus from the event loop
        return QTest::qWaitFor([] { return QAccessible::isActive(); },
                               QGuiApplication::platformName() == "xcb" ? 5000 : 0);
    }();
    return active;
}

// Skips a test of the events where they cannot come, fails it where they should.
#define REQUIRE_ACCESSIBILITY_EVENTS()                                                             \
    do {                                                                                           \
        if (!accessibilityActive() &&                                                              \
            qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))                         \
            QFAIL("Qt's AT-SPI bridge did not come on");                                           \
        if (!accessibilityActive())                                                                \
            QSKIP("no accessibility bus: tests_accessibility_events runs this");                   \
    } while (false)

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void controlsSayWhatTheyAre_data();
    void controlsSayWhatTheyAre();
    void windowsSayWhatTheyAre_data();
    void windowsSayWhatTheyAre();
    void progressBarReportsItsValue();
    void serverBoxReadsItsEntry();
    void serverBoxTellsOfANewEntry_data();
    void serverBoxTellsOfANewEntry();
    void contactLinkIsALink();
    void countBoxIsReadOnlyOnly();
    void windowWithoutInputRefusesActions_data();
    void windowWithoutInputRefusesActions();
    void resultViewReadsAsText_data();
    void resultViewReadsAsText();
    void resultViewFindsLinesFarDown_data();
    void resultViewFindsLinesFarDown();
    void resultViewReadsTheEnd_data();
    void resultViewReadsTheEnd();
    void resultViewMeasuresCharactersAsShown_data();
    void resultViewMeasuresCharactersAsShown();
    void resultViewTellsOfNewText_data();
    void resultViewTellsOfNewText();
    void resultViewTellsOfSelection_data();
    void resultViewTellsOfSelection();
    void resultViewTellsOfCaretAndSelection_data();
    void resultViewTellsOfCaretAndSelection();
    void resultViewTellsOfAHugeReplyInPieces();
    void addressFieldTakesAReadersCaretAndSelection_data();
    void addressFieldTakesAReadersCaretAndSelection();
};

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
    // A group box whose caption names a control in it is not named again.
    QTest::newRow("address group") << "main"
                                   << "addressGroup" << QAccessible::Grouping << ""
                                   << "";
    QTest::newRow("result group") << "main"
                                  << "resultGroup" << QAccessible::Grouping << ""
                                  << "";
    QTest::newRow("settings group") << "main"
                                    << "settingsGroup" << QAccessible::Grouping << "Настройка"
                                    << "";
    QTest::newRow("list group") << "editor"
                                << "listGroup" << QAccessible::Grouping << ""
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
    QTest::newRow("editor group") << "editor"
                                  << "editorGroup" << QAccessible::Grouping << "Редактор списка"
                                  << "";
    QTest::newRow("OK button") << "error"
                               << "okButton" << button << "Ок"
                               << "";
    QTest::newRow("contact link") << "about"
                                  << "contactLabel" << QAccessible::Link
                                  << QString::fromUtf8(buildinfo::contact) << "";
}

void AccessibilityTest::controlsSayWhatTheyAre()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QFETCH(QString, description);
    MainWindow main;
    QAccessibleInterface *iface = interfaceOf(windowNamed(main, window), qPrintable(control));
    QVERIFY(iface);
    QCOMPARE(iface->role(), role);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QCOMPARE(iface->text(QAccessible::Description), description);
}

void AccessibilityTest::windowsSayWhatTheyAre_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("main window") << "main" << QAccessible::Window << "VelmWhoIs" << QStringList{};
    QTest::newRow("list editor") << "editor" << QAccessible::Window << "Состав списка сканирования"
                                 << QStringList{};
    // Read as message boxes are, their texts when they open.
    QTest::newRow("error window") << "error" << QAccessible::AlertMessage
                                  << "Ошибка доступа к серверу"
                                  << QStringList{"Ошибка доступа к серверу",
                                                 "Причина:", "--Нет соединения с интернет",
                                                 "--Недоступен   порт  сервера"};
    QTest::newRow("About window") << "about" << QAccessible::AlertMessage
                                  << "О программе  VelmWhois"
                                  << QStringList{"Программа распространяется бесплатно"};
}

// What a window is, and the texts a reader finds among its labels, in their order.
void AccessibilityTest::windowsSayWhatTheyAre()
{
    QFETCH(QString, window);
    QFETCH(QStringList, texts);
    MainWindow main;
    QWidget *shown = windowNamed(main, window);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(shown);
    QTEST(iface->role(), "role");
    QTEST(iface->text(QAccessible::Name), "name");
    QStringList labels;
    const std::function<void(QAccessibleInterface *)> collect = [&](QAccessibleInterface *node) {
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface *child = node->child(i);
            if (child->role() == QAccessible::StaticText)
                labels << child->text(QAccessible::Name);
            collect(child);
        }
    };
    collect(iface);
    for (const QString &text : texts)
        QVERIFY2(labels.contains(text), qPrintable(labels.join(" | ")));
    QCOMPARE(labels.filter(QRegularExpression("^--")), texts.filter(QRegularExpression("^--")));
}

void AccessibilityTest::progressBarReportsItsValue()
{
    CylinderProgressBar bar;
    bar.setMax(84);
    bar.setPosition(21);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&bar);
    QAccessibleValueInterface *value = iface->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->currentValue().toInt(), 21);
    QCOMPARE(value->minimumValue().toInt(), 0);
    QCOMPARE(value->maximumValue().toInt(), 84);
    QCOMPARE(iface->text(QAccessible::Value), bar.displayText());
    value->setCurrentValue(50); // only the runs move it
    QCOMPARE(bar.position(), 21);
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
    MainWindow window;
    window.bringUp();
    window.setInputEnabled(inputEnabled);
    for (const char *name :
         {"aboutButton", "addressField", "serverBox", "listModeBox", "resultView", "saveButton"}) {
        QAccessibleInterface *iface = interfaceOf(&window, name);
        QCOMPARE(iface->state().disabled, !inputEnabled);
        QCOMPARE(iface->actionInterface()->actionNames().isEmpty(), !inputEnabled);
    }
    // Pressed as a screen reader would, with the name of the action it saw before.
    QAccessibleInterface *about = interfaceOf(&window, "aboutButton");
    about->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(window.aboutWindow()->isVisible(), inputEnabled);
    // Typed in: the field changes only while the window takes input.
    QAccessibleInterface *field = interfaceOf(&window, "addressField");
    findControl<QLineEdit>(&window, "addressField")->setText("example.ru");
    QVERIFY(field->editableTextInterface());
    field->editableTextInterface()->insertText(0, "www.");
    QCOMPARE(field->textInterface()->text(0, field->textInterface()->characterCount()),
             QString(inputEnabled ? "www.example.ru" : "example.ru"));
    // Nothing looks disabled: Qt's own enabled state is left alone.
    QVERIFY(findControl<QWidget>(&window, "aboutButton")->isEnabled());
}

// The selected entry is the box's value and its text, as Orca reads a combo box's value.
void AccessibilityTest::serverBoxReadsItsEntry()
{
    ServerBox server;
    QAccessibleInterface *iface = server.iface();
    QCOMPARE(iface->role(), QAccessible::ComboBox);
    QCOMPARE(iface->text(QAccessible::Value), QString("whois.tcinet.ru"));
    QAccessibleTextInterface *text = iface->textInterface();
    QVERIFY(text);
    QVERIFY(!iface->editableTextInterface());
    QCOMPARE(text->text(0, text->characterCount()), QString("whois.tcinet.ru"));
    QCOMPARE(text->selectionCount(), 0);
    server.box.setCurrentIndex(0);
    QCOMPARE(text->text(0, text->characterCount()), QString("whois.nic.ar"));
    QCOMPARE(iface->text(QAccessible::Value), QString("whois.nic.ar"));
}

void AccessibilityTest::serverBoxTellsOfANewEntry_data()
{
    QTest::addColumn<bool>("focused");
    QTest::addColumn<std::function<void(XpComboBox &)>>("change");
    QTest::addColumn<QStringList>("told");
    const auto key = [](Qt::Key key) {
        return std::function([key](XpComboBox &box) { QTest::keyClick(&box, key); });
    };
    QTest::newRow("Down") << true << key(Qt::Key_Down) << QStringList{"whois.tcinet.ru"};
    QTest::newRow("Up") << true << key(Qt::Key_Up) << QStringList{"whois.nic.ar"};
    QTest::newRow("Up at the first entry") << true << std::function([](XpComboBox &box) {
        box.setCurrentIndex(0);
        QTest::keyClick(&box, Qt::Key_Up);
    }) << QStringList{"whois.nic.ar"};
    QTest::newRow("without the focus")
        << false << std::function([](XpComboBox &box) { box.setCurrentIndex(0); }) << QStringList{};
}

// A new entry is told as the focus moving to it in the list, which Orca speaks; only while the
// box has the focus and its list is closed.
void AccessibilityTest::serverBoxTellsOfANewEntry()
{
    REQUIRE_ACCESSIBILITY_EVENTS();
    QFETCH(bool, focused);
    QFETCH(std::function<void(XpComboBox &)>, change);
    ServerBox server;
    server.box.setCurrentIndex(1);
    QLineEdit elsewhere;
    for (QWidget *window : std::initializer_list<QWidget *>{&server.box, &elsewhere}) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    QWidget *active = focused ? static_cast<QWidget *>(&server.box) : &elsewhere;
    active->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(active));
    QTRY_COMPARE(server.box.hasFocus(), focused);
    static QStringList told;
    static const QObject *list = nullptr;
    told.clear();
    list = server.box.view();
    QVERIFY(server.iface()); // a reader told of the box has asked for it
    // An entry of the list is no QObject of its own: its event names the list's entry.
    const auto previous = QAccessible::installUpdateHandler([](QAccessibleEvent *event) {
        QAccessibleInterface *entry =
            event->type() == QAccessible::Focus ? event->accessibleInterface() : nullptr;
        if (entry && entry->parent() && entry->parent()->object() == list)
            told << entry->text(QAccessible::Name);
    });
    change(server.box);
    QAccessible::installUpdateHandler(previous);
    QTEST(told, "told");
}

// The About window's contact address is a link named by the address, and pressing it opens it.
void AccessibilityTest::contactLinkIsALink()
{
    ClickLabel link;
    link.setText("velm@velm.test");
    int clicks = 0;
    connect(&link, &ClickLabel::clicked, this, [&clicks] { ++clicks; });
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&link);
    QCOMPARE(iface->role(), QAccessible::Link);
    QCOMPARE(iface->text(QAccessible::Name), QString("velm@velm.test"));
    QVERIFY(iface->state().focusable);
    QAccessibleActionInterface *actions = iface->actionInterface();
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(clicks, 1);
}

// The list editor's count box only shows a number: read-only, not editable.
void AccessibilityTest::countBoxIsReadOnlyOnly()
{
    MainWindow main;
    QAccessibleInterface *iface = interfaceOf(main.listEditor(), "countField");
    QCOMPARE(iface->role(), QAccessible::EditableText);
    QCOMPARE(iface->text(QAccessible::Name), QString("Число адресов"));
    QVERIFY(iface->state().readOnly);
    QVERIFY(!iface->state().editable);
    QVERIFY(iface->textInterface());
    QVERIFY(!iface->editableTextInterface());
}

void AccessibilityTest::resultViewReadsAsText_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QAccessible::TextBoundaryType>("boundary");
    QTest::addColumn<QString>("at");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("after");
    // "domain: example.ru\n" is 0-18, "state: ПРИВЕТ\n" 19-32, "" 33, "end" 34-36.
    // As in Qt's text views, a paragraph ends before its LF, and the one after a paragraph is
    // the one at its end; a word's end is in the word.
    QTest::newRow("line") << 22 << QAccessible::ParagraphBoundary << "state: ПРИВЕТ" << 19
                          << "state: ПРИВЕТ";
    QTest::newRow("empty line") << 33 << QAccessible::ParagraphBoundary << "" << 33 << "";
    QTest::newRow("word") << 28 << QAccessible::WordBoundary << "ПРИВЕТ" << 26 << "ПРИВЕТ";
    QTest::newRow("character") << 9 << QAccessible::CharBoundary << "x" << 9 << "a";
}

// The shown lines, one text with LFs between them, read-only; the caret where the keys put it.
void AccessibilityTest::resultViewReadsAsText()
{
    QFETCH(int, offset);
    QFETCH(QAccessible::TextBoundaryType, boundary);
    ResultView view;
    view.clearLines();
    view.appendLines({"domain: example.ru",
                      "state: \xd0\x9f\xd0\xa0\xd0\x98\xd0\x92\xd0\x95\xd0\xa2", "", "end"});
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&view);
    QAccessibleTextInterface *text = iface->textInterface();
    QVERIFY(text);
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
    QTEST(text->textAtOffset(offset, boundary, &start, &end), "at");
    QTEST(start, "start");
    QFETCH(QString, at);
    QCOMPARE(end, start + at.size());
    QTEST(text->textAfterOffset(offset, boundary, &start, &end), "after");

    text->setSelection(0, 19, 32);
    QCOMPARE(view.selectedText(), QStringLiteral("state: ПРИВЕТ"));
    int from = -1;
    int to = -1;
    text->selection(0, &from, &to);
    QCOMPARE(std::pair(from, to), std::pair(19, 32));
    text->setCursorPosition(35);
    QCOMPARE(view.cursorPosition(), (TextPosition{3, 1}));
    QVERIFY(!view.hasSelection());
}

void AccessibilityTest::resultViewFindsLinesFarDown_data()
{
    QTest::addColumn<bool>("copiedFirst");
    QTest::newRow("read line by line") << false;
    QTest::newRow("after a copy of every line") << true;
}

// Lines far down, of letters that take two bytes and TABs, are found at their offsets; also once
// a copy of every line has noted where lines start on its way.
void AccessibilityTest::resultViewFindsLinesFarDown()
{
    QFETCH(bool, copiedFirst);
    ResultView view;
    view.clearLines();
    std::vector<std::string> lines;
    QStringList shown;
    for (int i = 0; i < 300; ++i) {
        lines.push_back("\xd1\x81\xd1\x82\xd1\x80\xd0\xbe\xd0\xba\xd0\xb0 " + std::to_string(i) +
                        std::string(std::size_t(i % 7), '\t'));
        shown << QString::fromStdString(lines.back());
    }
    view.appendLines(lines);
    if (copiedFirst) {
        view.selectAll();
        view.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), shown.join(u'\n'));
    }
    QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(&view)->textInterface();
    for (const int line : {0, 63, 64, 65, 128, 200, 299}) {
        int offset = 0;
        for (int i = 0; i < line; ++i)
            offset += int(shown[i].size()) + 1;
        int start = -1;
        int end = -1;
        QCOMPARE(text->textAtOffset(offset + 1, QAccessible::ParagraphBoundary, &start, &end),
                 shown[line]);
        QCOMPARE(start, offset);
    }
    QCOMPARE(text->characterCount(), shown.join(u'\n').size());
}

void AccessibilityTest::resultViewReadsTheEnd_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QAccessible::TextBoundaryType>("boundary");
    QTest::addColumn<QString>("at");
    QTest::addColumn<QString>("before");
    const QStringList reply{"domain: example.ru", "state: REGISTERED"};
    QTest::newRow("line") << reply << QAccessible::LineBoundary << "state: REGISTERED"
                          << "domain: example.ru";
    QTest::newRow("word") << reply << QAccessible::WordBoundary << "REGISTERED"
                          << ":";
    QTest::newRow("character") << reply << QAccessible::CharBoundary << ""
                               << "D";
    QTest::newRow("empty last line")
        << QStringList{"domain: example.ru", ""} << QAccessible::LineBoundary << ""
        << "domain: example.ru";
}

// At the end of the text, where every run leaves the caret, the last line reads as in a read-only
// QPlainTextEdit holding the same text (there a row leaves out the LF after it).
void AccessibilityTest::resultViewReadsTheEnd()
{
    QFETCH(QStringList, lines);
    QFETCH(QAccessible::TextBoundaryType, boundary);
    QFETCH(QString, at);
    SideBySide both;
    both.showReply(lines);
    QAccessibleTextInterface *view =
        QAccessible::queryAccessibleInterface(&both.view)->textInterface();
    QAccessibleTextInterface *edit =
        QAccessible::queryAccessibleInterface(&both.edit)->textInterface();
    const int end = view->characterCount();
    QCOMPARE(view->cursorPosition(), end);
    QCOMPARE(edit->characterCount(), end);
    int start = -1;
    int stop = -1;
    QTEST(view->textAtOffset(end, boundary, &start, &stop), "at");
    QCOMPARE(std::pair(start, stop), std::pair(end - int(at.size()), end));
    int qtStart = -1;
    int qtStop = -1;
    QCOMPARE(edit->textAtOffset(end, boundary, &qtStart, &qtStop), at);
    QCOMPARE(std::pair(qtStart, qtStop), std::pair(start, stop));
    QTEST(view->textBeforeOffset(end, boundary, &start, &stop), "before");
    // After the end, Qt's text views give the piece at the end again, and no character.
    QCOMPARE(view->textAfterOffset(end, boundary, &start, &stop),
             edit->textAfterOffset(end, boundary, &qtStart, &qtStop));
    QCOMPARE(std::pair(start, stop), std::pair(qtStart, qtStop));
}

void AccessibilityTest::resultViewMeasuresCharactersAsShown_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("widthAsQt");
    QTest::newRow("letter") << "whois" << 1 << true;
    QTest::newRow("tab at the start") << "\tb" << 0 << true;
    // QPlainTextEdit measures a TAB alone, 80 px wherever it stands; the view where it shows.
    QTest::newRow("tab") << "a\tb" << 1 << false;
    QTest::newRow("letter after a tab") << "a\tb" << 2 << true;
    QTest::newRow("wide letter") << "\u6f22\u5b57" << 1 << true;
    QTest::newRow("accented letter") << "cafe\u0301!" << 3 << true;
    QTest::newRow("end of a line") << "whois\n" << 5 << true;
}

// A character's extents are where the layout puts it, as a read-only QPlainTextEdit's are: a TAB
// reaches to its stop, a letter and its combining mark are one character, the end of a line has
// no width. Both views leave a different margin, so their left edges are compared from the
// line's start.
void AccessibilityTest::resultViewMeasuresCharactersAsShown()
{
    QFETCH(QString, line);
    QFETCH(int, column);
    QFETCH(bool, widthAsQt);
    SideBySide both;
    both.showReply(line.split(u'\n'));
    QAccessibleTextInterface *view =
        QAccessible::queryAccessibleInterface(&both.view)->textInterface();
    QAccessibleTextInterface *edit =
        QAccessible::queryAccessibleInterface(&both.edit)->textInterface();
    const QRect viewRect = view->characterRect(column);
    const QRect editRect = edit->characterRect(column);
    const int viewX = viewRect.x() - view->characterRect(0).x();
    const int editX = editRect.x() - edit->characterRect(0).x();
    // Qt cuts the edges of its rectangles off, the view rounds them: a pixel apart at most.
    QVERIFY2(std::abs(viewX - editX) <= 1,
             qPrintable(QStringLiteral("x %1, Qt's %2").arg(viewX).arg(editX)));
    QCOMPARE(viewRect.height(), editRect.height());
    QCOMPARE(std::abs(viewRect.width() - editRect.width()) <= 1, widthAsQt);
    if (line.at(column) == u'\t') // to its stop, 80 px from the line's start
        QCOMPARE(viewX + viewRect.width(), 80);
}

void AccessibilityTest::resultViewTellsOfNewText_data()
{
    QTest::addColumn<QList<QStringList>>("before");
    QTest::addColumn<std::function<void(SideBySide &)>>("change");
    QTest::addColumn<QStringList>("viewEvents");
    QTest::addColumn<QStringList>("editEvents");
    const QStringList old{"domain: old.ru", "state: FREE"}; // 26 characters with the LF
    const QStringList reply{"domain: example.ru", "", "end"};
    const auto spaces = [](int n) { return QString(n, u' '); };
    const auto showReply = [reply](SideBySide &both) { both.showReply(reply); };
    // Both tell of a removal in spaces, Qt's views no longer having the text; QPlainTextEdit's
    // says one character more than the text held, its document counting the paragraph's end.
    QTest::newRow("first reply") << QList<QStringList>{} << std::function(showReply)
                                 << QStringList{"inserted 0 domain: example.ru\n\nend", "caret 23"}
                                 << QStringList{"removed 0 " + spaces(1),
                                                "inserted 0 domain: example.ru\n\nend", "caret 0",
                                                "caret 23"};
    QTest::newRow("new reply") << QList<QStringList>{old} << std::function(showReply)
                               << QStringList{"removed 0 " + spaces(26), "caret 0",
                                              "inserted 0 domain: example.ru\n\nend", "caret 23"}
                               << QStringList{"removed 0 " + spaces(27),
                                              "inserted 0 domain: example.ru\n\nend", "caret 0",
                                              "caret 23"};
    QTest::newRow("lines added") << QList<QStringList>{old} << std::function([](SideBySide &both) {
        both.view.appendLines({"created: 2024", "end"});
        both.edit.appendPlainText("created: 2024\nend");
    }) << QStringList{"inserted 26 \ncreated: 2024\nend", "caret 44"}
                                 << QStringList{"inserted 26 \ncreated: 2024\nend", "caret 44"};
    // QPlainTextEdit's clear() says it inserted nothing first; the AT-SPI bridge drops that.
    QTest::newRow("cleared") << QList<QStringList>{old} << std::function([](SideBySide &both) {
        both.view.clearLines();
        both.edit.clear();
    }) << QStringList{"removed 0 " + spaces(26), "caret 0"}
                             << QStringList{"inserted 0 ", "removed 0 " + spaces(27), "caret 0"};
}

// A new reply, lines added and a cleared view are told as QPlainTextEdit tells them: the old text
// removed, the new inserted, then the caret, where every run leaves it at the end.
void AccessibilityTest::resultViewTellsOfNewText()
{
    REQUIRE_ACCESSIBILITY_EVENTS();
    QFETCH(QList<QStringList>, before);
    QFETCH(std::function<void(SideBySide &)>, change);
    SideBySide both;
    for (const QStringList &reply : before)
        both.showReply(reply);
    TextEventLog log;
    change(both);
    QTEST(log.take(&both.view), "viewEvents");
    QTEST(log.take(&both.edit), "editEvents");
}

using Gesture = std::function<void(QAbstractScrollArea &)>;

// A click in the middle of a character, where the view's accessible interface says it is.
Gesture clickAt(int offset, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return [=](QAbstractScrollArea &area) {
        const QRect character =
            QAccessible::queryAccessibleInterface(&area)->textInterface()->characterRect(offset);
        QTest::mouseClick(area.viewport(), Qt::LeftButton, modifiers,
                          area.viewport()->mapFromGlobal(character.center()));
    };
}

Gesture key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return [=](QAbstractScrollArea &area) { QTest::keyClick(&area, key, modifiers); };
}

void AccessibilityTest::resultViewTellsOfSelection_data()
{
    QTest::addColumn<QList<Gesture>>("before");
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<QStringList>("viewEvents");
    QTest::addColumn<QStringList>("editEvents");
    const Gesture selectAll = key(Qt::Key_A, Qt::ControlModifier);
    const QStringList all{"selection 0-30"};
    QTest::newRow("Ctrl+A") << QList<Gesture>{} << selectAll << all << all;
    QTest::newRow("a click removing the selection")
        << QList<Gesture>{selectAll} << clickAt(3) << QStringList{"selection 3-3"}
        << QStringList{"selection 3-3"};
    // QPlainTextEdit tells of a Shift+click twice.
    QTest::newRow("Shift+click") << QList<Gesture>{clickAt(3)} << clickAt(7, Qt::ShiftModifier)
                                 << QStringList{"selection 3-7"}
                                 << QStringList{"selection 3-7", "selection 3-7"};
    QTest::newRow("Shift+Right") << QList<Gesture>{clickAt(3)}
                                 << key(Qt::Key_Right, Qt::ShiftModifier)
                                 << QStringList{"selection 3-4"} << QStringList{"selection 3-4"};
    QTest::newRow("Right removing the selection")
        << QList<Gesture>{clickAt(3), key(Qt::Key_Right, Qt::ShiftModifier)} << key(Qt::Key_Right)
        << QStringList{"selection 4-4"} << QStringList{"selection 4-4"};
    // QPlainTextEdit tells of every press, also one that changes nothing.
    QTest::newRow("a click where the caret is") << QList<Gesture>{clickAt(3)} << clickAt(3)
                                                << QStringList{} << QStringList{"selection 3-3"};
}

// Every change of the selection is told as QPlainTextEdit tells it, also a selection removed by a
// click or a key.
void AccessibilityTest::resultViewTellsOfSelection()
{
    REQUIRE_ACCESSIBILITY_EVENTS();
    QFETCH(QList<Gesture>, before);
    QFETCH(Gesture, gesture);
    SideBySide both;
    both.showReply({"domain: example.ru", "state: FREE"});
    const std::initializer_list<QAbstractScrollArea *> areas{&both.view, &both.edit};
    for (QAbstractScrollArea *area : areas) {
        for (const Gesture &step : before)
            step(*area);
    }
    TextEventLog log;
    for (QAbstractScrollArea *area : areas)
        gesture(*area);
    const auto selections = [&log](const QObject *control) {
        return log.take(control).filter(QRegularExpression("^selection "));
    };
    QTEST(selections(&both.view), "viewEvents");
    QTEST(selections(&both.edit), "editEvents");
}

// A reply of more rows than the view shows, for the page keys.
QStringList tallReply()
{
    QStringList reply{"domain: example.ru", "state: FREE"};
    for (int i = 0; i < 20; ++i)
        reply << QStringLiteral("nserver: ns%1.example.ru").arg(i);
    return reply;
}

// What a screen reader asks of a view's text: to select, to move the caret.
Gesture reader(std::function<void(QAccessibleTextInterface &)> request)
{
    return [=](QAbstractScrollArea &area) {
        request(*QAccessible::queryAccessibleInterface(&area)->textInterface());
    };
}

Gesture readerSelects(int start, int end)
{
    return reader([=](QAccessibleTextInterface &text) { text.setSelection(0, start, end); });
}

Gesture readerMovesTheCaret(int position)
{
    return reader([=](QAccessibleTextInterface &text) { text.setCursorPosition(position); });
}

void AccessibilityTest::resultViewTellsOfCaretAndSelection_data()
{
    QTest::addColumn<QList<Gesture>>("before");
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<QStringList>("events");
    const Gesture selectAll = key(Qt::Key_A, Qt::ControlModifier);
    const Gesture toStart = key(Qt::Key_Home, Qt::ControlModifier);
    // Tall, the view ends at the end of the reply: the click is on the first line once it shows.
    const QList<Gesture> clickedAt3{toStart, clickAt(3)};
    const QList<Gesture> allToTheStart{key(Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier)};
    const Qt::KeyboardModifiers shiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;
    const int end = int(tallReply().join(u'\n').size());
    const QString all = QStringLiteral("selection 0-%1").arg(end);
    const QString atTheEnd = QStringLiteral("selection %1-%1").arg(end);
    // Select All tells of the selection alone, wherever the caret went.
    QTest::newRow("Ctrl+A") << clickedAt3 << selectAll << QStringList{all};
    QTest::newRow("Ctrl+A, the caret at the start")
        << allToTheStart << selectAll << QStringList{all};
    QTest::newRow("Ctrl+A again") << QList<Gesture>{selectAll} << selectAll << QStringList{};
    // A Shift+key tells of the selection also when nothing moved, but for the page keys.
    QTest::newRow("Shift+Left at the start")
        << QList<Gesture>{toStart} << key(Qt::Key_Left, Qt::ShiftModifier)
        << QStringList{"selection 0-0"};
    QTest::newRow("Shift+Right at the end")
        << QList<Gesture>{} << key(Qt::Key_Right, Qt::ShiftModifier) << QStringList{atTheEnd};
    QTest::newRow("Shift+Ctrl+Left at the start")
        << QList<Gesture>{toStart} << key(Qt::Key_Left, shiftCtrl) << QStringList{"selection 0-0"};
    QTest::newRow("Shift+Down at the end")
        << QList<Gesture>{} << key(Qt::Key_Down, Qt::ShiftModifier) << QStringList{atTheEnd};
    QTest::newRow("Shift+Home at the start")
        << QList<Gesture>{toStart} << key(Qt::Key_Home, Qt::ShiftModifier)
        << QStringList{"selection 0-0"};
    QTest::newRow("Shift+Ctrl+End at the end")
        << QList<Gesture>{} << key(Qt::Key_End, shiftCtrl) << QStringList{atTheEnd};
    QTest::newRow("Shift+Left at the start of a selection")
        << allToTheStart << key(Qt::Key_Left, Qt::ShiftModifier) << QStringList{all};
    QTest::newRow("Shift+PageDown at the end")
        << QList<Gesture>{} << key(Qt::Key_PageDown, Qt::ShiftModifier) << QStringList{};
    QTest::newRow("Shift+PageUp at the start")
        << QList<Gesture>{toStart} << key(Qt::Key_PageUp, Qt::ShiftModifier) << QStringList{};
    // A page key tells of its move as a cursor placed: the selection, then the caret.
    QTest::newRow("Shift+PageUp") << QList<Gesture>{toStart, key(Qt::Key_PageDown)}
                                  << key(Qt::Key_PageUp, Qt::ShiftModifier)
                                  << QStringList{"selection 0-271", "caret 0"};
    QTest::newRow("Shift+PageDown")
        << QList<Gesture>{toStart} << key(Qt::Key_PageDown, Qt::ShiftModifier)
        << QStringList{"selection 0-271", "caret 271"};
    QTest::newRow("PageDown removing the selection")
        << QList<Gesture>{toStart, key(Qt::Key_Right, Qt::ShiftModifier)} << key(Qt::Key_PageDown)
        << QStringList{"selection 272-272", "caret 272"};
    QTest::newRow("Left at the start")
        << QList<Gesture>{toStart} << key(Qt::Key_Left) << QStringList{};
    QTest::newRow("Shift+Right") << clickedAt3 << key(Qt::Key_Right, Qt::ShiftModifier)
                                 << QStringList{"caret 4", "selection 3-4"};
    QTest::newRow("Ctrl+Home removing the selection")
        << QList<Gesture>{key(Qt::Key_Left, Qt::ShiftModifier)} << toStart
        << QStringList{"caret 0", "selection 0-0"};
    // What a reader sets is told in one step, the selection before the caret, as
    // QPlainTextEdit::setTextCursor() tells it.
    QTest::newRow("a reader selecting")
        << clickedAt3 << readerSelects(2, 7) << QStringList{"selection 2-7", "caret 7"};
    QTest::newRow("a reader selecting backwards")
        << clickedAt3 << readerSelects(7, 2) << QStringList{"selection 2-7", "caret 2"};
    QTest::newRow("a reader selecting up to the caret")
        << clickedAt3 << readerSelects(1, 3) << QStringList{"selection 1-3"};
    QTest::newRow("a reader selecting anew") << QList<Gesture>{selectAll} << readerSelects(2, 7)
                                             << QStringList{"selection 2-7", "caret 7"};
    QTest::newRow("a reader selecting the same")
        << QList<Gesture>{readerSelects(2, 7)} << readerSelects(2, 7) << QStringList{};
    QTest::newRow("a reader selecting nothing") << QList<Gesture>{selectAll} << readerSelects(5, 5)
                                                << QStringList{"selection 5-5", "caret 5"};
    QTest::newRow("a reader adding a selection")
        << clickedAt3 << reader([](QAccessibleTextInterface &text) { text.addSelection(2, 7); })
        << QStringList{"selection 2-7", "caret 7"};
    QTest::newRow("a reader removing the selection")
        << QList<Gesture>{selectAll}
        << reader([](QAccessibleTextInterface &text) { text.removeSelection(0); })
        << QStringList{atTheEnd};
    QTest::newRow("a reader moving the caret")
        << clickedAt3 << readerMovesTheCaret(5) << QStringList{"caret 5"};
    QTest::newRow("a reader moving the caret out of the selection")
        << QList<Gesture>{selectAll} << readerMovesTheCaret(5)
        << QStringList{"selection 5-5", "caret 5"};
    // Out of the text, as QTextCursor::setPosition() takes it: ignored, for a selection each end
    // on its own.
    QTest::newRow("a reader moving the caret before the text")
        << QList<Gesture>{readerSelects(2, 7)} << readerMovesTheCaret(-1) << QStringList{};
    QTest::newRow("a reader moving the caret past the end")
        << clickedAt3 << readerMovesTheCaret(end + 1) << QStringList{};
    QTest::newRow("a reader moving the caret to the end")
        << clickedAt3 << readerMovesTheCaret(end)
        << QStringList{QStringLiteral("caret %1").arg(end)};
    QTest::newRow("a reader selecting from before the text")
        << QList<Gesture>{readerSelects(2, 7)} << readerSelects(-1, 5)
        << QStringList{"selection 2-5", "caret 5"};
    QTest::newRow("a reader selecting past the end")
        << clickedAt3 << readerSelects(5, end + 1) << QStringList{"caret 5"};
    QTest::newRow("a reader selecting back from past the end")
        << clickedAt3 << readerSelects(end + 1, 5) << QStringList{"selection 3-5", "caret 5"};
    QTest::newRow("a reader selecting out of the text at both ends")
        << clickedAt3 << readerSelects(-1, end + 1) << QStringList{};
}

// The caret and the selection are told of as a read-only QPlainTextEdit tells of them, in its
// order: after Select All, a Shift+key that moves nothing, a selection or a caret set by a
// screen reader, also out of the text.
void AccessibilityTest::resultViewTellsOfCaretAndSelection()
{
    REQUIRE_ACCESSIBILITY_EVENTS();
    QFETCH(QList<Gesture>, before);
    QFETCH(Gesture, gesture);
    SideBySide both;
    both.showReply(tallReply());
    const std::initializer_list<QAbstractScrollArea *> areas{&both.view, &both.edit};
    for (QAbstractScrollArea *area : areas) {
        for (const Gesture &step : before)
            step(*area);
    }
    TextEventLog log;
    for (QAbstractScrollArea *area : areas)
        gesture(*area);
    QTEST(log.take(&both.edit), "events");
    QTEST(log.take(&both.view), "events");
}

// A reply too long for one D-Bus message, which the AT-SPI bridge sends each event in, is told in
// pieces that hold the whole text between them, inserted one after the other and removed at the
// start.
void AccessibilityTest::resultViewTellsOfAHugeReplyInPieces()
{
    REQUIRE_ACCESSIBILITY_EVENTS();
    static std::vector<std::tuple<QAccessible::Event, int, qsizetype>> pieces;
    const auto previous = QAccessible::installUpdateHandler([](QAccessibleEvent *event) {
        if (event->type() == QAccessible::TextInserted) {
            const auto *e = static_cast<QAccessibleTextInsertEvent *>(event);
            pieces.emplace_back(event->type(), e->changePosition(), e->textInserted().size());
        } else if (event->type() == QAccessible::TextRemoved) {
            const auto *e = static_cast<QAccessibleTextRemoveEvent *>(event);
            pieces.emplace_back(event->type(), e->changePosition(), e->textRemoved().size());
        }
    });
    ResultView view;
    view.clearLines();
    std::string reply;
    for (int i = 0; i < 33 * 1024; ++i) // 33 Mi characters with the LFs, but for the last one
        reply += std::string(1023, 'a') + '\n';
    view.appendLineBlock(std::move(reply));
    view.showAppended();
    const qsizetype count = view.characterCount();
    view.clearLines();
    QAccessible::installUpdateHandler(previous);
    constexpr qsizetype most = 32 * 1024 * 1024;
    using Piece = std::tuple<QAccessible::Event, int, qsizetype>;
    QCOMPARE(pieces, (std::vector<Piece>{{QAccessible::TextInserted, 0, most},
                                         {QAccessible::TextInserted, int(most), count - most},
                                         {QAccessible::TextRemoved, 0, most},
                                         {QAccessible::TextRemoved, 0, count - most}}));
}

void AccessibilityTest::addressFieldTakesAReadersCaretAndSelection_data()
{
    QTest::addColumn<std::function<void(QAccessibleTextInterface &)>>("request");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("selected");
    using Request = std::function<void(QAccessibleTextInterface &)>;
    const auto moveTo = [](int position) {
        return Request([=](QAccessibleTextInterface &text) { text.setCursorPosition(position); });
    };
    const auto select = [](int start, int end) {
        return Request([=](QAccessibleTextInterface &text) { text.setSelection(0, start, end); });
    };
    // "example.ru", the caret after "exa".
    QTest::newRow("caret") << moveTo(7) << 7 << "";
    QTest::newRow("caret before the text") << moveTo(-1) << 0 << "";
    QTest::newRow("caret past the end") << moveTo(11) << 3 << "";
    QTest::newRow("selection") << select(2, 7) << 7 << "ample";
    QTest::newRow("selection backwards") << select(7, 2) << 2 << "ample";
    QTest::newRow("selection from before the text") << select(-1, 5) << 3 << "";
    QTest::newRow("selection past the end") << select(8, 20) << 10 << "ru";
    QTest::newRow("selection from past the end") << select(20, 8) << 3 << "";
}

// What a reader asks of the address field's caret and selection, out of the text too, is done as
// Qt's own interface of a line edit does it.
void AccessibilityTest::addressFieldTakesAReadersCaretAndSelection()
{
    QFETCH(std::function<void(QAccessibleTextInterface &)>, request);
    XpLineEdit field;
    QLineEdit qts;
    for (QLineEdit *edit : std::initializer_list<QLineEdit *>{&field, &qts}) {
        edit->setText(QStringLiteral("example.ru"));
        edit->setCursorPosition(3);
        request(*QAccessible::queryAccessibleInterface(edit)->textInterface());
        QTEST(edit->cursorPosition(), "cursor");
        QTEST(edit->selectedText(), "selected");
    }
}

int main(int argc, char **argv)
{
    Application app(argc, argv);
    AccessibilityTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_accessibility.moc"
