// Drawing on a canvas: pixels, lines and circles. Integer arithmetic only, so the same call
// always sets the same pixels; each shape is clipped to the canvas once.
#pragma once

#include <cstdint>

#include "canvas.h"

namespace graphics {

/* ===== Pens ===== */

// Line patterns: one bit per step along the line, the top bit first, repeating every 16 steps.
inline constexpr std::uint16_t solid_pattern = 0xFFFF;
inline constexpr std::uint16_t dotted_pattern = 0xCCCC;
inline constexpr std::uint16_t center_pattern = 0xFC78;
inline constexpr std::uint16_t dashed_pattern = 0xF8F8;

struct Pen {
  Color color = 15;
  std::uint16_t pattern = solid_pattern;
  int thickness = 1;  // 1, 2 or 3 pixels across the line
};

/* ===== Shapes ===== */

void put_pixel(Canvas& canvas, Point at, Color color);

// Both end points are drawn. The line steps one pixel at a time along its longer axis; extra
// thickness is added across it: thickness 2 adds the row (or column) after, 3 the one before
// as well. The pixels do not depend on which end is given first; the pattern starts at `from`.
void draw_line(Canvas& canvas, Point from, Point to, const Pen& pen);

// A ring of the pixels whose distance from the centre rounds to the radius; thickness 2 adds
// the ring outside, 3 the rings on both sides. Radius 0 is one pixel, a negative radius nothing.
// Circles are always solid: the line pattern does not apply.
void draw_circle(Canvas& canvas, Point centre, int radius, Color color, int thickness);

}  // namespace graphics
