/*
 * Answers a lookup run's questions from the main window's controls and Form4, and passes its
 * output to the memo and the progress bar. Nothing is cached: each call goes to the control
 * itself. TForm1's click handlers make one object per run and call flush() once the run returns.
 */
#include "app/formrunwindows.h"

#include "ui_unit1.h"
#include "windows/unit3.h"
#include "windows/unit4.h"

#include <thread>

namespace {

std::string toLocal8Bit(const QString &text)
{
    // Characters that the locale's encoding cannot express do not survive this step.
    return text.toLocal8Bit().toStdString();
}

} // namespace

FormRunWindows::FormRunWindows(Ui::TForm1 &ui, TForm &mainWindow) : ui_(ui), mainWindow_(mainWindow)
{
}

bool FormRunWindows::scanAllMode() const
{
    return ui_.PDJXPCheckBox1->isChecked();
}

std::string FormRunWindows::selectedServer() const
{
    return toLocal8Bit(ui_.PDJXPComboBox1->currentText());
}

int FormRunWindows::serverCount() const
{
    return ui_.PDJXPComboBox1->count();
}

std::string FormRunWindows::server(int index) const
{
    return toLocal8Bit(ui_.PDJXPComboBox1->itemText(index));
}

std::string FormRunWindows::addressText() const
{
    return toLocal8Bit(ui_.PDJXPEdit1->text());
}

int FormRunWindows::addressCount() const
{
    // Form4 is set last in createForms(), so no run may start before that returns.
    return Form4->addressCount();
}

std::string FormRunWindows::address(int index) const
{
    return toLocal8Bit(Form4->address(index));
}

void FormRunWindows::setMainWindowEnabled(bool enabled)
{
    mainWindow_.setFormEnabled(enabled);
}

void FormRunWindows::clearResult()
{
    ui_.PDJXPMemo1->clearLines();
}

void FormRunWindows::appendLine(std::string_view line)
{
    ui_.PDJXPMemo1->appendLine(line);
}

void FormRunWindows::setProgressMin(int value)
{
    ui_.ProgressCyl1->setMin(value);
}

void FormRunWindows::setProgressMax(int value)
{
    ui_.ProgressCyl1->setMax(value);
}

void FormRunWindows::setProgressPosition(int value)
{
    ui_.ProgressCyl1->setPosition(value);
}

void FormRunWindows::showErrorWindow()
{
    Form3->Show();
}

void FormRunWindows::pause(std::chrono::milliseconds duration)
{
    // Blocks the calling thread: during a run started by a click, no event is handled meanwhile.
    std::this_thread::sleep_for(duration);
}

void FormRunWindows::flush()
{
    ui_.PDJXPMemo1->showAppended();
}
