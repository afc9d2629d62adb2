#pragma once

#include "lookup/lookupruns.h"

#include <algorithm>
#include <string>
#include <vector>

// The windows as a run shows what it does: every effect recorded in order. Pauses are only
// recorded, so a scan over many servers takes no time.
class RecordingWindows : public lookup::RunSink {
public:
    std::vector<std::string> lines;        // the result view
    std::vector<std::string> lineCharsets; // the reply charset each line was appended under
    std::string replyCharset;
    std::vector<std::string> events; // every call that changes something, lines included
    bool enabled = true;
    bool errorShown = false;
    int progressMin = -1;
    int progressMax = -1;
    int progressPosition = -1;
    int highestPosition = -1;

    void setMainWindowEnabled(bool on) override
    {
        record(on ? "enable" : "disable");
        enabled = on;
    }
    void clearResult() override
    {
        record("clear");
        lines.clear();
        lineCharsets.clear();
    }
    void appendLine(std::string_view line) override
    {
        record("line " + std::string(line));
        lines.emplace_back(line);
        lineCharsets.push_back(replyCharset);
    }
    // Not an event: it changes nothing until a line is appended.
    void setReplyCharset(std::string_view charset) override { replyCharset = charset; }
    void setProgressMin(int value) override { progressMin = recorded("min", value); }
    void setProgressMax(int value) override { progressMax = recorded("max", value); }
    void setProgressPosition(int value) override
    {
        progressPosition = recorded("position", value);
        highestPosition = std::max(highestPosition, value);
    }
    void showErrorWindow() override
    {
        record("error");
        errorShown = true;
    }
    void pause(std::chrono::milliseconds duration) override
    {
        recorded("pause", static_cast<int>(duration.count()));
    }

private:
    void record(std::string event) { events.push_back(std::move(event)); }
    int recorded(const char *event, int value)
    {
        record(event + (" " + std::to_string(value)));
        return value;
    }
};
