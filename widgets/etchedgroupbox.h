#pragma once

#include <QGroupBox>

// The classic group box: an etched frame with the caption standing on its top line, where Qt's
// own styles put the caption above a faint frame that vanishes on a black window.
class EtchedGroupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit EtchedGroupBox(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
