#include "app/unit1.h"

#include "app/formrunwindows.h"
#include "app/listingfile.h"
#include "lookup/lookupruns.h"
#include "ui_unit1.h"
#include "windows/autosizelabels.h"
#include "windows/unit2.h"
#include "windows/unit3.h"
#include "windows/unit4.h"

#include <QCloseEvent>
#include <QCoreApplication>

TForm1 *Form1 = nullptr;

namespace {

constexpr int pollInterval = 110; // ms
constexpr int ruServerIndex = 74; // the .ru registry's server

const QString listModeNotice = QStringLiteral("используеться список адресов");

// Writing a value a control already has must change nothing, not even raise a signal.
void setEnabledIfDifferent(QWidget *widget, bool enabled)
{
    if (widget->isEnabled() != enabled)
        widget->setEnabled(enabled);
}

void setFormEnabledIfDifferent(TForm *form, bool enabled)
{
    if (form->formEnabled() != enabled)
        form->setFormEnabled(enabled);
}

} // namespace

TForm1::TForm1(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TForm1>())
{
    Form1 = this; // the creation handler reaches the window through the global reference
    ui->setupUi(this);
    autoSizeLabels(this);
    fixSize();
    connectHandlers();
    startTimers();
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::connectHandlers()
{
    connect(ui->PDJXPSpeedButton1, &QAbstractButton::clicked, this,
            &TForm1::PDJXPSpeedButton1Click);
    connect(ui->PDJXPSpeedButton2, &QAbstractButton::clicked, this,
            &TForm1::PDJXPSpeedButton2Click);
    connect(ui->PDJXPSpeedButton3, &QAbstractButton::clicked, this,
            &TForm1::PDJXPSpeedButton3Click);
    connect(ui->PDJXPSpeedButton4, &QAbstractButton::clicked, this,
            &TForm1::PDJXPSpeedButton4Click);
    connect(ui->PDJXPSpeedButton5, &QAbstractButton::clicked, this,
            &TForm1::PDJXPSpeedButton5Click);
    connect(&Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connect(&Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);
}

void TForm1::startTimers()
{
    Timer1.setObjectName("Timer1");
    Timer2.setObjectName("Timer2");
    Timer1.start(pollInterval);
    Timer2.start(pollInterval);
}

void TForm1::FormCreate()
{
    Form1->ui->PDJXPComboBox1->setCurrentIndex(ruServerIndex);
}

void TForm1::PDJXPSpeedButton1Click()
{
    FormRunWindows windows(*ui, *this);
    lookup::PDJXPSpeedButton1Click(windows, IdWhois1);
    windows.flush();
}

void TForm1::PDJXPSpeedButton5Click()
{
    FormRunWindows windows(*ui, *this);
    lookup::PDJXPSpeedButton5Click(windows, IdWhois1);
    windows.flush();
}

void TForm1::PDJXPSpeedButton2Click()
{
    const auto chosen = SaveDialog1.Execute(this);
    if (!chosen)
        return;
    saveListing(*chosen + QStringLiteral(".txt"), ui->PDJXPMemo1->listing());
}

void TForm1::PDJXPSpeedButton3Click()
{
    Form2->Show();
}

void TForm1::PDJXPSpeedButton4Click()
{
    Form4->Show();
}

// The window-enable poller: the main window takes input exactly when neither the error window
// nor the list editor is visible.
void TForm1::Timer1Timer()
{
    const bool scanAll = ui->PDJXPCheckBox1->isChecked();
    setEnabledIfDifferent(ui->PDJXPComboBox1, !scanAll);
    setEnabledIfDifferent(ui->ProgressCyl1, scanAll);
    setFormEnabledIfDifferent(Form1, !Form3->isVisible() && !Form4->isVisible());
}

// The mode poller: list mode switches the address field and the single-lookup controls off.
void TForm1::Timer2Timer()
{
    const bool listMode = ui->PDJXPCheckBox2->isChecked();
    setEnabledIfDifferent(ui->PDJXPSpeedButton4, listMode);
    setEnabledIfDifferent(ui->PDJXPSpeedButton5, listMode);
    setEnabledIfDifferent(ui->PDJXPSpeedButton1, !listMode);
    setEnabledIfDifferent(ui->PDJXPEdit1, !listMode);
    if (listMode && ui->PDJXPEdit1->text() != listModeNotice)
        ui->PDJXPEdit1->setText(listModeNotice);
    setEnabledIfDifferent(ui->PDJXPCheckBox1, !listMode);
    if (listMode && ui->PDJXPCheckBox1->isChecked())
        ui->PDJXPCheckBox1->setChecked(false);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // Closing the main window ends the program at once, whatever else is open.
    event->accept();
    QCoreApplication::quit();
}
