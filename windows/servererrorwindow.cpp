#include "windows/servererrorwindow.h"

#include "pictures/pictures.h"
#include "ui_servererrorwindow.h"

#include <QPixmap>

ServerErrorWindow::ServerErrorWindow(QWidget *parent)
    : ProgramWindow(parent), ui(std::make_unique<Ui::ServerErrorWindow>())
{
    ui->setupUi(this);
    // Drawn here rather than loaded by the form: that would look for an image plugin first.
    ui->picture->setPixmap(QPixmap::fromImage(renderedSvg(QStringLiteral(":/pictures/skull.svg"))));
    sizeLabelsWhenShown();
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
