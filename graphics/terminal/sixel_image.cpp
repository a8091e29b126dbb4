// The picture as a sixel image: colour registers for the colours it uses, then bands of six
// pixel rows, each colour's runs placed left to right and run-length coded.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "rgb.h"
#include "terminal_image.h"

namespace graphics {

namespace {

// A colour register holds percentages; this is the nearest to a byte value (85 and 170, a third
// and two thirds, have no exact one).
int percent(std::uint8_t v) {
  return (v * 100 + 127) / 255;
}

// One colour's stretch of a band: the columns [start, end) where it has pixels, short gaps of
// other colours kept inside.
struct Segment {
  int colour;  // register
  int start;
  int end;
};

// Blank columns kept inside a segment rather than ending it: two gave the fewest bytes for
// tabgraph's pictures (a gap costs a '?' each, a new segment a '$' and a colour selection).
constexpr int gap_kept = 2;

class SixelWriter {
 public:
  explicit SixelWriter(std::string& out) : out_(out) {}

  // A run of one sixel character, as "!<n><c>" where that is shorter.
  void run(int n, char c) {
    if (n > 3) {
      out_ += '!';
      out_ += std::to_string(n);
      out_ += c;
    } else {
      out_.append(static_cast<std::size_t>(n), c);
    }
  }

  void number(int n) { out_ += std::to_string(n); }
  void put(char c) { out_ += c; }

 private:
  std::string& out_;
};

}  // namespace

std::string sixel_image(const Canvas& canvas) {
  const int width = canvas.width();
  const int height = canvas.height();
  if (width == 0 || height == 0) return "";

  // Registers for the standard colours the pixels show, numbered from 0 in palette order, so
  // that most selections take one digit. Indices shown as the same colour share one.
  std::array<int, Canvas::colors> shown_used{};
  for (int y = 0; y < height; ++y) {
    const Color* row = canvas.row(y);
    for (int x = 0; x < width; ++x) shown_used[canvas.shown_as(row[x])] = 1;
  }
  std::array<int, Canvas::colors> register_of_shown{};
  std::string out = "\x1bP0;1;0q\"1;1;" + std::to_string(width) + ";" + std::to_string(height);
  SixelWriter w(out);
  int registers = 0;
  for (int s = 0; s < Canvas::colors; ++s) {
    if (!shown_used[s]) continue;
    register_of_shown[s] = registers;
    const Rgb c = standard_palette[s];
    w.put('#');
    w.number(registers++);
    w.put(';');
    w.put('2');
    for (std::uint8_t v : {c.r, c.g, c.b}) {
      w.put(';');
      w.number(percent(v));
    }
  }
  std::array<int, Canvas::colors> register_of{};
  for (int i = 0; i < Canvas::colors; ++i)
    register_of[i] = register_of_shown[canvas.shown_as(static_cast<Color>(i))];

  // Per register, the sixel bits of the band across the width.
  std::vector<std::vector<std::uint8_t>> bits(
      static_cast<std::size_t>(registers),
      std::vector<std::uint8_t>(static_cast<std::size_t>(width)));
  std::vector<Segment> segments;
  std::vector<Segment> later;
  for (int band = 0; band * 6 < height; ++band) {
    std::uint32_t present = 0;
    for (int k = 0; k < 6 && band * 6 + k < height; ++k) {
      const Color* row = canvas.row(band * 6 + k);
      for (int x = 0; x < width; ++x) {
        const int r = register_of[row[x]];
        bits[static_cast<std::size_t>(r)][static_cast<std::size_t>(x)] |=
            static_cast<std::uint8_t>(1 << k);
        present |= 1u << r;
      }
    }
    segments.clear();
    for (int r = 0; r < registers; ++r) {
      if (!(present & (1u << r))) continue;
      const std::vector<std::uint8_t>& b = bits[static_cast<std::size_t>(r)];
      for (int x = 0; x < width;) {
        while (x < width && b[static_cast<std::size_t>(x)] == 0) ++x;
        if (x == width) break;
        const int start = x;
        int last = x;
        for (; x < width && x - last <= gap_kept; ++x)
          if (b[static_cast<std::size_t>(x)]) last = x;
        segments.push_back({r, start, last + 1});
        x = last + 1;
      }
    }
    std::stable_sort(segments.begin(), segments.end(),
                     [](const Segment& a, const Segment& b) { return a.start < b.start; });

    // Each pass across the band takes, left to right, every segment that starts after the last
    // one taken ended; what overlaps waits for the next pass, after a graphics return ($).
    if (band > 0) w.put('-');
    int colour = -1;
    for (bool first_pass = true; !segments.empty(); first_pass = false) {
      if (!first_pass) w.put('$');
      int x = 0;
      later.clear();
      for (const Segment& s : segments) {
        if (s.start < x) {
          later.push_back(s);
          continue;
        }
        if (s.colour != colour) {
          w.put('#');
          w.number(s.colour);
          colour = s.colour;
        }
        if (s.start > x) w.run(s.start - x, '?');
        const std::vector<std::uint8_t>& b = bits[static_cast<std::size_t>(s.colour)];
        for (int at = s.start; at < s.end;) {
          int n = 1;
          while (at + n < s.end &&
                 b[static_cast<std::size_t>(at + n)] == b[static_cast<std::size_t>(at)])
            ++n;
          w.run(n, static_cast<char>('?' + b[static_cast<std::size_t>(at)]));
          at += n;
        }
        x = s.end;
      }
      segments.swap(later);
    }
    for (int r = 0; r < registers; ++r)
      if (present & (1u << r))
        std::fill(bits[static_cast<std::size_t>(r)].begin(),
                  bits[static_cast<std::size_t>(r)].end(), std::uint8_t{0});
  }
  out += "\x1b\\";
  return out;
}

}  // namespace graphics
