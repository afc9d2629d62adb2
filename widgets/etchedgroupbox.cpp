/*
 * Paints the whole frame and caption itself, without the style: two rectangles one pixel apart,
 * then the title over a gap filled in the window's colour, which has to come after the lines it
 * hides.
 */
#include "widgets/etchedgroupbox.h"

#include "widgets/xppaint.h"

#include <QPainter>

namespace {

constexpr int CaptionIndent = 8; // from the left edge to the caption's gap in the line
constexpr int CaptionPadding = 2;

} // namespace

EtchedGroupBox::EtchedGroupBox(QWidget *parent) : QGroupBox(parent) {}

void EtchedGroupBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QFontMetrics metrics(font());
    const bool captioned = !title().isEmpty();
    // The 2 px taken off leave room for the light copy: in a 100 px width the dark frame covers
    // columns 0 to 98, the light one 1 to 99.
    const QRect frame = rect().adjusted(0, captioned ? metrics.height() / 2 : 0, -2, -2);
    p.setPen(xp::ShadowGrey);
    p.drawRect(frame);
    p.setPen(xp::LightWhite);
    p.drawRect(frame.translated(1, 1));
    if (!captioned)
        return;
    const QRect caption(CaptionIndent, 0, metrics.horizontalAdvance(title()) + 2 * CaptionPadding,
                        metrics.height());
    p.fillRect(caption, palette().window());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(caption, Qt::AlignCenter, title());
}
