#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// The SVG at `path` drawn on a transparent image of `size` device-independent pixels (empty: the
// SVG's own size) at `ratio` device pixels each; a null image when the SVG cannot be read.
QImage drawSvg(const QString &path, QSize size = {}, qreal ratio = 1);
