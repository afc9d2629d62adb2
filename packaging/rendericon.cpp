// Renders the program icon for the icon theme at build time:
//   velm_rendericon ICON.svg SIZE OUT.png
// The picture keeps its aspect ratio and is centred on a transparent square.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: velm_rendericon ICON.svg SIZE OUT.png\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen"); // a build machine has no display
    QGuiApplication app(argc, argv);
    const QString svgFile = QString::fromLocal8Bit(argv[1]);
    const int size = QByteArray(argv[2]).toInt();
    QSvgRenderer svg(svgFile);
    if (!svg.isValid() || size <= 0) {
        std::fprintf(stderr, "velm_rendericon: cannot render %s at size %s\n", argv[1], argv[2]);
        return 1;
    }
    svg.setAspectRatioMode(Qt::KeepAspectRatio);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter, QRectF(0, 0, size, size));
    painter.end();
    if (!image.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "velm_rendericon: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
