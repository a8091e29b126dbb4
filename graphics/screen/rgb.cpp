// A canvas turned into RGB pixels through the standard palette.
#include "rgb.h"

namespace graphics {

RgbImage to_rgb(const Canvas& canvas) {
  RgbImage image{canvas.width(), canvas.height(), {}};
  image.pixels.reserve(static_cast<std::size_t>(image.width) * image.height);
  for (int y = 0; y < canvas.height(); ++y) {
    const Color* row = canvas.row(y);
    for (int x = 0; x < canvas.width(); ++x) image.pixels.push_back(shown_rgb(canvas, row[x]));
  }
  return image;
}

}  // namespace graphics
