#pragma once

#include <cstdint>

// A picture drawn from its SVG when the program was built (by velm_drawpictures, into
// drawnpictures.cpp), so that showing it costs no SVG parsing or drawing.
struct DrawnPicture {
    const char *path; // the SVG's resource path
    int width;        // the size asked for, in device-independent pixels; 0 x 0: the SVG's own
    int height;
    int ratio; // device pixels per device-independent pixel
    int pixelWidth;
    int pixelHeight;
    const std::uint32_t *pixels; // QImage::Format_ARGB32, row after row
};

extern const DrawnPicture drawnPictures[];
extern const int drawnPictureCount;
