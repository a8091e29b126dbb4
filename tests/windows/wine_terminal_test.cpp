// tabgraph.exe's graph on a terminal, under wine with no display (so no window can be made): wine's
// console sits on a pseudo-terminal whose other side plays the terminal, answering the device
// attributes as a sixel terminal or not at all, and reading the screen back through libvterm.
// The picture must come as sixel where the terminal has it (or it is forced), as symbols with the
// labels as text where it has not (or they are forced); a key ends the wait, the dialogue ends
// with status 0 and the main screen back; Ctrl-C ends it with the screen back too.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "pty_child.h"
#include "vterm_screen.h"

namespace {

using support::PtyChild;
using support::VtermScreen;

// Wide: wine's console counts the bytes of a control sequence as columns shown, and breaks a
// row that seems longer than the width; the picture is fitted to the height.
constexpr int rows = 25, cols = 240;
constexpr const char* ask_attributes = "\x1b[c";
constexpr const char* sixel_attributes = "\x1b[?62;4;22c";  // VT220 with sixel graphics

class FakeTerminal {
 public:
  FakeTerminal(const std::vector<std::string>& env, bool answers_sixel)
      : screen_(rows, cols), child_(argv(env), support::cooked_terminal(false), {rows, cols, 0, 0}),
        answers_sixel_(answers_sixel) {}

  // Moves the child's output onto the screen, answering each device attributes request where
  // the terminal answers, until done holds, the child ends or the time is up.
  bool pump_until(const std::function<bool()>& done, int timeout_ms = 30000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done()) {
      if (ended_ || std::chrono::steady_clock::now() > until) return done();
      pollfd p{child_.master(), POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      char buf[16384];
      const ssize_t n = read(child_.master(), buf, sizeof buf);
      if (n <= 0) {
        ended_ = true;
        continue;
      }
      raw_.append(buf, static_cast<std::size_t>(n));
      screen_.feed(std::string_view(buf, static_cast<std::size_t>(n)));
      for (std::size_t at; (at = raw_.find(ask_attributes, asked_)) != std::string::npos;) {
        asked_ = at + 1;
        if (answers_sixel_) child_.type(sixel_attributes);
      }
    }
    return true;
  }
  void pause(int ms) { pump_until([] { return false; }, ms); }

  void type(std::string_view keys) { child_.type(keys); }
  int finish() {
    pump_until([] { return false; }, 30000);
    return child_.wait_status();
  }

  std::string text(int r) const {
    std::string out;
    for (int c = 0; c < cols; ++c) {
      const support::ScreenCell cell = screen_.cell(r, c);
      out += cell.text.empty() ? std::string(" ") : support::utf8(cell.text[0]);
    }
    return out;
  }
  bool shows(const std::string& wanted) const {
    for (int r = 0; r < rows; ++r)
      if (text(r).find(wanted) != std::string::npos) return true;
    return false;
  }
  // The labels -1.00 -0.50 0.00 0.50 in order along a row of their own (not the table's).
  bool shows_labels() const {
    for (int r = 0; r < rows; ++r) {
      const std::string row = text(r);
      if (row.find("x = ") != std::string::npos) continue;
      std::size_t at = 0;
      bool all = true;
      for (const char* label : {"-1.00", "-0.50", "0.00", "0.50"}) {
        at = row.find(label, at);
        if (at == std::string::npos) {
          all = false;
          break;
        }
        at += 5;
      }
      if (all) return true;
    }
    return false;
  }
  // Cells holding a braille pattern: the symbols' curve and axes.
  int braille_cells() const {
    int n = 0;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        const support::ScreenCell cell = screen_.cell(r, c);
        n += !cell.text.empty() && cell.text[0] >= 0x2801 && cell.text[0] <= 0x28FF;
      }
    return n;
  }
  // What was sent on the alternate screen, without line breaks: wine's console counts the bytes
  // of a control sequence as columns shown and breaks what seems longer than a row, inside a
  // sixel string (where a terminal ignores the break) or a row of symbols (whose place libvterm
  // then takes from the break, so the screen it reads is wine's, not the program's).
  std::string sent_on_screen() const {
    std::string sent;
    for (char ch : raw_.substr(std::min(raw_.rfind("\x1b[?1049h"), raw_.size())))
      if (ch != '\r' && ch != '\n') sent += ch;
    return sent;
  }
  // The symbols: the labels in order, and braille patterns (U+2801 to U+28FF) for the curve.
  bool sent_symbols() const {
    const std::string sent = sent_on_screen();
    std::size_t at = 0;
    for (const char* label : {"-1.00", "-0.50", "0.00", "0.50"})
      if ((at = sent.find(label, at)) == std::string::npos) return false;
    int braille = 0;
    for (std::size_t k = 0; k + 2 < sent.size(); ++k)
      braille += sent[k] == '\xE2' && (sent[k + 1] & 0xFC) == ('\xA0' & 0xFC) && sent.compare(k, 3, "\xE2\xA0\x80") != 0;
    return braille >= 40;
  }
  // A whole sixel image: DCS, its parameters, q, the raster of the picture's shape, the image, ST.
  bool sent_sixel() const {
    const std::string sent = sent_on_screen();
    const std::size_t start = sent.find("\x1bP");
    if (start == std::string::npos) return false;
    const std::size_t q = sent.find('q', start);
    if (q == std::string::npos || q > start + 12 || sent.compare(q + 1, 5, "\"1;1;") != 0) return false;
    const std::size_t end = sent.find("\x1b\\", q);
    int width = 0, height = 0;
    return end != std::string::npos && end > q + 1000 &&
           std::sscanf(sent.c_str() + q + 6, "%d;%d", &width, &height) == 2 && width >= 320 && height >= 240 &&
           std::abs(width * 3 - height * 4) <= 8;  // the picture's shape, 640 by 480 scaled
  }
  const VtermScreen& screen() const { return screen_; }
  // The bytes where a sixel image would begin, control characters shown, for a failure's message.
  std::string raw_around_dcs() const {
    const std::size_t start = raw_.find("\x1bP");
    std::string out;
    for (char ch : raw_.substr(start == std::string::npos ? 0 : start, 200))
      out += ch == '\x1b' ? std::string("\\e") : ch < ' ' ? "^" + std::string(1, static_cast<char>(ch + 64)) : std::string(1, ch);
    return out;
  }
  // The screen's rows that hold anything, for a failure's message.
  std::string dump() const {
    std::string out;
    for (int r = 0; r < rows; ++r) {
      std::string row = text(r);
      while (!row.empty() && row.back() == ' ') row.pop_back();
      if (!row.empty()) out += std::to_string(r) + ": " + row + "\n";
    }
    return out;
  }

 private:
  static std::vector<std::string> argv(const std::vector<std::string>& env) {
    std::vector<std::string> out{"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "TMUX", "-u",
                                 "COLORTERM", "-u", "TABGRAPH_OUTPUT", "TERM=xterm", "LC_ALL=C.UTF-8"};
    out.insert(out.end(), env.begin(), env.end());
    out.push_back(TABGRAPH_WINE);
    return out;
  }

  VtermScreen screen_;
  PtyChild child_;
  bool answers_sixel_;
  std::string raw_;
  std::size_t asked_ = 0;
  bool ended_ = false;
};

enum class Shown { sixel, symbols };

struct Case {
  const char* name;
  std::vector<std::string> env;
  bool answers_sixel;
  Shown shown;
  const char* key = "k";  // typed while the graph shows
  int status = 0;
};

const Case cases[] = {
    {"AnswersSixel", {}, true, Shown::sixel},
    {"AnswersNothing", {}, false, Shown::symbols},
    {"SymbolsForced", {"TABGRAPH_OUTPUT=symbols"}, true, Shown::symbols},
    {"SixelForced", {"TABGRAPH_OUTPUT=sixel"}, false, Shown::sixel},
    // Ctrl-C ends it as SIGINT does on Linux, the console's screen and modes put back first.
    {"CtrlCWhileShown", {"TABGRAPH_OUTPUT=symbols"}, false, Shown::symbols, "\x03", 130},
};

class WineTerminal : public testing::TestWithParam<Case> {};

TEST_P(WineTerminal, ShowsTheGraphAndAKeyEndsTheWait) {
  const Case& c = GetParam();
  FakeTerminal t(c.env, c.answers_sixel);
  ASSERT_TRUE(t.pump_until([&] { return t.shows("а = "); })) << "no first question:\n" << t.dump();
  for (const auto& [answer, next] : {std::pair{"-1\r", "b = "}, {"1\r", "h = "}, {"0.5\r", "клавiшу..."}}) {
    t.pause(300);  // wine's console takes the terminal's keys raw once it reads them
    t.type(answer);
    ASSERT_TRUE(t.pump_until([&] { return t.shows(next); })) << "no question after " << answer << ":\n" << t.dump();
  }
  t.pause(300);
  t.type("x");
  if (c.shown == Shown::sixel) {
    ASSERT_TRUE(t.pump_until([&] { return t.sent_sixel(); })) << "no sixel picture: " << t.raw_around_dcs();
    EXPECT_TRUE(t.screen().alternate_screen());
    EXPECT_EQ(t.braille_cells(), 0) << "symbols besides the sixel picture";
  } else {
    ASSERT_TRUE(t.pump_until([&] { return t.sent_symbols(); })) << "no symbols with their labels:\n" << t.dump();
    EXPECT_GE(t.braille_cells(), 10) << "no symbols on the screen";
    EXPECT_TRUE(t.screen().alternate_screen());
    EXPECT_FALSE(t.sent_sixel()) << "a sixel picture besides the symbols";
  }
  t.pause(500);
  t.type(c.key);
  const int status = t.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << status;
  EXPECT_FALSE(t.screen().alternate_screen()) << "the main screen is not back";
  EXPECT_TRUE(t.screen().cursor_visible()) << "the cursor is still hidden";
  EXPECT_TRUE(t.shows("x = 0.500")) << "the table is not back";
  EXPECT_FALSE(t.shows_labels()) << "the graph stayed on the main screen";
}

INSTANTIATE_TEST_SUITE_P(Cases, WineTerminal, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace
