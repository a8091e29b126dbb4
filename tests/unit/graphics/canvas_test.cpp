/*
 * Checks a canvas of colour indices: pixel access inside and beyond its edges, wrapping of
 * colours, and the index-to-colour mapping kept apart from the pixels.
 */
#include "canvas.h"

#include <gtest/gtest.h>

namespace graphics {
namespace {

TEST(Canvas, StartsBlackAndKeepsWhatIsSet) {
  Canvas c(4, 3);
  EXPECT_EQ(c.width(), 4);
  EXPECT_EQ(c.height(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(c.get(x, y), 0);
  c.set(3, 2, 14);
  c.set(0, 0, 15);
  EXPECT_EQ(c.get(3, 2), 14);
  EXPECT_EQ(c.get(0, 0), 15);
  // A row is indexed by x, so this reads pixel (3, 2) again.
  EXPECT_EQ(c.row(2)[3], 14);
}

TEST(Canvas, IgnoresPixelsOffTheCanvas) {
  Canvas c(4, 3);
  for (auto [x, y] : {std::pair{-1, 0}, {4, 0}, {0, -1}, {0, 3}, {-100000, 100000}}) {
    c.set(x, y, 15);
    EXPECT_EQ(c.get(x, y), 0) << x << "," << y;
  }
  // An ignored write must not land on another pixel either, such as (4, 0) spilling into the next
  // row.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(c.get(x, y), 0);
}

TEST(Canvas, ColoursWrapToSixteen) {
  Canvas c(2, 1);
  // 30 mod 16 is 14; likewise 255 below leaves 15.
  c.set(0, 0, 16 + 14);
  EXPECT_EQ(c.get(0, 0), 14);
  c.fill(255);
  EXPECT_EQ(c.get(1, 0), 15);
}

TEST(Canvas, RemapsTheColourAnIndexShows) {
  Canvas c(1, 1);
  EXPECT_EQ(c.shown_as(0), 0);
  EXPECT_EQ(c.shown_as(9), 9);
  c.show_as(0, 1);
  EXPECT_EQ(c.shown_as(0), 1);
  EXPECT_EQ(c.get(0, 0), 0);  // the pixel keeps its index
}

}  // namespace
}  // namespace graphics
