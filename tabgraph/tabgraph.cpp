// tabgraph: the table of Y = sin(x)/x on [a, b] with step h, then its graph.
//
// Reals are single precision; each expression is evaluated in extended precision (console::ext)
// and rounded when stored, which console::single does. The sine is taken in double precision.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "console.h"
#include "graph.h"

using console::ext;

// sin(x)/x, unrounded. At x = 0 the quotient would be 0/0; its limit, 1, is returned instead.
ext F(float x) {
  if (x == 0) return 1;
  return ext(std::sin(double(x))) / x;
}

// A real pixel coordinate truncated toward zero. Values past the 16-bit range, far off the
// screen either way, are held at its ends rather than wrapped.
int pixel(ext v) { return int(std::clamp(v, ext(-32768), ext(32767))); }  // int() truncates

// Column of mark j: j*q*h/(b - a), with j*q an exact integer. A zero span (the shifted a equals
// b) has its one mark at the left edge instead of dividing 0 by 0.
int mark_x(int j, std::int16_t q, float h, float a, float b) {
  ext span = ext(b) - a;
  if (span == 0) return 0;
  return pixel(ext(static_cast<long long>(j) * q) * h / span);
}

// Row of the value y: w/2 - w*y/(2*max), the integer half of w first, so that +max is at the
// top edge and -max at the bottom. With max = 0 (no value but 0) the curve lies at mid-height.
int value_y(std::int16_t w, ext y, float max) {
  if (max == 0) return w / 2;
  return pixel(ext(w / 2) - w * y / (2.0f * ext(max)));
}

// What the graph is drawn from, for the page to tell those who cannot see it (graphics::
// set_picture_data; web/host_library.js names the fields): the samples with their texts as the
// table prints them, and the curve as drawn, column by column. A table of more than max_samples
// lines is thinned to every stride-th: a description or a slider of more says no more, and the
// texts of 10^5 samples had tripled the time from the key to the graph.
class GraphData {
 public:
  static constexpr int max_samples = 2000;

  GraphData(float a, float b, float h, float max, int count, int max_x, int max_y)
      : stride_((count + max_samples - 1) / max_samples) {
    head_ = "{\"function\":\"sin(x)/x\",\"a\":" + number(a) + ",\"b\":" + number(b) +
            ",\"bText\":\"" + console::format("%.3f", b) + "\",\"h\":" + number(h) + ",\"max\":" + number(max) + ",\"maxText\":\"" +
            console::format("%.3f", max) + "\",\"count\":" + std::to_string(count) +
            ",\"stride\":" + std::to_string(stride_) + ",\"width\":" + std::to_string(max_x + 1) +
            ",\"height\":" + std::to_string(max_y + 1) + ",\"axisRow\":" + std::to_string(max_y / 2) +
            ",\"axisColumn\":" + std::to_string(max_x / 2);
  }

  // Sample j of the table, x and y as its line shows them.
  void sample(int j, float x, float y) {
    if (j % stride_ != 0) return;
    if (!samples_.empty()) samples_ += ',';
    samples_ += "{\"x\":" + number(x) + ",\"y\":" + number(y) + ",\"xText\":\"" +
                console::format("%.3f", x) + "\",\"yText\":\"" + console::format("%.3f", y) + "\"}";
  }

  // The next column of the curve: its x, y and the row it set.
  void column(float x, float y, int row) {
    if (!curve_.empty()) curve_ += ',';
    curve_ += "{\"x\":" + number(x) + ",\"y\":" + number(y) + ",\"row\":" + std::to_string(row) + "}";
  }

  std::string json() const { return head_ + ",\"samples\":[" + samples_ + "],\"curve\":[" + curve_ + "]}"; }

 private:
  // The float to 9 significant digits, which read back as the same float.
  static std::string number(float v) {
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%.9g", double(v));
    return std::string(text, static_cast<std::size_t>(n));
  }

  int stride_;
  std::string head_, samples_, curve_;
};

// What --help shows.
constexpr std::string_view help =
    "Використання: tabgraph [--help | --version]\n"
    "\n"
    "Табулює функцію Y = sin(x)/x на проміжку [a, b] з кроком h і малює її графік.\n"
    "Питає a, b і h та виводить таблицю; клавіша показує графік, друга завершує\n"
    "роботу.\n"
    "\n"
    "Графік відкривається у вікні, коли є дисплей (DISPLAY або WAYLAND_DISPLAY);\n"
    "інакше на самому терміналі (картинкою kitty, sixel чи iTerm2 або символами);\n"
    "інакше його записано у файл tabgraph.png у поточній теці. TABGRAPH_OUTPUT\n"
    "вибирає: window, terminal, sixel, kitty, iterm, symbols або png.\n"
    "\n"
    "  --help     показати цю довідку й завершити роботу\n"
    "  --version  показати назву й версію програми й завершити роботу\n"
    "\n"
    "Стан завершення:\n"
    "  0  таблицю й графік показано\n"
    "  1  введення закінчилося, а очікувалося число; не вдалося записати вивід\n"
    "     або tabgraph.png; не вдалося показати графік\n"
    "  2  невідомий аргумент\n"
    "  3  арифметична помилка (Floating point error)\n";

int main(int argc, char** argv) {
  console::init("tabgraph", console::Language::ukrainian);
  console::handle_options(argc, argv, help);

  console::print("Програма табулювання функцii Y на промiжку [a,b] з кроком h\n");
  float a = console::ask_real("\nВведiть значення початку промiжку табуляцii: а = ");
  float b = console::ask_real("\nВведiть значення кiнця промiжку табуляцii: b = ");
  float h = console::ask_real("\nВведiть значення кроку табуляцii: h = ");
  // A step that does not move x towards b would make the table endless.
  while (h <= 0 && (a <= b || ext(a) + h <= b)) {
    console::write_err(console::message(console::Message::step_not_positive, console::program_name()));
    h = console::ask_real("\nВведiть значення кроку табуляцii: h = ");
  }

  a = console::single(ext(a) + 0.0000001);  // keeps the table off x = 0 when a is 0 or near it

  float i = a;
  float max = 0;
  int samples = 0;  // table lines, which the marks of the graph follow
  bool stalled = false;
  do {
    float y = console::single(F(i));
    if (ext(std::fabs(y)) > max) max = console::single(ext(std::fabs(y)));
    console::print("\nx = %.3f\t y = %.3f", i, y);
    ++samples;
    float next = console::single(ext(i) + h);
    stalled = next == i && next <= b;  // h is below the rounding step at this x
    i = next;
  } while (i <= b && !stalled);
  if (stalled)
    console::write_out(console::message(console::Message::step_too_small, i));

  console::print("\n\nДля виведення графiка функцii натиснiть будь-яку клавiшу...");
  console::wait_key();

  std::int16_t g_driver, g_mode;
  graphics::detectgraph(&g_driver, &g_mode);
  graphics::initgraph(&g_driver, &g_mode, "");
  std::int16_t g = graphics::graphresult();
  if (g != 0) console::print("\nПомилка графiки : %s\n", graphics::grapherrormsg(g));

  graphics::cleardevice();
  std::int16_t q = graphics::getmaxx();
  std::int16_t w = graphics::getmaxy();
  graphics::setbkcolor(0);
  graphics::setcolor(15);
  graphics::setlinestyle(0, 0, 2);

  // The axes through the middle of the screen, with arrowheads at the right and at the top.
  graphics::line(0, w / 2, q, w / 2);
  graphics::line(q, w / 2, q - 10, w / 2 - 10);
  graphics::line(q, w / 2, q - 10, w / 2 + 10);
  graphics::line(q / 2, 0, q / 2, w);
  graphics::line(q / 2, 0, q / 2 - 10, 10);
  graphics::line(q / 2, 0, q / 2 + 10, 10);

  std::optional<GraphData> data;
  if (graphics::picture_data_wanted()) data.emplace(a, b, h, max, samples, q, w);

  // A mark at every sample of the table: a circle on the curve, the abscissa, a tick.
  i = a;
  graphics::settextstyle(2, 0, 0);
  graphics::setusercharsize(1, 1, 3, 2);
  for (int j = 0; j < samples; ++j) {
    float y = console::single(F(i));
    if (data) data->sample(j, i, y);
    int x_mark = mark_x(j, q, h, a, b);
    int y_mark = value_y(w, y, max);
    graphics::setcolor(15);
    graphics::setlinestyle(1, 0, 3);
    graphics::circle(x_mark, y_mark, 2);
    std::string m = console::format("%.2f", i);
    graphics::outtextxy(x_mark, w / 2, m);
    graphics::setcolor(15);
    graphics::setlinestyle(0, 0, 2);
    graphics::line(x_mark, w / 2 - 3, x_mark, w / 2 + 3);
    i = console::single(ext(i) + h);
  }

  // The curve, one pixel per column: column j shows x after j steps of (b - a)/q.
  i = a;
  for (int j = 0; i <= b && j <= q; ++j) {
    const ext y = F(i);
    const int row = value_y(w, y, max);
    graphics::putpixel(j, row, 14);
    if (data) data->column(i, console::single(y), row);
    float next = console::single(ext(i) + (ext(b) - a) / q);
    if (next == i) break;  // the step is below the rounding step at this x
    i = next;
  }

  if (data) graphics::set_picture_data(data->json());

  console::wait_key();
  graphics::closegraph();
  return 0;
}
