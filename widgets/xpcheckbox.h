#pragma once

#include <QCheckBox>

// A check box that draws itself: a small box with a light gradient and a green tick, the caption
// to its right in the palette's WindowText colour and the widget's font. As with any QCheckBox,
// setChecked() emits toggled() but never clicked().
class XpCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit XpCheckBox(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool hitButton(const QPoint &pos) const override;
    void paintEvent(QPaintEvent *event) override;
};
