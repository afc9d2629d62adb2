#pragma once

#include <QLabel>

// A label that reports a click: the left mouse button pressed and released over it. It takes the
// keyboard focus by Tab as a link does, and Enter, Return or Space on it is a click.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(QWidget *parent = nullptr);

public slots:
    void click() { emit clicked(); }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool pressed_ = false;
};
