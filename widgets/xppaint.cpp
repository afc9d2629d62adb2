/*
 * Strokes and fills that other controls call from their paint events, each working inside the
 * rectangle it is given. drawRings() restores the painter's state, but drawBevel() leaves its last
 * pen set, so its callers must choose their own pen afterwards.
 */
#include "widgets/xppaint.h"

#include <QPainter>
#include <QRect>

namespace xp {

void drawRings(QPainter &p, const QRect &r, bool enabled)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    p.setPen(enabled ? RingBlue : RingDisabled);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(Qt::white);
    p.drawRect(r.adjusted(1, 1, -2, -2));
    p.restore();
}

void drawBevel(QPainter &p, const QRect &r, const QColor &topLeft, const QColor &bottomRight)
{
    p.setPen(topLeft);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(bottomRight);
    // Drawn second, these two lines take the shared bottom-left and top-right corner pixels.
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

QLinearGradient lightFace(const QRect &r, bool pressed)
{
    // The gradient runs between the top and bottom of `r` in painter coordinates, so the brush
    // fits a shape painted at that same place.
    QLinearGradient face(r.topLeft(), r.bottomLeft());
    if (pressed) {
        face.setColorAt(0, QColor(205, 202, 195));
        face.setColorAt(1, QColor(226, 225, 218));
    } else {
        face.setColorAt(0, Qt::white);
        face.setColorAt(0.6, QColor(240, 240, 234));
        face.setColorAt(1, QColor(214, 208, 197));
    }
    return face;
}

} // namespace xp
