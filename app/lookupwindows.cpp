/*
 * Connects a lookup run to the main window, the error window and the list editor, which it holds
 * by reference and does not own. Settings and addresses are read from the controls at each call.
 * MainWindow::runLookup creates the object for one run and calls flush() after it.
 */
#include "app/lookupwindows.h"

#include "ui_mainwindow.h"
#include "windows/addresslisteditor.h"
#include "windows/servererrorwindow.h"

#include <thread>

namespace {

std::string toLocal8Bit(const QString &text)
{
    return text.toLocal8Bit().toStdString();
}

} // namespace

LookupWindows::LookupWindows(Ui::MainWindow &ui, ProgramWindow &mainWindow,
                             ServerErrorWindow &errorWindow, AddressListEditor &listEditor)
    : ui_(ui), mainWindow_(mainWindow), errorWindow_(errorWindow), listEditor_(listEditor)
{
}

bool LookupWindows::scanAllMode() const
{
    return ui_.scanAllBox->isChecked();
}

std::string LookupWindows::selectedServer() const
{
    return toLocal8Bit(ui_.serverBox->currentText());
}

int LookupWindows::serverCount() const
{
    return ui_.serverBox->count();
}

std::string LookupWindows::server(int index) const
{
    return toLocal8Bit(ui_.serverBox->itemText(index));
}

std::string LookupWindows::addressText() const
{
    return toLocal8Bit(ui_.addressField->text());
}

int LookupWindows::addressCount() const
{
    return listEditor_.addressCount();
}

std::string LookupWindows::address(int index) const
{
    return toLocal8Bit(listEditor_.address(index));
}

void LookupWindows::setMainWindowEnabled(bool enabled)
{
    // Holds only until the next tick of pollWindowStates, which derives the state anew from the
    // visible flags of the error window and the list editor.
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
    // The length goes along because a string_view need not end in a zero byte.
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
    std::this_thread::sleep_for(duration);
}

void LookupWindows::flush()
{
    try {
        ui_.resultView->showAppended();
    } catch (...) {
        // The run is already over, so a failure here is reported from here. While the error window
        // is visible, pollWindowStates keeps the main window disabled.
        setMainWindowEnabled(false);
        showErrorWindow();
    }
}
