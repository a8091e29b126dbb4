// Drawing on a canvas: pixels, lines, circles and stroked text. Integer arithmetic only, so the
// same call always sets the same pixels; each shape is clipped to the canvas once.
#pragma once

#include <cstdint>
#include <string_view>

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

/* ===== Text ===== */

// Size of the stroked font in pixels per font unit, across and down (num/den each). A capital
// letter is 21 units high and a digit 20 units wide; the small font at its normal size is 1/3.
struct TextScale {
  int num_x = 1;
  int den_x = 3;
  int num_y = 1;
  int den_y = 3;
  bool vertical = false;  // upright text reads left to right; vertical text reads upwards
};

// Draws text in thin solid strokes, the top left corner of its first letter (the top of the
// capitals) at `top_left`. Vertical text is turned a quarter left about that point. Bytes
// outside printable ASCII are drawn as '?'.
void draw_text(Canvas& canvas, Point top_left, std::string_view text, Color color,
               const TextScale& scale);

// Width of the text along its direction, in pixels.
long long text_width(std::string_view text, const TextScale& scale);

}  // namespace graphics
