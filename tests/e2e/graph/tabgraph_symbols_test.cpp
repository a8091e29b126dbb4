// tabgraph's graph drawn in symbols, read back cell by cell from the program's real output on a
// pseudo-terminal through libvterm, at a table of sizes and in each kind of character set: one
// x-axis row and one y-axis column with their arrowheads, a label at each mark's column on the
// row below the axis, a continuous curve in its colour, marks, and no character the set lacks;
// over [-10, 10] the curve whole past both arrowheads and every number a whole label; in
// single-byte locales of any name, every byte one the locale's set has.
#include <gtest/gtest.h>
#include <iconv.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform.h"
#include "pty_child.h"
#include "temp_folder.h"
#include "terminal_image.h"
#include "terminal_sequences.h"
#include "vterm_screen.h"

namespace {

using support::ScreenCell;

// Text in a character set as UTF-8 (iconv); "" when it is not valid there.
std::string to_utf8(const std::string& text, const std::string& charset) {
  if (charset == "UTF-8") return text;
  iconv_t cd = iconv_open("UTF-8", charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return "";
  std::string out(text.size() * 4 + 16, '\0');
  char* src = const_cast<char*>(text.data());
  std::size_t left = text.size(), room = out.size();
  char* dst = out.data();
  const std::size_t r = iconv(cd, &src, &left, &dst, &room);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1)) return "";
  out.resize(out.size() - room);
  return out;
}

// True when the character goes into the set and back (iconv).
bool in_charset(char32_t c, const std::string& charset) {
  if (c < 0x80) return true;
  iconv_t cd = iconv_open(charset.c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string s = support::utf8(c);
  char buf[16];
  char* src = s.data();
  char* dst = buf;
  std::size_t left = s.size(), room = sizeof buf;
  const std::size_t r = iconv(cd, &src, &left, &dst, &room);
  iconv_close(cd);
  return r != static_cast<std::size_t>(-1) && left == 0;
}

// A locale the test builds with localedef from a source and a character map.
struct BuiltLocale {
  const char* source;
  const char* charmap;
  const char* name;
};

struct Charset {
  const char* name;
  std::vector<std::string> env;
  std::string encoding;     // what the program writes
  std::string repertoire;   // every character shown must be in this set ("ASCII" for ASCII)
  const BuiltLocale* locale = nullptr;  // built for the test, named in LC_ALL
  char32_t curve_first = 0, curve_last = 0;  // the curve's characters: braille or half blocks
};

void PrintTo(const Charset& set, std::ostream* os) { *os << set.name; }

// The folder (LOCPATH) of the locales built for the test, removed at the end; "" when this
// one cannot be built. localedef's status 1 means warnings only (POSIX, say, lacks some
// categories), the locale written all the same.
std::string built_locale_path(const BuiltLocale& locale) {
  static const support::TempFolder folder("tabgraph_symbols");
  const std::filesystem::path dir = folder / locale.name;
  if (!std::filesystem::exists(dir / "LC_CTYPE")) {
    const std::string cmd = std::string("localedef -i ") + locale.source + " -f " + locale.charmap + " " +
                            dir.string() + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) return "";
  }
  return std::filesystem::exists(dir / "LC_CTYPE") ? folder.path().string() : std::string();
}

const BuiltLocale koi8u{"uk_UA", "KOI8-U", "uk_UA.KOI8-U"};

// tabgraph on a pseudo-terminal of the size, its output (converted to UTF-8) on a libvterm
// screen that answers its queries.
class Session {
 public:
  Session(const Charset& set, int rows, int cols, const std::vector<std::string>& answers)
      : set_(set), rows_(rows), cols_(cols), screen_(rows, cols),
        child_(argv(set), support::cooked_terminal(true),
               winsize{static_cast<unsigned short>(rows), static_cast<unsigned short>(cols), 0, 0}) {
    for (const std::string& a : answers) {
      pump(150);
      child_.type(a + "\n");
    }
    pump(400);
    scrolled_before_ = screen_.lines_scrolled_off();
    child_.type("x");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!screen_.alternate_screen() && std::chrono::steady_clock::now() < until) pump(50);
    pump(500);  // the rest of the picture
  }
  ~Session() {
    if (!finished_) finish();
  }
  // A key ends the graph and the program: its status as waitpid gives it.
  int finish() {
    finished_ = true;
    child_.type("k");
    pump(300);
    return child_.wait_status();
  }

  const ScreenCell cell(int r, int c) const { return screen_.cell(r, c); }
  char32_t ch(int r, int c) const {
    const ScreenCell cell = screen_.cell(r, c);
    return cell.text.empty() ? U' ' : cell.text[0];
  }
  // Lines scrolled off since the graph was asked for.
  int scrolled() const { return screen_.lines_scrolled_off() - scrolled_before_; }
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  const support::VtermScreen& screen() const { return screen_; }
  // Every byte the program wrote so far, as it wrote them.
  const std::string& raw() const { return raw_; }

 private:
  static std::vector<std::string> argv(const Charset& set) {
    std::vector<std::string> a{"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "TMUX", "-u", "COLORTERM",
                               "-u", "LANG", "-u", "LC_CTYPE", "TABGRAPH_OUTPUT=symbols"};
    a.insert(a.end(), set.env.begin(), set.env.end());
    if (set.locale != nullptr) a.push_back("LOCPATH=" + built_locale_path(*set.locale));
    a.push_back(TABGRAPH);
    return a;
  }
  void pump(int quiet_ms) {
    for (;;) {
      pollfd p{child_.master(), POLLIN, 0};
      if (poll(&p, 1, quiet_ms) <= 0) return;
      char buf[65536];
      const ssize_t n = read(child_.master(), buf, sizeof buf);
      if (n <= 0) return;
      pending_.append(buf, static_cast<std::size_t>(n));
      raw_.append(buf, static_cast<std::size_t>(n));
      // Whole characters only: a KOI8-U byte is one, a UTF-8 sequence may be cut by the read.
      std::size_t whole = pending_.size();
      if (set_.encoding == "UTF-8")
        while (whole > 0 && (static_cast<unsigned char>(pending_[whole - 1]) & 0xC0) == 0x80) --whole;
      if (whole > 0 && set_.encoding == "UTF-8" && static_cast<unsigned char>(pending_[whole - 1]) >= 0xC0) --whole;
      screen_.feed(to_utf8(pending_.substr(0, whole), set_.encoding));
      pending_.erase(0, whole);
      const std::string replies = screen_.replies().substr(answered_);
      answered_ = screen_.replies().size();
      if (!replies.empty()) child_.type(replies);
    }
  }

  const Charset& set_;
  int rows_, cols_;
  support::VtermScreen screen_;
  support::PtyChild child_;
  std::string pending_, raw_;
  std::size_t answered_ = 0;
  int scrolled_before_ = 0;
  bool finished_ = false;
};

bool is_hline(char32_t c) { return c == U'─' || c == U'-'; }
bool is_vline(char32_t c) { return c == U'│' || c == U'|'; }
bool is_cross(char32_t c) { return c == U'┼' || c == U'+'; }

const Charset charsets[] = {
    {"UTF8", {"LC_ALL=C.UTF-8", "TERM=xterm"}, "UTF-8", "UTF-8", nullptr, U'\u2801', U'\u28FF'},
    {"LinuxConsole", {"LC_ALL=C.UTF-8", "TERM=linux"}, "UTF-8", "IBM437", nullptr, U'\u2580', U'\u2590'},
    {"KOI8U", {"LC_ALL=uk_UA.KOI8-U", "TERM=xterm"}, "KOI8-U", "KOI8-U", &koi8u, U'\u2580', U'\u2590'},
    {"AsciiCLocale", {"LC_ALL=C", "TERM=xterm"}, "UTF-8", "ASCII"},
};

class Symbols : public ::testing::TestWithParam<Charset> {};

TEST_P(Symbols, ReadAsAPlotAtEverySize) {
  const Charset& set = GetParam();
  if (set.locale != nullptr && built_locale_path(*set.locale).empty())
    GTEST_SKIP() << "localedef could not build " << set.locale->name;
  const int yellow = graphics::terminal_colour(14, graphics::SymbolColours::indexed_16);
  const std::pair<int, int> sizes[] = {{40, 12}, {80, 24}, {80, 25}, {100, 40}, {132, 43}, {200, 60}, {300, 100}};
  for (auto [cols, rows] : sizes) {
    SCOPED_TRACE(std::to_string(cols) + "x" + std::to_string(rows));
    const Session t(set, rows, cols, {"-1", "1", "0.5"});
    ASSERT_TRUE(t.screen().alternate_screen()) << "no graph";

    // Only characters of the set; braille never on the Linux console.
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        const char32_t ch = t.ch(r, c);
        const bool ok = set.repertoire == "ASCII" ? ch < 0x80 : in_charset(ch, set.repertoire);
        ASSERT_TRUE(ok) << "U+" << std::hex << static_cast<unsigned>(ch) << " at " << std::dec << r << "," << c;
      }

    // Exactly one row that is mostly axis line, and one column.
    int axis_row = -1, axis_rows = 0;
    for (int r = 0; r < rows; ++r) {
      int n = 0;
      for (int c = 0; c < cols; ++c) n += is_hline(t.ch(r, c)) || is_cross(t.ch(r, c));
      if (n * 2 > cols / 2) {
        ++axis_rows;
        axis_row = r;
      }
    }
    ASSERT_EQ(axis_rows, 1) << "x axis rows";
    int axis_col = -1, axis_cols = 0;
    for (int c = 0; c < cols; ++c) {
      int n = 0;
      for (int r = 0; r < rows; ++r) n += is_vline(t.ch(r, c));
      if (n * 2 > rows) {
        ++axis_cols;
        axis_col = c;
      }
    }
    ASSERT_EQ(axis_cols, 1) << "y axis columns";
    EXPECT_TRUE(is_cross(t.ch(axis_row, axis_col))) << "the axes cross";

    // The x axis runs unbroken from its first cell to its arrowhead; the y axis from its
    // arrowhead to its foot, but where the curve, a mark or a label passes.
    int first = 0, last = cols - 1;
    while (first < cols && t.ch(axis_row, first) == U' ') ++first;
    while (last > 0 && t.ch(axis_row, last) == U' ') --last;
    EXPECT_EQ(t.ch(axis_row, last), U'>') << "x arrowhead";
    int top = 0;
    while (top < rows && t.ch(top, axis_col) == U' ') ++top;
    EXPECT_EQ(t.ch(top, axis_col), U'^') << "y arrowhead";
    const auto curve_or_mark = [&](int r, int c) {
      const ScreenCell cell = t.cell(r, c);
      return t.ch(r, c) == U'o' || (t.ch(r, c) != U' ' && cell.fg.index == yellow);
    };
    for (int c = first; c < last; ++c)
      EXPECT_TRUE(is_hline(t.ch(axis_row, c)) || is_cross(t.ch(axis_row, c)) || curve_or_mark(axis_row, c))
          << "x axis broken at column " << c;
    int bottom = rows - 1;
    while (bottom > top && t.ch(bottom, axis_col) == U' ') --bottom;
    EXPECT_GT(bottom, axis_row);
    for (int r = top + 1; r <= bottom; ++r) {
      const char32_t ch = t.ch(r, axis_col);
      const bool label = r == axis_row + 1 && ch != U' ' && ch < 0x80;
      EXPECT_TRUE(is_vline(ch) || is_cross(ch) || label || curve_or_mark(r, axis_col)) << "y axis broken at row " << r;
    }

    // The labels on the row below the axis, each at a tick, a mark in the tick's column above.
    std::string label_row;
    for (int c = 0; c < cols; ++c) label_row += t.ch(axis_row + 1, c) < 0x80 ? static_cast<char>(t.ch(axis_row + 1, c)) : '#';
    std::size_t at = 0;
    int marks = 0;
    for (const char* label : {"-1.00", "-0.50", "0.00", "0.50"}) {
      at = label_row.find(label, at);
      ASSERT_NE(at, std::string::npos) << label << " not on the row below the axis: " << label_row;
      const int col = static_cast<int>(at);
      EXPECT_TRUE(is_cross(t.ch(axis_row, col))) << "no tick above " << label;
      for (int r = 0; r < axis_row; ++r) marks += t.ch(r, col) == U'o';
      at += std::string(label).size();
    }
    EXPECT_GE(marks, 3) << "marks (the one at the top of the y axis may stand under its arrowhead)";

    // The curve: yellow, above the axis (sin(x)/x > 0.8 on [-1, 1]), from the first column of the
    // axis nearly to its end, with no gap between one column and the next.
    std::vector<std::vector<int>> curve(static_cast<std::size_t>(cols));
    for (int c = 0; c < cols; ++c)
      for (int r = 0; r < rows; ++r)
        if (curve_or_mark(r, c) || (t.ch(r, c) == U'^' && c == axis_col)) curve[static_cast<std::size_t>(c)].push_back(r);
    int yellow_cells = 0, in_its_set = 0;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c)
        if (t.ch(r, c) != U' ' && t.cell(r, c).fg.index == yellow) {
          ++yellow_cells;
          in_its_set += t.ch(r, c) >= set.curve_first && t.ch(r, c) <= set.curve_last;
          EXPECT_LT(r, axis_row) << "curve below the axis at " << r << "," << c;
        }
    EXPECT_GT(yellow_cells, (last - first) / 2);
    if (set.curve_first != 0) {
      EXPECT_EQ(in_its_set, yellow_cells) << "the curve in the set's own symbols";
    }
    for (int c = first; c < last - 1; ++c) {
      const auto& here = curve[static_cast<std::size_t>(c)];
      const auto& next = curve[static_cast<std::size_t>(c + 1)];
      ASSERT_FALSE(here.empty()) << "no curve in column " << c;
      bool joined = false;
      for (int a : here)
        for (int b : next) joined = joined || std::abs(a - b) <= 1;
      EXPECT_TRUE(joined || next.empty()) << "the curve breaks between columns " << c << " and " << c + 1;
    }
    EXPECT_EQ(t.scrolled(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Charsets, Symbols, ::testing::ValuesIn(charsets),
                         [](const ::testing::TestParamInfo<Charset>& p) { return std::string(p.param.name); });

}  // namespace

namespace {

// 2001 samples on [-10, 10]: the labels that fit stand apart, each whole where the curve does
// not cross it, and the ticks do not fill the axis.
TEST(SymbolsDense, LabelsLeftOutRatherThanRunTogether) {
  const Charset& utf8 = charsets[0];
  const Session t(utf8, 43, 132, {"-10", "10", "0.01"});
  ASSERT_TRUE(t.screen().alternate_screen()) << "no graph";
  int axis_row = -1;
  for (int r = 0; r < t.rows() && axis_row < 0; ++r)
    for (int c = 0; c < t.cols(); ++c)
      if (t.ch(r, c) == U'>') axis_row = r;
  ASSERT_GE(axis_row, 0) << "no x arrowhead";
  int ticks = 0, line = 0;
  for (int c = 0; c < t.cols(); ++c) {
    ticks += t.ch(axis_row, c) == U'┼';
    line += t.ch(axis_row, c) == U'─';
  }
  EXPECT_GT(line, ticks) << "ticks in every cell";
  EXPECT_GE(ticks, 10);
  // The label row split at blanks: each word is a label, or has curve in it.
  std::vector<std::string> words;
  std::string word;
  bool crossed = false;
  int whole = 0;
  for (int c = 0; c <= t.cols(); ++c) {
    const char32_t ch = c < t.cols() ? t.ch(axis_row + 1, c) : U' ';
    if (ch == U' ') {
      if (!word.empty() && !crossed) {
        EXPECT_TRUE(word.size() >= 4 && word[word.size() - 3] == '.' && word.find_first_not_of("-.0123456789") == std::string::npos)
            << "not one label: " << word;
        ++whole;
      }
      word.clear();
      crossed = false;
      continue;
    }
    if (ch < 0x80) word += static_cast<char>(ch);
    else crossed = true;
  }
  EXPECT_GE(whole, 8) << "labels";
}

}  // namespace

namespace {

bool is_number_char(char32_t c) { return c == U'-' || c == U'.' || (c >= U'0' && c <= U'9'); }

// A number as %.2f prints it: a minus or none, digits, a point and two digits.
bool printed_as_label(const std::string& s) {
  const auto digit = [&](std::size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };
  const std::size_t first = !s.empty() && s[0] == '-' ? 1 : 0;
  std::size_t k = first;
  while (digit(k)) ++k;
  return k > first && k + 3 == s.size() && s[k] == '.' && digit(k + 1) && digit(k + 2);
}

// 2001 samples on [-10, 10]: the curve's maximum, F(0) = 1, stands at the top of the y axis,
// and the curve dips just below the x axis across the labels' row. At every size the curve is
// continuous from its first column to its last, both arrowheads show, and every number on the
// screen is a whole label, in the labels' colour, at the column of its own mark.
class WideRange : public ::testing::TestWithParam<Charset> {};

TEST_P(WideRange, CurveWholeArrowheadsShownEveryNumberALabel) {
  const Charset& set = GetParam();
  const int yellow = graphics::terminal_colour(14, graphics::SymbolColours::indexed_16);
  const int white = graphics::terminal_colour(15, graphics::SymbolColours::indexed_16);
  const std::pair<int, int> sizes[] = {{40, 12}, {80, 24}, {80, 25}, {100, 40}, {132, 43}, {200, 60}};
  for (auto [cols, rows] : sizes) {
    SCOPED_TRACE(std::to_string(cols) + "x" + std::to_string(rows));
    const Session t(set, rows, cols, {"-10", "10", "0.01"});
    ASSERT_TRUE(t.screen().alternate_screen()) << "no graph";

    int axis_row = -1, last = -1, top = -1, axis_col = -1;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        if (t.ch(r, c) == U'>') axis_row = r, last = c;
        if (t.ch(r, c) == U'^') top = r, axis_col = c;
      }
    ASSERT_GE(axis_row, 0) << "no x arrowhead";
    ASSERT_GE(top, 0) << "no y arrowhead";
    ASSERT_LT(top + 1, rows);
    EXPECT_NE(t.ch(top + 1, axis_col), U' ') << "nothing under the y arrowhead";
    int first = 0;
    while (first < cols && t.ch(axis_row, first) == U' ') ++first;

    // The curve's cells: yellow, or the marks on it. The arrowheads are not the curve.
    const auto curve = [&](int r, int c) {
      const char32_t ch = t.ch(r, c);
      return ch == U'o' || (ch != U' ' && ch != U'^' && ch != U'>' && t.cell(r, c).fg.index == yellow);
    };
    std::vector<std::vector<int>> rows_of(static_cast<std::size_t>(cols));
    int from = cols, to = -1;
    for (int c = 0; c < cols; ++c)
      for (int r = 0; r < rows; ++r)
        if (curve(r, c)) {
          rows_of[static_cast<std::size_t>(c)].push_back(r);
          from = std::min(from, c);
          to = std::max(to, c);
        }
    EXPECT_EQ(from, first) << "the curve starts where the x axis does";
    EXPECT_GE(to, last - 1) << "the curve ends by the x arrowhead";
    std::string gaps, breaks;
    for (int c = from; c <= to; ++c) {
      const auto& here = rows_of[static_cast<std::size_t>(c)];
      if (here.empty()) {
        gaps += " " + std::to_string(c);
        continue;
      }
      if (c == from || rows_of[static_cast<std::size_t>(c - 1)].empty()) continue;
      bool joined = false;
      for (int a : rows_of[static_cast<std::size_t>(c - 1)])
        for (int b : here) joined = joined || std::abs(a - b) <= 1;
      if (!joined) breaks += " " + std::to_string(c - 1) + "-" + std::to_string(c);
    }
    EXPECT_EQ(gaps, "") << "columns without the curve (y axis at " << axis_col << ")";
    EXPECT_EQ(breaks, "") << "the curve breaks between columns";

    // Every run of number characters with a digit in it is a label as the table prints it
    // (%.2f), all in the labels' colour, starting at its mark's column: x = -10 at the x axis's
    // first cell, x = 10 at its last (the arrowhead's or the one before it).
    std::string wrong;
    int labels = 0;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols;) {
        if (!is_number_char(t.ch(r, c))) {
          ++c;
          continue;
        }
        const int start = c;
        std::string text;
        bool in_colour = true;
        for (; c < cols && is_number_char(t.ch(r, c)); ++c) {
          text += static_cast<char>(t.ch(r, c));
          in_colour = in_colour && t.cell(r, c).fg.index == white;
        }
        if (text.find_first_of("0123456789") == std::string::npos) continue;  // curve strokes
        const bool shape = printed_as_label(text);
        const double x = shape ? std::strtod(text.c_str(), nullptr) : 0;
        const double expected = first + (x + 10) / 20 * 639 * (last - first + 1) / 640;
        if (!shape || !in_colour || std::abs(start - expected) >= 1.5) {
          wrong += " '" + text + "' at " + std::to_string(r) + "," + std::to_string(start);
          if (shape) wrong += " (its mark at column " + std::to_string(static_cast<int>(expected)) + ")";
        } else {
          ++labels;
        }
      }
    EXPECT_EQ(wrong, "") << "numbers that are no whole label where it belongs";
    EXPECT_GE(labels, 2) << "labels";
  }
}

INSTANTIATE_TEST_SUITE_P(Charsets, WideRange, ::testing::Values(charsets[0], charsets[1], charsets[3]),
                         [](const ::testing::TestParamInfo<Charset>& p) { return std::string(p.param.name); });

// A single-byte charset, whatever its locale is called: every byte of the graph's screen is
// one that the locale's charset has a character for, as its conversion says (iconv through the
// console), and no control but ESC, which starts the screen's sequences.
struct SingleByte {
  const char* name;
  BuiltLocale locale;
};

void PrintTo(const SingleByte& set, std::ostream* os) { *os << set.name; }

const SingleByte single_byte[] = {
    {"AsciiNotNamedC", {"POSIX", "ANSI_X3.4-1968", "C.ASCII"}},
    {"Latin1", {"en_US", "ISO-8859-1", "en_US.ISO-8859-1"}},
    {"Cyrillic8859", {"uk_UA", "ISO-8859-5", "uk_UA.ISO-8859-5"}},
    {"CP1251", {"uk_UA", "CP1251", "uk_UA.CP1251"}},
};

// The byte as a character of the set and back, through the console's conversion; false where
// the set has no character there, or a control other than ESC.
bool shown_in(unsigned char byte, const std::string& charset) {
  std::string utf8, back;
  if (!console::platform::convert(std::string(1, static_cast<char>(byte)), charset, "UTF-8", utf8)) return false;
  if (!console::platform::convert(utf8, "UTF-8", charset, back) || back != std::string(1, static_cast<char>(byte)))
    return false;
  const auto lead = static_cast<unsigned char>(utf8[0]);
  if (utf8.size() == 1) return lead == 0x1B || (lead >= 0x20 && lead < 0x7F);
  const bool c1 = lead == 0xC2 && static_cast<unsigned char>(utf8[1]) < 0xA0;  // U+0080..U+009F
  return !c1;
}

class SingleByteLocale : public ::testing::TestWithParam<SingleByte> {};

TEST_P(SingleByteLocale, EveryByteOfTheGraphACharacterOfTheSet) {
  const SingleByte& p = GetParam();
  if (built_locale_path(p.locale).empty()) GTEST_SKIP() << "localedef could not build " << p.locale.name;
  const Charset set{p.name, {std::string("LC_ALL=") + p.locale.name, "TERM=xterm"}, p.locale.charmap,
                    p.locale.charmap, &p.locale};
  Session t(set, 24, 80, {"-1", "1", "0.5"});
  ASSERT_TRUE(t.screen().alternate_screen()) << "no graph";
  const std::size_t start = t.raw().find(graphics::sequences::alternate_screen);
  ASSERT_NE(start, std::string::npos);
  const std::string graph = t.raw().substr(start);
  bool has[256];
  for (int b = 0; b < 256; ++b) has[b] = shown_in(static_cast<unsigned char>(b), p.locale.charmap);
  int outside = 0;
  std::string first_few;
  for (char ch : graph) {
    const auto b = static_cast<unsigned char>(ch);
    if (has[b]) continue;
    if (++outside <= 12) {
      char hex[4];
      std::snprintf(hex, sizeof hex, " %02x", b);
      first_few += hex;
    }
  }
  EXPECT_EQ(outside, 0) << "bytes outside " << p.locale.charmap << " of " << graph.size() << ":" << first_few;

  // And the graph is there: the axes' arrowheads and the labels below the x axis.
  std::string screen;
  for (int r = 0; r < 24; ++r)
    for (int c = 0; c < 80; ++c) screen += t.ch(r, c) < 0x80 ? static_cast<char>(t.ch(r, c)) : '#';
  for (const char* shown : {"^", ">", "-1.00", "-0.50", "0.50"})
    EXPECT_NE(screen.find(shown), std::string::npos) << shown << " not on the screen";
  const int status = t.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

INSTANTIATE_TEST_SUITE_P(Locales, SingleByteLocale, ::testing::ValuesIn(single_byte),
                         [](const ::testing::TestParamInfo<SingleByte>& p) { return std::string(p.param.name); });

}  // namespace
