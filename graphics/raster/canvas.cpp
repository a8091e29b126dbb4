// The picture in memory.
#include "canvas.h"

#include <algorithm>
#include <cassert>

namespace graphics {

// Negative sizes become 0, giving an empty canvas. The pixel count uses the clamped members, so
// they must stay declared before pixels_.
Canvas::Canvas(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * height_, 0) {
  for (int i = 0; i < colors; ++i) shown_as_[i] = static_cast<Color>(i);
}

void Canvas::fill(Color color) { std::fill(pixels_.begin(), pixels_.end(), color & 15); }

void Canvas::fill_row(int y, int x0, int x1, Color color) {
  assert(y >= 0 && y < height_ && x0 >= 0 && x0 <= x1 && x1 < width_);
  Color* p = pixels_.data() + static_cast<std::size_t>(y) * width_;
  // x1 is inclusive, hence the + 1: x0 = x1 = 5 fills one pixel.
  std::fill(p + x0, p + x1 + 1, color & 15);
}

}  // namespace graphics
