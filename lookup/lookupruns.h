#pragma once

#include "lookup/asker.h"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace lookup {

// What a lookup button hands its run: the form as it stood at the click. Every text is 8-bit
// bytes, handed through unchanged.
struct LookupRequest {
    bool scanAll = false;               // scan-all mode
    std::string server;                 // the selected server: the single and the list run's
    std::vector<std::string> servers;   // the server list, in its order: the scan-all run's
    std::string address;                // the address text: the single and the scan-all run's
    std::vector<std::string> addresses; // the address list, in its order: the list run's
};

// Where a run shows what it does; the main window implements it on its real controls.
class RunSink {
public:
    virtual ~RunSink() = default;

    virtual void setMainWindowEnabled(bool enabled) = 0;
    virtual void clearResult() = 0;
    virtual void appendLine(std::string_view line) = 0;
    // Lines appended from now on show in this charset (an IANA name) where they are not valid
    // UTF-8; their bytes stay as they are.
    virtual void setReplyCharset(std::string_view charset) = 0;
    // Appends every reply line of `reply`, as appendLine() would one by one. It takes the bytes,
    // so that a large reply can reach the view without being copied line by line.
    virtual void appendReplyLines(std::string reply);
    virtual void setProgressMin(int value) = 0;
    virtual void setProgressMax(int value) = 0;
    virtual void setProgressPosition(int value) = 0;
    virtual void showErrorWindow() = 0;
    virtual void pause(std::chrono::milliseconds duration) = 0;
};

// The single-lookup button: the single run, or the scan-all run in scan-all mode.
void lookUp(const LookupRequest &request, RunSink &sink, Asker &asker);
// The list-lookup button: the list run unless scan-all mode is on; enables the main window.
void lookUpList(const LookupRequest &request, RunSink &sink, Asker &asker);

} // namespace lookup
