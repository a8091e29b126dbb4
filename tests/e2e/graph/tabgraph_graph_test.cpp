// tabgraph's picture, pixel by pixel: off screen (the PNG it leaves) and in a real window under
// Xvfb (a screenshot of it). Where a check fails the picture is kept beside the test as
// <test>.actual.png, with <test>.diff.png showing the offending pixels in red.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>

#include "child.h"
#include "pictures.h"
#include "png_codec.h"
#include "pty_child.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using graphics::Rgb;
using graphics::RgbImage;
using support::ChildSetup;
using support::read_file;
using support::run_shell;
using support::start_child;
using support::TempFolder;
using support::wait_child;

constexpr int q = 639, w = 479;  // the screen's largest coordinates

bool operator==(Rgb p, Rgb r) { return support::same_colour(p, r); }
constexpr Rgb black{0, 0, 0}, white{255, 255, 255}, yellow{255, 255, 85};

struct ProgramRun {
  int status = -1;
  std::string out, err;
  std::optional<RgbImage> picture;
};

// The program under test: this build's tabgraph, or the one that DOSNUM_TABGRAPH names (the
// Windows program, through the command that runs it under wine), which always has its window.
const char* tabgraph_program() {
  const char* other = std::getenv("DOSNUM_TABGRAPH");
  return other != nullptr && *other != '\0' ? other : TABGRAPH;
}
bool other_program() { return tabgraph_program() != std::string_view(TABGRAPH); }

// tabgraph run in the folder, its input from the file "in" there and its output to "out" and
// "err" beside it.
ChildSetup tabgraph_in(const fs::path& folder) {
  ChildSetup setup;
  setup.argv = {tabgraph_program()};
  setup.folder = folder;
  setup.input = folder / "in";
  setup.output = folder / "out";
  setup.errors = folder / "err";
  return setup;
}

// Runs tabgraph with the input given, in an empty folder, with no display, or with the display
// variables given (set: NAME=VALUE, unset: NAME) where none can be reached.
ProgramRun run_headless(const std::string& input, const std::vector<std::string>& set = {},
                        const std::vector<std::string>& unset = {"DISPLAY", "WAYLAND_DISPLAY"}) {
  TempFolder folder("tabgraph_graph");
  support::write_file(folder / "in", input);
  ChildSetup setup = tabgraph_in(folder.path());
  setup.set_env = set;
  setup.set_env.push_back("LC_ALL=C.UTF-8");
  setup.unset_env = unset;
  ProgramRun run;
  run.status = wait_child(start_child(setup), 30000);
  run.out = read_file(folder.path() / "out");
  run.err = read_file(folder.path() / "err");
  if (fs::exists(folder.path() / "tabgraph.png"))
    run.picture = support::read_png(folder / "tabgraph.png");
  return run;
}

/* ===== What the graph should show ===== */

// sin(x)/x in double precision, at the exact abscissa, with none of the program's single
// precision steps: the curve must come within a row of it.
double sinc(double x) { return x == 0 ? 1 : std::sin(x) / x; }

// The row of a value on a screen whose top is +max and bottom -max: 239 - 239.5 * y / max,
// truncated toward zero.
int row_of(double y, double max) { return int(std::trunc(239 - 239.5 * y / max)); }

/* ===== Checking a picture ===== */

// Collects the pixels that fail a check, reports the first few and keeps the picture.
class PictureCheck {
 public:
  PictureCheck(const RgbImage& picture, std::string name) : p_(picture), name_(std::move(name)) {}
  ~PictureCheck() {
    if (wrong_.empty()) return;
    support::write_png(name_ + ".actual.png", p_);
    support::write_png(name_ + ".diff.png", support::diff_image(p_, wrong_));
    ADD_FAILURE() << wrong_.size() << " pixels wrong; see " << fs::current_path() / (name_ + ".actual.png")
                  << " and " << name_ << ".diff.png";
  }
  Rgb at(int x, int y) const { return p_.at(x, y); }
  // Expects the pixel to be one of the colours given (off-screen pixels are not checked).
  void expect(int x, int y, std::initializer_list<Rgb> colours, const char* what) {
    if (x < 0 || y < 0 || x >= p_.width || y >= p_.height) return;
    for (Rgb c : colours)
      if (p_.at(x, y) == c) return;
    if (wrong_.size() < 10) {
      const Rgb c = p_.at(x, y);
      ADD_FAILURE() << what << " at " << x << "," << y << " is " << int(c.r) << " " << int(c.g) << " " << int(c.b);
    }
    wrong_.push_back({x, y});
  }

 private:
  const RgbImage& p_;
  std::string name_;
  std::vector<std::pair<int, int>> wrong_;
};

std::string test_name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

// Columns left of the arrowheads where a tick stands above the axis (row 237 is white there
// and nowhere else but on the vertical axis).
std::vector<int> tick_columns(const RgbImage& p) {
  std::vector<int> columns;
  for (int x = 0; x < q - 12; ++x)
    if ((x < q / 2 - 1 || x > q / 2 + 2) && p.at(x, 237) == white) columns.push_back(x);
  return columns;
}

// Pixels of the colour in the whole picture.
int count_pixels(const RgbImage& p, const Rgb& colour) {
  int n = 0;
  for (const Rgb& c : p.pixels) n += c == colour;
  return n;
}

int table_lines(const std::string& out) {
  int lines = 0;
  for (std::size_t at = out.find("\nx = "); at != std::string::npos; at = out.find("\nx = ", at + 1)) ++lines;
  return lines;
}

// The row of the one yellow pixel in the column; -1 when there is none, -2 when there are more.
int yellow_row(const RgbImage& p, int x) {
  int found = -1;
  for (int y = 0; y < p.height; ++y)
    if (p.at(x, y) == yellow) found = found == -1 ? y : -2;
  return found;
}

TEST(TabgraphPicture, SymmetricIntervalShowsAxesMarksAndCurve) {
  const ProgramRun run = run_headless(read_file(fs::path(TABGRAPH_CASES) / "symmetric.in"));
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(run.picture) << "no readable tabgraph.png; stderr: " << run.err;
  const RgbImage& p = *run.picture;
  ASSERT_EQ(p.width, 640);
  ASSERT_EQ(p.height, 480);
  PictureCheck check(p, test_name());

  // a = -1, b = 1, h = 0.5: samples at -1, -0.5, 0 and 0.5 (b itself is not reached), with
  // the values 0.841, 0.959, 1 and 0.959, so max = 1. X = j * 639 * 0.5 / 2 truncated, and
  // Y = 239 - 239.5 * y truncated toward zero: 37, 9, 0 (239 - 239.5) and 9.
  const int mark_x[] = {0, 159, 319, 479};
  const int mark_y[] = {37, 9, 0, 9};

  // Nothing but black, white and yellow.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) check.expect(x, y, {black, white, yellow}, "stray colour");

  // The curve: one yellow pixel in each of the columns 0 to 638 (after 639 steps of 2/639 the
  // abscissa is just above 1), within a row of sin(x)/x at x = -1 + 2j/639; none in column 639.
  EXPECT_EQ(count_pixels(p, yellow), 639);
  std::vector<int> curve(640, -1);
  for (int x = 0; x < 640; ++x) curve[x] = yellow_row(p, x);
  for (int x = 0; x < 639; ++x) {
    const int want = row_of(sinc(-1 + 2.0 * x / 639), 1);
    EXPECT_TRUE(curve[x] >= 0 && std::abs(curve[x] - want) <= 1)
        << "column " << x << ": the curve is at row " << curve[x] << ", sin(x)/x puts it at " << want;
  }
  EXPECT_EQ(curve[0], 37);    // x = -1, as the first mark
  EXPECT_EQ(curve[319], 0);   // x = -0.0016: the top edge
  EXPECT_EQ(curve[639], -1);

  // Axes two pixels thick through the middle, with their arrowheads.
  for (int x = 0; x < 640; ++x) {
    check.expect(x, w / 2, {white}, "horizontal axis");
    check.expect(x, w / 2 + 1, {white}, "horizontal axis");
  }
  for (int y = 0; y < 480; ++y) {
    const std::initializer_list<Rgb> axis = {white};
    const std::initializer_list<Rgb> crossed = {white, yellow};
    check.expect(q / 2, y, y == curve[q / 2] ? crossed : axis, "vertical axis");
    check.expect(q / 2 + 1, y, y == curve[q / 2 + 1] ? crossed : axis, "vertical axis");
  }
  for (int k = 0; k <= 10; ++k) {
    check.expect(q - k, w / 2 - k, {white}, "right arrowhead, upper stroke");
    check.expect(q - k, w / 2 + k, {white}, "right arrowhead, lower stroke");
    check.expect(q / 2 - k, k, {white, yellow}, "top arrowhead, left stroke");
    check.expect(q / 2 + k, k, {white, yellow}, "top arrowhead, right stroke");
  }

  // Each mark: a thick circle around (X, Y), a tick across the axis, a label under it.
  for (int j = 0; j < 4; ++j) {
    const int x = mark_x[j], y = mark_y[j];
    for (auto [dx, dy] : {std::pair{2, 0}, {-2, 0}, {0, 2}, {0, -2}, {3, 0}, {1, 1}, {2, 2}})
      check.expect(x + dx, y + dy, {white, yellow}, "circle of a mark");
    for (int t = w / 2 - 3; t <= w / 2 + 3; ++t) {
      check.expect(x, t, {white}, "tick");
      check.expect(x + 1, t, {white}, "tick");
    }
  }
  EXPECT_EQ(tick_columns(p), (std::vector<int>{0, 1, 159, 160, 479, 480}));  // 319 is on the axis
  // Labels stand under the axis from their mark's column on, 11 rows high ("-0.50" is 32
  // pixels wide); nothing else is drawn below the axis away from the vertical axis and arrow.
  const char* labels[] = {"-1.00", "-0.50", "0.00", "0.50"};
  for (int x = 0; x < 640; ++x)
    for (int y = w / 2 + 4; y < 480; ++y) {
      if ((x >= q / 2 && x <= q / 2 + 1) || (x >= q - 11 && y <= w / 2 + 11)) continue;
      bool in_label = false;
      for (int m : mark_x) in_label = in_label || (x >= m && x <= m + 32 && y <= w / 2 + 11);
      if (!in_label) check.expect(x, y, {black}, "below the axis, away from the labels");
    }
  for (int j = 0; j < 4; ++j) {
    int lit = 0;
    for (int x = mark_x[j] + 2; x <= mark_x[j] + 32; ++x)
      for (int y = w / 2 + 4; y <= w / 2 + 11; ++y) lit += p.at(x, y) == white;
    EXPECT_GT(lit, 15) << "label " << labels[j];
  }
}

// A display that is named but cannot be reached is no display: the picture goes to the file, and
// no library's own complaint (Wayland's "error: XDG_RUNTIME_DIR is invalid or not set in the
// environment.", as under su or sudo) reaches the user.
TEST(TabgraphPicture, UnreachableDisplayIsNoDisplay) {
  const std::string written = "\ntabgraph: графік записано у файл tabgraph.png у поточній теці.\n";
  struct Row {
    std::vector<std::string> set, unset;
  } rows[] = {
      {{"WAYLAND_DISPLAY=wayland-0"}, {"DISPLAY", "XDG_RUNTIME_DIR"}},
      {{"WAYLAND_DISPLAY=dosnum-no-such-display", "XDG_RUNTIME_DIR=/tmp"}, {"DISPLAY"}},
      {{"DISPLAY=:9999"}, {"WAYLAND_DISPLAY"}},  // no X server has that number here
      {{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:9999"}, {"XDG_RUNTIME_DIR"}},
  };
  for (Row& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.set));
    // The window system's libraries, started here, leave allocations behind at exit; in a
    // sanitizer build their leak report is not ours to judge.
    r.set.push_back("ASAN_OPTIONS=detect_leaks=0");
    const ProgramRun run = run_headless("-1\n1\n0.5\nxx", r.set, r.unset);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, written);
    EXPECT_TRUE(run.picture.has_value());
  }
}

TEST(TabgraphPicture, ZeroSpanPutsItsOneMarkAtTheLeftEdgeAndEnds) {
  // a = b = 5: the start shift is lost to rounding, so b - a = 0 and the curve's step is 0.
  const ProgramRun run = run_headless("5\n5\n1\n");
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(run.picture);
  EXPECT_EQ(table_lines(run.out), 1);
  EXPECT_EQ(tick_columns(*run.picture), (std::vector<int>{0, 1}));
  // The one value, sin(5)/5 = -0.192, is -max: its circle stands on the bottom edge, Y = 478.
  PictureCheck check(*run.picture, test_name());
  check.expect(2, 478, {white, yellow}, "circle of the mark");
  check.expect(0, 476, {white}, "circle of the mark");
  EXPECT_EQ(count_pixels(*run.picture, yellow), 1);  // one column: the step does not move x
  check.expect(0, 478, {yellow}, "the curve's only pixel");
}

TEST(TabgraphPicture, StalledTableMarksOnlyTheSamplesItTabulated) {
  // h is below the rounding step at x = 2: the table stops after one line, and so do the marks.
  const ProgramRun run = run_headless("2\n3\n0.0000001\n");
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(run.picture);
  EXPECT_EQ(table_lines(run.out), 1);
  EXPECT_EQ(tick_columns(*run.picture), (std::vector<int>{0, 1}));
  // The curve does not depend on h: steps of 1/639 from 2 to 3 fill the columns from 0 to
  // 638 or 639 (single-precision steps may end on either side of 3), one pixel each.
  const int pixels = count_pixels(*run.picture, yellow);
  EXPECT_GE(pixels, 639);
  EXPECT_LE(pixels, 640);
  for (int x = 0; x < 639; ++x) EXPECT_GE(yellow_row(*run.picture, x), 0) << "column " << x;
}

TEST(TabgraphPicture, MoreThanFiftyOneMarksStillLandAtIncreasingColumns) {
  // 100 samples, x = 1 to 100: from the 52nd on, j * 639 no longer fits 16 bits. Mark j stands
  // at j * 639 / 99 = 71j / 11, truncated (the shifted a makes b - a a hair under 99, which never
  // lifts a value across a whole number).
  const ProgramRun run = run_headless("1\n100\n1\n");
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(run.picture);
  EXPECT_EQ(table_lines(run.out), 100);
  PictureCheck check(*run.picture, test_name());
  for (int j = 0; j < 100; ++j) {
    const int x = 71 * j / 11;
    for (int t = w / 2 - 3; t <= w / 2 + 3; ++t) {  // a wrapped j*q would put it off screen
      check.expect(x, t, {white, yellow}, "tick");      // the curve runs close to the axis here
      check.expect(x + 1, t, {white, yellow}, "tick");
    }
  }
}

/* ===== A real window ===== */

bool on_path(const char* program) {
  int status = 0;
  run_shell(std::string("command -v ") + program + " >/dev/null 2>&1", &status);
  return status == 0;
}

// A virtual X server on a display number of its own choosing, for the length of a test; or the
// one named in the file that DOSNUM_TEST_DISPLAY_FILE names, started and ended by whoever runs
// the tests (the Windows program's window system keeps to the display it first met).
class Xvfb {
 public:
  Xvfb() {
    if (const char* given = std::getenv("DOSNUM_TEST_DISPLAY_FILE"); given != nullptr && *given != '\0') {
      std::istringstream(read_file(given)) >> display_;
      return;
    }
    int fds[2];
    if (pipe(fds) != 0) return;
    ChildSetup setup;
    setup.argv = {"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
    setup.pass_fd = fds[1];
    pid_ = start_child(setup);
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;  // written once it is ready
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      wait_child(pid_, 5000);
    }
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// The screenshot reduced by its whole scale, or nothing when it is not an even enlargement.
std::optional<RgbImage> unscaled(const RgbImage& shot) {
  const int scale = shot.width / 640;
  if (scale < 1 || shot.width != 640 * scale || shot.height != 480 * scale) return std::nullopt;
  RgbImage small{640, 480, std::vector<Rgb>(640 * 480)};
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      const Rgb c = shot.at(x, y);
      if (x % scale == 0 && y % scale == 0) small.pixels[std::size_t(y / scale) * 640 + x / scale] = c;
      else if (!(c == small.at(x / scale, y / scale))) return std::nullopt;
    }
  return small;
}

struct TypedRun;

// tabgraph on a virtual display, with the symmetric case's input and a key for the table.
class TabgraphWindow : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef TABGRAPH_WINDOW
    if (!other_program()) GTEST_SKIP() << "graphics were built without SDL2 (or the tests without X11): no window";
#endif
    if (!on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian's xvfb)";
    ASSERT_TRUE(on_path("xdotool")) << "xdotool is needed to find the window and press a key in it";
    ASSERT_TRUE(on_path("import")) << "ImageMagick's import is needed to take a screenshot";
    server_.emplace();
    ASSERT_FALSE(server_->display().empty()) << "Xvfb did not start";
    env_ = "DISPLAY=" + server_->display() + " ";
    support::write_file(folder_ / "in", input);
    ChildSetup setup = tabgraph_in(folder_.path());
    // The window system's own libraries (D-Bus, the X libraries SDL loads and unloads) leave
    // allocations behind at exit; in a sanitizer build their leak report is not ours to judge.
    // The off-screen runs keep the leak check.
    setup.set_env = {"LC_ALL=C.UTF-8", "DISPLAY=" + server_->display(), "ASAN_OPTIONS=detect_leaks=0"};
    setup.unset_env = {"WAYLAND_DISPLAY"};
    setup_ = setup;
    tabgraph_ = start_child(setup_);
  }
  void TearDown() override {
    if (tabgraph_ > 0) wait_child(tabgraph_, 1);  // killed if still there
  }

  // The id of the visible window titled "tabgraph", waiting for it up to the deadline.
  // Once seen (a single time under a heavily loaded machine), the window system failed to start
  // on the fresh server and the program rightly fell back to the file: such a run is started
  // once more, and a second failure fails the test.
  std::string find_window(std::chrono::steady_clock::time_point until) {
    bool restarted = false;
    while (std::chrono::steady_clock::now() < until) {
      std::istringstream ids(run_shell(env_ + "xdotool search --onlyvisible --name '^tabgraph$' 2>/dev/null"));
      std::string id;
      if (ids >> id) return id;
      int raw = 0;
      if (!restarted && waitpid(tabgraph_, &raw, WNOHANG) == tabgraph_ &&
          read("err").find("tabgraph.png") != std::string::npos) {
        std::error_code ignored;
        fs::remove(folder_ / "tabgraph.png", ignored);
        tabgraph_ = start_child(setup_);
        restarted = true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
  }
  // The program's status once it ends, -1 if it is still running after the timeout.
  int status_within(int timeout_ms) {
    const int status = wait_child(tabgraph_, timeout_ms);
    tabgraph_ = -1;
    return status;
  }
  std::string read(const char* name) const { return read_file(folder_.path() / name); }
  // The visible windows titled "tabgraph".
  int windows() const {
    std::istringstream ids(run_shell(env_ + "xdotool search --onlyvisible --name '^tabgraph$' 2>/dev/null"));
    int n = 0;
    for (std::string id; ids >> id;) ++n;
    return n;
  }
  TypedRun key_in_terminal(const char* key);

  static constexpr const char* input = "-1\n1\n0.5\nk";
  std::optional<Xvfb> server_;
  std::string env_;
  ChildSetup setup_;
  TempFolder folder_{"tabgraph_window"};
  pid_t tabgraph_ = -1;
};

TEST_F(TabgraphWindow, ShowsThePictureAndAKeyInItEndsTheProgram) {
  // The Windows program has no desktop without a display, and its window system would then stay
  // without one for the next run for a while: its PNG is made on the display, with the file forced.
  const ProgramRun headless = other_program()
                                  ? run_headless(input, {"DISPLAY=" + server_->display(), "TABGRAPH_OUTPUT=png"},
                                                 {"WAYLAND_DISPLAY"})
                                  : run_headless(input);
  ASSERT_TRUE(headless.picture);

  // The picture is painted once the program waits for a key: take screenshots until it is
  // there (or the time is up).
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  const std::string window = find_window(until);
  ASSERT_FALSE(window.empty()) << "no window titled tabgraph appeared; stderr: " << read("err");
  std::optional<RgbImage> seen;
  int shot_width = 0;
  while (std::chrono::steady_clock::now() < until) {
    const fs::path shot = folder_.path() / "shot.png";
    int status = 0;
    run_shell(env_ + "import -window " + window + " png:" + shot.string() + " 2>/dev/null", &status);
    std::optional<RgbImage> image = status == 0 ? support::read_png(shot) : std::nullopt;
    if (image) {
      seen = unscaled(*image);
      shot_width = image->width;
    }
    if (seen && std::equal(seen->pixels.begin(), seen->pixels.end(), headless.picture->pixels.begin(),
                           [](Rgb a, Rgb b) { return a == b; }))
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(seen) << "the window's picture is not the 640 x 480 screen at a whole scale";
  // Where the display's size is given, so is the largest scale whose window fits it.
  if (const char* scale = std::getenv("DOSNUM_TEST_WINDOW_SCALE"); scale != nullptr && *scale != '\0') {
    EXPECT_EQ(shot_width, 640 * std::atoi(scale)) << "not the largest whole scale that fits the display";
  }
  {
    PictureCheck check(*seen, test_name());
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) check.expect(x, y, {headless.picture->at(x, y)}, "window differs from the PNG");
  }

  run_shell(env_ + "xdotool key --window " + window + " space");
  EXPECT_EQ(status_within(10000), 0) << "a key in the window did not end tabgraph";
  EXPECT_FALSE(fs::exists(folder_.path() / "tabgraph.png")) << "a window run writes no picture file";
  EXPECT_EQ(read("err"), "");
  EXPECT_EQ(read("out"), headless.out);
}

TEST_F(TabgraphWindow, ClosingTheWindowCountsAsAKey) {
  const std::string window = find_window(std::chrono::steady_clock::now() + std::chrono::seconds(20));
  ASSERT_FALSE(window.empty()) << "no window titled tabgraph appeared; stderr: " << read("err");
#ifdef X_CLOSE_WINDOW
  int closed = -1;
  run_shell(env_ + X_CLOSE_WINDOW + " " + window, &closed);
  ASSERT_EQ(closed, 0);
#endif
  EXPECT_EQ(status_within(10000), 0) << "closing the window did not end tabgraph";
  EXPECT_EQ(read("err"), "");
}

// A second tabgraph, on a pseudo-terminal, shows its graph in a window beside the first; then
// the key is typed in the terminal (not in the window).
struct TypedRun {
  bool ended = false;  // within 10 s of the key
  int status = -1;     // waitpid's
  bool settings_kept = false;
  int windows_after = -1;  // windows titled tabgraph once it ended
  std::string shown;        // what the terminal was sent, but for:
  std::string while_shown;  // what it was sent from the key for the graph to the key typed
};

TypedRun TabgraphWindow::key_in_terminal(const char* key) {
  TypedRun run;
  // The first tabgraph's window first, so that the second one's is the one more.
  EXPECT_FALSE(find_window(std::chrono::steady_clock::now() + std::chrono::seconds(20)).empty())
      << "no window titled tabgraph appeared; stderr: " << read("err");
  support::PtyChild typed({"env", "-u", "WAYLAND_DISPLAY", "-u", "TABGRAPH_OUTPUT", "LC_ALL=C.UTF-8", "TERM=xterm",
                           "ASAN_OPTIONS=detect_leaks=0", "DISPLAY=" + server_->display(), tabgraph_program()},
                          support::cooked_terminal(false));
  typed.drain(300, run.shown);
  for (const char* line : {"-1\r", "1\r", "0.5\r"}) {  // Enter, as a terminal sends it
    typed.type(line);
    typed.drain(200, run.shown);
  }
  typed.type("x");  // for the graph
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (windows() < 2 && std::chrono::steady_clock::now() < until) typed.drain(50, run.while_shown);
  EXPECT_EQ(windows(), 2) << "the second tabgraph opened no window: " << run.shown << run.while_shown;
  typed.drain(500, run.while_shown);
  typed.type(key);
  bool alive = true;
  for (int k = 0; alive && k < 10; ++k) alive = typed.drain(1000, run.shown);
  if (alive) kill(typed.pid(), SIGKILL);
  run.ended = !alive;
  run.status = typed.wait_status();
  run.settings_kept = typed.settings_as_before();
  run.windows_after = windows();
  return run;
}

TEST_F(TabgraphWindow, AKeyTypedInTheTerminalEndsTheWaitToo) {
  const TypedRun run = key_in_terminal("k");
  EXPECT_TRUE(run.ended) << "a key in the terminal did not end the wait";
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
  EXPECT_TRUE(run.settings_kept);
  EXPECT_EQ(run.windows_after, 1) << "the window stayed";
  EXPECT_EQ(run.shown.find("\x1b[?1049h"), std::string::npos) << "a window run used the terminal's screen";
  EXPECT_EQ(run.while_shown, "") << "written to the terminal while the window showed";
}

TEST_F(TabgraphWindow, CtrlCInTheTerminalEndsItWithTheTerminalAsItWas) {
  const TypedRun run = key_in_terminal("\x03");
  EXPECT_TRUE(run.ended) << "Ctrl-C in the terminal did not end the program";
  // Ended by SIGINT on Linux; with SIGINT's status, 130, on Windows.
  EXPECT_TRUE((WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGINT) ||
              (WIFEXITED(run.status) && WEXITSTATUS(run.status) == 130))
      << run.status;
  EXPECT_TRUE(run.settings_kept);
  EXPECT_EQ(run.windows_after, 1) << "the window stayed";
}

}  // namespace
