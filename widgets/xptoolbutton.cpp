/*
 * Paints a tool button from three pixmaps made from one SVG: the picture itself and two
 * silhouettes for the disabled state. Setters and palette changes just drop the pixmaps, and the
 * next paint event renders them again before it draws. The hint runs on a single-shot timer of the
 * button's own, started when the pointer enters and stopped when it leaves or presses.
 */
#include "widgets/xptoolbutton.h"

#include "pictures/pictures.h"
#include "widgets/xppaint.h"

#include <QCursor>
#include <QEvent>
#include <QPainter>
#include <QToolTip>

namespace {

constexpr int HintDelayMs = 500;
constexpr int HintShownMs = 2500;
const QColor FaceFrameGrey{160, 160, 160};
const QColor SeparatorBlue{49, 106, 197};

// Clears every pixel of the bottom-left pixel's colour.
void clearKeyColour(QImage &image)
{
    // The key is read before the loop clears that very pixel. Only exact matches go, so blended
    // edge pixels stay. The rows are read as QRgb, which needs a non-null image of 32 bits per
    // pixel.
    const QRgb key = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] == key)
                line[x] = 0;
    }
}

QPixmap silhouette(const QImage &image, const QColor &colour)
{
    QImage shape = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&shape);
    // SourceIn keeps the picture's alpha and replaces its colour: a half-transparent edge pixel
    // stays half transparent, now in `colour`.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(shape.rect(), colour);
    p.end();
    return QPixmap::fromImage(shape);
}

} // namespace

XpToolButton::XpToolButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    hintDelay_.setSingleShot(true);
    hintDelay_.setInterval(HintDelayMs);
    connect(&hintDelay_, &QTimer::timeout, this, &XpToolButton::showHint);
}

void XpToolButton::setFlat(bool flat)
{
    flat_ = flat;
    update();
}

void XpToolButton::setPicture(const QString &path)
{
    picture_ = path;
    dropPictures();
}

void XpToolButton::setPictureSize(const QSize &size)
{
    pictureSize_ = size;
    dropPictures();
}

void XpToolButton::setHint(const QString &hint)
{
    hint_ = hint;
}

QSize XpToolButton::sizeHint() const
{
    if (picture_.isEmpty())
        return {9, 33};
    const QSize size = pictureSize_.isEmpty() ? QSize(32, 32) : pictureSize_;
    // The extra pixel is for the shift when pressed or disabled: a 32 px picture in 33 px sits at
    // 0, and moved by one it still ends inside, at column 32.
    return size + QSize(1, 1);
}

bool XpToolButton::event(QEvent *event)
{
    // Our own timer decides when the hint shows, not Qt's tooltip delay.
    if (event->type() == QEvent::ToolTip)
        return true;
    return QAbstractButton::event(event);
}

void XpToolButton::enterEvent(QEnterEvent *event)
{
    if (!hint_.isEmpty())
        hintDelay_.start();
    update();
    QAbstractButton::enterEvent(event);
}

void XpToolButton::leaveEvent(QEvent *event)
{
    hintDelay_.stop();
    update();
    QAbstractButton::leaveEvent(event);
}

void XpToolButton::mousePressEvent(QMouseEvent *event)
{
    hintDelay_.stop();
    // A press ends a hint already showing as well as one still pending; the delay starts again
    // only when the pointer next enters.
    QToolTip::hideText();
    QAbstractButton::mousePressEvent(event);
}

void XpToolButton::changeEvent(QEvent *event)
{
    // The disabled silhouettes take their colours from the palette.
    if (event->type() == QEvent::PaletteChange)
        dropPictures();
    QAbstractButton::changeEvent(event);
}

void XpToolButton::showHint()
{
    QToolTip::showText(QCursor::pos(), hint_, this, rect(), HintShownMs);
}

void XpToolButton::dropPictures()
{
    rendered_ = false;
    image_ = shadow_ = highlight_ = QPixmap();
    update();
}

void XpToolButton::renderPictures()
{
    const qreal ratio = devicePixelRatio();
    // A null image with the flag set means there was no picture or it failed to render; that
    // result is kept too, so it is not tried again at every paint. Otherwise a changed pixel
    // ratio, as on moving to another screen, renders anew.
    if (rendered_ && (image_.isNull() || image_.devicePixelRatio() == ratio))
        return;
    rendered_ = true;
    image_ = shadow_ = highlight_ = QPixmap();
    if (picture_.isEmpty())
        return;
    QImage image = renderedSvg(picture_, pictureSize_, ratio);
    if (image.isNull())
        return;
    // This must come before the silhouettes, which follow the alpha: an opaque background left in
    // place would turn them into solid blocks.
    clearKeyColour(image);
    image_ = QPixmap::fromImage(image);
    shadow_ = silhouette(image, palette().color(QPalette::Disabled, QPalette::Dark));
    highlight_ = silhouette(image, palette().color(QPalette::Disabled, QPalette::Light));
}

void XpToolButton::drawFace(QPainter &p) const
{
    // One pixel short because drawRect() adds it back: at a width of 9 the fill covers columns 0
    // to 7 and the frame's right side lies on 8.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    if (!flat_) {
        p.fillRect(r, palette().color(QPalette::Button));
        const QColor light = palette().color(QPalette::Light);
        const QColor dark = palette().color(QPalette::Dark);
        xp::drawBevel(p, r.adjusted(1, 1, -1, -1), isDown() ? dark : light,
                      isDown() ? light : dark);
        p.setPen(SeparatorBlue);
        p.drawRect(r);
    } else if (underMouse() && isEnabled()) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(FaceFrameGrey);
        p.setBrush(isDown() ? QColor(228, 226, 219) : QColor(250, 250, 247));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        p.setRenderHint(QPainter::Antialiasing, false);
    }
}

void XpToolButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    drawFace(p);
    renderPictures();
    if (image_.isNull())
        return;
    const QSize size = image_.deviceIndependentSize().toSize();
    QPoint at((width() - size.width()) / 2, (height() - size.height()) / 2);
    if (!isEnabled()) {
        // The light copy goes first, one pixel down and right, so that the dark one covers all but
        // its lower right edges.
        p.drawPixmap(at + QPoint(1, 1), highlight_);
        p.drawPixmap(at, shadow_);
        return;
    }
    if (isDown())
        at += QPoint(1, 1);
    p.drawPixmap(at, image_);
}
