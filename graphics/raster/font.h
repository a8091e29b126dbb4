// The stroked font: each printable ASCII character as line segments in font units.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace graphics {

struct Segment {
  std::int8_t x0, y0, x1, y1;  // font units; y grows downwards
};

struct Glyph {
  int left = 0;   // the glyph's cell runs from left to right on the x axis
  int right = 0;
  std::vector<Segment> segments;  // a lone dot is a segment of length zero
};

struct Font {
  static constexpr int first_char = 32;
  std::vector<Glyph> glyphs;  // glyphs[c - first_char]
  int cap_top = 0;            // top of the capitals, the y that the text's top left stands on

  const Glyph& glyph(unsigned char c) const;
};

// Reads a font in James Hurt's format (.jhf): one record per glyph, from the space onwards,
// each a glyph number, a count of coordinate pairs, the cell's left and right, then the
// vertices as letters offset from 'R', with " R" lifting the pen.
std::optional<Font> parse_jhf(std::string_view text, std::string& error);

// The Hershey simplex roman face, compiled into the program.
const Font& simplex_font();

}  // namespace graphics
