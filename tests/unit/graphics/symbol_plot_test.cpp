// Symbols drawn from the drawing's shapes (a sketch), read back cell by cell through libvterm:
// which characters each charset gets, where the labels go and which are left out (the curve's
// among them), the curve joined, an arrowhead on the curve given cells of its own, the ticks and
// marks spaced.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "output.h"
#include "terminal_image.h"
#include "vterm_screen.h"

namespace graphics {
namespace {

TEST(SymbolStyle, WhatTheCharsetsConversionCanCarry) {
  struct Case {
    const char* charset;
    bool linux_console;
    SymbolSet set;
    bool side_halves, box_lines;
  };
  const Case cases[] = {
      {"UTF-8", false, SymbolSet::braille, false, true},
      {"UTF-8", true, SymbolSet::block, true, true},  // the console font: CP437, no braille
      {"KOI8-U", false, SymbolSet::block, true, true},
      {"KOI8-R", false, SymbolSet::block, true, true},
      {"CP866", false, SymbolSet::block, true, true},
      {"CP866", true, SymbolSet::block, true, true},
      {"CP1125", false, SymbolSet::block, true, true},
      {"CP1251", false, SymbolSet::ascii, false, false},
      {"ISO-8859-5", false, SymbolSet::ascii, false, false},
      {"ANSI_X3.4-1968", false, SymbolSet::ascii, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.charset) + (c.linux_console ? " on the console" : ""));
    const SymbolStyle s = symbol_style(c.charset, c.linux_console);
    EXPECT_EQ(s.set, c.set);
    if (s.set == SymbolSet::block) {
      EXPECT_EQ(s.side_halves, c.side_halves);
    }
    EXPECT_EQ(s.box_lines, c.box_lines);
  }
}

// A screen of 640 x 480 pixels drawn in cols x rows cells, read back.
class Plot {
 public:
  Plot(int cols, int rows, SymbolSet set = SymbolSet::ascii) : cols_(cols), rows_(rows), set_(set) {}

  Sketch sketch;
  std::vector<Label> labels;

  void line(int x1, int y1, int x2, int y2, Color c = 15) { sketch.lines.push_back({{x1, y1}, {x2, y2}, c}); }
  void point(int x, int y, Color c = 14) {
    if (sketch.points.empty()) sketch.points.assign(640 * 480, 0);
    sketch.points[static_cast<std::size_t>(y) * 640 + x] = static_cast<std::uint8_t>(c + 1);
  }
  void label(int x, int y, const std::string& text) { labels.push_back({{x, y}, 10, text, 15}); }
  // tabgraph's axes with their arrowheads.
  void axes() {
    line(0, 239, 639, 239);
    line(639, 239, 629, 229);
    line(639, 239, 629, 249);
    line(319, 0, 319, 479);
    line(319, 0, 309, 10);
    line(319, 0, 329, 10);
  }

  void draw() {
    const Canvas canvas(640, 480);
    const Picture picture{canvas, &labels, &sketch};
    screen_ = std::make_unique<support::VtermScreen>(rows_, cols_);
    const std::vector<std::string> out = symbol_rows(picture, cols_, rows_, SymbolStyle{set_}, SymbolColours::indexed_16);
    for (int r = 0; r < rows_; ++r)
      screen_->feed("\x1b[" + std::to_string(r + 1) + ";1H" + out[static_cast<std::size_t>(r)]);
  }
  std::string row(int r) const {
    std::string s;
    for (int c = 0; c < cols_; ++c) {
      const support::ScreenCell cell = screen_->cell(r, c);
      s += cell.text.empty() ? ' ' : static_cast<char>(cell.text[0]);
    }
    return s;
  }
  int fg(int r, int c) const { return screen_->cell(r, c).fg.index; }

 private:
  int cols_, rows_;
  SymbolSet set_;
  std::unique_ptr<support::VtermScreen> screen_;
};

TEST(SymbolPlot, AxesOneRowAndOneColumnWithArrowheads) {
  Plot p(64, 24);
  p.axes();
  p.draw();
  // The x axis's row is the one of its pixel row 239 (cell row 11), whatever its thickness.
  // The y axis's column is the one of pixel column 319 (cell column 31).
  EXPECT_EQ(p.row(11), std::string(31, '-') + "+" + std::string(31, '-') + ">");
  EXPECT_EQ(p.row(0), std::string(31, ' ') + "^" + std::string(32, ' '));
  for (int r : {1, 10, 12, 23}) EXPECT_EQ(p.row(r), std::string(31, ' ') + "|" + std::string(32, ' ')) << r;
}

TEST(SymbolPlot, LabelsBelowTheAxisFromTheirColumnOrLeftOut) {
  Plot p(64, 24);
  p.axes();
  // Label tops on the axis (as tabgraph writes them): their middle falls in the axis's row at
  // this size, so they go to the row below.
  p.label(0, 233, "-1.00");     // column 0
  p.label(30, 233, "-0.90");    // column 3: would run into -1.00, left out
  p.label(70, 233, "-0.80");    // column 7: after a blank, kept
  p.label(600, 233, "10.00");   // column 60: would run off the picture, left out
  p.label(560, 233, "9.0");     // column 56: fits
  p.line(70, 236, 70, 242);     // the ticks under the labels kept
  p.line(560, 236, 560, 242);
  p.draw();
  EXPECT_EQ(p.row(12).substr(0, 13), "-1.00  -0.80 ");
  EXPECT_EQ(p.row(12).substr(56), "9.0     ");
  EXPECT_EQ(p.row(11)[7], '+');
  EXPECT_EQ(p.row(11)[56], '+');
  EXPECT_EQ(p.row(11)[0], '-') << "the labels never take the axis's row";
}

TEST(SymbolPlot, TheCurveJoinedAcrossColumnsAndOverLabels) {
  for (SymbolSet set : {SymbolSet::ascii, SymbolSet::braille, SymbolSet::block}) {
    SCOPED_TRACE(static_cast<int>(set));
    Plot p(64, 24, set);
    p.axes();
    p.label(100, 233, "-0.50");  // cells 10..14 of row 12
    // A steep curve: from the top left down to the bottom in 60 pixels, one pixel a column.
    for (int x = 100; x < 160; ++x) p.point(x, (x - 100) * 8);
    p.draw();
    const int yellow = terminal_colour(14, SymbolColours::indexed_16);
    // Every cell row from the top to the bottom has a curve cell within columns 10..16, and the
    // curve's cells of neighbouring rows touch.
    int previous = -1;
    for (int r = 0; r < 24; ++r) {
      int found = -1;
      for (int c = 10; c <= 16 && found < 0; ++c)
        if (p.row(r)[c] != ' ' && p.fg(r, c) == yellow) found = c;
      ASSERT_GE(found, 0) << "no curve in row " << r << ": " << p.row(r);
      if (previous >= 0) {
        EXPECT_LE(std::abs(found - previous), 1) << "row " << r;
      }
      previous = found;
    }
    // The curve passes through the label's row in the curve's colour.
    bool over = false;
    for (int c = 10; c <= 14; ++c) over = over || p.fg(12, c) == yellow;
    EXPECT_TRUE(over) << p.row(12);
  }
}

TEST(SymbolPlot, AnArrowheadOnTheCurveTakesARowOrAColumnOfItsOwn) {
  Plot p(64, 24);
  p.axes();
  // A tent whose top is the y axis's top end and whose right foot the x axis's right end.
  for (int x = 0; x < 640; ++x) p.point(x, std::abs(x - 319) * 239 / 320);
  p.draw();
  // The top row for the y arrowhead alone, the last column for the x one; the picture in the
  // 63 x 23 cells left, its x axis on the row of pixel row 239 there.
  EXPECT_EQ(p.row(0), std::string(31, ' ') + "^" + std::string(32, ' '));
  for (int r = 1; r < 24; ++r) EXPECT_EQ(p.row(r)[63], r == 12 ? '>' : ' ') << r;
  const int yellow = terminal_colour(14, SymbolColours::indexed_16);
  for (int c = 0; c < 63; ++c) {
    bool curve = false;
    for (int r = 1; r < 24; ++r) curve = curve || (p.row(r)[c] != ' ' && p.fg(r, c) == yellow);
    EXPECT_TRUE(curve) << "no curve in column " << c;
  }
  EXPECT_EQ(p.fg(1, 31), yellow) << "the curve's top under the arrowhead";
}

TEST(SymbolPlot, ALabelTheCurveMeetsIsLeftOutAndTheNextTakesItsPlace) {
  Plot p(64, 24);
  p.axes();
  p.label(0, 233, "-1.00");   // cells 0..4 of row 12, which the curve crosses at cell 2
  p.label(10, 233, "-0.90");  // cells 1..5: crossed as well
  p.label(70, 233, "-0.80");  // cells 7..11: free, and nothing before it is shown
  p.label(200, 233, "0.50");  // cells 20..23, a flat stroke just before it: it would read -0.50
  p.label(210, 233, "0.60");  // cells 21..24, a blank before it
  for (int x = 20; x < 30; ++x) p.point(x, 250);
  for (int x = 190; x < 200; ++x) p.point(x, 250);
  p.draw();
  EXPECT_EQ(p.row(12).substr(0, 26), "  -    -0.80       - 0.60 ");
}

TEST(SymbolPlot, TicksAndMarksSpacedSoThatTheyStayApart) {
  Plot p(64, 24);
  p.axes();
  for (int x = 0; x < 640; x += 4) {  // a tick and a mark every 4 pixels: 2 a cell
    p.line(x, 236, x, 242);
    p.sketch.circles.push_back({{x, 100}, 2, 15});
  }
  p.draw();
  const std::string axis = p.row(11), marks = p.row(5);
  for (int c = 0; c + 3 < 64; c += 3) {
    EXPECT_EQ(axis[c], '+') << c << ": " << axis;
    EXPECT_EQ(marks[c], 'o') << c << ": " << marks;
    if (c + 1 != 31) {  // but where the y axis crosses
      EXPECT_NE(axis[c + 1], '+') << c + 1;
    }
    EXPECT_NE(marks[c + 1], 'o') << c + 1;
  }
}

}  // namespace
}  // namespace graphics
