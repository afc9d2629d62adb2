#include "windows/unit3.h"

#include "ui_unit3.h"
#include "windows/autosizelabels.h"

TForm3 *Form3 = nullptr;

TForm3::TForm3(QWidget *parent) : TForm(parent, Qt::Dialog), ui(std::make_unique<Ui::TForm3>())
{
    ui->setupUi(this);
    autoSizeLabels(this);
    fixSize();
    stayOnTopWhileActive();
    connect(ui->PDJXPButton1, &QAbstractButton::clicked, this, &TForm3::PDJXPButton1Click);
}

TForm3::~TForm3() = default;

void TForm3::PDJXPButton1Click()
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
