#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace lookup {

class WhoisClient;

// What the lookup runs need of the windows; the main window implements it on its real controls.
// Every text is 8-bit bytes, handed through unchanged.
class RunWindows {
public:
    virtual ~RunWindows() = default;

    virtual bool scanAllMode() const = 0;
    virtual std::string selectedServer() const = 0;
    virtual int serverCount() const = 0;
    virtual std::string server(int index) const = 0;
    virtual std::string addressText() const = 0;
    virtual int addressCount() const = 0;
    virtual std::string address(int index) const = 0;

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
void lookUp(RunWindows &windows, WhoisClient &whois);
// The list-lookup button: the list run unless scan-all mode is on; enables the main window.
void lookUpList(RunWindows &windows, WhoisClient &whois);

} // namespace lookup
