/*
 * Paints the box, tick, caption and focus rectangle in one pass from the state QCheckBox keeps;
 * toggling and signals stay with the base class. The size hint and the painting rely on the same
 * box size and gap, so the two must change together.
 */
#include "widgets/xpcheckbox.h"

#include "widgets/xppaint.h"

#include <QPainter>

namespace {

constexpr int BoxSize = 13;
constexpr int CaptionGap = 5;
const QColor TickGreen{33, 161, 33};
const QColor TickDisabled{160, 160, 150};

void drawTick(QPainter &p, const QRect &box, const QColor &colour)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    const QPointF o = box.topLeft();
    const QPointF tick[] = {o + QPointF(3.5, 6.5), o + QPointF(5.5, 8.5), o + QPointF(9.5, 4.5)};
    p.drawPolyline(tick, 3);
    p.restore();
}

} // namespace

XpCheckBox::XpCheckBox(QWidget *parent) : QCheckBox(parent) {}

QSize XpCheckBox::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    // The 2 extra pixels make room for the focus rectangle, which reaches one pixel past the
    // caption's end.
    return {BoxSize + CaptionGap + fm.horizontalAdvance(text()) + 2, qMax(BoxSize, fm.height())};
}

bool XpCheckBox::hitButton(const QPoint &pos) const
{
    // The whole widget takes the click, the space beyond the caption included, whatever area the
    // style would accept.
    return rect().contains(pos);
}

void XpCheckBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect box(0, (height() - BoxSize) / 2, BoxSize, BoxSize);
    p.fillRect(box, xp::lightFace(box, isDown()));
    p.setPen(isEnabled() ? xp::FrameDarkBlue : xp::RingDisabled);
    p.drawRect(box.adjusted(0, 0, -1, -1));
    if (isChecked())
        drawTick(p, box, isEnabled() ? TickGreen : TickDisabled);

    const QRect caption = rect().adjusted(BoxSize + CaptionGap, 0, 0, 0);
    p.setPen(palette().color(QPalette::WindowText));
    QRect drawn;
    p.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, text(), &drawn);
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        // drawRect() paints one pixel beyond its rectangle's width and height, so the limit is a
        // pixel short to keep the dots inside.
        p.drawRect(drawn.adjusted(-1, 0, 0, -1).intersected(rect().adjusted(0, 0, -1, -1)));
    }
}
