// Renders the program icon for the icon theme at build time:
//   velm_rendericon ICON.svg SIZE OUT.png
// drawn as the windows draw it.

#include "pictures/svgdrawing.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: velm_rendericon ICON.svg SIZE OUT.png\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen"); // a build machine has no display
    QGuiApplication app(argc, argv);
    const int size = QByteArray(argv[2]).toInt();
    const QImage image =
        size > 0 ? drawSvg(QString::fromLocal8Bit(argv[1]), QSize(size, size)) : QImage();
    if (image.isNull()) {
        std::fprintf(stderr, "velm_rendericon: cannot render %s at size %s\n", argv[1], argv[2]);
        return 1;
    }
    if (!image.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "velm_rendericon: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
