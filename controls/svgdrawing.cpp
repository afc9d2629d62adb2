/*
 * Renders an SVG file into a transparent image of size times ratio device pixels, or returns a
 * null image when it cannot be loaded.
 */
#include "controls/svgdrawing.h"

#include <QPainter>
#include <QSvgRenderer>

QImage drawSvg(const QString &path, QSize size, qreal ratio)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    if (size.isEmpty())
        size = renderer.defaultSize();
    QImage image(size * ratio, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    renderer.render(&p);
    p.end();
    image.setDevicePixelRatio(ratio);
    return image;
}
