/*
 * Checks scaling of canvases whose pixels are colour indices, so a result pixel has to pick one
 * index for its block of source pixels. Small canvases pin down the exact pixels for an equal
 * size, for whole-number enlargement and for a row reduced to one pixel. A picture of thin lines
 * then shows what that choice means at full size, where a stroke must neither vanish nor thicken.
 * The remaining tests cover the palette remapping, which has to travel with the pixels, and sizes
 * with no area.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "pictures.h"
#include "terminal_image.h"

namespace graphics {
namespace {

using support::every_colour;

// tabgraph's kind of picture: black, with one-pixel lines and a one-pixel dot.
Canvas thin_lines() {
  Canvas c(640, 480);
  for (int x = 0; x < 640; ++x) c.set(x, 241, 15);  // an odd row: halving skips it
  for (int y = 0; y < 480; ++y) c.set(319, y, 15);
  // Clear of both lines, so that it stays a pixel of its own in each size tested: at 100x75 a
  // block is 6.4 pixels wide, which puts the dot in column 15 and the vertical line in column 49.
  c.set(101, 77, 14);
  return c;
}

// Collects stored indices, not the colours they are shown as, so a remapping made with show_as
// does not alter the set.
std::set<Color> indices(const Canvas& c) {
  std::set<Color> out;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) out.insert(c.get(x, y));
  return out;
}

TEST(ScalePicture, SameSizeIsTheSamePicture) {
  Canvas c = every_colour(37, 11);
  c.show_as(0, 1);
  c.show_as(14, 4);
  const Canvas s = scale_picture(c, {37, 11});
  ASSERT_EQ(s.width(), 37);
  ASSERT_EQ(s.height(), 11);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 37; ++x) ASSERT_EQ(s.get(x, y), c.get(x, y)) << x << "," << y;
  for (int i = 0; i < Canvas::colors; ++i)
    EXPECT_EQ(s.shown_as(static_cast<Color>(i)), c.shown_as(static_cast<Color>(i))) << i;
}

TEST(ScalePicture, EnlargingMakesBlocksOfEachPixel) {
  const Canvas c = every_colour(5, 3);
  const Canvas s = scale_picture(c, {15, 6});  // three times as wide, twice as high
  // Integer division names the source pixel: result columns 3 to 5 all come from column 1, and
  // rows 2 and 3 from row 1.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 15; ++x) ASSERT_EQ(s.get(x, y), c.get(x / 3, y / 2)) << x << "," << y;
}

TEST(ScalePicture, ABlockTakesItsCommonestColourOtherThanTheBackground) {
  struct Case {
    std::vector<Color> block;  // one row, scaled to one pixel
    Color expected;
  };
  const Case cases[] = {
      {{0, 5, 5, 9}, 5},      // the commonest
      {{0, 0, 0, 9}, 9},      // a lone stroke over a background majority
      {{0, 0, 0, 0}, 0},      // background only
      {{7, 3, 3, 7}, 3},      // a tie: the first to reach the highest count
      {{12, 0, 6, 6, 6}, 6},  // a block of five (odd sizes)
  };
  for (const Case& k : cases) {
    Canvas c(static_cast<int>(k.block.size()), 1);
    for (std::size_t x = 0; x < k.block.size(); ++x) c.set(static_cast<int>(x), 0, k.block[x]);
    // With a 1x1 target the whole row is one block. In the tie 7, 3, 3, 7 the third pixel brings 3
    // to a count of two before the fourth does the same for 7.
    const Canvas s = scale_picture(c, {1, 1});
    EXPECT_EQ(s.get(0, 0), k.expected) << "block of " << k.block.size();
  }
}

TEST(ScalePicture, ShrinkingKeepsOnePixelLinesAndDots) {
  for (PixelSize size : {PixelSize{600, 450}, {320, 240}, {639, 479}, {640, 240}, {100, 75}}) {
    const Canvas s = scale_picture(thin_lines(), size);
    const std::string at = std::to_string(size.width) + "x" + std::to_string(size.height);
    ASSERT_EQ(s.width(), size.width) << at;
    ASSERT_EQ(s.height(), size.height) << at;
    int full_rows = 0, full_columns = 0, yellow = 0;
    for (int y = 0; y < s.height(); ++y) {
      int lit = 0;
      for (int x = 0; x < s.width(); ++x) lit += s.get(x, y) != 0;
      // The vertical line lights just one pixel of an ordinary row, so only the horizontal line
      // can fill a row; a count of 0 would mean it was lost, 2 that it was doubled.
      full_rows += lit == s.width();
    }
    for (int x = 0; x < s.width(); ++x) {
      int lit = 0;
      for (int y = 0; y < s.height(); ++y) {
        lit += s.get(x, y) != 0;
        yellow += s.get(x, y) == 14;
      }
      full_columns += lit == s.height();
    }
    EXPECT_EQ(full_rows, 1) << at;  // the line, still one pixel thick
    EXPECT_EQ(full_columns, 1) << at;
    EXPECT_EQ(yellow, 1) << at;
  }
}

TEST(ScalePicture, KeepsOnlyTheCanvasIndicesAndItsRemapping) {
  Canvas c = every_colour(640, 480);
  for (int x = 0; x < 640; ++x) c.set(x, 100, 0);  // a background row
  c.show_as(0, 9);
  for (PixelSize size : {PixelSize{1280, 960}, {800, 600}, {333, 77}, {1, 1}, {1, 480}}) {
    const Canvas s = scale_picture(c, size);
    for (Color i : indices(s)) EXPECT_LT(i, 16);
    EXPECT_EQ(s.shown_as(0), 9);
    EXPECT_EQ(s.shown_as(5), 5);
  }
  // Doubling turns each source pixel into a 2x2 block, so no index may be lost or added,
  // background included.
  EXPECT_EQ(indices(scale_picture(c, {1280, 960})), indices(c));
}

TEST(ScalePicture, EmptySizesAndEmptyCanvases) {
  for (PixelSize size : {PixelSize{0, 0}, {0, 10}, {10, 0}, {-5, 3}}) {
    const Canvas s = scale_picture(every_colour(4, 4), size);
    // The product is zero as soon as one side is, so the test leaves open what the other side
    // becomes.
    EXPECT_EQ(s.width() * s.height(), 0);
  }
  const Canvas from_empty = scale_picture(Canvas(0, 0), {3, 2});
  ASSERT_EQ(from_empty.width(), 3);
  EXPECT_EQ(indices(from_empty), std::set<Color>{0});
}

}  // namespace
}  // namespace graphics
