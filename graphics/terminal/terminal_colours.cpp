// The colour indices that stand for the 16 standard colours on terminals without direct colour.
#include <array>

#include "rgb.h"
#include "terminal_image.h"

namespace graphics {

namespace {

// The ANSI colour of each standard colour: the two orders differ (blue is 1 here, 4 there).
constexpr std::array<int, Canvas::colors> ansi = {0, 4,  2,  6,  1, 5,  3,  7,
                                                  8, 12, 10, 14, 9, 13, 11, 15};

int square(int v) {
  return v * v;
}

// The nearest of the 256-colour palette's entries 16..255: the 6x6x6 cube of levels 0, 95, 135,
// 175, 215 and 255, then the 24 greys 8, 18, ..., 238.
int nearest_of_240(Rgb c) {
  constexpr int levels[6] = {0, 95, 135, 175, 215, 255};
  int best = 16;
  int best_distance = 1 << 30;
  for (int index = 16; index < 256; ++index) {
    int r, g, b;
    if (index < 232) {
      const int k = index - 16;
      r = levels[k / 36];
      g = levels[k / 6 % 6];
      b = levels[k % 6];
    } else {
      r = g = b = 8 + 10 * (index - 232);
    }
    const int distance = square(c.r - r) + square(c.g - g) + square(c.b - b);
    if (distance < best_distance) {
      best_distance = distance;
      best = index;
    }
  }
  return best;
}

}  // namespace

int terminal_colour(Color standard, SymbolColours colours) {
  switch (colours) {
    case SymbolColours::indexed_16:
      return ansi[standard & 15];
    case SymbolColours::indexed_256:
      return nearest_of_240(standard_palette[standard & 15]);
    case SymbolColours::direct:
      break;
  }
  return -1;
}

}  // namespace graphics
