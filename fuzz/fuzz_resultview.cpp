// The result view's operations in any order, through its public interface and the events a
// user's mouse, keys and wheel send it, and a screen reader's requests: none may crash, read out
// of bounds or take undefined steps (ASan, UBSan).

#include "accessibility/accessiblecontrols.h"
#include "fuzzinput.h"
#include "resultview/resultview.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <memory>
#include <stdexcept>

namespace {

// Stays null until LLVMFuzzerInitialize() fills it. It is never deleted, because a widget needs a
// living application and each input builds a new view.
QApplication *application = nullptr;

// Sends straight to the viewport, where a scroll area takes its mouse events, so `at` is in
// viewport coordinates and may lie outside the area. The call returns once the view has handled
// the event.
void mouse(ResultView &view, QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers)
{
    QWidget *area = view.viewport();
    // A release reports no button held, as the button is up by then. Presses, double-clicks and
    // moves report the left one down, so a move is a drag even when no press came before it.
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, at, area->mapToGlobal(at), Qt::LeftButton, buttons, modifiers);
    QCoreApplication::sendEvent(area, &event);
}

// One byte picks both the key and the modifiers: 37 gives 37 % 14 = 9, Key_A, and 37 / 14 = 2,
// Control, hence Ctrl+A.
void key(ResultView &view, unsigned choice)
{
    static const Qt::Key keys[] = {Qt::Key_Left,  Qt::Key_Right, Qt::Key_Up,     Qt::Key_Down,
                                   Qt::Key_Home,  Qt::Key_End,   Qt::Key_PageUp, Qt::Key_PageDown,
                                   Qt::Key_Space, Qt::Key_A,     Qt::Key_C,      Qt::Key_Plus,
                                   Qt::Key_Minus, Qt::Key_Menu};
    static const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier, Qt::ShiftModifier,
                                                      Qt::ControlModifier,
                                                      Qt::ShiftModifier | Qt::ControlModifier};
    // 14 is the length of `keys` and 4 that of `modifiers`; a change to either table must change
    // its number here too.
    QKeyEvent event(QEvent::KeyPress, keys[choice % 14], modifiers[(choice / 14) % 4]);
    QCoreApplication::sendEvent(&view, &event);
}

void read(ResultView &view, FuzzInput &in)
{
    // Qt's accessibility cache owns the interface, so nothing is deleted here.
    QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(&view)->textInterface();
    const int count = text->characterCount();
    // Runs from -1 to count + 1, one step past each end: for 10 characters, -1 to 11. number()
    // reads two bytes, so in a very long text no offset above 65534 is tried.
    const int offset = int(in.number(unsigned(count) + 3)) - 1;
    // The six boundary types are numbered 0 to 5, so the remainder is a valid one.
    const auto boundary = QAccessible::TextBoundaryType(in.byte() % 6);
    int start = 0;
    int end = 0;
    switch (in.byte() % 5) {
    case 0:
        text->textAtOffset(offset, boundary, &start, &end);
        break;
    case 1:
        text->textBeforeOffset(offset, boundary, &start, &end);
        break;
    case 2:
        text->textAfterOffset(offset, boundary, &start, &end);
        break;
    case 3:
        text->characterRect(offset);
        // The two ends are drawn independently, so the end may come before the start or equal it.
        text->setSelection(0, offset, int(in.number(unsigned(count) + 3)) - 1);
        break;
    default:
        text->text(offset, int(in.number(unsigned(count) + 3)));
    }
}

} // namespace

// libFuzzer calls this once, before the first input.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Must precede the QApplication, whose constructor loads the platform plugin; without it the
    // run would need a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv, so they must live as long as it does;
    // libFuzzer's own do.
    application = new QApplication(*argc, *argv);
    installAccessibleControls();
    return 0;
}

// Builds a fresh view for each input, so lines, cursor and selection do not carry over and a
// failing input can be replayed alone.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput in(data, size);
    ResultView view;
    view.setCapacity(5000, 4 << 20);
    view.resize(433, 209);
    view.show();
    while (in.more()) {
        // Drawn at every step, even for operations that ignore it. x runs from -100 to 599 and y
        // from -100 to 399, which passes all four edges of the initial 433 by 209 view.
        const QPoint at(int(in.number(700)) - 100, int(in.number(500)) - 100);
        const auto modifiers = in.byte() % 4 == 0 ? Qt::ShiftModifier : Qt::NoModifier;
        try {
            // Cases 0 to 18 are listed, so `default` is 19 alone. Appending a line and pressing a
            // key hold two numbers each and come up twice as often.
            switch (in.byte() % 20) {
            case 0:
            case 1:
                view.appendLine(in.line());
                break;
            case 2: {
                std::string block;
                // Zero rounds leave an empty block. A line from the input can contain '\n' itself,
                // so the block may hold more lines than `n` counted.
                for (unsigned n = in.byte() % 40; n > 0; --n)
                    block += in.line() + '\n';
                view.appendLineBlock(block);
                break;
            }
            case 3:
                view.showAppended();
                break;
            case 4:
                view.clearLines();
                break;
            case 5:
                // The first number runs from -5 to 294 and the second from -5 to 8994, so negative
                // positions and ones past the text both occur.
                view.setCursorPosition(
                    {qsizetype(in.number(300)) - 5, qsizetype(in.number(9000)) - 5}, in.byte() % 2);
                break;
            case 6:
                view.selectAll();
                view.copy();
                break;
            case 7:
                // Steps of a half from -1.5 to 1.5, zero included: byte 1 gives (1 - 3) / 2 = -1.
                view.zoomIn(float(int(in.byte() % 7) - 3) / 2);
                break;
            case 8:
                view.resize(20 + int(in.number(800)), 20 + int(in.number(600)));
                break;
            case 9:
            case 10:
                key(view, in.byte());
                break;
            case 11:
                mouse(view, QEvent::MouseButtonPress, at, modifiers);
                break;
            case 12:
                mouse(view, QEvent::MouseMove, at, modifiers);
                break;
            // Nothing pairs this with a press, so a release may come first or twice in a row.
            case 13:
                mouse(view, QEvent::MouseButtonRelease, at, modifiers);
                break;
            case 14:
                // As the platform gives one: press, release, press, double-click.
                mouse(view, QEvent::MouseButtonPress, at, modifiers);
                mouse(view, QEvent::MouseButtonRelease, at, modifiers);
                mouse(view, QEvent::MouseButtonPress, at, modifiers);
                mouse(view, QEvent::MouseButtonDblClick, at, modifiers);
                break;
            case 15: {
                // From -120 to 120 in steps of 30. A usual wheel notch is 120, so the smaller
                // values act as a fine-grained wheel; byte 5 gives 30.
                const QPoint angle(0, int(in.byte() % 9 - 4) * 30);
                QWheelEvent wheel(
                    at, view.viewport()->mapToGlobal(at), QPoint(), angle, Qt::NoButton,
                    in.byte() % 3 == 0 ? Qt::ControlModifier : modifiers, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(view.viewport(), &wheel);
                break;
            }
            case 16:
                // Each answer feeds the next question and the results are dropped: only the
                // sanitizers judge them.
                view.characterRect(view.positionAt(at));
                view.positionOfOffset(view.offsetOf(view.cursorPosition()));
                view.selectedText();
                view.cursorRect();
                break;
            case 17:
                // Lets posted events and due timers run, for at most 19 ms, so that delayed work
                // falls between other operations.
                QCoreApplication::processEvents(QEventLoop::AllEvents, int(in.byte() % 20));
                break;
            case 18:
                // Switches the charset while lines may already be held, so that text appended
                // earlier is shown under a new one.
                view.setDisplayCharset(in.byte() % 2 ? "KOI8-R" : "Windows-1251");
                break;
            default:
                read(view, in);
            }
        } catch (const std::length_error &) {
            // The view is full: it keeps what it holds.
        }
    }
    return 0;
}
