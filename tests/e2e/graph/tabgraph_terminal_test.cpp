// tabgraph's graph on a terminal, read back through a terminal emulator (libvterm) that is the
// program's terminal on a pseudo-terminal and answers its queries: the symbols with the labels
// as text, the axes and the yellow curve told apart in every colour mode, the alternate screen on
// and off, nothing scrolled; and every way out leaving the terminal as it was.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console.h"
#include "graph.h"
#include "pty_child.h"
#include "terminal_image.h"
#include "vterm_screen.h"

namespace {

using support::PtyChild;
using support::ScreenCell;
using support::VtermScreen;

constexpr int rows = 30, cols = 100;

// A child on a pseudo-terminal whose other side is libvterm: what the child writes goes onto the
// screen, and what the emulator answers goes back to the child as input.
class Terminal {
 public:
  template <class Child>
  explicit Terminal(const Child& child, const termios& mode = support::cooked_terminal(true),
                    winsize size = {rows, cols, 0, 0})
      : screen_(rows, cols), child_(child, mode, size) {}

  // Moves output onto the screen until `done` holds, the child ends or the time is up.
  bool pump_until(const std::function<bool()>& done, int timeout_ms = 5000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done()) {
      if (ended_ || stopped_ || std::chrono::steady_clock::now() > until) return done();
      pollfd p{child_.master(), POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      char buf[16384];
      const ssize_t n = read(child_.master(), buf, sizeof buf);
      if (n <= 0) {
        ended_ = true;
        continue;
      }
      screen_.feed(std::string_view(buf, static_cast<std::size_t>(n)));
      const std::string replies = screen_.replies().substr(answered_);
      answered_ = screen_.replies().size();
      if (replies.empty()) continue;
      if (before_reply_) {
        child_.type(*before_reply_);
        before_reply_.reset();
        stopped_ = stop_after_reply_;
      }
      child_.type(replies);
      if (stopped_) return done();
    }
    return true;
  }
  // Once the terminal next has a reply to send: the keys typed before it, and with
  // then_stop the terminal reads no more (as one that stops reading) until resume.
  void before_next_reply(std::string keys, bool then_stop) {
    before_reply_ = std::move(keys);
    stop_after_reply_ = then_stop;
  }
  bool stopped() const { return stopped_; }
  void resume() { stopped_ = false; }
  // Until the child has ended: everything it wrote is on the screen.
  int finish() {
    pump_until([] { return false; }, 5000);
    return child_.wait_status();
  }
  void type(std::string_view keys) { child_.type(keys); }

  // The row, a character a cell: anything but ASCII (a symbol, a letter) as '#'.
  std::string row(int r) const {
    std::string text;
    for (int c = 0; c < cols; ++c) {
      const ScreenCell cell = screen_.cell(r, c);
      const char32_t ch = cell.text.empty() ? U' ' : cell.text[0];
      text += ch < 0x80 ? static_cast<char>(ch) : '#';
    }
    return text;
  }
  // The row as UTF-8.
  std::string text(int r) const {
    std::string out;
    for (int c = 0; c < cols; ++c) {
      const ScreenCell cell = screen_.cell(r, c);
      const char32_t ch = cell.text.empty() ? U' ' : cell.text[0];
      if (ch < 0x80) {
        out += static_cast<char>(ch);
      } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
      } else {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
      }
    }
    return out;
  }
  // The row holding the text, or -1.
  int find_row(const std::string& wanted) const {
    for (int r = 0; r < rows; ++r)
      if (text(r).find(wanted) != std::string::npos) return r;
    return -1;
  }
  bool shows(const std::string& text) const { return find_row(text) >= 0; }
  // The graph's labels on a row of their own (the table's lines hold the same digits).
  bool shows_labels() const {
    for (int r = 0; r < rows; ++r)
      if (text(r).find("-0.50") != std::string::npos && text(r).find("x = ") == std::string::npos) return true;
    return false;
  }

  const VtermScreen& screen() const { return screen_; }
  PtyChild& child() { return child_; }

 private:
  VtermScreen screen_;
  PtyChild child_;
  std::size_t answered_ = 0;
  bool ended_ = false;
  std::optional<std::string> before_reply_;
  bool stop_after_reply_ = false, stopped_ = false;
};

std::vector<std::string> tabgraph(const std::vector<std::string>& env) {
  std::vector<std::string> argv{"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "TMUX", "-u", "COLORTERM",
                                "-u", "TABGRAPH_OUTPUT", "LC_ALL=C.UTF-8"};
  argv.insert(argv.end(), env.begin(), env.end());
  argv.push_back(TABGRAPH);
  return argv;
}

// Types the dialogue of the symmetric case and a key, and waits for the graph's labels.
void answer_and_show(Terminal& t) {
  for (const char* line : {"-1\n", "1\n", "0.5\n"}) {
    t.pump_until([] { return false; }, 150);
    t.type(line);
  }
  ASSERT_TRUE(t.pump_until([&] { return t.shows("клавiшу..."); })) << "no prompt for the graph";
  t.pump_until([] { return false; }, 150);
  t.type("x");
  ASSERT_TRUE(t.pump_until([&] { return t.screen().alternate_screen() && t.shows_labels(); }))
      << "no graph with its labels on the alternate screen";
  t.pump_until([] { return false; }, 200);  // the rest of the picture
}

struct Colour {
  int index;          // 16 and 256 colours
  int r, g, b;        // direct colour
};

bool is(const support::CellColour& c, const Colour& want, graphics::SymbolColours mode) {
  if (mode == graphics::SymbolColours::direct) return c.index < 0 && c.r == want.r && c.g == want.g && c.b == want.b;
  return c.index == want.index;
}

// The cell shows the colour: as its drawn symbol's colour, or behind it.
bool shows_colour(const ScreenCell& cell, const Colour& want, graphics::SymbolColours mode) {
  const bool drawn = !cell.text.empty() && cell.text != U" ";
  return (drawn && is(cell.fg, want, mode)) || is(cell.bg, want, mode);
}

TEST(TabgraphTerminal, SymbolsWithLabelsAsTextAxesAndCurveInEveryColourMode) {
  using graphics::SymbolColours;
  struct Mode {
    const char* name;
    std::vector<std::string> env;
    SymbolColours colours;
  };
  const Mode modes[] = {
      {"16 colours", {"TERM=xterm"}, SymbolColours::indexed_16},
      {"256 colours", {"TERM=xterm-256color"}, SymbolColours::indexed_256},
      {"direct colour", {"TERM=xterm", "COLORTERM=truecolor"}, SymbolColours::direct},
  };
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.name);
    Terminal t(tabgraph(mode.env));
    answer_and_show(t);
    if (HasFatalFailure()) return;
    const Colour white{graphics::terminal_colour(15, mode.colours), 255, 255, 255};
    const Colour yellow{graphics::terminal_colour(14, mode.colours), 255, 255, 85};
    ASSERT_FALSE(is({false, white.index, 255, 255, 255}, yellow, mode.colours)) << "white and yellow are alike";

    // The labels as text, in order along one row, each in its own cells.
    const int label_row = t.find_row("-1.00");
    ASSERT_GE(label_row, 0) << "no label -1.00";
    const std::string labels = t.row(label_row);
    std::size_t at = 0;
    for (const char* label : {"-1.00", "-0.50", "0.00", "0.50"}) {
      at = labels.find(label, at);
      EXPECT_NE(at, std::string::npos) << "label " << label << " on the row: " << labels;
      if (at == std::string::npos) break;
      EXPECT_TRUE(shows_colour(t.screen().cell(label_row, static_cast<int>(at)), white, mode.colours)) << label;
      at += 5;
    }

    // The horizontal axis: white along most of a row at the labels or just above them; the
    // vertical axis: white down most of a column. The curve: yellow cells, above the axis.
    int axis_row = -1, yellow_cells = 0, yellow_below = 0;
    for (int r = 0; r < rows; ++r) {
      int white_cells = 0;
      for (int c = 0; c < cols; ++c) {
        const ScreenCell cell = t.screen().cell(r, c);
        white_cells += shows_colour(cell, white, mode.colours);
        if (shows_colour(cell, yellow, mode.colours)) {
          ++yellow_cells;
          yellow_below += r > label_row;
        }
      }
      if (white_cells > cols * 3 / 4 && axis_row < 0) axis_row = r;
    }
    EXPECT_TRUE(axis_row == label_row || axis_row == label_row - 1) << "horizontal axis at row " << axis_row;
    int axis_col = -1;
    for (int c = 0; c < cols && axis_col < 0; ++c) {
      int white_cells = 0;
      for (int r = 0; r < rows; ++r) white_cells += shows_colour(t.screen().cell(r, c), white, mode.colours);
      if (white_cells > rows * 3 / 4) axis_col = c;
    }
    EXPECT_GE(axis_col, cols / 2 - 3);
    EXPECT_LE(axis_col, cols / 2 + 3);
    EXPECT_GE(yellow_cells, 40) << "the curve";
    EXPECT_EQ(yellow_below, 0) << "sin(x)/x is above 0.8 on [-1, 1]";
    EXPECT_EQ(t.screen().lines_scrolled_off(), 0);
    EXPECT_FALSE(t.screen().cursor_visible());

    t.type("k");
    const int status = t.finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(t.screen().alternate_screen());
    EXPECT_TRUE(t.screen().cursor_visible());
    EXPECT_TRUE(t.shows("x = 0.500")) << "the table is not back";
    EXPECT_TRUE(t.shows("Програма табулювання")) << "the dialogue is not back";
    EXPECT_FALSE(t.shows_labels()) << "the graph stayed on the main screen";
    EXPECT_FALSE(t.shows("Gi=31")) << "the kitty query's text stayed";
    EXPECT_EQ(t.screen().lines_scrolled_off(), 0);
    EXPECT_TRUE(t.child().settings_as_before());
  }
}

TEST(TabgraphTerminal, SignalsLeaveTheTerminalAsItWas) {
  struct Way {
    const char* name;
    int signal;
    bool typed;  // Ctrl-C typed on the terminal rather than sent
  };
  const Way ways[] = {{"Ctrl-C", SIGINT, true}, {"SIGTERM", SIGTERM, false}, {"SIGHUP", SIGHUP, false}};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    Terminal t(tabgraph({"TERM=xterm"}));
    answer_and_show(t);
    if (HasFatalFailure()) return;
    if (way.typed) t.type("\x03");
    else kill(t.child().pid(), way.signal);
    const int status = t.finish();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == way.signal) << status;
    EXPECT_FALSE(t.screen().alternate_screen());
    EXPECT_TRUE(t.screen().cursor_visible());
    EXPECT_TRUE(t.shows("x = 0.500"));
    EXPECT_FALSE(t.shows_labels()) << "the graph stayed on the main screen";
    EXPECT_TRUE(t.child().settings_as_before());
  }
}

// The child's status once it has ended, or -1 when it is still running after the time given
// (it is then killed).
int status_within(pid_t pid, int timeout_ms) {
  for (int waited = 0; waited < timeout_ms; waited += 10) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    const timespec pause{0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

// A terminal that stops taking output while the picture is written (it stops reading, or XOFF
// stops the output), and a SIGTERM then: the program ends at once with the signal's status, and
// what it wrote last puts the terminal back.
TEST(TabgraphTerminal, SigtermWhileThePictureIsBlockedEndsAtOnceAndRestores) {
  struct Way {
    const char* name;
    const char* typed;  // before the probe's replies
    bool stop_reading;
  };
  const Way ways[] = {{"a reader that stops reading", "", true}, {"XOFF", "\x13", false}};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    termios mode = support::cooked_terminal(true);
    mode.c_cc[VSTOP] = 0x13;  // Ctrl-S and Ctrl-Q
    mode.c_cc[VSTART] = 0x11;
    // Large pixels: a picture of 6400 x 4800 pixels, some 100 KB as an iTerm2 image, far more
    // than the terminal's queue holds.
    Terminal t(tabgraph({"TERM=xterm", "TABGRAPH_OUTPUT=iterm"}), mode, {rows, cols, 8000, 4800});
    for (const char* line : {"-1\n", "1\n", "0.5\n"}) {
      t.pump_until([] { return false; }, 150);
      t.type(line);
    }
    ASSERT_TRUE(t.pump_until([&] { return t.shows("клавiшу..."); })) << "no prompt for the graph";
    t.pump_until([] { return false; }, 150);
    t.before_next_reply(way.typed, way.stop_reading);
    t.type("x");
    // The picture comes after the replies: it fills the terminal's queue, or waits for XON.
    t.pump_until([] { return false; }, 1000);
    if (t.stopped()) {
      const timespec drawing{1, 0};
      nanosleep(&drawing, nullptr);
    }
    ASSERT_TRUE(t.screen().alternate_screen()) << "no graph";
    kill(t.child().pid(), SIGTERM);
    const int status = status_within(t.child().pid(), 3000);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    t.resume();
    t.pump_until([] { return false; }, 1000);  // the output left, up to the end
    EXPECT_FALSE(t.screen().alternate_screen());
    EXPECT_TRUE(t.screen().cursor_visible());
    EXPECT_TRUE(t.shows("x = 0.500"));
    EXPECT_TRUE(t.child().settings_as_before());
  }
}

// A value of TABGRAPH_OUTPUT that would steer the terminal, and a huge one: the message that
// refuses it shows it on a line or two, its controls written visibly, and the graph goes on.
TEST(TabgraphTerminal, ABadOutputValueIsShownVisiblyAndCut) {
  const std::string steering = "\x1b[31m\x1b[?1049h\x1b[2J\rxyz\a";
  Terminal t(tabgraph({"TERM=xterm", "TABGRAPH_OUTPUT=" + steering + std::string(100000, 'z')}));
  answer_and_show(t);
  if (HasFatalFailure()) return;
  t.type("k");
  const int status = t.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const int at = t.find_row("TABGRAPH_OUTPUT=\\x1b[31m\\x1b[?1049h\\x1b[2J\\x0dxyz\\x07zz");
  ASSERT_GE(at, 0) << "the value is not shown visibly";
  // The rest of the message: 64 characters of the value and "…" on the next row, then the values.
  EXPECT_TRUE(t.text(at + 1).find("z…; можливі: window") != std::string::npos) << t.text(at + 1);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const support::CellColour fg = t.screen().cell(r, c).fg;
      EXPECT_TRUE(fg.is_default || (fg.r == fg.g && fg.g == fg.b)) << "a coloured cell at " << r << "," << c;
    }
  EXPECT_TRUE(t.shows("Програма табулювання")) << "the dialogue was cleared";
  EXPECT_TRUE(t.shows("x = 0.500"));
  EXPECT_EQ(t.screen().lines_scrolled_off(), 0);
  EXPECT_FALSE(t.screen().alternate_screen());
  EXPECT_TRUE(t.screen().cursor_visible());
  EXPECT_TRUE(t.child().settings_as_before());
}

// In the child: a table line, the graph on the terminal and, while it is drawn, an arithmetic
// fault of the program's own.
void fault_during_the_graph() {
  setenv("TERM", "xterm", 1);
  setenv("TABGRAPH_OUTPUT", "symbols", 1);
  console::init("tabgraph", console::Language::ukrainian);
  console::print("x = 0.500\t y = 0.959\n");
  std::int16_t driver = graphics::detect, mode = 0;
  graphics::initgraph(&driver, &mode, "");
  graphics::line(0, 239, 639, 239);
  volatile float zero = 0;
  volatile float quotient = 1 / zero;  // ends the program with status 3
  (void)quotient;
}

TEST(TabgraphTerminal, ArithmeticFaultLeavesItsMessageOnTheMainScreen) {
  Terminal t(fault_during_the_graph);
  const int status = t.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
  EXPECT_FALSE(t.screen().alternate_screen());
  EXPECT_TRUE(t.screen().cursor_visible());
  EXPECT_TRUE(t.shows("x = 0.500"));
  EXPECT_TRUE(t.shows("Floating point error: Divide by 0."));
  EXPECT_TRUE(t.shows("Abnormal program termination"));
  EXPECT_TRUE(t.child().settings_as_before());
}

}  // namespace
