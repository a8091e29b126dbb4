#include "graph.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "canvas.h"
#include "draw.h"
#include "text.h"
#include "console.h"
#include "output.h"
#include "pictures.h"
#include "child.h"
#include "png_codec.h"
#include "pty_child.h"
#include "temp_folder.h"

namespace graphics {
namespace {

namespace fs = std::filesystem;

// Graphics started in an empty folder with no display, so the picture goes to a PNG file.
class Graph : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("TERM", "dumb", 1);  // not onto the terminal of a person running the tests by hand
    temp_.enter();
    folder_ = temp_.path();
  }
  void TearDown() override {
    if (current_picture() != nullptr) {
      testing::internal::CaptureStderr();
      closegraph();
      testing::internal::GetCapturedStderr();
    }
    graphresult();
  }
  static void start() {
    std::int16_t driver = detect, mode = 0;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), graph_ok);
    ASSERT_NE(current_picture(), nullptr);
  }
  static const Canvas& picture() { return *current_picture(); }

  support::TempFolder temp_{"graph_test"};
  fs::path folder_;
};

TEST_F(Graph, DetectionPicksTheSixteenColourScreen) {
  std::int16_t driver = -99, mode = -99;
  detectgraph(&driver, &mode);
  EXPECT_EQ(driver, screen_16);
  EXPECT_EQ(mode, mode_640x480);
  initgraph(&driver, &mode, "");
  EXPECT_EQ(graphresult(), graph_ok);
  EXPECT_EQ(graphresult(), graph_ok);
  ASSERT_NE(current_picture(), nullptr);
  EXPECT_EQ(picture().width(), 640);
  EXPECT_EQ(picture().height(), 480);
  EXPECT_EQ(getmaxx(), 639);
  EXPECT_EQ(getmaxy(), 479);
}

TEST_F(Graph, DrawingBeforeGraphicsAreOnDoesNothingHarmful) {
  line(0, 0, 639, 479);
  circle(10, 10, 5);
  putpixel(1, 1, 14);
  outtextxy(0, 0, "-1.00");
  setlinestyle(0, 0, 3);
  cleardevice();
  EXPECT_EQ(graphresult(), graph_not_initialised);
  EXPECT_EQ(graphresult(), graph_ok);  // a code is reported once
  EXPECT_EQ(current_picture(), nullptr);
  EXPECT_EQ(getmaxx(), 639);  // the screen's size is known all the same
  closegraph();
  EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(Graph, UnknownDriverOrModeFailsAndLeavesGraphicsOff) {
  struct Case {
    std::int16_t driver, mode, code;
  } cases[] = {{7, 0, graph_invalid_driver}, {-3, 0, graph_invalid_driver}, {screen_16, 5, graph_invalid_mode}};
  for (const Case& k : cases) {
    std::int16_t driver = k.driver, mode = k.mode;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), k.code);
    EXPECT_EQ(driver, k.code);
    EXPECT_EQ(current_picture(), nullptr);
    line(0, 0, 10, 10);
    EXPECT_EQ(graphresult(), graph_not_initialised);
  }
}

TEST_F(Graph, EveryCodeHasItsOwnText) {
  std::set<std::string> texts;
  for (int code : std::initializer_list<int>{graph_ok, graph_not_initialised, graph_invalid_driver, graph_invalid_mode, graph_no_memory,
                   graph_invalid_font, graph_invalid_line_style, graph_invalid_text_size, -100}) {
    const std::string text = grapherrormsg(code);
    EXPECT_FALSE(text.empty()) << code;
    EXPECT_TRUE(texts.insert(text).second) << code << ": " << text;
  }
}

TEST_F(Graph, LinesAndCirclesUseTheCurrentColourAndStyle) {
  start();
  setcolor(14);
  setlinestyle(0, 0, 2);
  line(0, 10, 639, 10);
  EXPECT_EQ(picture().get(0, 10), 14);
  EXPECT_EQ(picture().get(639, 11), 14);
  EXPECT_EQ(picture().get(320, 12), 0);
  EXPECT_EQ(picture().get(320, 9), 0);
  setlinestyle(1, 0, 1);
  line(0, 20, 7, 20);
  EXPECT_EQ(picture().get(1, 20), 14);
  EXPECT_EQ(picture().get(2, 20), 0);
  setlinestyle(4, 0x8000, 1);
  line(0, 30, 31, 30);
  EXPECT_EQ(picture().get(0, 30), 14);
  EXPECT_EQ(picture().get(1, 30), 0);
  EXPECT_EQ(picture().get(16, 30), 14);
  setcolor(15);
  setlinestyle(1, 0, 3);  // circles ignore the pattern, keep the thickness
  circle(100, 100, 2);
  EXPECT_EQ(picture().get(97, 100), 15);
  EXPECT_EQ(picture().get(101, 100), 15);
  EXPECT_EQ(picture().get(100, 100), 0);
  putpixel(5, 5, 14 + 16);
  EXPECT_EQ(picture().get(5, 5), 14);
  line(200, 0, 200, 0);
  EXPECT_EQ(picture().get(200, 0), 15);  // putpixel did not change the drawing colour
  EXPECT_EQ(graphresult(), graph_ok);
}

TEST_F(Graph, BadSettingsAreRefusedAndTheOldOnesKept) {
  start();
  setlinestyle(0, 0, 3);
  for (auto [style, thickness] : {std::pair{5, 1}, {-1, 1}, {0, 0}, {0, 4}}) {
    setlinestyle(style, 0, thickness);
    EXPECT_EQ(graphresult(), graph_invalid_line_style) << style << " " << thickness;
  }
  line(10, 10, 20, 10);
  EXPECT_EQ(picture().get(15, 9), 15);  // still 3 thick
  EXPECT_EQ(picture().get(15, 11), 15);
  settextstyle(11, 0, 0);
  EXPECT_EQ(graphresult(), graph_invalid_font);
  settextstyle(2, 2, 0);
  EXPECT_EQ(graphresult(), graph_invalid_font);
  settextstyle(2, 0, 11);
  EXPECT_EQ(graphresult(), graph_invalid_text_size);
  setusercharsize(1, 0, 1, 1);
  EXPECT_EQ(graphresult(), graph_invalid_text_size);
  setusercharsize(1, 1, -3, 2);
  EXPECT_EQ(graphresult(), graph_invalid_text_size);
}

TEST_F(Graph, SmallFontAtUserSizeStandsOnItsTopLeftCorner) {
  start();
  settextstyle(2, 0, 0);
  setusercharsize(1, 1, 3, 2);
  outtextxy(100, 239, "H");
  // 'H' is 21 units high and its uprights stand 4 and 18 units into the cell; the small font
  // has 3 units to the pixel, here half again as high.
  int top = 480, bottom = -1, left = 640, right = -1;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (picture().get(x, y)) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x);
        right = std::max(right, x);
      }
  EXPECT_EQ(top, 239);
  EXPECT_EQ(bottom, 239 + 11);
  EXPECT_EQ(left, 100 + 1);
  EXPECT_EQ(right, 100 + 6);
}

// A shape drawn again over itself is left out, which must not lose a repeat that follows drawing
// in another colour, or a clear: each shape is drawn, overdrawn in yellow, drawn again in white.
TEST_F(Graph, ShapeDrawnAgainAfterAnotherColourOrAClearIsDrawn) {
  start();
  settextstyle(2, 0, 0);
  setusercharsize(1, 1, 3, 2);
  setlinestyle(0, 0, 2);
  struct Shape {
    void (*draw)();
    int x, y;  // a pixel it sets
  } shapes[] = {
      {[] { line(10, 10, 30, 10); }, 20, 10},
      {[] { circle(60, 60, 2); }, 62, 60},
      {[] { outtextxy(100, 100, "H"); }, 101, 105},
  };
  for (const Shape& shape : shapes) {
    setcolor(15);
    shape.draw();
    shape.draw();
    ASSERT_EQ(picture().get(shape.x, shape.y), 15);
    setcolor(14);
    line(shape.x, shape.y, shape.x, shape.y);  // another shape in another colour over it
    setcolor(15);
    shape.draw();
    EXPECT_EQ(picture().get(shape.x, shape.y), 15);
    putpixel(shape.x, shape.y, 14);
    shape.draw();
    EXPECT_EQ(picture().get(shape.x, shape.y), 15);
    cleardevice();
    shape.draw();
    EXPECT_EQ(picture().get(shape.x, shape.y), 15);
  }
}

TEST_F(Graph, GlyphOrCircleDrawnBeforeTheLastIsDrawnAgainAfterAnotherColourOrAClear) {
  // Not a repeat of the last text or circle: what is left out is a glyph or circle drawn
  // earlier in the same colour, and another colour or a clear ends that.
  start();
  settextstyle(2, 0, 0);
  setusercharsize(1, 1, 3, 2);
  setlinestyle(1, 0, 3);
  struct Shape {
    void (*first)();
    void (*other)();  // the same kind, so that `first` is no longer the last of it
  } shapes[] = {
      {[] { outtextxy(100, 100, "10.00"); }, [] { outtextxy(100, 100, "17.00"); }},
      {[] { circle(60, 60, 2); }, [] { circle(60, 62, 2); }},
  };
  void (*const overs[])(int, int) = {
      [](int x, int y) {
        setcolor(14);
        line(x, y, x, y);
      },
      [](int x, int y) { putpixel(x, y, 14); },
      [](int x, int y) {
        setcolor(14);
        circle(x, y, 0);
      },
      [](int, int) { cleardevice(); },
      nullptr,
  };
  for (const Shape& shape : shapes) {
    // A pixel that `first` sets and `other` does not.
    setcolor(15);
    cleardevice();
    shape.other();
    const Canvas others = picture();
    cleardevice();
    shape.first();
    int x = -1, y = -1;
    for (int py = 0; py < others.height() && x < 0; ++py)
      for (int px = 0; px < others.width() && x < 0; ++px)
        if (picture().get(px, py) == 15 && others.get(px, py) == 0) x = px, y = py;
    ASSERT_GE(x, 0);
    for (auto over : overs) {
      cleardevice();
      setcolor(15);
      shape.first();
      shape.other();
      ASSERT_EQ(picture().get(x, y), 15);
      if (over != nullptr) {
        over(x, y);
      } else {  // the same shape in another colour
        setcolor(14);
        shape.first();
      }
      ASSERT_NE(picture().get(x, y), 15);
      setcolor(15);
      shape.other();
      shape.first();
      EXPECT_EQ(picture().get(x, y), 15);
    }
  }
}

TEST_F(Graph, MarksDrawnOverEachOtherGiveThePictureOfEveryShapeDrawn) {
  // tabgraph's marks, many to a column, on two rows in turn, with another colour now and then
  // over the labels and the marks; against every shape drawn on a canvas of its own with
  // nothing left out.
  start();
  settextstyle(2, 0, 0);
  setusercharsize(1, 1, 3, 2);
  Canvas expected;
  const TextScale scale{1, 3, 3, 6};  // as setusercharsize(1, 1, 3, 2) makes it, the same stamps
  for (int j = 0; j < 3000; ++j) {
    const int x = j / 5, y = 200 + j % 2 * 3, colour = j % 401 == 400 ? 12 : 15;
    char label[16];
    std::snprintf(label, sizeof label, "%.2f", 1 + j * 0.25);
    setcolor(colour);
    setlinestyle(1, 0, 3);
    circle(x, y, 2);
    draw_circle(expected, {x, y}, 2, static_cast<Color>(colour), 3);
    outtextxy(x, 240, label);
    draw_text(expected, {x, 240}, label, static_cast<Color>(colour), scale);
    setlinestyle(0, 0, 2);
    line(x, 237, x, 243);
    draw_line(expected, {x, 237}, {x, 243}, Pen{static_cast<Color>(colour), solid_pattern, 2});
    if (j % 97 == 0) {  // across the labels' digits in another colour
      setcolor(14);
      line(x, 245, x + 40, 245);
      draw_line(expected, {x, 245}, {x + 40, 245}, Pen{14, solid_pattern, 2});
    } else if (j % 97 == 50) {
      for (int k = 0; k < 30; ++k) {
        putpixel(x + k, 244, 13);
        put_pixel(expected, {x + k, 244}, 13);
      }
      setcolor(13);  // over the marks, with the ticks' thickness
      circle(x, y, 1);
      draw_circle(expected, {x, y}, 1, 13, 2);
    }
  }
  for (int y = 0; y < expected.height(); ++y)
    for (int x = 0; x < expected.width(); ++x)
      ASSERT_EQ(picture().get(x, y), expected.get(x, y)) << x << "," << y;
}

TEST_F(Graph, BackgroundColourShowsThroughClearedScreen) {
  start();
  setbkcolor(1);
  cleardevice();
  EXPECT_EQ(picture().get(0, 0), 0);
  EXPECT_EQ(picture().shown_as(0), 1);
}

TEST_F(Graph, ClosingWithoutADisplayWritesThePictureAsPng) {
  start();
  setcolor(14);
  line(0, 0, 639, 479);
  const RgbImage drawn = to_rgb(picture());
  testing::internal::CaptureStderr();
  closegraph();
  const std::string said = testing::internal::GetCapturedStderr();
  const std::string file = std::string(console::program_name()) + ".png";
  EXPECT_NE(said.find(file), std::string::npos) << said;
  EXPECT_EQ(current_picture(), nullptr);
  std::optional<RgbImage> back = support::read_png(folder_ / file);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->width, 640);
  ASSERT_EQ(back->height, 480);
  EXPECT_EQ(back->at(320, 240).g, drawn.at(320, 240).g);
  EXPECT_EQ(std::memcmp(back->pixels.data(), drawn.pixels.data(), drawn.pixels.size() * sizeof(Rgb)), 0);
}

TEST_F(Graph, PictureThatCannotBeSavedEndsWithStatusOne) {
  const std::string file = std::string(console::program_name()) + ".png";
  fs::create_directories(folder_ / file / "in the way");
  auto start_and_close = [] {
    std::int16_t driver = detect, mode = 0;
    initgraph(&driver, &mode, "");
    closegraph();
  };
  EXPECT_EXIT(start_and_close(), ::testing::ExitedWithCode(1), file);
}


TEST_F(Graph, ThePictureIsWrittenAtTheKeyWaitBeforeTheWaitBegins) {
  // Standard input holds no key: the wait returns at once at its end, and the file must be
  // there by then, with its line on standard error; closing graphics does not write it again.
  const support::ForkedRun run = support::run_forked(
      [] {
        std::int16_t driver = detect, mode = 0;
        initgraph(&driver, &mode, "");
        line(0, 0, 639, 479);
        console::wait_key();
        const bool written = fs::exists(std::string(console::program_name()) + ".png");
        fs::remove(std::string(console::program_name()) + ".png");
        closegraph();
        const bool again = fs::exists(std::string(console::program_name()) + ".png");
        _exit(written && !again ? 0 : 1);
      },
      "");
  EXPECT_EQ(run.status, 0);
}

/* ===== The choice of output on a terminal ===== */

struct PtyRun {
  int status = -1;
  std::string shown;  // what the terminal was sent
};

// In a child on a pseudo-terminal with TERM=xterm and the variable set as given: graphics on, a
// line drawn, the key wait, graphics off, and whether the picture file is there. The test side
// answers the probe as a sixel terminal and types a key once the program has gone quiet.
PtyRun graphics_on_a_terminal(const char* output) {
  fs::remove("tabgraph.png");
  PtyRun run;
  support::PtyChild child([output] {
    setenv("TERM", "xterm", 1);
    if (output != nullptr) setenv("TABGRAPH_OUTPUT", output, 1);
    else unsetenv("TABGRAPH_OUTPUT");
    console::init("tabgraph", console::Language::ukrainian);
    std::int16_t driver = detect, mode = 0;
    initgraph(&driver, &mode, "");
    setcolor(14);
    line(0, 240, 639, 240);
    console::wait_key();
    closegraph();
    console::print("file=%d\n", fs::exists("tabgraph.png") ? 1 : 0);
  });
  bool answered = false, typed = false;
  while (child.drain(300, run.shown)) {
    if (!answered && run.shown.find("\x1b[c") != std::string::npos) {
      child.type("\x1b[?63;1;2;4c");
      answered = true;
    } else if (!typed) {
      child.type("k");
      typed = true;
    } else if (run.shown.find("file=") != std::string::npos) {
      break;
    }
  }
  run.status = child.wait_status();
  return run;
}

TEST_F(Graph, TheOutputVariableForcesTheChoice) {
  struct Case {
    const char* value;
    const char* shows;       // in what the terminal was sent
    const char* says;        // on standard error (which is the terminal too), or null
    bool file;
  };
  const Case cases[] = {
      {nullptr, "\x1bP0;1;0q", nullptr, false},                    // the probe found sixel
      {"terminal", "\x1bP0;1;0q", nullptr, false},
      {"kitty", "\x1b_Ga=T,f=100", nullptr, false},
      {"iterm", "\x1b]1337;File=inline=1", nullptr, false},
      {"symbols", "\x1b[1;", nullptr, false},
      {"png", "tabgraph.png", nullptr, true},
      {"window", "\x1bP0;1;0q", "TABGRAPH_OUTPUT=window", false},  // no display: the terminal
      {"vt100", "\x1bP0;1;0q", "vt100", false},                    // unknown: the usual order
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    const PtyRun run = graphics_on_a_terminal(c.value);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
    EXPECT_NE(run.shown.find(c.shows), std::string::npos) << run.shown.substr(0, 400);
    if (c.says) {
      EXPECT_NE(run.shown.find(c.says), std::string::npos) << run.shown.substr(0, 400);
    }
    EXPECT_NE(run.shown.find(c.file ? "file=1" : "file=0"), std::string::npos);
    const bool alternate = run.shown.find("\x1b[?1049h") != std::string::npos;
    EXPECT_EQ(alternate, !c.file);
    if (alternate) {
      EXPECT_NE(run.shown.find("\x1b[?1049l"), std::string::npos);
    }
  }
}

TEST_F(Graph, ATerminalOutputForcedOffATerminalSaysWhyAndWritesTheFile) {
  const support::ForkedRun run = support::run_forked(
      [] {
        testing::internal::CaptureStderr();
        console::init("tabgraph", console::Language::ukrainian);
        std::int16_t driver = detect, mode = 0;
        initgraph(&driver, &mode, "");
        console::wait_key();
        const std::string said = testing::internal::GetCapturedStderr();
        closegraph();
        _exit(said.find("TABGRAPH_OUTPUT=sixel") != std::string::npos && fs::exists("tabgraph.png") ? 0 : 1);
      },
      "", {{"TABGRAPH_OUTPUT", "sixel"}});
  EXPECT_EQ(run.status, 0);
}

}  // namespace
}  // namespace graphics
