// The standard 16 colours as RGB, and a picture in them; only the outputs turn palette indices
// into light.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "canvas.h"

namespace graphics {

struct Rgb {
  std::uint8_t r, g, b;
};

inline constexpr std::array<Rgb, 16> standard_palette = {{
    {0, 0, 0},        // 0 black
    {0, 0, 170},      // 1 blue
    {0, 170, 0},      // 2 green
    {0, 170, 170},    // 3 cyan
    {170, 0, 0},      // 4 red
    {170, 0, 170},    // 5 magenta
    {170, 85, 0},     // 6 brown
    {170, 170, 170},  // 7 light grey
    {85, 85, 85},     // 8 dark grey
    {85, 85, 255},    // 9 light blue
    {85, 255, 85},    // 10 light green
    {85, 255, 255},   // 11 light cyan
    {255, 85, 85},    // 12 light red
    {255, 85, 255},   // 13 light magenta
    {255, 255, 85},   // 14 yellow
    {255, 255, 255},  // 15 white
}};

// The colour that palette index `index` of the canvas is shown as.
inline Rgb shown_rgb(const Canvas& canvas, Color index) { return standard_palette[canvas.shown_as(index)]; }

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // row after row

  Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The canvas in the colours its indices are shown as.
RgbImage to_rgb(const Canvas& canvas);

}  // namespace graphics
