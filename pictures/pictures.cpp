#include "pictures/pictures.h"

#include "pictures/drawnpictures.h"
#include "pictures/svgdrawing.h"

#include <QCoreApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace {

const QString IconPath = QStringLiteral(":/icons/velmwhois.svg");

// Gives each size only when it is asked for: a window asks when it first comes up, so the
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

// The picture as drawn at build time, shared with the table: no copy until it is changed.
QImage drawnAtBuild(const QString &path, QSize size, qreal ratio)
{
    for (int i = 0; i < drawnPictureCount; ++i) {
        const DrawnPicture &drawn = drawnPictures[i];
        if (drawn.ratio == ratio && QSize(drawn.width, drawn.height) == size &&
            path == QLatin1String(drawn.path)) {
            QImage image(reinterpret_cast<const uchar *>(drawn.pixels), drawn.pixelWidth,
                         drawn.pixelHeight, QImage::Format_ARGB32);
            image.setDevicePixelRatio(ratio);
            return image;
        }
    }
    return {};
}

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
    const QImage drawn = drawnAtBuild(path, size.isEmpty() ? QSize(0, 0) : size, ratio);
    return drawn.isNull() ? drawSvg(path, size, ratio) : drawn;
}
