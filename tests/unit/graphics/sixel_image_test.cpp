/*
 * Encodes a shared set of canvases as sixel strings and checks them two ways: decoded back to
 * pixels, and scanned as raw bytes for framing and colour registers. Both tests walk the same
 * list, so a canvas added there gets both checks. A canvas with no pixels must give an empty
 * string, without even the framing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "pictures.h"
#include "rgb.h"
#include "terminal_image.h"
#include "terminal_pictures.h"

namespace graphics {
namespace {

using support::every_colour;

Canvas golden() {
  return support::canvas_of(*support::read_png(TABGRAPH_GOLDEN));
}

struct Picture {
  std::string name;
  Canvas canvas;
};

std::vector<Picture> pictures() {
  Canvas remapped = every_colour(13, 7);
  remapped.show_as(0, 1);    // blue background
  remapped.show_as(14, 15);  // yellow shown as white: one register for both
  Canvas dot(1, 1);
  dot.set(0, 0, 14);
  // Every column a colour of its own, shifting from row to row: many overlapping runs per band.
  Canvas stripes(64, 20);
  // Runs are 1, 2 or 3 pixels wide by y % 3: at y = 2, x = 7 gives 7 / 3 + 2 = colour 4.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 64; ++x) stripes.set(x, y, static_cast<Color>((x / (1 + y % 3) + y) % 16));
  // A sixel band is six rows high: 480 rows fill 80 bands, 479 leave five rows in the last, 11
  // make one full band and five rows.
  return {
      {"golden 640x480", golden()},
      {"golden at 639x479", scale_picture(golden(), {639, 479})},
      {"every colour 37x11", every_colour(37, 11)},
      {"six rows", every_colour(6, 6)},
      {"remapped", remapped},
      {"1x1", dot},
      {"black 1x1", Canvas(1, 1)},
      {"stripes", stripes},
  };
}

TEST(SixelImage, DecodesBackToTheCanvas) {
  const Rgb undrawn{1, 2, 3};  // no register holds it: shows pixels the image leaves out
  for (const Picture& p : pictures()) {
    const std::string bytes = sixel_image(p.canvas);
    const RgbImage back = support::decode_sixel(bytes, undrawn);
    // Registers hold percentages, so the expected pixels are rounded the same way before
    // comparing.
    EXPECT_EQ(support::difference(back, support::sixel_rounded(to_rgb(p.canvas))), "") << p.name;
  }
}

TEST(SixelImage, SevenBitDcsWithRegistersOnlyForTheColoursShown) {
  for (const Picture& p : pictures()) {
    const std::string bytes = sixel_image(p.canvas);
    EXPECT_TRUE(bytes.starts_with("\x1bP")) << p.name;
    EXPECT_TRUE(bytes.ends_with("\x1b\\")) << p.name;
    // The cast matters where char is signed: a byte such as 0x9c would be negative there and pass.
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char c) {
      return static_cast<unsigned char>(c) < 0x80;
    })) << p.name;
    std::set<int> shown;
    const RgbImage rgb = to_rgb(p.canvas);
    for (const Rgb& c : rgb.pixels) shown.insert(c.r << 16 | c.g << 8 | c.b);
    std::size_t definitions = 0;
    for (std::size_t at = bytes.find(";2;"); at != std::string::npos;
         at = bytes.find(";2;", at + 1))
      ++definitions;
    EXPECT_EQ(definitions, shown.size()) << p.name;
  }
  // Yellow, 255,255,85, is 100% 100% 33%, the nearest.
  EXPECT_NE(sixel_image(golden()).find(";2;100;100;33"), std::string::npos);
}

TEST(SixelImage, EmptyCanvasGivesNothing) {
  EXPECT_EQ(sixel_image(Canvas(0, 0)), "");
}

}  // namespace
}  // namespace graphics
