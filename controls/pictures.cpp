#include "controls/pictures.h"

#include <QCoreApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace {

const QString IconPath = QStringLiteral(":/icons/velmwhois.svg");

// Draws the icon only when a size is asked for: a window asks when it first comes up, so the
// hidden windows cost nothing, and all windows share the pixmaps of one engine.
class ProgramIconEngine : public QIconEngine {
public:
    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        QPixmap &drawn = drawn_[size];
        if (drawn.isNull())
            drawn = QPixmap::fromImage(renderedSvg(IconPath, size));
        return drawn;
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {{16, 16}, {32, 32}}; }
    QIconEngine *clone() const override { return new ProgramIconEngine(*this); }
    QString key() const override { return QStringLiteral("ProgramIconEngine"); }

private:
    QHash<QSize, QPixmap> drawn_;
};

} // namespace

QIcon programIcon()
{
    // Pixmaps must go before the application object does.
    static QIcon icon;
    if (icon.isNull()) {
        icon = QIcon(new ProgramIconEngine);
        qAddPostRoutine([] { icon = QIcon(); });
    }
    return icon;
}

QImage renderedSvg(const QString &path, QSize size, qreal ratio)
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
