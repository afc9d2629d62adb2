/*
 * Runs whois lookups for the windows and shows each reply once it has been read whole. The two
 * entry points at the end pick a run by the scan-all mode and start it through runGuarded(). A run
 * disables the main window and clears the old result, then sends its queries one after another
 * through the one WhoisClient. The reply charset is set before the lines it applies to, and a
 * failed query skips all that would follow it.
 */
#include "lookup/lookupruns.h"

#include "lookup/displaycharset.h"
#include "lookup/linecutter.h"
#include "lookup/whoisclient.h"

#include <string>
#include <utility>

namespace lookup {
namespace {

constexpr std::chrono::milliseconds pauseBetweenServers{200};

// The host stays set in the client after the call, so every query has to name its server here.
std::string ask(WhoisClient &whois, std::string host, const std::string &query)
{
    whois.host = std::move(host);
    return whois.ask(query);
}

void beginRun(RunWindows &windows)
{
    windows.setMainWindowEnabled(false);
    windows.clearResult();
}

void singleRun(RunWindows &windows, WhoisClient &whois)
{
    beginRun(windows);
    windows.setReplyCharset(displayCharset(windows.selectedServer()));
    windows.appendReplyLines(ask(whois, windows.selectedServer(), windows.addressText()));
    windows.setMainWindowEnabled(true);
}

void askServer(RunWindows &windows, WhoisClient &whois, int index, int count)
{
    windows.setProgressMax(count);
    windows.setProgressPosition(index);
    std::string server = windows.server(index);
    windows.setReplyCharset(displayCharset(server));
    // Appended before the query, so when ask() throws, the last heading names the server that
    // failed. With three servers the indexes run 0 to 2, so the position never reaches the maximum
    // of 3.
    windows.appendLine(server + "   " + std::to_string(index));
    windows.appendLine("");
    const std::string reply = ask(whois, std::move(server), windows.addressText());
    windows.appendLine(firstReplyLine(reply));
    // Comes before the position drops to 0, so the progress stays at this server's index during
    // the pause.
    windows.pause(pauseBetweenServers);
    windows.setProgressPosition(0);
    windows.appendLine("");
}

void scanAllRun(RunWindows &windows, WhoisClient &whois)
{
    beginRun(windows);
    const int count = windows.serverCount();
    windows.setProgressMin(0);
    for (int index = 0; index < count; ++index)
        askServer(windows, whois, index, count);
    windows.setMainWindowEnabled(true);
}

// Enabling the main window at the end is the caller's step: it happens in scan-all mode too.
void listRun(RunWindows &windows, WhoisClient &whois)
{
    beginRun(windows);
    windows.setReplyCharset(displayCharset(windows.selectedServer()));
    const int count = windows.addressCount();
    for (int index = 0; index < count; ++index) {
        const std::string address = windows.address(index);
        windows.appendLine(address);
        const std::string reply = ask(whois, windows.selectedServer(), address);
        forEachReplyLine(reply, [&](std::string_view line) {
            windows.appendLine(line);
            // A reply of three lines thus adds seven lines: the address, then each reply line with
            // an empty one after it.
            windows.appendLine("");
        });
    }
}

// Any failure ends the run where it is and leaves the main window disabled; only the error window
// tells.
template <typename Steps> void runGuarded(RunWindows &windows, Steps steps)
{
    try {
        steps();
    } catch (...) {
        windows.showErrorWindow();
    }
}

} // namespace

void RunWindows::appendReplyLines(std::string reply)
{
    forEachReplyLine(reply, [&](std::string_view line) { appendLine(line); });
}

void lookUp(RunWindows &windows, WhoisClient &whois)
{
    runGuarded(windows, [&] {
        if (!windows.scanAllMode())
            singleRun(windows, whois);
        if (windows.scanAllMode())
            scanAllRun(windows, whois);
    });
}

void lookUpList(RunWindows &windows, WhoisClient &whois)
{
    runGuarded(windows, [&] {
        if (!windows.scanAllMode())
            listRun(windows, whois);
        // Stands inside the guarded steps, so an exception from listRun() skips it.
        windows.setMainWindowEnabled(true);
    });
}

} // namespace lookup
