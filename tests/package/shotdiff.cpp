// Compares two screenshots pixel by pixel:
//   package_shotdiff A.png B.png DIFF.png
// Exits with 0 when they are the same. Otherwise it says how many pixels differ and the rectangle
// that holds them, writes DIFF.png (A faded, the differing pixels in red) and exits with 1.

#include <QImage>
#include <QRect>
#include <cstdio>

namespace {

// A pixel two thirds of the way to white, so the red of the differences stands out.
QRgb faded(QRgb p)
{
    return qRgb((qRed(p) + 510) / 3, (qGreen(p) + 510) / 3, (qBlue(p) + 510) / 3);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: package_shotdiff A.png B.png DIFF.png\n");
        return 2;
    }
    const QImage a = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
    const QImage b = QImage(QString::fromLocal8Bit(argv[2])).convertToFormat(QImage::Format_RGB32);
    if (a.isNull() || b.isNull()) {
        std::fprintf(stderr, "package_shotdiff: cannot read %s\n", a.isNull() ? argv[1] : argv[2]);
        return 2;
    }
    if (a.size() != b.size()) {
        std::printf("the pictures differ in size: %dx%d and %dx%d\n", a.width(), a.height(),
                    b.width(), b.height());
        return 1;
    }
    QImage diff(a.size(), QImage::Format_RGB32);
    QRect where;
    long count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = a.pixel(x, y);
            if (pa == b.pixel(x, y)) {
                diff.setPixel(x, y, faded(pa));
                continue;
            }
            diff.setPixel(x, y, qRgb(255, 0, 0));
            where |= QRect(x, y, 1, 1);
            ++count;
        }
    }
    if (count == 0)
        return 0;
    diff.save(QString::fromLocal8Bit(argv[3]), "PNG");
    std::printf("%ld pixels differ, within %dx%d at %d,%d\n", count, where.width(), where.height(),
                where.x(), where.y());
    return 1;
}
