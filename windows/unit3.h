#pragma once

#include "windows/tform.h"

#include <memory>

namespace Ui {
class TForm3;
}

// The server access error window: shown by a failed lookup run over the disabled main window, it
// names two likely causes. "Ок" hides it and brings the main window, its parent, to the front.
class TForm3 : public TForm {
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);
    ~TForm3() override;

public slots:
    void PDJXPButton1Click();

private:
    std::unique_ptr<Ui::TForm3> ui;
};

extern TForm3 *Form3;
