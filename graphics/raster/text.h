// Stroked text on a canvas, in the Hershey simplex face. Integer arithmetic only, like the other
// shapes, and clipped to the canvas.
#pragma once

#include <string_view>

#include "canvas.h"

namespace graphics {

// Size of the stroked font in pixels per font unit, across and down (num/den each). A capital
// letter is 21 units high and a digit 20 units wide; the small font at its normal size is 1/3.
struct TextScale {
  int num_x = 1;
  int den_x = 3;
  int num_y = 1;
  int den_y = 3;
  bool vertical = false;  // upright text reads left to right; vertical text reads upwards

  friend bool operator==(const TextScale&, const TextScale&) = default;
};

// Draws text in thin solid strokes, the top left corner of its first letter (the top of the
// capitals) at `top_left`. Vertical text is turned a quarter left about that point. Bytes
// outside printable ASCII are drawn as '?'.
void draw_text(Canvas& canvas, Point top_left, std::string_view text, Color color,
               const TextScale& scale);

// Width of the text along its direction, in pixels.
long long text_width(std::string_view text, const TextScale& scale);

}  // namespace graphics
