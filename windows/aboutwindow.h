#pragma once

#include "windows/programwindow.h"

#include <memory>

namespace Ui {
class AboutWindow;
}

// The About window: author, version, terms and the contact address, which opens a new mail
// message when clicked. An ordinary window; the main window stays usable while it is open.
class AboutWindow : public ProgramWindow {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget *parent = nullptr);
    ~AboutWindow() override;

public slots:
    void onContactClicked();

private:
    std::unique_ptr<Ui::AboutWindow> ui;
};
