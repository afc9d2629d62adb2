#include "pictures/svgdrawing.h"

#include <QImageReader>

// Through Qt's SVG image plugin: the SVG library is loaded only when a picture is drawn, which
// the windows never need at start (see drawnpictures.h).
QImage drawSvg(const QString &path, QSize size, qreal ratio)
{
    QImageReader reader(path, "svg");
    const QSize own = reader.size();
    if (!own.isValid())
        return {};
    reader.setScaledSize((size.isEmpty() ? own : size) * ratio);
    QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    return image;
}
