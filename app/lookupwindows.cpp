/*
 * Passes what a lookup run reports on to the main window's controls and the error window.
 * MainWindow::runLookup makes one object per run, hands it to the run as its sink and calls
 * flush() once the run returns.
 */
#include "app/lookupwindows.h"

#include "ui_mainwindow.h"
#include "windows/servererrorwindow.h"

#include <thread>

LookupWindows::LookupWindows(Ui::MainWindow &ui, ProgramWindow &mainWindow,
                             ServerErrorWindow &errorWindow)
    : ui_(ui), mainWindow_(mainWindow), errorWindow_(errorWindow)
{
}

void LookupWindows::setMainWindowEnabled(bool enabled)
{
    mainWindow_.setInputEnabled(enabled);
}

void LookupWindows::clearResult()
{
    ui_.resultView->clearLines();
}

void LookupWindows::appendLine(std::string_view line)
{
    ui_.resultView->appendLine(line);
}

void LookupWindows::setReplyCharset(std::string_view charset)
{
    ui_.resultView->setDisplayCharset(QByteArrayView(charset.data(), qsizetype(charset.size())));
}

void LookupWindows::appendReplyLines(std::string reply)
{
    ui_.resultView->appendLineBlock(std::move(reply));
}

void LookupWindows::setProgressMin(int value)
{
    ui_.progressBar->setMin(value);
}

void LookupWindows::setProgressMax(int value)
{
    ui_.progressBar->setMax(value);
}

void LookupWindows::setProgressPosition(int value)
{
    ui_.progressBar->setPosition(value);
}

void LookupWindows::showErrorWindow()
{
    errorWindow_.bringUp();
}

void LookupWindows::pause(std::chrono::milliseconds duration)
{
    // Blocks the program's one thread, so the pollers do not tick meanwhile.
    std::this_thread::sleep_for(duration);
}

void LookupWindows::flush()
{
    // A failure of showAppended() caught here does not travel on to Application::notify, which
    // would open the error box for it.
    try {
        ui_.resultView->showAppended();
    } catch (...) {
        // Lasts until pollWindowStates finds both the error window and the list editor hidden.
        setMainWindowEnabled(false);
        showErrorWindow();
    }
}
