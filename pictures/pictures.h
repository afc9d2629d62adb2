#pragma once

#include <QIcon>
#include <QImage>
#include <QSize>
#include <QString>

// The program's icon, one for all windows: 16 and 32 px, and any other size asked for. Each size
// is drawn from the SVG the first time it is asked for, then kept.
QIcon programIcon();

// The SVG at `path` drawn on a transparent image of `size` device-independent pixels (empty: the
// SVG's own size) at `ratio` device pixels each; a null image when the SVG cannot be read. The
// pictures the windows show at ratios 1 and 2 were drawn when the program was built (see
// drawnpictures.h); any other is drawn now, the same way.
QImage renderedSvg(const QString &path, QSize size = {}, qreal ratio = 1);
