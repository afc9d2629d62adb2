// Draws the program's pictures from their SVGs at build time, into a C++ table:
//   velm_drawpictures OUT.cpp (PATH FILE WIDTH HEIGHT RATIO)...
// PATH is the SVG's resource path, FILE the SVG itself; WIDTH x HEIGHT is the size asked for
// (0 0: the SVG's own size), RATIO the device pixels per pixel.

#include "pictures/svgdrawing.h"

#include <QFile>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>

namespace {

constexpr int EntryArguments = 5;
constexpr int PixelsPerLine = 8;

void writePixels(QTextStream &out, int index, const QImage &image)
{
    out << "const std::uint32_t picture" << index << "[] = {";
    int written = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x, ++written) {
            out << (written % PixelsPerLine ? " " : "\n    ");
            out << "0x" << QString::number(line[x], 16).rightJustified(8, u'0') << "u,";
        }
    }
    out << "\n};\n";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || (argc - 2) % EntryArguments != 0) {
        std::fprintf(stderr,
                     "usage: velm_drawpictures OUT.cpp (PATH FILE WIDTH HEIGHT RATIO)...\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen"); // a build machine has no display
    QGuiApplication app(argc, argv);
    QString table;
    QTextStream out(&table);
    out << "// Drawn by velm_drawpictures when the program was built.\n"
        << "#include \"pictures/drawnpictures.h\"\n\nnamespace {\n\n";
    QString entries;
    QTextStream entry(&entries);
    int count = 0;
    for (int i = 2; i < argc; i += EntryArguments, ++count) {
        const QSize size(QByteArray(argv[i + 2]).toInt(), QByteArray(argv[i + 3]).toInt());
        const int ratio = QByteArray(argv[i + 4]).toInt();
        const QImage image = drawSvg(QString::fromLocal8Bit(argv[i + 1]), size, ratio);
        if (image.isNull() || ratio < 1) {
            std::fprintf(stderr, "velm_drawpictures: cannot draw %s\n", argv[i + 1]);
            return 1;
        }
        writePixels(out, count, image);
        entry << "    {\"" << argv[i] << "\", " << size.width() << ", " << size.height() << ", "
              << ratio << ", " << image.width() << ", " << image.height() << ", picture" << count
              << "},\n";
    }
    out << "\n} // namespace\n\nconst DrawnPicture drawnPictures[] = {\n"
        << entries << "};\nconst int drawnPictureCount = " << count << ";\n";
    out.flush();
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(table.toUtf8()) < 0) {
        std::fprintf(stderr, "velm_drawpictures: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
