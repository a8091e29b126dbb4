// The dialogue's lines kept for a main screen that lost them, drawn again so that the last one
// ends on the bottom row; and the cursor's position asked of the terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "child.h"
#include "io_internals.h"
#include "terminal.h"
#include "pty_child.h"

namespace {

// What a child in a UTF-8 locale draws again on a screen of rows x cols after the bytes shown.
std::string again_after(const std::string& shown, int rows, int cols) {
  return support::run_forked(
             [&] {
               console::init("tabgraph", console::Language::ukrainian);
               console::detail::note_shown(shown);
               const std::string again = console::main_screen_again(rows, cols);
               if (write(STDOUT_FILENO, again.data(), again.size()) < 0) _exit(1);
             },
             std::nullopt, {{"LC_ALL", "C.UTF-8"}})
      .out;
}

TEST(MainScreenAgain, TheLastLinesThatFitEndOnTheBottomRow) {
  const std::string long_line(100, 'x');
  struct Row {
    const char* what;
    std::string shown;
    int rows, cols;
    std::string again;
  } rows[] = {
      {"all fit", "a\nb\nprompt...", 5, 80, "\x1b[3;1H\x1b[J" "a\nb\nprompt..."},
      {"the last two", "a\nb\nprompt...", 2, 80, "\x1b[1;1H\x1b[J" "b\nprompt..."},
      {"a wrapped line takes two rows", long_line + "\nprompt", 3, 80, "\x1b[1;1H\x1b[J" + long_line + "\nprompt"},
      {"a line that does not fit whole is left out", long_line + "\nprompt", 2, 80, "\x1b[2;1H\x1b[J" "prompt"},
      {"a line exactly as wide as the screen", std::string(80, 'x') + "\np", 2, 80,
       "\x1b[1;1H\x1b[J" + std::string(80, 'x') + "\np"},
      {"a tab goes to the next multiple of eight", "1234567\tX\np", 2, 8, "\x1b[2;1H\x1b[J" "p"},
      {"characters, not bytes", "ЖЖЖЖЖЖЖЖ\np", 2, 8, "\x1b[1;1H\x1b[J" "ЖЖЖЖЖЖЖЖ\np"},
      {"the cursor on a new line", "a\n", 1, 80, "\x1b[1;1H\x1b[J"},
      {"the cursor's line wider than the screen", long_line, 1, 80, ""},
      {"nothing written", "", 24, 80, ""},
      {"a long dialogue keeps its end", std::string(300000, '.') + "\nlast\nprompt", 2, 80,
       "\x1b[1;1H\x1b[J" "last\nprompt"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(again_after(r.shown, r.rows, r.cols), r.again);
  }
}

// In the child: the cursor's position as the terminal reports it, then a key wait that must get
// what was typed meanwhile.
void report_position() {
  console::init("tabgraph", console::Language::ukrainian);
  const std::optional<console::CursorPosition> at = console::cursor_position(1000);
  if (at) console::print("at %d;%d\n", at->row, at->col);
  else console::print("nowhere\n");
  console::print("waiting\n");
  console::wait_key();
  console::print("done\n");
  console::flush();
}

TEST(CursorPosition, TheReportIsReadAndATypedKeyKept) {
  struct Row {
    const char* what;
    std::vector<std::string> typed;  // each part after the child has asked, in turn
    const char* said;
  } rows[] = {
      {"a whole report", {"\x1b[12;34R\x1b[?62c"}, "at 12;34"},
      {"split", {"\x1b[12;", "34R", "\x1b[?62c"}, "at 12;34"},
      {"a key before it", {"k\x1b[3;5R\x1b[?62c"}, "at 3;5"},
      {"no report", {"\x1b[?62c"}, "nowhere"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    support::PtyChild child(report_position);
    std::string shown = child.read_until("\x1b[c");
    for (const std::string& part : r.typed) {
      child.type(part);
      usleep(50 * 1000);
    }
    shown += child.read_until("waiting");
    EXPECT_NE(shown.find(r.said), std::string::npos) << shown;
    if (std::string(r.what) == "a key before it") {
      // The key typed before the report answers the wait.
      shown += child.read_until("done", 2000);
      EXPECT_NE(shown.find("done"), std::string::npos) << shown;
    } else {
      child.type("x");
      shown += child.read_until("done", 2000);
    }
    EXPECT_EQ(child.wait_status(), 0);
    EXPECT_TRUE(child.settings_as_before());
  }
}

}  // namespace
