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

// The commonest index other than the background's (0) in the block of source rows [y0, y1) and
// columns [x0, x1); the first to reach the highest count wins a tie, scanning row by row.
Color commonest(const Canvas& canvas, int x0, int x1, int y0, int y1) {
  std::array<int, Canvas::colors> count{};
  Color best = 0;
  int best_count = 0;
  for (int y = y0; y < y1; ++y) {
    const Color* row = canvas.row(y);
    for (int x = x0; x < x1; ++x) {
      const Color c = row[x];
      if (c != 0 && ++count[c] > best_count) {
        best_count = count[c];
        best = c;
      }
    }
  }
  return best;
}

// Writes a row of the result as runs of one colour (the pictures are mostly background).
void put_row(Canvas& out, int y, const std::vector<Color>& line) {
  const int width = static_cast<int>(line.size());
  for (int x = 0; x < width;) {
    const Color c = line[static_cast<std::size_t>(x)];
    int end = x + 1;
    while (end < width && line[static_cast<std::size_t>(end)] == c) ++end;
    if (c != 0) out.fill_row(y, x, end - 1, c);  // a new canvas is all background already
    x = end;
  }
}

}  // namespace

Canvas scale_picture(const Canvas& canvas, PixelSize size) {
  if (size.width <= 0 || size.height <= 0) return Canvas(0, 0);
  if (size.width == canvas.width() && size.height == canvas.height()) return canvas;
  Canvas out(size.width, size.height);
  for (int i = 0; i < Canvas::colors; ++i)
    out.show_as(static_cast<Color>(i), canvas.shown_as(static_cast<Color>(i)));
  if (canvas.width() == 0 || canvas.height() == 0) return out;

  const std::vector<int> xs = spans(canvas.width(), size.width);
  const std::vector<int> ys = spans(canvas.height(), size.height);
  std::vector<Color> line(static_cast<std::size_t>(size.width));
  int line_from = -1;  // the source rows `line` was made of, when it can be used again
  for (int y = 0; y < size.height; ++y) {
    const int y0 = ys[static_cast<std::size_t>(y)];
    const int y1 = span_end(ys, y);
    if (y0 != line_from) {
      for (int x = 0; x < size.width; ++x) {
        const int x0 = xs[static_cast<std::size_t>(x)];
        const int x1 = span_end(xs, x);
        line[static_cast<std::size_t>(x)] = x1 - x0 == 1 && y1 - y0 == 1
                                                ? canvas.row(y0)[x0]  // plain nearest neighbour
                                                : commonest(canvas, x0, x1, y0, y1);
      }
      line_from = y1 - y0 == 1 ? y0 : -1;
    }
    put_row(out, y, line);
  }
  return out;
}

}  // namespace graphics
