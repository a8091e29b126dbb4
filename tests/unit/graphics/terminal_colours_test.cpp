#include <gtest/gtest.h>

#include "terminal_image.h"

namespace graphics {
namespace {

TEST(TerminalColour, AnsiIndicesAndTheNearestOfThe256) {
  struct Case {
    Color standard;
    int ansi, of_256;
  };
  // 256: the cube's levels are 0, 95, 135, 175, 215, 255 (index 16 + 36 r + 6 g + b); the
  // greys 8 + 10 k are 232 + k.
  const Case cases[] = {
      {0, 0, 16},     // black: the cube's 0,0,0
      {1, 4, 19},     // blue 0,0,170: 0,0,175
      {4, 1, 124},    // red 170,0,0: 175,0,0
      {6, 3, 130},    // brown 170,85,0: 175,95,0
      {7, 7, 248},    // light grey 170: the grey 168
      {8, 8, 240},    // dark grey 85: the grey 88
      {9, 12, 63},    // light blue 85,85,255: 95,95,255
      {14, 11, 227},  // yellow 255,255,85: 255,255,95
      {15, 15, 231},  // white
  };
  for (const Case& k : cases) {
    EXPECT_EQ(terminal_colour(k.standard, SymbolColours::indexed_16), k.ansi) << int{k.standard};
    EXPECT_EQ(terminal_colour(k.standard, SymbolColours::indexed_256), k.of_256) << int{k.standard};
    EXPECT_EQ(terminal_colour(k.standard, SymbolColours::direct), -1);
  }
}

}  // namespace
}  // namespace graphics
