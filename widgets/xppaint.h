#pragma once

#include <QColor>
#include <QLinearGradient>

class QPainter;
class QRect;

// Colours and strokes the XP-look controls share, so that they read as one family.
namespace xp {

inline const QColor RingBlue{127, 157, 185};
inline const QColor RingDisabled{201, 199, 186};
inline const QColor FrameDarkBlue{0, 60, 116};
inline const QColor ChevronBlue{77, 97, 133};
// The two sides of a classic bevel or etched line: shadow and light.
inline const QColor ShadowGrey{128, 128, 128};
inline const QColor LightWhite{255, 255, 255};

// Width of the two rings drawn by drawRings().
inline constexpr int RingWidth = 2;

// Two one-pixel rings along the edge of `r`: the outer light blue (beige-grey when disabled),
// the inner white.
void drawRings(QPainter &p, const QRect &r, bool enabled);

// A one-pixel bevel along the edge of `r`: raised with a light top-left, lowered with a dark one.
void drawBevel(QPainter &p, const QRect &r, const QColor &topLeft, const QColor &bottomRight);

// The light top-to-bottom face of the push button and the check box; `pressed` greys it.
QLinearGradient lightFace(const QRect &r, bool pressed);

} // namespace xp
