#pragma once

#include "windows/tform.h"

#include <memory>

namespace Ui {
class TForm2;
}

// The About window: author, version, terms and the contact address, which opens a new mail
// message when clicked. An ordinary window; the main window stays usable while it is open.
class TForm2 : public TForm {
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);
    ~TForm2() override;

public slots:
    void Label4Click();

private:
    std::unique_ptr<Ui::TForm2> ui;
};

extern TForm2 *Form2;
