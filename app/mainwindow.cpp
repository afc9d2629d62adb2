#include "app/mainwindow.h"

#include "app/errorbox.h"
#include "app/listingfile.h"
#include "app/lookupwindows.h"
#include "buildinfo/buildinfo.h"
#include "desktop/busycursor.h"
#include "desktop/x11window.h"
#include "lookup/lookupruns.h"
#include "lookup/rdapfallback.h"
#include "lookup/servertable.h"
#include "ui_mainwindow.h"
#include "windows/aboutwindow.h"
#include "windows/addresslisteditor.h"
#include "windows/poller.h"
#include "windows/servererrorwindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWindow>

namespace {

constexpr std::chrono::milliseconds PollInterval{110};

const QString ListModeNotice = QStringLiteral("используеться список адресов");

// Writing a value a control already has must change nothing, not even raise a signal.
void setEnabledIfDifferent(QWidget *widget, bool enabled)
{
    if (widget->isEnabled() != enabled)
        widget->setEnabled(enabled);
}

void setInputEnabledIfDifferent(ProgramWindow *window, bool enabled)
{
    if (window->inputEnabled() != enabled)
        window->setInputEnabled(enabled);
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : ProgramWindow(parent), ui(std::make_unique<Ui::MainWindow>()),
      rdapModule_(lookup::RdapModule::besideProgram(),
                  std::string("VelmWhois/") + buildinfo::version)
{
    ui->setupUi(this);
    sizeLabelsWhenShown();
    fixSize();
    setEntryName(QCoreApplication::applicationName());
    fillServerList();
    nameFields();
    connectHandlers();
    startPollers();
    createSecondaryWindows();
    followActivationRequests();
}

MainWindow::MainWindow(lookup::Asker &whois, lookup::RdapService &rdap, SaveDialog &saveDialog,
                       QWidget *parent)
    : MainWindow(parent)
{
    whois_ = &whois;
    rdap_ = &rdap;
    saveDialog_ = &saveDialog;
}

MainWindow::~MainWindow() = default;

void MainWindow::fillServerList()
{
    for (const lookup::Server &server : lookup::servers)
        ui->serverBox->addItem(QLatin1StringView(server.host));
    ui->serverBox->setCurrentText(QLatin1StringView(lookup::selectedAtStart(lookup::servers)));
}

// For assistive technology: each field by the text that labels it on the screen.
void MainWindow::nameFields()
{
    ui->addressField->setAccessibleName(ui->addressGroup->title());
    ui->serverBox->setAccessibleName(ui->serverLabel->text());
    ui->resultView->setAccessibleName(ui->resultGroup->title());
}

void MainWindow::connectHandlers()
{
    connect(ui->lookUpButton, &QAbstractButton::clicked, this, &MainWindow::onLookUpClicked);
    connect(ui->saveButton, &QAbstractButton::clicked, this, &MainWindow::onSaveClicked);
    connect(ui->aboutButton, &QAbstractButton::clicked, this, &MainWindow::onAboutClicked);
    connect(ui->composeListButton, &QAbstractButton::clicked, this,
            &MainWindow::onComposeListClicked);
    connect(ui->listLookUpButton, &QAbstractButton::clicked, this,
            &MainWindow::onListLookUpClicked);
}

// The two pollers share one timer, so that they wake the program once, not twice, every
// interval. They tick in a fixed order, which two timers of the same interval could give too.
void MainWindow::startPollers()
{
    startPoller(this, "poller", PollInterval, &MainWindow::pollWindowStates,
                &MainWindow::pollModes);
}

void MainWindow::createSecondaryWindows()
{
    aboutWindow_ = new AboutWindow(this);
    errorWindow_ = new ServerErrorWindow(this);
    listEditor_ = new AddressListEditor(this);
    takeAlongWhenMinimized({aboutWindow_, errorWindow_, listEditor_});
}

void MainWindow::followActivationRequests()
{
    connect(new x11::ActivationRequests(this), &x11::ActivationRequests::requested, this,
            &MainWindow::bringBackBlockingWindow);
}

// A click on the task bar entry asks for the main window. While a minimized error window or list
// editor keeps it disabled, that window comes back in front: it is the only way back to it, as
// neither has an entry of its own.
void MainWindow::bringBackBlockingWindow(quintptr requestedWindow)
{
    if (inputEnabled() || !windowHandle() || windowHandle()->winId() != requestedWindow)
        return;
    for (ProgramWindow *window :
         {static_cast<ProgramWindow *>(errorWindow_), static_cast<ProgramWindow *>(listEditor_)}) {
        if (window->isVisible() && window->isMinimized()) {
            window->restore();
            window->raise();
            window->activateWindow();
        }
    }
}

void MainWindow::onLookUpClicked()
{
    runLookup(lookup::lookUp);
}

void MainWindow::onListLookUpClicked()
{
    runLookup(lookup::lookUpList);
}

// The form is read once, at the click, though a run uses its values step by step: nothing else
// runs while a run holds the thread (see runLookup), no input and no timer, so the form cannot
// change meanwhile, and reading it at each step would give the same values.
lookup::LookupRequest MainWindow::requestFromForm() const
{
    auto bytes = [](const QString &text) { return text.toLocal8Bit().toStdString(); };
    lookup::LookupRequest request;
    request.scanAll = ui->scanAllBox->isChecked();
    request.server = bytes(ui->serverBox->currentText());
    for (int i = 0; i < ui->serverBox->count(); ++i)
        request.servers.push_back(bytes(ui->serverBox->itemText(i)));
    request.address = bytes(ui->addressField->text());
    for (int i = 0; i < listEditor_->addressCount(); ++i)
        request.addresses.push_back(bytes(listEditor_->address(i)));
    return request;
}

// A run holds the thread from the click to its end, by design: the program has one thread, and a
// lookup is a few blocking exchanges that the user waits for anyway. What exists because of it:
// the input fence (desktop/inputfence.h) drops the clicks and keys given meanwhile, which would
// otherwise reach the window once the run ends; the busy cursor is flushed to the X server at
// once, as no event loop runs to send it; and the progress bar repaints itself at once, the only
// control that shows while a run goes on. Every run asks whois_ (the window's whois client, or
// what a test handed in) and, where port 43 fails, rdap_; the fallback lives for the one run, so
// that a URL asked once in a run is not asked again in it, and is asked afresh in the next.
void MainWindow::runLookup(void (*run)(const lookup::LookupRequest &, lookup::RunSink &,
                                       lookup::Asker &))
{
    const BusyCursor busy;
    const lookup::LookupRequest request = requestFromForm();
    LookupWindows sink(*ui, *this, *errorWindow_);
    lookup::RdapFallback asker(*whois_, *rdap_);
    run(request, sink, asker);
    sink.flush();
}

// A failed save ends here, in the error box.
void MainWindow::onSaveClicked()
{
    try {
        if (const auto chosen = saveDialog_->choose(this))
            saveListing(*chosen + QStringLiteral(".txt"), ui->resultView->listing());
    } catch (...) {
        showFailure(std::current_exception());
    }
}

void MainWindow::onAboutClicked()
{
    aboutWindow_->bringUp();
}

void MainWindow::onComposeListClicked()
{
    listEditor_->bringUp();
}

// The window-enable poller: the main window takes input exactly when neither the error window
// nor the list editor is visible.
void MainWindow::pollWindowStates()
{
    const bool scanAll = ui->scanAllBox->isChecked();
    setEnabledIfDifferent(ui->serverBox, !scanAll);
    setEnabledIfDifferent(ui->progressBar, scanAll);
    setInputEnabledIfDifferent(this, !errorWindow_->isVisible() && !listEditor_->isVisible());
}

// The mode poller: list mode switches the address field and the single-lookup controls off.
void MainWindow::pollModes()
{
    const bool listMode = ui->listModeBox->isChecked();
    setEnabledIfDifferent(ui->composeListButton, listMode);
    setEnabledIfDifferent(ui->listLookUpButton, listMode);
    setEnabledIfDifferent(ui->lookUpButton, !listMode);
    setEnabledIfDifferent(ui->addressField, !listMode);
    if (listMode && ui->addressField->text() != ListModeNotice)
        ui->addressField->setText(ListModeNotice);
    setEnabledIfDifferent(ui->scanAllBox, !listMode);
    if (listMode && ui->scanAllBox->isChecked())
        ui->scanAllBox->setChecked(false);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Closing the main window ends the program at once, whatever else is open.
    event->accept();
    QCoreApplication::quit();
}
