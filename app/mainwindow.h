#pragma once

#include "app/savedialog.h"
#include "lookup/lookupruns.h"
#include "lookup/rdapmodule.h"
#include "lookup/whoisclient.h"
#include "windows/programwindow.h"

#include <memory>

class AboutWindow;
class AddressListEditor;
class ServerErrorWindow;
namespace Ui {
class MainWindow;
}

// The main window, and the owner of the program's three other windows. The user types an address
// into addressField, picks a server in serverBox (filled from the server list, lookup/servers.txt)
// and starts a lookup from the toolbar. The lookup runs themselves live in the core
// (lookup/lookupruns.h): a click hands its run a request read from this window's controls and the
// list editor's addresses, LookupWindows for a sink on this window's controls, and the whois client
// to ask, with the registry's RDAP service where port 43 fails (lookup/rdapfallback.h). Replies
// land in resultView, which onSaveClicked saves. Nothing tells this window when other windows
// change: pollWindowStates and pollModes poll the check boxes and the visible flags of the error
// window and the list editor and derive the enabled states from them.
class MainWindow : public ProgramWindow {
    Q_OBJECT
public:
    // Creates the main window and then, in this order, the About window, the error window and
    // the list editor, all hidden.
    explicit MainWindow(QWidget *parent = nullptr);
    // For tests: the runs ask `whois`, and `rdap` where port 43 fails, and the save command
    // chooses its file through `saveDialog`, in place of the window's own whois client, RDAP
    // module and file dialog. All three outlive the window.
    MainWindow(lookup::Asker &whois, lookup::RdapService &rdap, SaveDialog &saveDialog,
               QWidget *parent = nullptr);
    ~MainWindow() override;

    AboutWindow *aboutWindow() const { return aboutWindow_; }
    ServerErrorWindow *errorWindow() const { return errorWindow_; }
    AddressListEditor *listEditor() const { return listEditor_; }

public slots:
    void onLookUpClicked();
    void onSaveClicked();
    void onAboutClicked();
    void onComposeListClicked();
    void onListLookUpClicked();
    void pollWindowStates();
    void pollModes();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void fillServerList();
    void nameFields();
    void connectHandlers();
    void startPollers();
    void createSecondaryWindows();
    lookup::LookupRequest requestFromForm() const;
    void runLookup(void (*run)(const lookup::LookupRequest &, lookup::RunSink &, lookup::Asker &));
    void followActivationRequests();
    void bringBackBlockingWindow(quintptr requestedWindow);

    std::unique_ptr<Ui::MainWindow> ui;
    lookup::WhoisClient whoisClient_;
    lookup::RdapModule rdapModule_;
    SaveDialog ownSaveDialog_;
    lookup::Asker *whois_ = &whoisClient_;
    lookup::RdapService *rdap_ = &rdapModule_;
    SaveDialog *saveDialog_ = &ownSaveDialog_;
    AboutWindow *aboutWindow_ = nullptr;
    ServerErrorWindow *errorWindow_ = nullptr;
    AddressListEditor *listEditor_ = nullptr;
};
