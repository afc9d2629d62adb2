#pragma once

#include "windows/tform.h"

#include <QString>
#include <memory>

class QTimer;
namespace Ui {
class TForm4;
}

// The address list editor. ListBox1 holds the address list, kept sorted by the list itself; the
// list run reads it through addressCount() and address(). Timer1 mirrors the selected address into
// PDJXPEdit2 and remembers its index for "Удалить"; Timer2 shows the number of addresses in Edit1.
class TForm4 : public TForm {
    Q_OBJECT
public:
    explicit TForm4(QWidget *parent = nullptr);
    ~TForm4() override;

    int addressCount() const;
    // The address at `index`, 0 <= index < addressCount(), in list order.
    QString address(int index) const;

public slots:
    void PDJXPButton1Click();
    void PDJXPButton2Click();
    void Timer1Timer();
    void Timer2Timer();

private:
    QTimer *createTimer(const char *name, int interval, void (TForm4::*tick)());

    std::unique_ptr<Ui::TForm4> ui;
    QTimer *Timer1;
    QTimer *Timer2;
};

extern TForm4 *Form4;
