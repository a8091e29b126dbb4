// The picture at another size in pixels, by nearest neighbour, with one-pixel lines kept where it
// shrinks.
#include <algorithm>
#include <array>
#include <vector>

#include "terminal_image.h"

namespace graphics {

namespace {

// The first source column (or row) under each of `to` result pixels, plus one past the last:
// result pixel k covers source [start[k], start[k + 1]), never less than one source pixel.
std::vector<int> spans(int from, int to) {
  std::vector<int> start(static_cast<std::size_t>(to) + 1);
  for (int k = 0; k <= to; ++k)
    start[static_cast<std::size_t>(k)] = static_cast<int>(static_cast<long long>(k) * from / to);
  return start;
}

int span_end(const std::vector<int>& start, int k) {
  return std::max(start[static_cast<std::size_t>(k)] + 1, start[static_cast<std::size_t>(k) + 1]);
}

}  // namespace

Canvas scale_picture(const Canvas& canvas, PixelSize size) {
  if (size.width <= 0 || size.height <= 0) return Canvas(0, 0);
  Canvas out(size.width, size.height);
  for (int i = 0; i < Canvas::colors; ++i)
    out.show_as(static_cast<Color>(i), canvas.shown_as(static_cast<Color>(i)));
  if (canvas.width() == 0 || canvas.height() == 0) return out;

  const std::vector<int> xs = spans(canvas.width(), size.width);
  const std::vector<int> ys = spans(canvas.height(), size.height);
  const bool wider = size.width >= canvas.width();
  for (int y = 0; y < size.height; ++y) {
    const int y0 = ys[static_cast<std::size_t>(y)];
    const int y1 = span_end(ys, y);
    for (int x = 0; x < size.width; ++x) {
      const int x0 = xs[static_cast<std::size_t>(x)];
      if (wider && y1 - y0 == 1) {  // one source pixel: plain nearest neighbour
        out.set(x, y, canvas.row(y0)[x0]);
        continue;
      }
      // The commonest index other than the background's in the block; the first to reach the
      // highest count wins a tie, scanning row by row.
      std::array<int, Canvas::colors> count{};
      Color best = 0;
      int best_count = 0;
      const int x1 = span_end(xs, x);
      for (int sy = y0; sy < y1; ++sy) {
        const Color* row = canvas.row(sy);
        for (int sx = x0; sx < x1; ++sx) {
          const Color c = row[sx];
          if (c != 0 && ++count[c] > best_count) {
            best_count = count[c];
            best = c;
          }
        }
      }
      out.set(x, y, best);
    }
  }
  return out;
}

}  // namespace graphics
