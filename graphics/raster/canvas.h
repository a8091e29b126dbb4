// The picture in memory: a rectangle of palette indices 0..15, plus the standard colour each
// index shows (the background colour is shown through index 0).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace graphics {

using Color = std::uint8_t;  // a palette index, 0..15

struct Point {
  int x = 0;
  int y = 0;

  friend bool operator==(const Point&, const Point&) = default;
};

class Canvas {
 public:
  static constexpr int screen_width = 640;
  static constexpr int screen_height = 480;
  static constexpr int colors = 16;

  explicit Canvas(int width = screen_width, int height = screen_height);

  int width() const { return width_; }
  int height() const { return height_; }

  // Pixels off the canvas are ignored by set and read as 0 by get; colours wrap to 0..15.
  void set(int x, int y, Color color) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_)
      pixels_[static_cast<std::size_t>(y) * width_ + x] = color & 15;
  }
  Color get(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return pixels_[static_cast<std::size_t>(y) * width_ + x];
  }
  void fill(Color color);
  // A run of pixels on one row, already inside the canvas: x0 <= x1, both in range.
  void fill_row(int y, int x0, int x1, Color color);
  const Color* row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  Color* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }

  // The standard colour an index is shown in; all indices show themselves until remapped.
  Color shown_as(Color index) const { return shown_as_[index & 15]; }
  void show_as(Color index, Color standard) { shown_as_[index & 15] = standard & 15; }

 private:
  int width_;
  int height_;
  std::vector<Color> pixels_;
  std::array<Color, colors> shown_as_;
};

}  // namespace graphics
