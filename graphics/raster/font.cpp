// The stroked font, read once from the Hershey simplex roman data compiled into the program.
//
// The Hershey Fonts were originally created by Dr. A. V. Hershey while working at the
// U. S. National Bureau of Standards. The format of the Font data in this distribution was
// originally created by James Hurt, Cognition, Inc., 900 Technology Park Drive, Billerica,
// MA 01821. (Acknowledgements required by the font data's licence; the data comes from
// Debian's hershey-fonts-data, rowmans.jhf.)
#include "font.h"

#include <algorithm>
#include <cassert>
#include <charconv>

namespace graphics {

namespace {

const unsigned char simplex_jhf[] = {
#include "simplex_font.inc"
};

bool is_line_end(char c) { return c == '\n' || c == '\r'; }

// A fixed-width decimal field, blanks allowed around the digits.
std::optional<int> field(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

void add(Glyph& glyph, int x0, int y0, int x1, int y1) {
  glyph.segments.push_back({static_cast<std::int8_t>(x0), static_cast<std::int8_t>(y0),
                            static_cast<std::int8_t>(x1), static_cast<std::int8_t>(y1)});
}

}  // namespace

const Glyph& Font::glyph(unsigned char c) const {
  static const Glyph none;
  if (glyphs.size() <= '?' - first_char) return none;
  std::size_t k = static_cast<std::size_t>(c) - first_char;
  if (c < first_char || k >= glyphs.size() || c == 127) k = '?' - first_char;
  return glyphs[k];
}

std::optional<Font> parse_jhf(std::string_view text, std::string& error) {
  Font font;
  std::size_t pos = 0;
  // Long records may be wrapped over several lines; line ends inside a record are skipped.
  auto next = [&]() -> int {
    while (pos < text.size() && is_line_end(text[pos])) ++pos;
    return pos < text.size() ? static_cast<unsigned char>(text[pos++]) : -1;
  };
  for (;;) {
    while (pos < text.size() && is_line_end(text[pos])) ++pos;
    if (pos == text.size()) break;
    std::size_t record = font.glyphs.size() + 1;
    if (text.size() - pos < 8) {
      error = "record " + std::to_string(record) + " is cut short";
      return std::nullopt;
    }
    std::optional<int> count = field(text.substr(pos + 5, 3));
    if (!field(text.substr(pos, 5)) || !count || *count < 1) {
      error = "record " + std::to_string(record) + " has a bad header";
      return std::nullopt;
    }
    pos += 8;
    Glyph glyph;
    bool pen_down = false;
    int last_x = 0, last_y = 0;
    bool lone = false;  // a stroke of one vertex so far: it becomes a dot if the pen lifts
    for (int k = 0; k < *count; ++k) {
      int cx = next(), cy = next();
      if (cx < 0 || cy < 0) {
        error = "record " + std::to_string(record) + " ends before its vertices";
        return std::nullopt;
      }
      if (k == 0) {
        glyph.left = cx - 'R';
        glyph.right = cy - 'R';
        continue;
      }
      if (cx == ' ' && cy == 'R') {
        if (lone) add(glyph, last_x, last_y, last_x, last_y);
        pen_down = lone = false;
        continue;
      }
      int x = cx - 'R', y = cy - 'R';
      if (pen_down) {
        add(glyph, last_x, last_y, x, y);
        lone = false;
      } else {
        lone = true;
      }
      pen_down = true;
      last_x = x;
      last_y = y;
    }
    if (lone) add(glyph, last_x, last_y, last_x, last_y);
    font.glyphs.push_back(std::move(glyph));
  }
  if (font.glyphs.size() < 'H' - Font::first_char + 1u || font.glyphs.size() < '?' - Font::first_char + 1u) {
    error = "the font has only " + std::to_string(font.glyphs.size()) + " glyphs";
    return std::nullopt;
  }
  // The capitals' height, taken from 'H', places text by its top left corner.
  const Glyph& h = font.glyphs['H' - Font::first_char];
  if (h.segments.empty()) {
    error = "the font has no 'H'";
    return std::nullopt;
  }
  font.cap_top = h.segments.front().y0;
  for (const Segment& s : h.segments) font.cap_top = std::min({font.cap_top, int{s.y0}, int{s.y1}});
  return font;
}

const Font& simplex_font() {
  static const Font font = [] {
    std::string error;
    std::optional<Font> f = parse_jhf(
        std::string_view(reinterpret_cast<const char*>(simplex_jhf), sizeof simplex_jhf), error);
    assert(f && "the compiled-in font data is malformed");
    return f ? std::move(*f) : Font{};
  }();
  return font;
}

}  // namespace graphics
