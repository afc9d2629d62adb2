#pragma once

#include "lookup/lookupruns.h"

#include <string>

class ProgramWindow;
class ServerErrorWindow;
namespace Ui {
class MainWindow;
}

// Where the lookup runs show what they do: the main window's real controls and the error window.
// Replies come as bytes; a single run's reply goes to the result view whole, as the bytes it was
// read into. Appended lines go into the result view at once but show in one step at flush(): the
// run holds the thread, so nobody could see them earlier, and one large step is many times faster
// than a line at a time.
class LookupWindows : public lookup::RunSink {
public:
    LookupWindows(Ui::MainWindow &ui, ProgramWindow &mainWindow, ServerErrorWindow &errorWindow);

    void setMainWindowEnabled(bool enabled) override;
    void clearResult() override;
    void appendLine(std::string_view line) override;
    void setReplyCharset(std::string_view charset) override;
    void appendReplyLines(std::string reply) override;
    void setProgressMin(int value) override;
    void setProgressMax(int value) override;
    void setProgressPosition(int value) override;
    void showErrorWindow() override;
    void pause(std::chrono::milliseconds duration) override;

    // Shows the appended lines in the result view. Running out of memory there fails the run like
    // any of its steps: the main window stays disabled and the error window shows.
    void flush();

private:
    Ui::MainWindow &ui_;
    ProgramWindow &mainWindow_;
    ServerErrorWindow &errorWindow_;
};
