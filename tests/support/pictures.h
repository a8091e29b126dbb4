// Pictures in the tests: PNG files read back, colours compared, and the diff image that a
// failed comparison leaves for a person to look at.
#pragma once

#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "rgb.h"

namespace support {

std::optional<graphics::RgbImage> read_png(const std::filesystem::path& file);
void write_png(const std::filesystem::path& file, const graphics::RgbImage& image);

inline bool same_colour(graphics::Rgb a, graphics::Rgb b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

// A canvas of the given size holding all 16 colours, in diagonal bands.
graphics::Canvas every_colour(int width, int height);

// The picture dimmed to a third, with the pixels named (x, y) in red.
graphics::RgbImage diff_image(const graphics::RgbImage& picture,
                              const std::vector<std::pair<int, int>>& wrong);

}  // namespace support
