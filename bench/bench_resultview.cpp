// How fast a large reply gets from the loopback server into the result view, beside the bare
// QPlainTextEdit::setPlainText of the same text.
#include "app/application.h"
#include "app/mainwindow.h"
#include "controls/xplineedit.h"
#include "tests/support/fakewhoisserver.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>

namespace {

std::string replyOfLines(int lines)
{
    std::string reply;
    for (int i = 0; i < lines; ++i)
        reply += "domain:        EXAMPLE" + std::to_string(i) + ".RU\r\n";
    return reply;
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

void BM_SingleRun(benchmark::State &state)
{
    testsupport::FakeWhoisServer server(
        testsupport::replyThenClose(replyOfLines(int(state.range(0)))));
    MainWindow mainWindow;
    auto *servers = mainWindow.findChild<QComboBox *>("serverBox");
    servers->clear();
    servers->addItem("127.0.0.1");
    mainWindow.whoisClient.port = server.port();
    mainWindow.findChild<XpLineEdit *>("addressField")->setText("example.ru");
    for (auto _ : state)
        mainWindow.onLookUpClicked();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_SetPlainText)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SingleRun)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
