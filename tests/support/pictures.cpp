// Pictures in the tests.
#include "pictures.h"

#include "png_codec.h"
#include "temp_folder.h"

namespace support {

std::optional<graphics::RgbImage> read_png(const std::filesystem::path& file) {
  return graphics::decode_png(read_file(file));
}

void write_png(const std::filesystem::path& file, const graphics::RgbImage& image) {
  write_file(file, graphics::encode_png(image));
}

// Each row is shifted by three colours from the one above: (0, 0) has colour 0, (0, 1) has 3 and
// (5, 4) has 17 % 16 = 1. A row holds all 16 only from a width of 16 on.
graphics::Canvas every_colour(int width, int height) {
  graphics::Canvas c(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) c.set(x, y, static_cast<graphics::Color>((x + 3 * y) % 16));
  return c;
}

graphics::RgbImage diff_image(const graphics::RgbImage& picture,
                              const std::vector<std::pair<int, int>>& wrong) {
  graphics::RgbImage diff = picture;
  // Dimmed channels reach 85 at most, so the pure red marks stand out.
  for (graphics::Rgb& c : diff.pixels)
    c = {static_cast<std::uint8_t>(c.r / 3), static_cast<std::uint8_t>(c.g / 3), static_cast<std::uint8_t>(c.b / 3)};
  // The pairs index the pixels directly and must lie inside the picture.
  for (auto [x, y] : wrong) diff.pixels[static_cast<std::size_t>(y) * diff.width + x] = {255, 0, 0};
  return diff;
}

}  // namespace support
