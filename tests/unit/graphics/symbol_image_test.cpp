// Symbol rows fed to a terminal screen in memory (libvterm) and read back cell by cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>
#include <string>

#include "console.h"
#include "output.h"
#include "pictures.h"
#include "rgb.h"
#include "terminal_image.h"
#include "terminal_pictures.h"
#include "vterm_screen.h"

namespace graphics {
namespace {

Canvas golden() {
  return support::canvas_of(*support::read_png(TABGRAPH_GOLDEN));
}

struct Mode {
  SymbolSet set;
  SymbolColours colours;
  std::string name;
};

const Mode modes[] = {
    {SymbolSet::block, SymbolColours::direct, "block, direct"},
    {SymbolSet::block, SymbolColours::indexed_256, "block, 256"},
    {SymbolSet::block, SymbolColours::indexed_16, "block, 16"},
    {SymbolSet::braille, SymbolColours::direct, "braille, direct"},
    {SymbolSet::braille, SymbolColours::indexed_16, "braille, 16"},
    {SymbolSet::ascii, SymbolColours::direct, "ascii, direct"},
    {SymbolSet::ascii, SymbolColours::indexed_256, "ascii, 256"},
    {SymbolSet::ascii, SymbolColours::indexed_16, "ascii, 16"},
};

// "" when the row holds only printable text and SGR sequences (ESC [ digits and ';' m), else
// what else it holds.
std::string not_text_and_sgr(const std::string& row) {
  for (std::size_t k = 0; k < row.size(); ++k) {
    const unsigned char c = static_cast<unsigned char>(row[k]);
    if (c == 0x1b) {
      std::size_t end = k + 1;
      if (end >= row.size() || row[end] != '[')
        return "ESC not followed by [ at " + std::to_string(k);
      ++end;
      while (end < row.size() &&
             (std::isdigit(static_cast<unsigned char>(row[end])) || row[end] == ';'))
        ++end;
      if (end >= row.size() || row[end] != 'm')
        return "a control sequence other than SGR at " + std::to_string(k);
      k = end;
    } else if (c < 0x20 || c == 0x7f) {
      return "control character " + std::to_string(c) + " at " + std::to_string(k);
    }
  }
  return "";
}

std::string without_sgr(const std::string& row) {
  std::string out;
  for (std::size_t k = 0; k < row.size(); ++k) {
    if (row[k] == 0x1b)
      k = row.find('m', k);
    else
      out += row[k];
  }
  return out;
}

// The rows fed to the screen from the bottom one up, each placed by the caller with a cursor
// position after other colours were set, as a caller writing labels between them might leave.
void place(support::VtermScreen& screen, const std::vector<std::string>& rows, int top, int left) {
  for (std::size_t k = rows.size(); k-- > 0;) {
    screen.feed("\x1b[31;44m\x1b[" + std::to_string(top + 1 + static_cast<int>(k)) + ";" +
                std::to_string(left + 1) + "H");
    screen.feed(rows[k]);
  }
}

bool is_space(const support::ScreenCell& c) {
  return c.text.empty() || c.text == U" ";
}
bool is_full(const support::ScreenCell& c) {
  return c.text == U"\u2588";
}

// The colours a cell shows: its background unless the symbol covers the cell, its foreground
// unless the symbol is blank.
std::vector<support::CellColour> visible(const support::ScreenCell& c) {
  std::vector<support::CellColour> out;
  if (!is_full(c)) out.push_back(c.bg);
  if (!is_space(c)) out.push_back(c.fg);
  return out;
}

bool in_palette(const support::CellColour& c, SymbolColours colours) {
  if (c.is_default) return false;
  std::set<int> allowed;
  switch (colours) {
    case SymbolColours::direct:
      if (c.index >= 0) return false;
      return std::any_of(standard_palette.begin(), standard_palette.end(),
                         [&](Rgb p) { return p.r == c.r && p.g == c.g && p.b == c.b; });
    case SymbolColours::indexed_16:
      return c.index >= 0 && c.index < 16;
    case SymbolColours::indexed_256:
      for (int i = 0; i < Canvas::colors; ++i)
        allowed.insert(terminal_colour(static_cast<Color>(i), SymbolColours::indexed_256));
      return allowed.count(c.index) == 1;
  }
  return false;
}

TEST(SymbolRows, OneSelfContainedRowOfTextAndColoursPerCellRow) {
  const Canvas picture = golden();
  for (const Mode& m : modes)
    for (auto [cols, rows] : {std::pair{80, 30}, {37, 11}, {1, 1}, {100, 3}}) {
      const std::string at = m.name + " " + std::to_string(cols) + "x" + std::to_string(rows);
      const std::vector<std::string> out = symbol_rows(picture, cols, rows, SymbolStyle{m.set}, m.colours);
      ASSERT_EQ(out.size(), static_cast<std::size_t>(rows)) << at;
      for (const std::string& row : out) {
        EXPECT_EQ(not_text_and_sgr(row), "") << at;
        EXPECT_TRUE(row.ends_with("\x1b[0m")) << at;
      }
      support::VtermScreen screen(40, 120);
      const int top = 5, left = 7;
      place(screen, out, top, left);
      EXPECT_EQ(screen.lines_scrolled_off(), 0) << at;
      EXPECT_EQ(screen.cursor_row(), top) << at;          // the first row was fed last
      EXPECT_EQ(screen.cursor_col(), left + cols) << at;  // each symbol one cell wide
      for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 120; ++c) {
          const support::ScreenCell cell = screen.cell(r, c);
          const bool inside = r >= top && r < top + rows && c >= left && c < left + cols;
          if (!inside) {
            ASSERT_TRUE(cell.text.empty()) << at << ": written outside at " << r << "," << c;
            continue;
          }
          ASSERT_FALSE(cell.text.empty()) << at << ": not written at " << r << "," << c;
          EXPECT_FALSE(cell.reverse) << at;
          for (const support::CellColour& colour : visible(cell))
            ASSERT_TRUE(in_palette(colour, m.colours))
                << at << ": at " << r << "," << c << " index " << colour.index << " rgb "
                << colour.r << "," << colour.g << "," << colour.b
                << (colour.is_default ? " (default)" : "");
        }
    }
}

TEST(SymbolRows, AsciiSetGivesOnlyPrintableAscii) {
  for (SymbolColours colours : {SymbolColours::direct, SymbolColours::indexed_16})
    for (const std::string& row : symbol_rows(golden(), 80, 30, SymbolStyle{SymbolSet::ascii}, colours)) {
      const std::string text = without_sgr(row);
      EXPECT_EQ(text.size(), 80u);
      for (char c : text) ASSERT_TRUE(c >= 0x20 && c <= 0x7e) << static_cast<int>(c);
    }
}

// Sixteen bands, two cells wide each: every cell of a band is drawn in the band's colour, and
// every cell has the picture's background behind it, shown exactly (direct), or as the index
// terminal_colour gives. The background's own band is left blank.
TEST(SymbolRows, EachStandardColourAsItsOwnColourOrIndex) {
  Canvas bands(32 * 8, 2 * 8);
  for (int y = 0; y < bands.height(); ++y)
    for (int x = 0; x < bands.width(); ++x) bands.set(x, y, static_cast<Color>(x / 16));
  bands.show_as(3, 12);  // cyan shown as light red
  bands.show_as(0, 1);   // the background shown as blue
  const auto same = [](const support::CellColour& colour, Color shown, SymbolColours colours) {
    const Rgb want = standard_palette[shown];
    if (colours == SymbolColours::direct)
      return colour.index < 0 && colour.r == want.r && colour.g == want.g && colour.b == want.b;
    return colour.index == terminal_colour(shown, colours);
  };
  for (SymbolSet set : {SymbolSet::block, SymbolSet::braille, SymbolSet::ascii})
    for (SymbolColours colours :
         {SymbolColours::direct, SymbolColours::indexed_256, SymbolColours::indexed_16}) {
      support::VtermScreen screen(4, 40);
      place(screen, symbol_rows(bands, 32, 2, SymbolStyle{set}, colours), 0, 0);
      for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 32; ++c) {
          const support::ScreenCell cell = screen.cell(r, c);
          const Color shown = bands.shown_as(static_cast<Color>(c / 2));
          EXPECT_TRUE(same(cell.bg, 1, colours)) << "background of cell " << c;
          EXPECT_EQ(is_space(cell), c < 2) << "cell " << c;
          if (c >= 2) {
            EXPECT_TRUE(same(cell.fg, shown, colours))
                << "cell " << c << ": " << cell.fg.index << " " << cell.fg.r << "," << cell.fg.g << "," << cell.fg.b;
          }
        }
    }
}

TEST(SymbolRows, OnePixelLinesLightEveryCellTheyCross) {
  Canvas lines(640, 480);
  for (int x = 0; x < 640; ++x) lines.set(x, 243, 15);  // within cell row 15 of 30
  for (int y = 0; y < 480; ++y) lines.set(322, y, 15);  // within cell column 40 of 80
  const auto white = [](const support::CellColour& c) {
    return c.r == 255 && c.g == 255 && c.b == 255;
  };
  const auto lit = [&](const support::ScreenCell& cell) {
    return (!is_space(cell) && white(cell.fg)) || (!is_full(cell) && white(cell.bg));
  };
  for (SymbolSet set : {SymbolSet::block, SymbolSet::braille, SymbolSet::ascii}) {
    support::VtermScreen screen(30, 80);
    place(screen, symbol_rows(lines, 80, 30, SymbolStyle{set}, SymbolColours::direct), 0, 0);
    for (int c = 0; c < 80; ++c)
      EXPECT_TRUE(lit(screen.cell(15, c))) << "set " << static_cast<int>(set) << ", column " << c;
    for (int r = 0; r < 30; ++r)
      EXPECT_TRUE(lit(screen.cell(r, 40))) << "set " << static_cast<int>(set) << ", row " << r;
    EXPECT_FALSE(lit(screen.cell(3, 3)));
  }
}

TEST(SymbolRows, NoRowsForNoCells) {
  EXPECT_TRUE(symbol_rows(golden(), 0, 30, SymbolStyle{SymbolSet::block}, SymbolColours::direct).empty());
  EXPECT_TRUE(symbol_rows(golden(), 80, -1, SymbolStyle{SymbolSet::block}, SymbolColours::direct).empty());
}

// The programs run with arithmetic faults trapped; drawing symbols must not trip them.
void symbols_with_faults_trapped() {
  console::enable_fp_faults();
  const Canvas picture = golden();
  for (const Mode& m : modes) symbol_rows(picture, 200, 60, SymbolStyle{m.set}, m.colours);
  std::exit(0);
}

TEST(SymbolRowsDeathTest, RunWithTheProgramsFaultTraps) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(symbols_with_faults_trapped(), ::testing::ExitedWithCode(0), "");
}


}  // namespace
}  // namespace graphics
