// Fitting the picture to the terminal and placing it in whole cells.
#include "terminal_layout.h"

#include <algorithm>
#include <numeric>

namespace graphics {

Placement fit_pixels(const TerminalSize& size, PixelSize picture) {
  Placement p;
  const int cw = size.cell.width, ch = size.cell.height;
  if (cw <= 0 || ch <= 0 || size.cols <= 0 || size.rows <= 1 || picture.width <= 0 || picture.height <= 0)
    return p;
  const int unit = std::gcd(picture.width, picture.height);
  const long long aw = picture.width / unit, ah = picture.height / unit;  // 4:3 for the screen
  // Never more than max_pixels a side, however large the terminal says it is.
  const long long room_w = std::min<long long>(static_cast<long long>(size.cols) * cw, max_pixels);
  const long long room_h = std::min<long long>(static_cast<long long>(size.rows - 1) * ch, max_pixels);
  const long long k = std::min(room_w / aw, room_h / ah);
  if (k <= 0) return p;
  p.pixels = {static_cast<int>(aw * k), static_cast<int>(ah * k)};
  p.cols = (p.pixels.width + cw - 1) / cw;
  p.rows = (p.pixels.height + ch - 1) / ch;
  p.left = (size.cols - p.cols) / 2 + 1;
  p.top = (size.rows - 1 - p.rows) / 2 + 1;
  return p;
}

Placement fit_symbols(const TerminalSize& size, PixelSize picture) {
  Placement p;
  if (size.cols <= 0 || size.rows <= 0 || picture.width <= 0 || picture.height <= 0) return p;
  const bool known = size.cell.width > 0 && size.cell.height > 0;
  const long long cw = known ? size.cell.width : 1, ch = known ? size.cell.height : 2;
  const long long pw = picture.width, ph = picture.height;
  // cols * cw : rows * ch = pw : ph, as near as whole cells allow.
  p.cols = static_cast<int>(std::clamp<long long>(size.rows * ch * pw / (cw * ph), 1, size.cols));
  p.rows = static_cast<int>(std::clamp<long long>((p.cols * cw * ph + ch * pw / 2) / (ch * pw), 1, size.rows));
  p.left = (size.cols - p.cols) / 2 + 1;
  p.top = (size.rows - p.rows) / 2 + 1;
  return p;
}

Cell cell_at(const Placement& place, PixelSize picture, Point pixel) {
  const long long x = std::clamp(pixel.x, 0, picture.width - 1), y = std::clamp(pixel.y, 0, picture.height - 1);
  return {place.top + static_cast<int>(y * place.rows / picture.height),
          place.left + static_cast<int>(x * place.cols / picture.width)};
}

}  // namespace graphics
