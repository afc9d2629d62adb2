#include "controls/xplineedit.h"

#include "controls/xppaint.h"

#include <QPainter>

XpLineEdit::XpLineEdit(QWidget *parent) : QLineEdit(parent)
{
    // Without the style's frame the style paints no background either: fill it from Base.
    setFrame(false);
    setAutoFillBackground(true);
    const int margin = xp::RingWidth + 1;
    setTextMargins(margin, 0, margin, 0);
}

void XpLineEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    QPainter p(this);
    xp::drawRings(p, rect(), isEnabled());
}
