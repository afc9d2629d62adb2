#pragma once

#include "windows/programwindow.h"

#include <memory>

namespace Ui {
class ServerErrorWindow;
}

// The server access error window: shown by a failed lookup run over the disabled main window, it
// names two likely causes. "Ок" hides it and brings the main window, its parent, to the front.
class ServerErrorWindow : public ProgramWindow {
    Q_OBJECT
public:
    explicit ServerErrorWindow(QWidget *parent = nullptr);
    ~ServerErrorWindow() override;

public slots:
    void onOkClicked();

private:
    std::unique_ptr<Ui::ServerErrorWindow> ui;
};
