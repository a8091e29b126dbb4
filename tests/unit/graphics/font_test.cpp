#include "font.h"

#include <gtest/gtest.h>

namespace graphics {
namespace {

// Three glyphs for ' ', '!' and '"'; the second is wrapped over two lines, as long records
// may be. '!' is a stroke, a pen lift and a dot; '"' two strokes.
constexpr std::string_view sample =
    "  699  1JZ\n"
    "  714  5MWRFRT\n"
    " RRY\n"
    "  717  6JZNFNM RVFVM\n";

TEST(ParseJhf, RefusesAFontWithoutItsLetters) {
  std::string error;
  EXPECT_FALSE(parse_jhf(sample, error));  // no 'H' to measure the capitals by, no '?'
  EXPECT_NE(error.find("only 3 glyphs"), std::string::npos) << error;
}

TEST(ParseJhf, ReadsTheCompiledInSimplexFace) {
  const Font& font = simplex_font();
  ASSERT_EQ(font.glyphs.size(), 96u);  // ' ' to DEL
  EXPECT_EQ(font.cap_top, -12);
  const Glyph& space = font.glyph(' ');
  EXPECT_TRUE(space.segments.empty());
  EXPECT_EQ(space.right - space.left, 16);
  for (char d = '0'; d <= '9'; ++d) EXPECT_EQ(font.glyph(d).right - font.glyph(d).left, 20) << d;
  const Glyph& h = font.glyph('H');  // two uprights and a bar
  ASSERT_EQ(h.segments.size(), 3u);
  EXPECT_EQ(h.segments[0].x0, -7);
  EXPECT_EQ(h.segments[0].y0, -12);
  EXPECT_EQ(h.segments[0].x1, -7);
  EXPECT_EQ(h.segments[0].y1, 9);
  EXPECT_EQ(&font.glyph(200), &font.glyph('?'));
  EXPECT_EQ(&font.glyph(127), &font.glyph('?'));
  EXPECT_EQ(&font.glyph(7), &font.glyph('?'));
}

std::string with_filler(std::string_view head) {
  // Enough plain records after the sample to reach 'H' and '?'.
  std::string text(head);
  for (int c = 35; c < 80; ++c) text += "  700  2JZRR\n";
  return text;
}

TEST(ParseJhf, KeepsStrokesAndDotsApart) {
  std::string error;
  std::optional<Font> font = parse_jhf(with_filler(sample), error);
  ASSERT_TRUE(font) << error;
  const Glyph& bang = font->glyph('!');
  EXPECT_EQ(bang.left, -5);
  EXPECT_EQ(bang.right, 5);
  ASSERT_EQ(bang.segments.size(), 2u);
  EXPECT_EQ(bang.segments[0].y0, -12);
  EXPECT_EQ(bang.segments[0].y1, 2);
  // The dot after the pen lift is a segment of length zero.
  EXPECT_EQ(bang.segments[1].x0, bang.segments[1].x1);
  EXPECT_EQ(bang.segments[1].y0, 7);
  EXPECT_EQ(bang.segments[1].y1, 7);
  const Glyph& quote = font->glyph('"');
  ASSERT_EQ(quote.segments.size(), 2u);
  EXPECT_EQ(quote.segments[1].x0, 4);
}

TEST(ParseJhf, RejectsBrokenRecords) {
  const char* broken[] = {
      "  714  9MWRFRT\n",  // fewer vertices than counted
      "  699  xJZ\n",      // the count is not a number
      "  699  0JZ\n",      // no cell
      "  69",              // cut inside the header
  };
  const std::string good = with_filler(sample);
  for (const char* text : broken) {
    std::string error;
    EXPECT_FALSE(parse_jhf(good + text, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

}  // namespace
}  // namespace graphics
