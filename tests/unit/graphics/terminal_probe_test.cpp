// The probe of the terminal: what replies mean, which method they call for, how the picture is
// fitted; and the probe itself against a fake terminal on a pseudo-terminal, the test playing the
// terminal's side.
#include "terminal_probe.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console.h"
#include "pty_child.h"
#include "terminal_layout.h"

namespace graphics {
namespace {

using support::PtyChild;

TEST(TerminalProbe, RepliesGiveTheMethod) {
  struct Case {
    const char* terminal;
    std::vector<std::string> replies;
    TerminalMethod method;
  };
  const Case cases[] = {
      {"xterm -ti vt340", {"\x1bP>|XTerm(379)\x1b\\", "\x1b[?63;1;2;4;6;9;15;16;22;28c"}, TerminalMethod::sixel},
      {"plain xterm", {"\x1bP>|XTerm(379)\x1b\\", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"}, TerminalMethod::symbols},
      {"kitty", {"\x1b_Gi=31;OK\x1b\\", "\x1bP>|kitty(0.26.5)\x1b\\", "\x1b[4;520;639t", "\x1b[6;20;9t", "\x1b[?62;c"},
       TerminalMethod::kitty},
      {"kitty refusing", {"\x1b_Gi=31;ENOTSUPPORTED\x1b\\", "\x1b[?62;c"}, TerminalMethod::symbols},
      {"WezTerm", {"\x1bP>|WezTerm 20230712\x1b\\", "\x1b[?65;4;6;18;22c"}, TerminalMethod::sixel},
      {"iTerm2", {"\x1bP>|iTerm2 3.5.0\x1b\\", "\x1b[?62;22c"}, TerminalMethod::iterm},
      {"tmux", {"\x1bP>|tmux 3.3a\x1b\\", "\x1b[?1;2;4c"}, TerminalMethod::symbols},  // no sixel through tmux
      {"the class alone is no attribute", {"\x1b[?4c"}, TerminalMethod::symbols},
      {"silent", {}, TerminalMethod::symbols},
  };
  unsetenv("TMUX");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.terminal);
    const TerminalFacts facts = read_replies(c.replies);
    EXPECT_EQ(facts.answered, !c.replies.empty());
    EXPECT_EQ(choose_method(facts), c.method);
  }
  const TerminalFacts kitty = read_replies(cases[2].replies);
  EXPECT_EQ(kitty.version, "kitty(0.26.5)");
  EXPECT_EQ(kitty.cell.width, 9);
  EXPECT_EQ(kitty.cell.height, 20);
  EXPECT_EQ(kitty.text_area.width, 639);
  EXPECT_EQ(kitty.text_area.height, 520);

  setenv("TMUX", "/tmp/tmux-0/default,1,0", 1);  // tmux that did not name itself
  EXPECT_EQ(choose_method(read_replies(cases[0].replies)), TerminalMethod::symbols);
  unsetenv("TMUX");
}

TEST(TerminalProbe, SizeFromTheWindowFieldsElseFromTheReplies) {
  TerminalFacts told;
  told.cell = {9, 20};
  // xterm's pixel fields count its border in: 604 x 524 for 100 x 40 cells of 6 x 13.
  TerminalSize s = terminal_size({100, 40, 604, 524}, told);
  EXPECT_EQ(s.cols, 100);
  EXPECT_EQ(s.rows, 40);
  EXPECT_EQ(s.cell.width, 6);
  EXPECT_EQ(s.cell.height, 13);
  s = terminal_size({80, 24, 0, 0}, told);
  EXPECT_EQ(s.cell.width, 9);
  EXPECT_EQ(s.cell.height, 20);
  s = terminal_size({80, 24, 0, 0}, TerminalFacts{});
  EXPECT_EQ(s.cell.width, 0);
}

TEST(TerminalProbe, SizesPastBeliefAreCapped) {
  // Pixels past the cap count as not told; cells past it as the cap.
  const TerminalFacts told = read_replies({"\x1b[4;100000;100000t", "\x1b[6;9000;20t", "\x1b[?62;4c"});
  EXPECT_EQ(told.text_area.width, 0);
  EXPECT_EQ(told.cell.width, 0);
  EXPECT_EQ(read_replies({"\x1b[4;8192;8192t"}).text_area.width, 8192);
  TerminalFacts cell;
  cell.cell = {9, 20};
  struct Case {
    console::platform::TerminalGrid window;
    int cols, rows, cell_width, cell_height;
  };
  const Case cases[] = {
      {{100, 40, 65535, 65535}, 100, 40, 9, 20},     // the pixel fields past belief: the told cell
      {{3000, 3000, 0, 0}, 1000, 1000, 9, 20},       // cells past belief: the cap
      {{3000, 3000, 8192, 8192}, 1000, 1000, 2, 2},  // 2.7 pixels a cell, rounded down
      {{100, 40, 8000, 8000}, 100, 40, 80, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window.cols << "x" << c.window.rows);
    const TerminalSize s = terminal_size(c.window, cell);
    EXPECT_EQ(s.cols, c.cols);
    EXPECT_EQ(s.rows, c.rows);
    EXPECT_EQ(s.cell.width, c.cell_width);
    EXPECT_EQ(s.cell.height, c.cell_height);
  }
  // However large the cells, the picture is at most 8192 pixels a side.
  const Placement p = fit_pixels({1000, 1000, {8192, 8192}}, {640, 480});
  EXPECT_EQ(p.pixels.width, 8192);
  EXPECT_EQ(p.pixels.height, 6144);
}

TEST(TerminalLayout, PixelsKeepTheAspectAndLeaveTheLastRowFree) {
  const PixelSize screen{640, 480};
  struct Case {
    TerminalSize size;
    int width, height, top, left, cols, rows;
  };
  const Case cases[] = {
      // 100 x 40 cells of 6 x 13: 600 x 507 less a row gives 600 x 450, 35 rows from row 3.
      {{100, 40, {6, 13}}, 600, 450, 3, 1, 100, 35},
      // kitty's 71 x 26 of 9 x 20: 639 x 500 gives 636 x 477 (4:3 exactly), 71 columns, 24 rows.
      {{71, 26, {9, 20}}, 636, 477, 1, 1, 71, 24},
      // Room to spare across: centred.
      {{200, 40, {8, 16}}, 832, 624, 1, 49, 104, 39},
      // The picture's own size fits exactly: 80 x 31 of 8 x 16.
      {{80, 31, {8, 16}}, 640, 480, 1, 1, 80, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size.cols << "x" << c.size.rows);
    const Placement p = fit_pixels(c.size, screen);
    EXPECT_EQ(p.pixels.width, c.width);
    EXPECT_EQ(p.pixels.height, c.height);
    EXPECT_EQ(p.pixels.width * 3, p.pixels.height * 4);
    EXPECT_EQ(p.top, c.top);
    EXPECT_EQ(p.left, c.left);
    EXPECT_EQ(p.cols, c.cols);
    EXPECT_EQ(p.rows, c.rows);
    EXPECT_LE(p.top + p.rows - 1, c.size.rows - 1) << "the last row is reached";
    EXPECT_LE(p.left + p.cols - 1, c.size.cols);
  }
  EXPECT_EQ(fit_pixels({80, 24, {0, 0}}, screen).cols, 0);  // no cell size: nothing to fit
  EXPECT_EQ(fit_pixels({80, 1, {8, 16}}, screen).cols, 0);  // no row but the last
}

TEST(TerminalLayout, SymbolsKeepTheAspectWithTheCellsShape) {
  const PixelSize screen{640, 480};
  // Cells twice as high as wide: 80 x 24 gives 64 x 24 cells (a 4:3 shape of 64 x 48 halves).
  Placement p = fit_symbols({80, 24, {}}, screen);
  EXPECT_EQ(p.cols, 64);
  EXPECT_EQ(p.rows, 24);
  EXPECT_EQ(p.left, 9);
  EXPECT_EQ(p.top, 1);
  // A wide screen is limited by its height, a tall one by its width.
  p = fit_symbols({200, 30, {8, 16}}, screen);
  EXPECT_EQ(p.cols, 80);
  EXPECT_EQ(p.rows, 30);
  p = fit_symbols({40, 60, {8, 16}}, screen);
  EXPECT_EQ(p.cols, 40);
  EXPECT_EQ(p.rows, 15);
  EXPECT_EQ(p.top, 23);
  p = fit_symbols({1, 1, {}}, screen);
  EXPECT_EQ(p.cols, 1);
  EXPECT_EQ(p.rows, 1);
  // A label's cell is the one under its pixel.
  p = fit_symbols({80, 24, {}}, screen);
  const Cell at = cell_at(p, screen, {639, 479});
  EXPECT_EQ(at.row, 24);
  EXPECT_EQ(at.col, 72);
  EXPECT_EQ(cell_at(p, screen, {0, 0}).col, 9);
}

/* ===== The probe on a pseudo-terminal ===== */

const char* method_name(TerminalMethod m) {
  switch (m) {
    case TerminalMethod::sixel: return "sixel";
    case TerminalMethod::kitty: return "kitty";
    case TerminalMethod::iterm: return "iterm";
    case TerminalMethod::symbols: return "symbols";
  }
  return "?";
}

// In the child: probes, says what it found and how long it took, waits for a key, and reports
// whether anything was left in the terminal for the shell to read.
void probe_and_wait() {
  console::init("probe_test", console::Language::ukrainian);
  console::print("ready\n");
  const auto start = std::chrono::steady_clock::now();
  const TerminalFacts& facts = probe_terminal();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  console::print("method=%s ms=%d\n", method_name(choose_method(facts)), static_cast<int>(ms.count()));
  console::wait_key();
  console::print("waited\n");
  usleep(100000);
  const std::string left = support::unread_input();
  console::print("left=%d\n", static_cast<int>(left.size()));
  console::flush();
}

int found_ms(const std::string& out) {
  const std::size_t at = out.find("ms=");
  return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 3);
}

TEST(TerminalProbe, OnAFakeTerminal) {
  struct Case {
    const char* name;
    std::vector<std::string> answer;  // written one piece after another, a moment apart
    const char* kitty_answer;         // to the kitty query that follows
    const char* method;
    bool key_in_answer;  // a key typed among the replies, which must end the wait by itself
  };
  const Case cases[] = {
      {"sixel", {"\x1bP>|XTerm(379)\x1b\\\x1b[?63;1;2;4;6;9;15;16;22;28c"}, "\x1b[?63;1;2;4c", "sixel", false},
      {"kitty", {"\x1bP>|kitty(0.26.5)\x1b\\\x1b[6;20;9t\x1b[?62;c"}, "\x1b_Gi=31;OK\x1b\\\x1b[?62;c", "kitty",
       false},
      {"cut mid-sequence, keys between",
       {"\x1bP>|XTe", "rm(379)\x1b", "\\k", "\x1b[6;1", "3;6t\x1b[?63;4", "c"}, "\x1b[?63;4c", "sixel", true},
      {"silent", {}, nullptr, "symbols", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyChild child(probe_and_wait);
    child.read_until("\x1b[c");  // the last query
    for (const std::string& piece : c.answer) {
      child.type(piece);
      usleep(50000);
    }
    if (c.kitty_answer != nullptr) {
      const std::string seen = child.read_until("\x1b[c");
      ASSERT_NE(seen.find("\x1b_Gi=31"), std::string::npos) << "no kitty query";
      child.type(c.kitty_answer);
    }
    if (c.answer.empty()) {
      usleep(100000);
      child.type("x");  // typed while nothing answers: kept for the wait
    }
    std::string out = child.read_until("\n", 3000);
    out += child.read_until("\n", 3000);
    EXPECT_NE(out.find(std::string("method=") + c.method), std::string::npos) << out;
    const int ms = found_ms(out);
    if (c.answer.empty()) {
      EXPECT_GE(ms, 900) << "the probe gave up without waiting for the replies";  // ms are rounded
      EXPECT_LT(ms, 1500) << "a silent terminal costs at most a second";
    } else {
      EXPECT_LT(ms, 1000);
    }
    // The key typed among the replies, or while nothing answered, ends the wait: no other key
    // is typed here unless the wait goes on.
    if (!c.key_in_answer && !c.answer.empty()) {
      EXPECT_EQ(child.read_until("waited", 300).find("waited"), std::string::npos)
          << "a reply was taken for a key";
      child.type("k");
    }
    out += child.read_until("left=", 3000);
    out += child.read_until("\n", 1000);
    EXPECT_NE(out.find("waited"), std::string::npos) << out;
    EXPECT_NE(out.find("left=0"), std::string::npos) << "something was left for the shell: " << out;
    for (const char* reply : {"XTerm", "63;", "OK", "kitty("})
      EXPECT_EQ(out.find(reply), std::string::npos) << "a reply reached the screen: " << out;
    const int status = child.wait_status();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(child.settings_as_before());
  }
}

// The replies split in two at every byte, the parts 50 ms apart (longer than a key's bytes take):
// put together, neither ending the probe early nor taken for the key.
TEST(TerminalProbe, RepliesSplitAtEveryByteArePutTogether) {
  const std::string answer = "\x1bP>|XTerm(379)\x1b\\\x1b[6;13;6t\x1b[?63;4c";
  for (std::size_t at = 1; at < answer.size(); ++at) {
    SCOPED_TRACE(testing::Message() << "split after byte " << at);
    PtyChild child(probe_and_wait);
    child.read_until("\x1b[c");
    child.type(answer.substr(0, at));
    usleep(50000);
    child.type(answer.substr(at));
    const std::string seen = child.read_until("\x1b[c", 2000);
    ASSERT_NE(seen.find("\x1b_Gi=31"), std::string::npos) << "the probe did not see the attributes";
    child.type("\x1b[?63;4c");
    // What the child says, up to the end of the line that starts with the marker.
    std::string out = seen;
    const auto read_line = [&](const std::string& marker) {
      out += child.read_until(marker, 3000);
      const std::size_t line = out.find(marker);
      if (line != std::string::npos && out.find('\n', line) == std::string::npos) out += child.read_until("\n", 1000);
    };
    read_line("ms=");
    EXPECT_NE(out.find("method=sixel"), std::string::npos) << out;
    EXPECT_EQ(child.read_until("waited", 200).find("waited"), std::string::npos) << "a part of a reply was a key";
    child.type("k");
    read_line("left=");
    EXPECT_NE(out.find("left=0"), std::string::npos) << out;
    for (const char* reply : {"XTerm", "63;", "13;6"})
      EXPECT_EQ(out.find(reply), std::string::npos) << "a reply reached the screen: " << out;
    child.wait_status();
    EXPECT_TRUE(child.settings_as_before());
  }
}

TEST(TerminalProbe, AReplyThatComesLateIsNoKey) {
  PtyChild child(probe_and_wait);
  child.read_until("\x1b[c");
  std::string out = child.read_until("\n", 3000);  // the probe gives up after a second
  EXPECT_NE(out.find("method=symbols"), std::string::npos) << out;
  child.type("\x1b[?62;4c\x1bP>|XTerm(379)\x1b\\\x1b[6;13;6t");  // the replies, at last
  EXPECT_EQ(child.read_until("waited", 300).find("waited"), std::string::npos) << "a late reply ended the wait";
  child.type("k");
  out = child.read_until("left=", 3000);
  out += child.read_until("\n", 1000);
  EXPECT_NE(out.find("waited"), std::string::npos) << out;
  EXPECT_NE(out.find("left=0"), std::string::npos) << out;
  EXPECT_EQ(out.find("62;4"), std::string::npos) << out;
  child.wait_status();
  EXPECT_TRUE(child.settings_as_before());
}

// A terminal that answered nothing: the Escape key, typed as the key, ends the wait as any key
// does, not a second later, as a reply that began with ESC would be waited for.
TEST(TerminalProbe, TheEscapeKeyAfterASilentProbeEndsTheWait) {
  PtyChild child(probe_and_wait);
  child.read_until("\x1b[c");
  std::string out = child.read_until("\n", 3000);  // the probe gives up after a second
  ASSERT_NE(out.find("method=symbols"), std::string::npos) << out;
  usleep(100000);  // the key wait has begun
  child.type("\x1b");
  const auto typed = std::chrono::steady_clock::now();
  out = child.read_until("waited", 700);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - typed);
  EXPECT_NE(out.find("waited"), std::string::npos) << "the Escape key was held as a reply's start";
  std::printf("[ figure ] the Escape key ended the wait after %d ms\n", static_cast<int>(ms.count()));
  out += child.read_until("left=", 3000);
  out += child.read_until("\n", 1000);
  EXPECT_NE(out.find("left=0"), std::string::npos) << out;
  child.wait_status();
  EXPECT_TRUE(child.settings_as_before());
}

}  // namespace
}  // namespace graphics
