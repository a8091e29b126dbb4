// The graphics screen as the programs call it: the current settings, the canvas they draw on
// (and, for an output that writes text as characters, the same without the text, and the texts)
// and the output chosen when graphics start, which takes the key wait.
#include "graph.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "canvas.h"
#include "console.h"
#include "draw.h"
#include "text.h"
#include "output.h"

namespace graphics {

namespace {

constexpr long long cap_height = 21;  // of the font's capitals, in font units

struct TextSettings {
  int font = 0;
  int direction = 0;
  int size = 1;
  int mult_x = 1, div_x = 1, mult_y = 1, div_y = 1;
};

// A shape drawn again in the colour that every shape since has been drawn in changes no pixel:
// it sets the same pixels to that colour, and they still have it. So the shapes drawn in the
// current colour are remembered, and a repeat of one of them is left out: the last line and
// text, the circles in a small table, and the glyphs of the texts on each canvas in a memo of
// their own (draw_text reads it). Drawing in another colour, and clearing the screen, forgets
// them. (tabgraph draws a circle, a label and a tick for each of 10^5 samples, most of them over
// one drawn before: the marks of one column fall on a few rows, their labels' glyphs on a few
// places.)
class Repeats {
 public:
  // True when the line or text has just been drawn, or the circle since the colour was set;
  // otherwise it is remembered.
  bool line(Color color, Point from, Point to, const Pen& pen) {
    const std::tuple key{from, to, pen.pattern, pen.thickness};
    if (same_colour(color) && line_ == key) return true;
    line_ = key;
    return false;
  }
  bool circle(Color color, Point centre, int radius, int thickness) {
    same_colour(color);
    const auto h = static_cast<std::uint32_t>(centre.x) * 0x9E3779B1u + static_cast<std::uint32_t>(centre.y) * 0x85EBCA77u +
                   static_cast<std::uint32_t>(radius) * 0xC2B2AE3Du + static_cast<std::uint32_t>(thickness);
    Circle& slot = circles_[(h >> 16) % circles_.size()];
    const Circle key{centre, radius, thickness, run_};
    if (slot == key) return true;
    slot = key;
    return false;
  }
  bool text(Color color, Point at, std::string_view text, const TextScale& scale) {
    if (!same_colour(color)) return false;
    if (text_ && text_->at == at && text_->scale == scale && text_->text == text) return true;
    if (!text_) text_.emplace();
    text_->at = at;
    text_->scale = scale;
    text_->text.assign(text);
    return false;
  }
  // Any other drawing: only its colour matters.
  void drawing_in(Color color) { same_colour(color); }
  void forget() {
    line_.reset();
    text_.reset();
    if (++run_ == 0) {  // after 2^32 runs the old slots could match again
      circles_.fill({});
      run_ = 1;
    }
    canvas_glyphs.forget();
    rest_glyphs.forget();
  }

  // The glyphs set in this colour on the screen's canvas, and on the sketch's rest.
  GlyphMemo canvas_glyphs, rest_glyphs;

 private:
  struct Text {
    Point at;
    TextScale scale;
    std::string text;
  };
  struct Circle {
    Point centre;
    int radius = 0, thickness = 0;
    std::uint32_t run = 0;  // the colour's run it was drawn in; 0 is none

    friend bool operator==(const Circle&, const Circle&) = default;
  };

  // Forgets the shapes when the colour changes; true when it did not.
  bool same_colour(Color color) {
    if (color == color_) return true;
    forget();
    color_ = color;
    return false;
  }

  Color color_ = 0;
  std::uint32_t run_ = 1;
  std::optional<std::tuple<Point, Point, std::uint16_t, int>> line_;
  std::array<Circle, 64> circles_{};
  std::optional<Text> text_;
};

// The one screen of the process, as the interface implies.
struct Screen {
  bool on = false;
  std::int16_t result = graph_ok;
  std::optional<Canvas> canvas;
  // For an output that writes the labels as text, the canvas holds everything but them, and
  // they are kept apart: drawing their strokes too would only be thrown away.
  bool text_apart = false;
  std::vector<Label> labels;  // drawn since the last clear, for that output
  Sketch sketch;              // the same drawing as shapes, for that output
  std::unique_ptr<Output> output;
  bool shown = false;  // the output has shown the picture at a key wait
  std::string data;    // what the picture was drawn from, given when it is first shown
  Color color = 15;
  Pen pen;
  TextSettings text;
  Repeats repeats;
};

Screen the_screen;  // at namespace scope: reached on every call, it needs no guard

Screen& screen() { return the_screen; }

// The picture as the output gets it.
Picture picture(const Screen& s) {
  if (s.text_apart) return Picture{*s.canvas, &s.labels, &s.sketch};
  return Picture{*s.canvas};
}

// Ends the program on a failure of the output, the terminal restored first (exit_with does):
// the output's own message, or one that says the graph could not be shown, and status 1.
[[noreturn]] void fail_output(Screen& s, const std::string& message) {
  s.output.reset();
  console::exit_with(1, message);
}

std::string no_memory_message() {
  return console::message(console::Message::graph_not_shown, console::program_name(),
                          console::text(console::Message::graph_no_memory).data());
}

// Shows the picture; a picture that cannot be saved or drawn ends the program.
void show(Screen& s) {
  if (!s.shown && !s.data.empty()) {
    console::platform::give_picture_data(s.data);
    std::string().swap(s.data);
  }
  try {
    s.output->show(picture(s));
  } catch (const Error& e) {
    fail_output(s, "\n" + std::string(e.what()));  // after the last prompt, on a line of its own
  } catch (const std::bad_alloc&) {
    fail_output(s, no_memory_message());
  }
  s.shown = true;
}

// The key wait while graphics are on: the finished picture is shown, then the output waits for
// the key, or leaves the wait to the console. A picture drawn again meanwhile (a resize) may
// fail as the first did.
bool wait_for_key() {
  Screen& s = screen();
  if (!s.on || !s.output) return false;
  show(s);
  try {
    return s.output->wait_key(picture(s));
  } catch (const Error& e) {
    fail_output(s, "\n" + std::string(e.what()));
  } catch (const std::bad_alloc&) {
    fail_output(s, no_memory_message());
  }
}

// True when graphics are on; otherwise notes that they are not, for graphresult.
bool ready() {
  Screen& s = screen();
  if (!s.on) s.result = graph_not_initialised;
  return s.on;
}

// Pixels per font unit: the small and default fonts are 7 pixels to the top of a capital at
// their normal size (size 4 for stroked fonts, 1 for the default one), the other faces 14.
TextScale text_scale(const TextSettings& t) {
  const int base = (t.font == 0 || t.font == 2) ? 1 : 2;  // over 3
  TextScale s;
  if (t.size == 0) {
    s = {base * t.mult_x, 3 * t.div_x, base * t.mult_y, 3 * t.div_y};
  } else if (t.font == 0) {
    s = {base * t.size, 3, base * t.size, 3};
  } else {
    s = {base * t.size, 12, base * t.size, 12};
  }
  s.vertical = t.direction == 1;
  return s;
}

}  // namespace

void detectgraph(std::int16_t* driver, std::int16_t* mode) {
  if (driver != nullptr) *driver = screen_16;
  if (mode != nullptr) *mode = mode_640x480;
}

void initgraph(std::int16_t* driver, std::int16_t* mode, const char* /*path: no driver files*/) {
  Screen& s = screen();
  std::int16_t d = driver != nullptr ? *driver : detect;
  std::int16_t m = mode != nullptr ? *mode : mode_640x480;
  if (d == detect) detectgraph(&d, &m);
  std::int16_t failure = graph_ok;
  if (d != screen_16) {
    failure = graph_invalid_driver;
  } else if (m != mode_640x480) {
    failure = graph_invalid_mode;
  } else {
    try {
      if (!s.canvas) s.canvas.emplace(Canvas::screen_width, Canvas::screen_height);
      if (!s.output) s.output = open_output(console::program_name());
      s.text_apart = s.output->writes_text();
    } catch (const std::bad_alloc&) {
      s.canvas.reset();
      failure = graph_no_memory;
    }
  }
  if (failure != graph_ok) {
    s.result = failure;
    if (driver != nullptr) *driver = failure;
    return;
  }
  s.canvas->fill(0);
  s.repeats.forget();
  for (int i = 0; i < Canvas::colors; ++i) s.canvas->show_as(static_cast<Color>(i), static_cast<Color>(i));
  s.labels.clear();
  s.sketch.clear();
  s.shown = false;
  s.data.clear();
  s.color = 15;
  s.pen = Pen{};
  s.text = TextSettings{};
  console::set_key_waiter(wait_for_key);
  s.on = true;
  s.result = graph_ok;
  if (driver != nullptr) *driver = d;
  if (mode != nullptr) *mode = m;
}

std::int16_t graphresult() {
  Screen& s = screen();
  const std::int16_t code = s.result;
  s.result = graph_ok;
  return code;
}

const char* grapherrormsg(int code) {
  using console::Message;
  Message m = Message::graph_unknown_error;
  switch (code) {
    case graph_ok: m = Message::graph_ok; break;
    case graph_not_initialised: m = Message::graph_not_initialised; break;
    case graph_invalid_driver: m = Message::graph_invalid_driver; break;
    case graph_invalid_mode: m = Message::graph_invalid_mode; break;
    case graph_no_memory: m = Message::graph_no_memory; break;
    case graph_invalid_font: m = Message::graph_invalid_font; break;
    case graph_invalid_line_style: m = Message::graph_invalid_line_style; break;
    case graph_invalid_text_size: m = Message::graph_invalid_text_size; break;
    default: break;
  }
  return console::text(m).data();
}

void closegraph() {
  Screen& s = screen();
  if (!ready()) return;
  s.on = false;
  console::set_key_waiter({});
  if (!s.shown) show(s);  // a program that ends graphics without a key wait still gets its file
  s.output->close();
  s.output.reset();
  s.canvas.reset();
  s.labels.clear();
  s.sketch.clear();
}

void cleardevice() {
  if (!ready()) return;
  Screen& s = screen();
  s.canvas->fill(0);
  s.repeats.forget();
  s.labels.clear();
  s.sketch.clear();
  s.data.clear();
}

std::int16_t getmaxx() { return Canvas::screen_width - 1; }
std::int16_t getmaxy() { return Canvas::screen_height - 1; }

void setbkcolor(int color) {
  if (ready()) screen().canvas->show_as(0, static_cast<Color>(color & 15));
}

void setcolor(int color) {
  if (ready()) screen().color = static_cast<Color>(color & 15);
}

void setlinestyle(int style, unsigned pattern, int thickness) {
  if (!ready()) return;
  Screen& s = screen();
  static constexpr std::uint16_t patterns[] = {solid_pattern, dotted_pattern, center_pattern, dashed_pattern};
  if (style < 0 || style > 4 || thickness < 1 || thickness > 3) {
    s.result = graph_invalid_line_style;
    return;
  }
  s.pen.pattern = style == 4 ? static_cast<std::uint16_t>(pattern & 0xFFFF) : patterns[style];
  s.pen.thickness = thickness;
}

void settextstyle(int font, int direction, int size) {
  if (!ready()) return;
  Screen& s = screen();
  if (font < 0 || font > 10 || direction < 0 || direction > 1) {
    s.result = graph_invalid_font;
    return;
  }
  if (size < 0 || size > 10) {
    s.result = graph_invalid_text_size;
    return;
  }
  s.text.font = font;
  s.text.direction = direction;
  s.text.size = size;
}

void setusercharsize(int multx, int divx, int multy, int divy) {
  if (!ready()) return;
  Screen& s = screen();
  auto fits = [](int v) { return v >= 1 && v <= 32767; };
  if (!fits(multx) || !fits(divx) || !fits(multy) || !fits(divy)) {
    s.result = graph_invalid_text_size;
    return;
  }
  s.text.mult_x = multx;
  s.text.div_x = divx;
  s.text.mult_y = multy;
  s.text.div_y = divy;
}

void line(int x1, int y1, int x2, int y2) {
  if (!ready()) return;
  Screen& s = screen();
  Pen pen = s.pen;
  pen.color = s.color;
  if (s.repeats.line(s.color, {x1, y1}, {x2, y2}, pen)) return;
  draw_line(*s.canvas, {x1, y1}, {x2, y2}, pen);
  if (s.text_apart) s.sketch.lines.push_back({{x1, y1}, {x2, y2}, s.color});
}

void circle(int x, int y, int radius) {
  if (!ready()) return;
  Screen& s = screen();
  if (s.repeats.circle(s.color, {x, y}, radius, s.pen.thickness)) return;
  draw_circle(*s.canvas, {x, y}, radius, s.color, s.pen.thickness);
  if (s.text_apart) s.sketch.circles.push_back({{x, y}, radius, s.color});
}

void putpixel(int x, int y, int color) {
  if (!ready()) return;
  Screen& s = screen();
  const auto c = static_cast<Color>(color & 15);
  s.repeats.drawing_in(c);
  put_pixel(*s.canvas, {x, y}, c);
  if (!s.text_apart || x < 0 || y < 0 || x >= s.canvas->width() || y >= s.canvas->height()) return;
  std::vector<std::uint8_t>& points = s.sketch.points;
  if (points.empty()) points.assign(static_cast<std::size_t>(s.canvas->width()) * s.canvas->height(), 0);
  points[static_cast<std::size_t>(y) * s.canvas->width() + x] = static_cast<std::uint8_t>(c + 1);
}

void outtextxy(int x, int y, std::string_view text) {
  if (!ready()) return;
  Screen& s = screen();
  const TextScale scale = text_scale(s.text);
  if (s.repeats.text(s.color, {x, y}, text, scale)) return;
  // No terminal writes upwards: vertical text stays strokes.
  if (!s.text_apart || scale.vertical) {
    draw_text(*s.canvas, {x, y}, text, s.color, scale, &s.repeats.canvas_glyphs);
    if (s.text_apart) {
      if (!s.sketch.rest) s.sketch.rest.emplace(s.canvas->width(), s.canvas->height());
      draw_text(*s.sketch.rest, {x, y}, text, s.color, scale, &s.repeats.rest_glyphs);
    }
    return;
  }
  Label label{{x, y}, static_cast<int>(cap_height * scale.num_y / scale.den_y), std::string(text), s.color};
  for (char& c : label.text)
    if (c < 0x20 || c > 0x7E) c = '?';  // as draw_text draws it, and never a control character
  s.labels.push_back(std::move(label));
}

bool picture_data_wanted() { return console::platform::picture_data_wanted(); }

void set_picture_data(std::string json) {
  if (screen().on) screen().data = std::move(json);
}

const Canvas* current_picture() {
  Screen& s = screen();
  return s.on ? &*s.canvas : nullptr;
}

}  // namespace graphics
