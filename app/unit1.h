#pragma once

#include "app/tsavedialog.h"
#include "lookup/whoisclient.h"
#include "windows/tform.h"

#include <QTimer>
#include <memory>

namespace Ui {
class TForm1;
}

// The main window. The user types an address into PDJXPEdit1, picks a server in PDJXPComboBox1
// and starts a lookup from the toolbar. The lookup runs themselves live in the core
// (lookup/lookupruns.h); FormRunWindows hands them this window's controls and the list editor's
// addresses, and IdWhois1 makes every query. Replies land in the result view PDJXPMemo1, which
// PDJXPSpeedButton2Click saves. Nothing tells this window when other windows change: Timer1Timer
// and Timer2Timer poll the check boxes and the visible flags of Form3 and Form4 and derive the
// enabled states from them.
class TForm1 : public TForm {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    lookup::TIdWhois IdWhois1;
    TSaveDialog SaveDialog1;

public slots:
    void FormCreate();
    void PDJXPSpeedButton1Click();
    void PDJXPSpeedButton2Click();
    void PDJXPSpeedButton3Click();
    void PDJXPSpeedButton4Click();
    void PDJXPSpeedButton5Click();
    void Timer1Timer();
    void Timer2Timer();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void connectHandlers();
    void startTimers();

    std::unique_ptr<Ui::TForm1> ui;
    QTimer Timer1;
    QTimer Timer2;
};

extern TForm1 *Form1;
