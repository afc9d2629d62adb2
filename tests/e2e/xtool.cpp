// What the end-to-end test needs from X that xdotool does not offer without a window manager:
//   e2e_xtool shot FILE.png     the whole screen of $DISPLAY as a PNG
//   e2e_xtool close WINDOW      ask a window to close, as a window manager's close button does
//                               (a WM_DELETE_WINDOW message; the client decides what closing means)
//   e2e_xtool cursor -          the cursor the pointer shows now, as its size, hot spot and a
//                               checksum of its picture (the same cursor prints the same line)

#include <QImage>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// One 8-bit colour channel of a TrueColor pixel.
int channel(unsigned long pixel, unsigned long mask)
{
    const int shift = __builtin_ctzl(mask);
    const unsigned long top = mask >> shift;
    return int(((pixel & mask) >> shift) * 255 / top);
}

int shot(Display *display, const char *file)
{
    const Window root = DefaultRootWindow(display);
    XWindowAttributes a{};
    XGetWindowAttributes(display, root, &a);
    const auto destroy = [](XImage *i) { XDestroyImage(i); };
    std::unique_ptr<XImage, decltype(destroy)> image(
        XGetImage(display, root, 0, 0, a.width, a.height, AllPlanes, ZPixmap), destroy);
    if (!image) {
        std::fprintf(stderr, "e2e_xtool: cannot read the screen\n");
        return 1;
    }
    QImage out(a.width, a.height, QImage::Format_RGB32);
    for (int y = 0; y < a.height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < a.width; ++x) {
            const unsigned long p = XGetPixel(image.get(), x, y);
            row[x] = qRgb(channel(p, image->red_mask), channel(p, image->green_mask),
                          channel(p, image->blue_mask));
        }
    }
    return out.save(file, "PNG") ? 0 : 1;
}

int close(Display *display, const char *window)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = std::strtoul(window, nullptr, 0);
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, e.xclient.window, False, NoEventMask, &e);
    XSync(display, False);
    return 0;
}

int cursor(Display *display)
{
    const auto free = [](XFixesCursorImage *i) { XFree(i); };
    std::unique_ptr<XFixesCursorImage, decltype(free)> image(XFixesGetCursorImage(display), free);
    if (!image) {
        std::fprintf(stderr, "e2e_xtool: no cursor image (XFixes)\n");
        return 1;
    }
    unsigned long sum = 0;
    for (int i = 0; i < image->width * image->height; ++i)
        sum = sum * 31 + image->pixels[i];
    std::printf("%dx%d+%d+%d %lx\n", image->width, image->height, image->xhot, image->yhot, sum);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: e2e_xtool shot FILE.png | close WINDOW | cursor -\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "e2e_xtool: cannot open the display\n");
        return 1;
    }
    const int rc = std::strcmp(argv[1], "shot") == 0     ? shot(display, argv[2])
                   : std::strcmp(argv[1], "close") == 0  ? close(display, argv[2])
                   : std::strcmp(argv[1], "cursor") == 0 ? cursor(display)
                                                         : 2;
    XCloseDisplay(display);
    return rc;
}
