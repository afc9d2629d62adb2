#include "controls/pictures.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace {

const QString IconPath = QStringLiteral(":/icons/velmwhois.svg");

QPixmap rendered(QSvgRenderer &renderer, int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    renderer.render(&p);
    return pixmap;
}

} // namespace

QIcon programIcon()
{
    QIcon icon(IconPath);
    QSvgRenderer renderer(IconPath);
    for (const int side : {16, 32})
        icon.addPixmap(rendered(renderer, side));
    return icon;
}
