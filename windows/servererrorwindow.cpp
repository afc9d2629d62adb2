#include "windows/servererrorwindow.h"

#include "controls/autosizelabels.h"
#include "ui_servererrorwindow.h"

ServerErrorWindow::ServerErrorWindow(QWidget *parent)
    : ProgramWindow(parent), ui(std::make_unique<Ui::ServerErrorWindow>())
{
    ui->setupUi(this);
    autoSizeLabels(this);
    fixSize();
    stayOnTopWhileActive();
    stayOutOfTaskBar();
    connect(ui->okButton, &QAbstractButton::clicked, this, &ServerErrorWindow::onOkClicked);
}

ServerErrorWindow::~ServerErrorWindow() = default;

void ServerErrorWindow::onOkClicked()
{
    // Raised rather than re-created, so the main window keeps its place, contents and scroll
    // position. It is activated before this window goes: hiding the active window first would let
    // the window manager hand the focus to another program's window.
    if (QWidget *main = parentWidget()) {
        main->raise();
        main->activateWindow();
    }
    hide();
}
