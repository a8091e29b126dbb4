// The rasterizer under random sequences of drawing calls: extreme coordinates, thicknesses,
// colours, patterns and labels of any length. Drawing must stay inside the canvas, keep every
// pixel a palette index, and give the same pixels when repeated.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "draw.h"
#include "text.h"

namespace {

// Reads the fuzzer's bytes as a stream of small integers.
struct Bytes {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  bool empty() const { return pos >= size; }
  uint8_t byte() { return pos < size ? data[pos++] : 0; }
  int coordinate() {
    switch (byte() % 4) {  // mostly near the canvas, sometimes far outside it
      case 0: return byte() * 3 - 100;
      case 1: return static_cast<int16_t>(byte() << 8 | byte());
      case 2: return static_cast<int32_t>(byte() << 24 | byte() << 16 | byte() << 8 | byte());
      default: return byte() % 2 ? 0x7fffffff : -0x7fffffff - 1;
    }
  }
};

void draw(graphics::Canvas& canvas, Bytes in) {
  while (!in.empty()) {
    graphics::Pen pen;
    pen.color = static_cast<graphics::Color>(in.byte() % 16);
    pen.pattern = static_cast<uint16_t>(in.byte() << 8 | in.byte());
    pen.thickness = in.byte() % 5;  // 0 and 4 are out of range on purpose
    switch (in.byte() % 4) {
      case 0: {
        graphics::Point a{in.coordinate(), in.coordinate()}, b{in.coordinate(), in.coordinate()};
        graphics::draw_line(canvas, a, b, pen);
        break;
      }
      case 1: {
        graphics::Point c{in.coordinate(), in.coordinate()};
        int radius = in.byte() % 2 ? in.byte() : in.coordinate();
        graphics::draw_circle(canvas, c, radius, pen.color, pen.thickness);
        break;
      }
      case 2:
        graphics::put_pixel(canvas, {in.coordinate(), in.coordinate()}, pen.color);
        break;
      default: {
        graphics::TextScale scale;
        scale.num_x = in.byte() % 8;
        scale.den_x = in.byte() % 8 + 1;
        scale.num_y = in.byte() % 8;
        scale.den_y = in.byte() % 8 + 1;
        scale.vertical = in.byte() % 2;
        size_t length = in.byte();
        std::string text;
        for (size_t k = 0; k < length && !in.empty(); ++k) text += static_cast<char>(in.byte());
        if (in.byte() % 8 == 0) text = std::string(2000, '8');  // a label far wider than the screen
        graphics::draw_text(canvas, {in.coordinate(), in.coordinate()}, text, pen.color, scale);
        break;
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  graphics::Canvas first(64, 48), second(64, 48);
  draw(first, Bytes{data, size});
  draw(second, Bytes{data, size});
  for (int y = 0; y < first.height(); ++y) {
    if (std::memcmp(first.row(y), second.row(y), static_cast<size_t>(first.width())) != 0) abort();
    for (int x = 0; x < first.width(); ++x)
      if (first.get(x, y) > 15) abort();
  }
  return 0;
}
