// A large reply from the loopback server into the shown result view, each figure beside its anchor
// in the same run:
// - BM_SingleRun, from the click to the shown view, beside BM_BareSocketAndCut: a bare recv loop
//   reading the same reply and a bare memchr pass cutting it into lines;
// - BM_ShownReplyMemory: what a shown reply costs per reply byte, the result view's and a bare
//   QPlainTextEdit's given the same text (BM_SetPlainText is the latter's time);
// - BM_MemoryAfterNewRun: how far above its idle size a window stays after a large reply and then
//   a small one, the main window's and a bare QPlainTextEdit's;
// - how fast the view answers the keys, the wheel and the mouse with a 1,000,000-line reply in
//   it, beside a QPlainTextEdit holding the same text; and a reply of one line without a break
//   beside one of short lines;
// - BM_CountRows: the work left, once a reply shows, for the idle steps that count its rows for
//   the scroll bar;
// - BM_ReaderLineRequest: a screen reader's request for the current line in the middle of a line
//   of a megabyte, beside the same request of a QPlainTextEdit holding the same line.
#include "accessibility/accessiblecontrols.h"
#include "app/application.h"
#include "app/mainwindow.h"
#include "bench/bareclient.h"
#include "resultview/resultview.h"
#include "resultview/rowcount.h"
#include "tests/support/fakewhoisserver.h"
#include "tests/support/nordap.h"
#include "widgets/xplineedit.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QWheelEvent>
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int SmallReply = 100;

std::string replyOfLines(int lines)
{
    std::string reply;
    for (int i = 0; i < lines; ++i)
        reply += "domain:        EXAMPLE" + std::to_string(i) + ".RU\r\n";
    return reply;
}

// Resident memory of the whole process, in bytes.
double residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE));
}

// The same, once what earlier measurements left in the heap has gone back to the system: the
// size a figure starts from.
double settledResidentBytes()
{
    malloc_trim(0);
    return residentBytes();
}

constexpr double MB = 1024.0 * 1024.0;

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// The main window, shown, asking a loopback server that answers every query with `reply`.
class ShownLookup {
public:
    explicit ShownLookup(std::string reply) : server_(testsupport::replyThenClose(std::move(reply)))
    {
        auto *servers = window_.findChild<QComboBox *>("serverBox");
        servers->clear();
        servers->addItem("127.0.0.1");
        window_.findChild<XpLineEdit *>("addressField")->setText("example.ru");
        window_.show();
        QCoreApplication::processEvents();
    }

    // A click on the single-lookup button, until the window has painted what it shows: the
    // result view's lines are laid out only when they are painted. Returns whether they were.
    bool lookUp(const testsupport::FakeWhoisServer &server)
    {
        const int before = painted_.paints;
        whois_.port = server.port();
        window_.onLookUpClicked();
        QCoreApplication::processEvents();
        return painted_.paints > before;
    }
    bool lookUp() { return lookUp(server_); }

private:
    testsupport::FakeWhoisServer server_;
    lookup::WhoisClient whois_;
    testsupport::NoRdap rdap_;
    SaveDialog saveDialog_;
    MainWindow window_{whois_, rdap_, saveDialog_};
    PaintCounter painted_{window_.findChild<ResultView *>("resultView")->viewport()};
};

// A bare QPlainTextEdit of the result view's size, shown.
std::unique_ptr<QPlainTextEdit> shownPlainTextEdit()
{
    auto view = std::make_unique<QPlainTextEdit>();
    view->resize(433, 209);
    view->show();
    QCoreApplication::processEvents();
    return view;
}

void setText(QPlainTextEdit &view, const std::string &reply)
{
    view.setPlainText(QString::fromLatin1(reply));
    QCoreApplication::processEvents();
}

// The reply lands in memory the loop keeps from one exchange to the next, as it would in a warm
// heap: the anchor pays for reading and cutting, not for the allocator's choices.
void BM_BareSocketAndCut(benchmark::State &state)
{
    const testsupport::FakeWhoisServer server(
        testsupport::replyThenClose(replyOfLines(int(state.range(0)))));
    std::string reply;
    for (auto _ : state) {
        bench::bareExchange(server.port(), "example.ru", reply);
        std::size_t lines = 0;
        const char *end = reply.data() + reply.size();
        for (const char *at = reply.data(); at < end; ++lines) {
            const void *lf = std::memchr(at, '\n', std::size_t(end - at));
            benchmark::DoNotOptimize(at);
            at = lf ? static_cast<const char *>(lf) + 1 : end;
        }
        if (lines != std::size_t(state.range(0)))
            state.SkipWithError("wrong line count");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SingleRun(benchmark::State &state)
{
    ShownLookup lookup(replyOfLines(int(state.range(0))));
    for (auto _ : state) {
        if (!lookup.lookUp())
            state.SkipWithError("the result view was not painted");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SetPlainText(benchmark::State &state)
{
    const QString text = QString::fromStdString(replyOfLines(int(state.range(0))));
    for (auto _ : state) {
        QPlainTextEdit view;
        view.resize(433, 209);
        view.setPlainText(text);
        benchmark::DoNotOptimize(view.document());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Memory per reply byte of a shown reply: the result view's, then a bare QPlainTextEdit's.
void BM_ShownReplyMemory(benchmark::State &state)
{
    const std::string reply = replyOfLines(int(state.range(0)));
    const auto replyBytes = double(reply.size());
    for (auto _ : state) {
        {
            ShownLookup lookup(reply);
            const double before = settledResidentBytes();
            lookup.lookUp();
            state.counters["view_per_byte"] = (residentBytes() - before) / replyBytes;
        }
        auto view = shownPlainTextEdit();
        const double before = settledResidentBytes();
        setText(*view, reply);
        state.counters["plaintextedit_per_byte"] = (residentBytes() - before) / replyBytes;
    }
}

// How many MB above its idle size a window stays after a large reply and then a small one.
void BM_MemoryAfterNewRun(benchmark::State &state)
{
    const std::string large = replyOfLines(int(state.range(0)));
    const std::string small = replyOfLines(SmallReply);
    const testsupport::FakeWhoisServer largeServer(testsupport::replyThenClose(large));
    for (auto _ : state) {
        {
            ShownLookup lookup(small);
            const double idle = settledResidentBytes();
            lookup.lookUp(largeServer);
            lookup.lookUp();
            state.counters["view_above_idle_MB"] = (residentBytes() - idle) / MB;
        }
        auto view = shownPlainTextEdit();
        const double idle = settledResidentBytes();
        setText(*view, large);
        setText(*view, small);
        state.counters["plaintextedit_above_idle_MB"] = (residentBytes() - idle) / MB;
    }
}

// Navigation: the same lines in both views, the views at the result view's size in the window.

constexpr int NavigationLines = 1'000'000;

std::vector<std::string> navigationLineList()
{
    std::vector<std::string> lines;
    lines.reserve(NavigationLines);
    for (int i = 0; i < NavigationLines; ++i)
        lines.push_back("domain:        EXAMPLE" + std::to_string(i) + ".RU");
    return lines;
}

void showForNavigation(QAbstractScrollArea &view)
{
    view.resize(433, 209);
    view.show();
    QCoreApplication::processEvents();
}

QAbstractScrollArea &filledResultView()
{
    static ResultView *view = [] {
        auto *v = new ResultView;
        showForNavigation(*v);
        v->clearLines();
        v->appendLines(navigationLineList());
        return v;
    }();
    return *view;
}

QAbstractScrollArea &filledPlainTextEdit()
{
    static QPlainTextEdit *view = [] {
        auto *v = new QPlainTextEdit;
        v->setReadOnly(true);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        showForNavigation(*v);
        QStringList text;
        for (const std::string &line : navigationLineList())
            text << QString::fromStdString(line);
        v->setPlainText(text.join(QLatin1Char('\n')));
        return v;
    }();
    return *view;
}

void key(QAbstractScrollArea &view, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(&view, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(&view, &release);
}

void mouse(QAbstractScrollArea &view, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QWidget *area = view.viewport();
    QMouseEvent event(type, at, area->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &event);
}

void wheel(QAbstractScrollArea &view, int degrees, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *area = view.viewport();
    const QPoint at = area->rect().center();
    QWheelEvent event(at, area->mapToGlobal(at), QPoint(), QPoint(0, degrees * 8), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(area, &event);
}

void moveCursorToLine(QAbstractScrollArea &area, int line)
{
    if (auto *view = qobject_cast<ResultView *>(&area)) {
        view->setCursorPosition({line, 0});
        return;
    }
    auto &view = static_cast<QPlainTextEdit &>(area);
    qsizetype position = 0;
    for (int i = 0; i < line; ++i)
        position += qsizetype(("domain:        EXAMPLE" + std::to_string(i) + ".RU").size()) + 1;
    QTextCursor cursor = view.textCursor();
    cursor.setPosition(int(position));
    view.setTextCursor(cursor);
}

// One gesture: where the cursor starts, then the input, each step followed by a frame.
struct Gesture {
    const char *name;
    int startLine;
    std::vector<std::function<void(QAbstractScrollArea &)>> steps;
};

std::vector<Gesture> gestures()
{
    const int middle = NavigationLines / 2;
    const QPoint topLeft(4, 4);
    const QPoint bottomRight(400, 180);
    return {
        {"Frame", middle, {[](auto &) {}}}, // a frame drawn, nothing else
        {"Ctrl+End,Ctrl+Home",
         0,
         {[](auto &v) { key(v, Qt::Key_End, Qt::ControlModifier); },
          [](auto &v) { key(v, Qt::Key_Home, Qt::ControlModifier); }}},
        {"PageDown,PageUp",
         middle,
         {[](auto &v) { key(v, Qt::Key_PageDown); }, [](auto &v) { key(v, Qt::Key_PageUp); }}},
        {"Down,Up",
         middle,
         {[](auto &v) { key(v, Qt::Key_Down); }, [](auto &v) { key(v, Qt::Key_Up); }}},
        {"End,Home",
         middle,
         {[](auto &v) { key(v, Qt::Key_End); }, [](auto &v) { key(v, Qt::Key_Home); }}},
        {"WheelDown,WheelUp",
         middle,
         {[](auto &v) { wheel(v, -15); }, [](auto &v) { wheel(v, 15); }}},
        {"Shift+Ctrl+End,Ctrl+Home",
         0,
         {[](auto &v) { key(v, Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier); },
          [](auto &v) { key(v, Qt::Key_Home, Qt::ControlModifier); }}},
        {"Shift+PageDown,Up",
         middle,
         {[](auto &v) { key(v, Qt::Key_PageDown, Qt::ShiftModifier); },
          [](auto &v) { key(v, Qt::Key_Up); }}},
        {"Space,Shift+Space",
         middle,
         {[](auto &v) { key(v, Qt::Key_Space); },
          [](auto &v) { key(v, Qt::Key_Space, Qt::ShiftModifier); }}},
        {"Ctrl+Down,Ctrl+Up",
         middle,
         {[](auto &v) { key(v, Qt::Key_Down, Qt::ControlModifier); },
          [](auto &v) { key(v, Qt::Key_Up, Qt::ControlModifier); }}},
        {"Shift+WheelDown,Shift+WheelUp",
         middle,
         {[](auto &v) { wheel(v, -15, Qt::ShiftModifier); },
          [](auto &v) { wheel(v, 15, Qt::ShiftModifier); }}},
        {"Ctrl+WheelUp,Ctrl+WheelDown",
         middle,
         {[](auto &v) { wheel(v, 15, Qt::ControlModifier); },
          [](auto &v) { wheel(v, -15, Qt::ControlModifier); }}},
        // A click first: a press in the selection of the last iteration would start dragging it.
        {"Click,DoubleClick,DragByWords",
         middle,
         {[=](auto &v) { mouse(v, QEvent::MouseButtonPress, topLeft, Qt::LeftButton); },
          [=](auto &v) { mouse(v, QEvent::MouseButtonRelease, topLeft, Qt::NoButton); },
          [=](auto &v) { mouse(v, QEvent::MouseButtonPress, topLeft, Qt::LeftButton); },
          [=](auto &v) { mouse(v, QEvent::MouseButtonDblClick, topLeft, Qt::LeftButton); },
          [=](auto &v) { mouse(v, QEvent::MouseMove, bottomRight, Qt::LeftButton); },
          [=](auto &v) { mouse(v, QEvent::MouseButtonRelease, bottomRight, Qt::NoButton); }}},
        {"Click,TripleClick,DragByLines",
         middle,
         {[=](auto &v) { mouse(v, QEvent::MouseButtonPress, topLeft, Qt::LeftButton); },
          [=](auto &v) { mouse(v, QEvent::MouseButtonRelease, topLeft, Qt::NoButton); },
          [=](auto &v) { mouse(v, QEvent::MouseButtonPress, topLeft, Qt::LeftButton); },
          [=](auto &v) { mouse(v, QEvent::MouseButtonDblClick, topLeft, Qt::LeftButton); },
          [=](auto &v) { mouse(v, QEvent::MouseButtonRelease, topLeft, Qt::NoButton); },
          [=](auto &v) { mouse(v, QEvent::MouseButtonPress, topLeft, Qt::LeftButton); },
          [=](auto &v) { mouse(v, QEvent::MouseMove, bottomRight, Qt::LeftButton); },
          [=](auto &v) { mouse(v, QEvent::MouseButtonRelease, bottomRight, Qt::NoButton); }}},
        // A click first: a press in the selection of the last iteration would start dragging it.
        {"Click,MouseDragSelection,Ctrl+C",
         middle,
         {[=](auto &v) { mouse(v, QEvent::MouseButtonPress, topLeft, Qt::LeftButton); },
          [=](auto &v) { mouse(v, QEvent::MouseButtonRelease, topLeft, Qt::NoButton); },
          [=](auto &v) { mouse(v, QEvent::MouseButtonPress, topLeft, Qt::LeftButton); },
          [=](auto &v) { mouse(v, QEvent::MouseMove, bottomRight, Qt::LeftButton); },
          [=](auto &v) { mouse(v, QEvent::MouseButtonRelease, bottomRight, Qt::NoButton); },
          [](auto &v) { key(v, Qt::Key_C, Qt::ControlModifier); }}},
        {"Ctrl+A", middle, {[](auto &v) { key(v, Qt::Key_A, Qt::ControlModifier); }}},
        {"Ctrl+A,Ctrl+C",
         middle,
         {[](auto &v) { key(v, Qt::Key_A, Qt::ControlModifier); },
          [](auto &v) { key(v, Qt::Key_C, Qt::ControlModifier); }}},
        // What the view does when another program pastes the copied million lines.
        {"Ctrl+A,Ctrl+C,Paste",
         middle,
         {[](auto &v) { key(v, Qt::Key_A, Qt::ControlModifier); },
          [](auto &v) { key(v, Qt::Key_C, Qt::ControlModifier); },
          [](auto &) { benchmark::DoNotOptimize(QGuiApplication::clipboard()->text()); }}},
    };
}

// The time per iteration covers every step of the gesture and the frame drawn after each.
void BM_Navigate(benchmark::State &state, QAbstractScrollArea &(*filled)(), const Gesture &gesture)
{
    QAbstractScrollArea &view = filled();
    moveCursorToLine(view, gesture.startLine);
    view.viewport()->repaint();
    for (auto _ : state) {
        for (const auto &step : gesture.steps) {
            step(view);
            QCoreApplication::processEvents();
            view.viewport()->repaint();
        }
    }
    QGuiApplication::clipboard()->clear();
    state.SetItemsProcessed(state.iterations() * qsizetype(gesture.steps.size()));
}

void registerNavigation()
{
    static const std::vector<Gesture> all = gestures();
    for (const Gesture &gesture : all) {
        const std::string name = std::string("BM_Navigate/") + gesture.name;
        benchmark::RegisterBenchmark((name + "/ResultView").c_str(), BM_Navigate, filledResultView,
                                     gesture)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "/QPlainTextEdit").c_str(), BM_Navigate,
                                     filledPlainTextEdit, gesture)
            ->Unit(benchmark::kMillisecond);
    }
}

// A reply of the given size shown in the view, up to its first picture: as one line without any
// break (a hostile server's), or, the anchor, as lines of 60 characters.
void showReply(benchmark::State &state, std::size_t lineLength)
{
    const auto size = std::size_t(state.range(0));
    for (auto _ : state) {
        ResultView view;
        view.resize(433, 209);
        view.clearLines();
        for (std::size_t at = 0; at < size; at += lineLength)
            view.appendLine(std::string(std::min(lineLength, size - at), 'A'));
        view.showAppended();
        benchmark::DoNotOptimize(view.grab());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * state.range(0));
}

void BM_ShowOneLongLine(benchmark::State &state)
{
    showReply(state, std::size_t(state.range(0)));
}

void BM_ShowShortLines(benchmark::State &state)
{
    showReply(state, 60);
}

// Every block of the reply's lines looked into, as the idle steps do after it shows.
void BM_CountRows(benchmark::State &state)
{
    LineStore lines;
    std::string reply = replyOfLines(int(state.range(0)));
    lines.appendBlock(reply, ResultView::DefaultMaxLines, ResultView::DefaultMaxBytes);
    for (auto _ : state) {
        RowCount rows;
        rows.reset(&lines, lines.count(), 60);
        while (rows.countMore(512))
            ;
        benchmark::DoNotOptimize(rows.total());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A line of a megabyte, of words that wrap.
std::string megabyteLine()
{
    std::string line;
    for (int i = 0; line.size() < 1'000'000; ++i)
        line += "word" + std::to_string(i) + ' ';
    line.resize(1'000'000);
    return line;
}

void readerLineRequest(benchmark::State &state, QAbstractScrollArea &view)
{
    view.resize(433, 209);
    view.show();
    QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(&view)->textInterface();
    int start = 0;
    int end = 0;
    text->textAtOffset(500'000, QAccessible::LineBoundary, &start, &end); // laid out once
    for (auto _ : state)
        benchmark::DoNotOptimize(
            text->textAtOffset(500'000, QAccessible::LineBoundary, &start, &end));
    state.counters["characters"] = end - start;
}

void BM_ReaderLineRequest(benchmark::State &state)
{
    installAccessibleControls();
    ResultView view;
    view.clearLines();
    view.appendLines({megabyteLine()});
    readerLineRequest(state, view);
}

void BM_ReaderLineRequestQPlainTextEdit(benchmark::State &state)
{
    QPlainTextEdit edit;
    edit.setReadOnly(true);
    edit.setPlainText(QString::fromStdString(megabyteLine()));
    readerLineRequest(state, edit);
}

} // namespace

// The memory figures first, before the timed runs have churned the heap.
BENCHMARK(BM_ShownReplyMemory)->Arg(100'000)->Arg(1'000'000)->Iterations(1);
BENCHMARK(BM_MemoryAfterNewRun)->Arg(1'000'000)->Iterations(1);
BENCHMARK(BM_BareSocketAndCut)
    ->Arg(SmallReply)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SingleRun)
    ->Arg(SmallReply)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ShowOneLongLine)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowShortLines)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountRows)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetPlainText)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderLineRequest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReaderLineRequestQPlainTextEdit)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application application(argc, argv);
    registerNavigation();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
