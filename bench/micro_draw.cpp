// Micro-benchmarks of the rasterizer's primitives on a 640 x 480 canvas, with the shapes that
// tabgraph's graph draws (a mark's circle, label and tick; the axes; the curve's pixels), and
// of the PNG coding of a whole screen.
#include <benchmark/benchmark.h>

#include <string>

#include "canvas.h"
#include "draw.h"
#include "png_codec.h"
#include "text.h"

namespace {

using graphics::Canvas;
using graphics::Pen;
using graphics::Point;

void BM_PutPixel(benchmark::State& state) {
  Canvas canvas;
  int x = 0;
  for (auto _ : state) {
    graphics::put_pixel(canvas, Point{x, 239}, 14);
    x = (x + 1) % Canvas::screen_width;
  }
  benchmark::DoNotOptimize(canvas.row(239));
}
BENCHMARK(BM_PutPixel);

// A line across the whole screen (the horizontal axis), thickness 2.
void BM_LineAcross(benchmark::State& state) {
  Canvas canvas;
  const Pen pen{15, graphics::solid_pattern, 2};
  for (auto _ : state) graphics::draw_line(canvas, Point{0, 239}, Point{639, 239}, pen);
  benchmark::DoNotOptimize(canvas.row(239));
}
BENCHMARK(BM_LineAcross);

// A slanted line from corner to corner, dotted and thick.
void BM_LineDiagonal(benchmark::State& state) {
  Canvas canvas;
  const Pen pen{15, graphics::dotted_pattern, 3};
  for (auto _ : state) graphics::draw_line(canvas, Point{0, 0}, Point{639, 479}, pen);
  benchmark::DoNotOptimize(canvas.row(0));
}
BENCHMARK(BM_LineDiagonal);

// A mark's tick: seven pixels upright, thickness 2.
void BM_Tick(benchmark::State& state) {
  Canvas canvas;
  const Pen pen{15, graphics::solid_pattern, 2};
  for (auto _ : state) graphics::draw_line(canvas, Point{320, 236}, Point{320, 242}, pen);
  benchmark::DoNotOptimize(canvas.row(236));
}
BENCHMARK(BM_Tick);

// A mark's circle: radius 2, thickness 3.
void BM_MarkCircle(benchmark::State& state) {
  Canvas canvas;
  for (auto _ : state) graphics::draw_circle(canvas, Point{320, 100}, 2, 15, 3);
  benchmark::DoNotOptimize(canvas.row(100));
}
BENCHMARK(BM_MarkCircle);

void BM_LargeCircle(benchmark::State& state) {
  Canvas canvas;
  for (auto _ : state) graphics::draw_circle(canvas, Point{320, 240}, 200, 15, 1);
  benchmark::DoNotOptimize(canvas.row(240));
}
BENCHMARK(BM_LargeCircle);

// A mark's label in the small font at one and a half times its height.
void BM_Label(benchmark::State& state) {
  Canvas canvas;
  const graphics::TextScale scale{1, 3, 1, 2};
  for (auto _ : state) graphics::draw_text(canvas, Point{300, 239}, "-12.34", 15, scale);
  benchmark::DoNotOptimize(canvas.row(239));
}
BENCHMARK(BM_Label);

// A label half off the canvas, which clipping must make cheaper, not dearer.
void BM_LabelClipped(benchmark::State& state) {
  Canvas canvas;
  const graphics::TextScale scale{1, 3, 1, 2};
  for (auto _ : state) graphics::draw_text(canvas, Point{620, 239}, "-12.34", 15, scale);
  benchmark::DoNotOptimize(canvas.row(239));
}
BENCHMARK(BM_LabelClipped);

// The PNG file of a screen with axes and a band of labels, as tabgraph writes it.
void BM_EncodePng(benchmark::State& state) {
  Canvas canvas;
  const Pen pen{15, graphics::solid_pattern, 2};
  graphics::draw_line(canvas, Point{0, 239}, Point{639, 239}, pen);
  graphics::draw_line(canvas, Point{319, 0}, Point{319, 479}, pen);
  const graphics::TextScale scale{1, 3, 1, 2};
  for (int x = 0; x < 640; x += 40) graphics::draw_text(canvas, Point{x, 239}, "0.50", 15, scale);
  for (int x = 0; x < 640; ++x) graphics::put_pixel(canvas, Point{x, 100 + x % 50}, 14);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string png = graphics::encode_png(canvas);
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodePng);

}  // namespace

BENCHMARK_MAIN();
