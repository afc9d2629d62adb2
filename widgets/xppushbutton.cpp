/*
 * Paints a push button from the state QAbstractButton tracks and adds Enter and Return to the keys
 * that click it. Entering and leaving request a repaint because the ring depends on the pointer.
 */
#include "widgets/xppushbutton.h"

#include "widgets/xppaint.h"

#include <QKeyEvent>
#include <QPainter>

namespace {

constexpr qreal Radius = 3;
const QColor HoverOrange{248, 179, 48};
const QColor FocusBlue{105, 140, 224};

} // namespace

XpPushButton::XpPushButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

QSize XpPushButton::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    // At least 75 by 21: a caption 40 px wide gives 56 and so 75, one of 100 px gives 116.
    return {qMax(75, fm.horizontalAdvance(text()) + 16), qMax(21, fm.height() + 8)};
}

void XpPushButton::enterEvent(QEnterEvent *event)
{
    update();
    QAbstractButton::enterEvent(event);
}

void XpPushButton::leaveEvent(QEvent *event)
{
    update();
    QAbstractButton::leaveEvent(event);
}

void XpPushButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Returning here leaves the key event accepted, so it does not travel on to the parent,
        // such as a dialog with a default button.
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void XpPushButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(xp::lightFace(rect(), isDown()));
    p.setPen(isEnabled() ? xp::FrameDarkBlue : xp::RingDisabled);
    p.drawRoundedRect(outline, Radius, Radius);

    const bool hovered = underMouse() && isEnabled();
    if (hovered || hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(hovered ? HoverOrange : FocusBlue, 2));
        // Inset 2 px in all, the 2 px pen covers the second and third pixels from the edge, just
        // inside the frame. The pointer's colour wins over the focus colour.
        p.drawRoundedRect(outline.adjusted(1.5, 1.5, -1.5, -1.5), Radius - 1, Radius - 1);
    }

    p.setPen(palette().color(QPalette::ButtonText));
    p.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
}
