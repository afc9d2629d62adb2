#include "lookup/lookupruns.h"

#include "lookup/displaycharset.h"
#include "lookup/linecutter.h"

#include <string>

namespace lookup {
namespace {

constexpr std::chrono::milliseconds PauseBetweenServers{200};

void beginRun(RunSink &sink)
{
    sink.setMainWindowEnabled(false);
    sink.clearResult();
}

void singleRun(const LookupRequest &request, RunSink &sink, Asker &asker)
{
    beginRun(sink);
    sink.setReplyCharset(displayCharset(request.server));
    sink.appendReplyLines(asker.ask(request.server, request.address));
    sink.setMainWindowEnabled(true);
}

void askServer(const LookupRequest &request, RunSink &sink, Asker &asker, int index)
{
    const int count = static_cast<int>(request.servers.size());
    const std::string &server = request.servers[static_cast<std::size_t>(index)];
    sink.setProgressMax(count);
    sink.setProgressPosition(index);
    sink.setReplyCharset(displayCharset(server));
    sink.appendLine(server + "   " + std::to_string(index));
    sink.appendLine("");
    const std::string reply = asker.ask(server, request.address);
    sink.appendLine(firstReplyLine(reply));
    sink.pause(PauseBetweenServers);
    sink.setProgressPosition(0);
    sink.appendLine("");
}

void scanAllRun(const LookupRequest &request, RunSink &sink, Asker &asker)
{
    beginRun(sink);
    sink.setProgressMin(0);
    for (int index = 0; index < static_cast<int>(request.servers.size()); ++index)
        askServer(request, sink, asker, index);
    sink.setMainWindowEnabled(true);
}

// Enabling the main window at the end is the caller's step: it happens in scan-all mode too.
void listRun(const LookupRequest &request, RunSink &sink, Asker &asker)
{
    beginRun(sink);
    sink.setReplyCharset(displayCharset(request.server));
    for (const std::string &address : request.addresses) {
        sink.appendLine(address);
        const std::string reply = asker.ask(request.server, address);
        forEachReplyLine(reply, [&](std::string_view line) {
            sink.appendLine(line);
            sink.appendLine("");
        });
    }
}

// Any failure ends the run where it is and leaves the main window disabled; only the error window
// tells.
template <typename Steps> void runGuarded(RunSink &sink, Steps steps)
{
    try {
        steps();
    } catch (...) {
        sink.showErrorWindow();
    }
}

} // namespace

void RunSink::appendReplyLines(std::string reply)
{
    forEachReplyLine(reply, [&](std::string_view line) { appendLine(line); });
}

// The request holds the mode as it was at the click, so the single run and the scan-all run are
// one choice.
void lookUp(const LookupRequest &request, RunSink &sink, Asker &asker)
{
    runGuarded(sink, [&] {
        if (request.scanAll)
            scanAllRun(request, sink, asker);
        else
            singleRun(request, sink, asker);
    });
}

void lookUpList(const LookupRequest &request, RunSink &sink, Asker &asker)
{
    runGuarded(sink, [&] {
        if (!request.scanAll)
            listRun(request, sink, asker);
        sink.setMainWindowEnabled(true);
    });
}

} // namespace lookup
