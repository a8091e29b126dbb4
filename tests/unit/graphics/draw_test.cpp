#include "draw.h"
#include "text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "font.h"

namespace graphics {
namespace {

using Pixels = std::set<std::pair<int, int>>;

Pixels lit(const Canvas& c) {
  Pixels p;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x)
      if (c.get(x, y) != 0) p.insert({x, y});
  return p;
}

std::string picture(const Canvas& c) {
  std::ostringstream out;
  for (int y = 0; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) out << (c.get(x, y) ? '#' : '.');
    out << '\n';
  }
  return out.str();
}

// What a shape leaves on a small canvas must be what it leaves on the same window of a large
// one: clipping may drop pixels but never move them.
template <class DrawFn>
void expect_clipped_like_unclipped(DrawFn draw, const std::string& what) {
  constexpr int small = 16, margin = 64;
  Canvas clipped(small, small);
  Canvas whole(small + 2 * margin, small + 2 * margin);
  draw(clipped, 0);
  draw(whole, margin);
  for (int y = 0; y < small; ++y)
    for (int x = 0; x < small; ++x)
      ASSERT_EQ(clipped.get(x, y), whole.get(x + margin, y + margin)) << what << " at " << x << "," << y;
}

/* ===== Lines ===== */

TEST(DrawLine, AllOctantsHaveBothEndpointsAndOnePixelPerStep) {
  const Point centre{8, 8};
  const Point ends[] = {{16, 11}, {11, 16}, {5, 16}, {0, 11}, {0, 5}, {5, 0}, {11, 0}, {16, 5},
                        {16, 8}, {8, 16}, {0, 8}, {8, 0}, {16, 16}, {0, 16}, {0, 0}, {16, 0}};
  for (Point end : ends) {
    Canvas c(17, 17);
    draw_line(c, centre, end, Pen{});
    const std::string where = "to " + std::to_string(end.x) + "," + std::to_string(end.y);
    EXPECT_EQ(c.get(centre.x, centre.y), 15) << where;
    EXPECT_EQ(c.get(end.x, end.y), 15) << where;
    const int dx = end.x - centre.x, dy = end.y - centre.y;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    const Pixels p = lit(c);
    EXPECT_EQ(p.size(), static_cast<std::size_t>(steps + 1)) << where << "\n" << picture(c);
    for (auto [x, y] : p) {
      // Every pixel lies within half a pixel of the true line, measured across the long axis.
      const bool x_major = std::abs(dx) >= std::abs(dy);
      const double t = x_major ? double(x - centre.x) / dx : double(y - centre.y) / dy;
      const double across = x_major ? y - (centre.y + t * dy) : x - (centre.x + t * dx);
      EXPECT_LE(std::fabs(across), 0.5) << where << " pixel " << x << "," << y;
    }
  }
}

TEST(DrawLine, GivesTheSamePixelsWhicheverEndComesFirst) {
  for (Point end : {Point{15, 3}, Point{3, 15}, Point{-3, 9}, Point{9, 1}, Point{1, 2}, Point{15, 14}}) {
    Canvas forward(16, 16), backward(16, 16);
    draw_line(forward, {2, 7}, end, Pen{});
    draw_line(backward, end, {2, 7}, Pen{});
    EXPECT_EQ(picture(forward), picture(backward)) << end.x << "," << end.y;
  }
}

TEST(DrawLine, RoundsHalfwayStepsTheSameWayInBothDirections) {
  // From (0,0) to (4,1) the true line crosses y = 0.5 at x = 2: that column takes row 1.
  Canvas c(5, 2);
  draw_line(c, {0, 0}, {4, 1}, Pen{});
  EXPECT_EQ(picture(c), "##...\n..###\n");
}

TEST(DrawLine, DottedPatternStartsAtTheFirstEnd) {
  Pen dotted{15, dotted_pattern, 1};
  Canvas left_to_right(18, 1), right_to_left(18, 1);
  draw_line(left_to_right, {0, 0}, {17, 0}, dotted);
  draw_line(right_to_left, {17, 0}, {0, 0}, dotted);
  EXPECT_EQ(picture(left_to_right), "##..##..##..##..##\n");
  EXPECT_EQ(picture(right_to_left), "##..##..##..##..##\n");
  Canvas shorter(17, 1);
  draw_line(shorter, {16, 0}, {0, 0}, dotted);
  EXPECT_EQ(picture(shorter), "#..##..##..##..##\n");
}

TEST(DrawLine, UserPatternIsReadTopBitFirst) {
  Canvas c(16, 1);
  draw_line(c, {0, 0}, {15, 0}, Pen{15, 0x8001, 1});
  EXPECT_EQ(picture(c), "#..............#\n");
}

TEST(DrawLine, ThicknessAddsRowsAcrossTheLongAxis) {
  struct Case {
    Point from, to;
    int thickness;
    const char* expected;
  } cases[] = {
      {{1, 2}, {4, 2}, 1, "......\n......\n.####.\n......\n......\n"},
      {{1, 2}, {4, 2}, 2, "......\n......\n.####.\n.####.\n......\n"},
      {{1, 2}, {4, 2}, 3, "......\n.####.\n.####.\n.####.\n......\n"},
      {{2, 1}, {2, 3}, 3, "......\n.###..\n.###..\n.###..\n......\n"},
      {{2, 1}, {2, 3}, 2, "......\n..##..\n..##..\n..##..\n......\n"},
      {{1, 1}, {3, 3}, 3, ".#....\n.##...\n.###..\n..##..\n...#..\n"},
  };
  for (const Case& k : cases) {
    Canvas c(6, 5);
    draw_line(c, k.from, k.to, Pen{15, solid_pattern, k.thickness});
    EXPECT_EQ(picture(c), k.expected) << "thickness " << k.thickness;
  }
}

TEST(DrawLine, ThickDottedLineKeepsThePatternOnEveryRow) {
  Canvas c(8, 3);
  draw_line(c, {0, 1}, {7, 1}, Pen{15, dotted_pattern, 3});
  EXPECT_EQ(picture(c), "##..##..\n##..##..\n##..##..\n");
}

TEST(DrawLine, UsesThePenColour) {
  Canvas c(3, 1);
  draw_line(c, {0, 0}, {2, 0}, Pen{14, solid_pattern, 1});
  EXPECT_EQ(c.get(1, 0), 14);
}

TEST(DrawLine, ClipsAtAndPastEachEdge) {
  struct Case {
    Point from, to;
    int thickness;
  } cases[] = {
      {{0, 0}, {15, 0}, 3},     {{0, 15}, {15, 15}, 3},  {{0, 0}, {0, 15}, 3},    {{15, 0}, {15, 15}, 3},
      {{-5, 3}, {20, 9}, 1},    {{3, -7}, {9, 22}, 1},   {{-20, -20}, {40, 40}, 2}, {{20, -4}, {-6, 19}, 3},
      {{-1, 8}, {16, 8}, 3},    {{8, -1}, {8, 16}, 3},   {{-30, 2}, {-1, 14}, 1},  {{16, 0}, {40, 15}, 1},
      {{3, 16}, {12, 40}, 3},   {{3, -1}, {12, -40}, 3}, {{-1, -1}, {-1, 16}, 3},  {{16, 16}, {30, 17}, 3},
      {{-1000000, -999990}, {1000000, 1000010}, 3},      {{2000000000, 5}, {-2000000000, 9}, 1},
  };
  for (const Case& k : cases) {
    std::ostringstream what;
    what << "line " << k.from.x << "," << k.from.y << " to " << k.to.x << "," << k.to.y;
    expect_clipped_like_unclipped(
        [&](Canvas& c, int shift) {
          draw_line(c, {k.from.x + shift, k.from.y + shift}, {k.to.x + shift, k.to.y + shift},
                    Pen{15, dotted_pattern, k.thickness});
        },
        what.str());
  }
}

TEST(DrawLine, VeryLongLineIsDrawnAcrossTheCanvasOnly) {
  Canvas c(16, 3);
  draw_line(c, {-2000000000, 1}, {2000000000, 1}, Pen{});
  EXPECT_EQ(picture(c), "................\n################\n................\n");
}

/* ===== Circles ===== */

TEST(DrawCircle, RadiusZeroDrawsOnePixel) {
  Canvas c(5, 5);
  draw_circle(c, {2, 2}, 0, 15, 1);
  EXPECT_EQ(picture(c), ".....\n.....\n..#..\n.....\n.....\n");
}

TEST(DrawCircle, SmallRadiiGiveRoundRings) {
  struct Case {
    int radius, thickness;
    const char* expected;
  } cases[] = {
      {1, 1, ".......\n.......\n..###..\n..#.#..\n..###..\n.......\n.......\n"},
      {2, 1, ".......\n..###..\n.#...#.\n.#...#.\n.#...#.\n..###..\n.......\n"},
      {0, 3, ".......\n.......\n..###..\n..###..\n..###..\n.......\n.......\n"},
      {2, 2, "..###..\n.#####.\n##...##\n##...##\n##...##\n.#####.\n..###..\n"},
      {2, 3, "..###..\n.#####.\n#######\n###.###\n#######\n.#####.\n..###..\n"},
  };
  for (const Case& k : cases) {
    Canvas c(7, 7);
    draw_circle(c, {3, 3}, k.radius, 15, k.thickness);
    EXPECT_EQ(picture(c), k.expected) << "radius " << k.radius << " thickness " << k.thickness;
  }
}

TEST(DrawCircle, IsSymmetricAndEveryPixelRoundsToTheRadius) {
  for (int r = 0; r <= 12; ++r) {
    Canvas c(27, 27);
    draw_circle(c, {13, 13}, r, 15, 1);
    for (int y = 0; y < 27; ++y)
      for (int x = 0; x < 27; ++x) {
        const int dx = x - 13, dy = y - 13;
        const bool on = c.get(x, y) != 0;
        EXPECT_EQ(on, std::lround(std::sqrt(dx * dx + dy * dy)) == r) << "r " << r << " at " << dx << "," << dy;
        EXPECT_EQ(on, c.get(13 - dx, 13 + dy) != 0);
        EXPECT_EQ(on, c.get(13 + dy, 13 + dx) != 0);
      }
  }
}

TEST(DrawCircle, RingsHaveNoGapsBetweenNeighbours) {
  // Every ring pixel has a ring neighbour on both sides: walk the ring and count its pixels'
  // neighbours (8-connectivity).
  for (int r = 1; r <= 20; ++r) {
    Canvas c(45, 45);
    draw_circle(c, {22, 22}, r, 15, 1);
    for (auto [x, y] : lit(c)) {
      int neighbours = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if ((dx || dy) && c.get(x + dx, y + dy)) ++neighbours;
      EXPECT_GE(neighbours, 2) << "r " << r << " at " << x << "," << y;
    }
  }
}

TEST(DrawCircle, NegativeRadiusDrawsNothing) {
  Canvas c(5, 5);
  draw_circle(c, {2, 2}, -1, 15, 3);
  EXPECT_TRUE(lit(c).empty());
}

TEST(DrawCircle, ClipsAtAndPastEachEdge) {
  const Point centres[] = {{0, 8}, {15, 8}, {8, 0}, {8, 15}, {-3, 8}, {18, 8}, {8, -3}, {8, 18},
                           {-5, -5}, {20, 20}, {8, 8}, {-40, 8}};
  for (Point p : centres)
    for (int r : {2, 6, 30})
      expect_clipped_like_unclipped(
          [&](Canvas& c, int shift) { draw_circle(c, {p.x + shift, p.y + shift}, r, 15, 3); },
          "circle at " + std::to_string(p.x) + "," + std::to_string(p.y) + " r " + std::to_string(r));
}

TEST(DrawCircle, HugeRadiusOnlyTouchesTheCanvas) {
  Canvas c(16, 16);
  draw_circle(c, {8, 8}, 2000000000, 15, 3);
  EXPECT_TRUE(lit(c).empty());
  draw_circle(c, {-1000000, 8}, 1000008, 15, 1);  // its rightmost point lands at x = 8
  EXPECT_EQ(c.get(8, 8), 15);
  EXPECT_EQ(c.get(9, 8), 0);
}

/* ===== Text ===== */

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

Box bounds(const Canvas& c) {
  Box b;
  for (auto [x, y] : lit(c)) {
    b.left = std::min(b.left, x);
    b.right = std::max(b.right, x);
    b.top = std::min(b.top, y);
    b.bottom = std::max(b.bottom, y);
  }
  return b;
}

TEST(DrawText, CapitalStandsWithItsTopAtThePoint) {
  // 'H' has its strokes 4 units inside a 22-unit cell and is 21 units high.
  struct Case {
    TextScale scale;
    Box expected;
  } cases[] = {
      {{1, 3, 1, 3}, {10 + 1, 20, 10 + 6, 20 + 7}},   // 4/3 and 18/3 across, 21/3 down
      {{1, 3, 1, 2}, {10 + 1, 20, 10 + 6, 20 + 11}},  // 21/2 = 10.5 rounds up
      {{1, 1, 1, 1}, {10 + 4, 20, 10 + 18, 20 + 21}},
      {{2, 3, 2, 3}, {10 + 3, 20, 10 + 12, 20 + 14}},
  };
  for (const Case& k : cases) {
    Canvas c(64, 64);
    draw_text(c, {10, 20}, "H", 15, k.scale);
    const Box b = bounds(c);
    EXPECT_EQ(b.left, k.expected.left);
    EXPECT_EQ(b.top, k.expected.top);
    EXPECT_EQ(b.right, k.expected.right);
    EXPECT_EQ(b.bottom, k.expected.bottom);
  }
}

TEST(DrawText, ScalesAcrossAndDownSeparately) {
  // "-0.50" is 26 + 20 + 10 + 20 + 20 = 96 units wide; a digit is 21 units high.
  const TextScale normal{1, 3, 1, 3}, wide{2, 3, 1, 3}, tall{1, 3, 1, 2};
  EXPECT_EQ(text_width("-0.50", normal), 32);
  EXPECT_EQ(text_width("-0.50", wide), 64);
  EXPECT_EQ(text_width("-0.50", tall), 32);
  Canvas a(200, 80), b(200, 80), c(200, 80);
  draw_text(a, {0, 0}, "8", 15, normal);
  draw_text(b, {0, 0}, "8", 15, tall);
  draw_text(c, {0, 0}, "8", 15, wide);
  EXPECT_EQ(bounds(a).top, 0);
  EXPECT_EQ(bounds(a).bottom, 7);
  EXPECT_EQ(bounds(b).bottom, 11);  // 10.5 rounds up
  EXPECT_EQ(bounds(b).right, bounds(a).right);
  EXPECT_EQ(bounds(c).bottom, 7);
  EXPECT_GT(bounds(c).right, bounds(a).right * 2 - 2);
}

TEST(DrawText, LongLabelsAreDrawnWhole) {
  const TextScale scale{1, 3, 1, 2};
  for (const char* label : {"-10.00", "100.00", "-12345.67"}) {
    Canvas c(200, 30);
    draw_text(c, {5, 3}, label, 15, scale);
    const Box b = bounds(c);
    EXPECT_GE(b.left, 5) << label;
    EXPECT_LE(b.right, 5 + text_width(label, scale)) << label;
    EXPECT_GT(b.right, 5 + text_width(label, scale) - 6) << label;  // the last digit is there
  }
}

TEST(DrawText, ClipsAtEachEdgeLikeAnyStroke) {
  const Point places[] = {{-9, 4}, {10, 4}, {4, -5}, {4, 12}, {-30, -30}};
  for (Point p : places)
    expect_clipped_like_unclipped(
        [&](Canvas& c, int shift) { draw_text(c, {p.x + shift, p.y + shift}, "-0.50", 15, {1, 3, 1, 2}); },
        "text at " + std::to_string(p.x) + "," + std::to_string(p.y));
}

TEST(DrawText, SmallScalesDrawTheSamePixelsAsTheirStrokes) {
  // Small scales draw from cached glyph pixels; the same ratio with large terms draws every
  // stroke afresh. Both must agree everywhere, at every phase of the glyphs and at the edges.
  const TextScale cached[] = {{1, 3, 1, 2}, {2, 3, 1, 3}, {1, 1, 1, 1}, {3, 4, 5, 7, true}, {1, 3, 1, 3, true}};
  const std::string text = "-0.50 100.00 Hello, (x+y)! ~";
  for (TextScale small : cached) {
    TextScale large = small;
    large.num_x *= 100, large.den_x *= 100, large.num_y *= 100, large.den_y *= 100;
    for (Point at : {Point{3, 4}, Point{-17, 30}, Point{50, 70}, Point{90, -3}, Point{-5, 95}}) {
      Canvas a(120, 100), b(120, 100);
      draw_text(a, at, text, 15, small);
      draw_text(b, at, text, 15, large);
      EXPECT_EQ(picture(a), picture(b)) << small.num_x << "/" << small.den_x << " at " << at.x << "," << at.y;
    }
  }
}

TEST(DrawText, UnknownBytesAreDrawnAsQuestionMarks) {
  Canvas a(40, 20), b(40, 20);
  draw_text(a, {2, 2}, "\x01\xD0", 15, {1, 1, 1, 1});
  draw_text(b, {2, 2}, "??", 15, {1, 1, 1, 1});
  EXPECT_EQ(picture(a), picture(b));
  EXPECT_FALSE(lit(a).empty());
}

TEST(DrawText, VerticalTextReadsUpwards) {
  Canvas c(40, 60);
  draw_text(c, {10, 50}, "HH", 15, {1, 3, 1, 3, true});
  const Box b = bounds(c);
  EXPECT_EQ(b.left, 10);        // the tops of the capitals face left
  EXPECT_EQ(b.right, 10 + 7);
  EXPECT_EQ(b.bottom, 50 - 1);  // the first upright stroke, 4/3 of a pixel along
  EXPECT_EQ(b.top, 50 - 13);    // the last one of the second letter, (22 + 18) / 3 along
}

/* ===== The glyph memo ===== */

// One step of drawing on one of two canvases: a text, or a line in another colour, after which
// the canvas's owner tells its memo to forget, as graph.cpp does.
struct Step {
  int canvas;
  Point at;
  std::string text;  // empty: a line from `at` ten pixels right and down
  Color color;
  TextScale scale{1, 3, 1, 2};
};

// The steps drawn with a memo per canvas (or one memo for both) and with none: the same pixels.
void expect_memo_changes_nothing(const std::vector<Step>& steps, bool shared, const std::string& what) {
  Canvas with[2] = {Canvas(200, 60), Canvas(200, 60)}, without[2] = {Canvas(200, 60), Canvas(200, 60)};
  GlyphMemo memos[2];
  for (const Step& k : steps) {
    GlyphMemo& memo = memos[shared ? 0 : k.canvas];
    if (k.text.empty()) {
      for (Canvas* c : {&with[k.canvas], &without[k.canvas]})
        draw_line(*c, k.at, {k.at.x + 10, k.at.y + 10}, Pen{k.color, solid_pattern, 3});
      memo.forget();
    } else {
      draw_text(with[k.canvas], k.at, k.text, k.color, k.scale, &memo);
      draw_text(without[k.canvas], k.at, k.text, k.color, k.scale);
    }
  }
  for (int c = 0; c < 2; ++c) {
    for (int y = 0; y < with[c].height(); ++y)
      for (int x = 0; x < with[c].width(); ++x)
        ASSERT_EQ(with[c].get(x, y), without[c].get(x, y)) << what << ": canvas " << c << " at " << x << "," << y;
  }
}

TEST(GlyphMemo, DrawsWhatDrawingWithoutItDraws) {
  // Labels of consecutive values at the same few columns, as tabgraph's marks put them, some
  // running off the right edge, in colour 15 throughout: most of their glyphs land again where
  // the same glyph was set.
  std::vector<Step> labels;
  for (int i = 0; i < 600; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", 9990 + i * 0.37);
    labels.push_back({0, {(i / 7) * 2, 20}, text, 15});
  }
  const TextScale a{1, 3, 1, 2}, b{2, 3, 2, 3}, up{1, 3, 1, 3, true};
  const std::vector<std::pair<const char*, std::vector<Step>>> cases = {
      {"overlapping labels", labels},
      // Another colour over a glyph, then the glyph again in the first colour.
      {"text in another colour", {{0, {10, 10}, "10.00", 15}, {0, {10, 10}, "18.88", 14}, {0, {10, 10}, "10.50", 15}}},
      {"a line in another colour", {{0, {10, 10}, "10.00", 15}, {0, {10, 12}, "", 14}, {0, {10, 10}, "10.50", 15}}},
      // The stamps are made again for each scale; one made for another scale is not the same.
      {"scale changes", {{0, {10, 10}, "10.00", 15, a}, {0, {10, 10}, "10.00", 15, b}, {0, {10, 10}, "10.00", 15, a},
                         {0, {40, 50}, "10.00", 15, up}, {0, {40, 50}, "10.00", 15, a}}},
      // Each canvas in its colours: a memo of one says nothing of the other.
      {"two canvases", {{0, {10, 10}, "10.00", 15}, {1, {10, 10}, "10.00", 14}, {1, {10, 10}, "10.00", 15},
                        {0, {10, 10}, "10.00", 14}, {1, {10, 10}, "10.50", 14}, {0, {10, 10}, "10.50", 15}}},
  };
  for (const auto& [what, steps] : cases) {
    expect_memo_changes_nothing(steps, false, what);
    expect_memo_changes_nothing(steps, true, std::string(what) + ", one memo for both canvases");
  }
}

TEST(GlyphMemo, LeavesOutAStampSetThereBeforeUntilItForgets) {
  // Shown through a pixel changed behind the memo's back, as no drawing in the run would.
  Canvas c(60, 30);
  GlyphMemo memo;
  draw_text(c, {5, 5}, "1", 15, {1, 3, 1, 2}, &memo);
  const auto [x, y] = *lit(c).begin();
  c.set(x, y, 0);
  draw_text(c, {30, 5}, "1", 15, {1, 3, 1, 2}, &memo);  // at another place: drawn
  EXPECT_EQ(c.get(x + 25, y), 15);
  draw_text(c, {5, 5}, "1", 15, {1, 3, 1, 2}, &memo);  // not only the last one is held
  EXPECT_EQ(c.get(x, y), 0);
  memo.forget();
  draw_text(c, {5, 5}, "1", 15, {1, 3, 1, 2}, &memo);
  EXPECT_EQ(c.get(x, y), 15);
}

}  // namespace
}  // namespace graphics
