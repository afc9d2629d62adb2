#pragma once

#include "app/savedialog.h"
#include "lookup/lookupruns.h"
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
// into addressField, picks a server in serverBox and starts a lookup from the toolbar. The lookup
// runs themselves live in the core (lookup/lookupruns.h); LookupWindows hands them this window's
// controls and the list editor's addresses, and whoisClient makes every query. Replies land in
// resultView, which onSaveClicked saves. Nothing tells this window when other windows change:
// pollWindowStates and pollModes poll the check boxes and the visible flags of the error window
// and the list editor and derive the enabled states from them.
class MainWindow : public ProgramWindow {
    Q_OBJECT
public:
    // Creates the main window and then, in this order, the About window, the error window and
    // the list editor, all hidden.
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    AboutWindow *aboutWindow() const { return aboutWindow_; }
    ServerErrorWindow *errorWindow() const { return errorWindow_; }
    AddressListEditor *listEditor() const { return listEditor_; }

    lookup::WhoisClient whoisClient;
    SaveDialog saveDialog;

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
    void nameFields();
    void connectHandlers();
    void startPollers();
    void createSecondaryWindows();
    void runLookup(void (*run)(lookup::RunWindows &, lookup::WhoisClient &));
    void followActivationRequests();
    void bringBackBlockingWindow(quintptr requestedWindow);

    std::unique_ptr<Ui::MainWindow> ui;
    AboutWindow *aboutWindow_ = nullptr;
    ServerErrorWindow *errorWindow_ = nullptr;
    AddressListEditor *listEditor_ = nullptr;
};
