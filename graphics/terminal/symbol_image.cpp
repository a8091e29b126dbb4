// The picture drawn with characters in cells, each kind of stroke in its own characters: an
// axis as one clean row or column of line characters with its arrowhead, a tick as a crossing,
// a circle as a mark, the labels as text on the row below the axis, and the pixels of the curve
// as dots (braille), half blocks or ASCII strokes, joined from column to column. Whatever is not
// known as one of these is shown as dots, lit where any pixel under them is.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"
#include "draw.h"
#include "output.h"
#include "rgb.h"
#include "terminal_image.h"
#include "terminal_sequences.h"

namespace graphics {

namespace {

/* ===== Characters ===== */

// The dots of a cell: bit dy * 2 + dx for the dot in column dx (0, 1) and row dy (0..3).
using Dots = std::uint8_t;

// Dots per cell for a set: braille's 2x4, ASCII matched to the same, block's 2x2 halves.
PixelSize dots_per_cell(SymbolSet set) {
  return set == SymbolSet::block ? PixelSize{2, 2} : PixelSize{2, 4};
}

// The braille character with the dots lit, in UTF-8. Its dots are numbered down the left column
// (1, 2, 3, then 7 at the foot), then down the right one (4, 5, 6, 8), dot n being bit n - 1 of
// U+2800 + bits, which is E2, A0 + the top two bits, 80 + the other six.
void append_braille(std::string& out, Dots d) {
  static constexpr int bit_of_dot[8] = {0, 3, 1, 4, 2, 5, 6, 7};  // by dy * 2 + dx
  unsigned code = 0;
  for (int k = 0; k < 8; ++k)
    if (d & (1u << k)) code |= 1u << bit_of_dot[k];
  out += '\xE2';
  out += static_cast<char>(0xA0 + (code >> 6));
  out += static_cast<char>(0x80 + (code & 0x3F));
}

int count(unsigned bits) {
  int n = 0;
  for (; bits != 0; bits &= bits - 1) ++n;
  return n;
}

// The half block nearest the 2x2 dots: the fewest dots wrongly lit or dark, and of those one
// that loses none, so that a thin stroke stays.
const char* half_block(Dots d, bool side_halves) {
  struct Shape {
    const char* c;
    Dots dots;
  };
  static constexpr Shape shapes[] = {{" ", 0x0}, {"▀", 0x3}, {"▄", 0xC}, {"█", 0xF}, {"▌", 0x5}, {"▐", 0xA}};
  const int n = side_halves ? 6 : 4;
  const char* best = " ";
  int best_score = 1 << 20;
  for (int k = 0; k < n; ++k) {
    const int score = count(shapes[k].dots ^ d) * 2 + ((d & ~shapes[k].dots) != 0);
    if (score < best_score) {
      best_score = score;
      best = shapes[k].c;
    }
  }
  return best;
}

// The ASCII stroke nearest the 2x4 dots: a steep stroke as / \ or |, a flat one by its height
// in the cell (' high, - in the middle, . low), a full cell as #.
char ascii_stroke(Dots d) {
  if (d == 0) return ' ';
  if (d == 0xFF) return '#';
  int top = 4, bottom = -1, sum = 0, n = 0;
  int column_sum[2] = {0, 0}, column_n[2] = {0, 0};
  for (int k = 0; k < 8; ++k) {
    if (!(d & (1u << k))) continue;
    const int dy = k / 2, dx = k % 2;
    top = std::min(top, dy);
    bottom = std::max(bottom, dy);
    sum += dy;
    ++n;
    column_sum[dx] += dy;
    ++column_n[dx];
  }
  if (bottom - top >= 2) {
    if (column_n[0] == 0 || column_n[1] == 0) return '|';
    // Mean rows compared without division: left * nr against right * nl.
    const int left = column_sum[0] * column_n[1], right = column_sum[1] * column_n[0];
    const int margin = column_n[0] * column_n[1] / 2;
    if (left > right + margin) return '/';
    if (right > left + margin) return '\\';
    return '|';
  }
  // The mean row, doubled: 0..6.
  const int mean2 = (2 * sum + n / 2) / n;
  if (mean2 <= 1) return '\'';
  if (mean2 <= 4) return '-';
  return '.';
}

// A character in the set's charset, as the locale's conversion gives it back.
bool can_encode(std::string_view utf8_text, const std::string& charset) {
  if (charset == "UTF-8") return true;
  const std::string there = console::to_charset(utf8_text, charset);
  return !there.empty() && console::from_charset(there, charset) == utf8_text;
}

bool can_encode_all(std::initializer_list<std::string_view> chars, const std::string& charset, bool linux_console) {
  for (std::string_view s : chars) {
    if (!can_encode(s, charset)) return false;
    // The Linux console's default font holds the IBM PC's characters, and no more.
    if (linux_console && !can_encode(s, "IBM437")) return false;
  }
  return true;
}

/* ===== The cells ===== */

enum class Kind : std::uint8_t { empty, dots, hline, vline, cross, tick, arrow, mark, text };

struct Cell {
  Kind kind = Kind::empty;
  std::uint8_t value = 0;  // the dots, the arrow's or the text's character
  Color color = 0;         // a palette index
};

// Dots of one layer, cell by cell, each lit cell with the colour of its last dot.
struct DotLayer {
  int cols = 0, rows = 0;
  PixelSize per_cell;
  std::vector<Dots> dots;
  std::vector<Color> color;

  DotLayer(int c, int r, PixelSize per)
      : cols(c), rows(r), per_cell(per), dots(static_cast<std::size_t>(c) * r, 0),
        color(static_cast<std::size_t>(c) * r, 0) {}
  int width() const { return cols * per_cell.width; }
  int height() const { return rows * per_cell.height; }
  // Lights the dot at (dx, dy) of the whole grid; dots off the grid are ignored.
  void light(int dx, int dy, Color c) {
    if (dx < 0 || dy < 0 || dx >= width() || dy >= height()) return;
    const std::size_t at = static_cast<std::size_t>(dy / per_cell.height) * cols + dx / per_cell.width;
    dots[at] |= static_cast<Dots>(1u << ((dy % per_cell.height) * 2 + dx % per_cell.width));
    color[at] = c;
  }
};

// The dots under a pixel's span [p, p + 1) of a picture `size` pixels long, on a grid of `n`.
struct Span {
  int first, last;
};
Span dots_under(int p, int size, int n) {
  const long long a = static_cast<long long>(p) * n / size;
  const long long b = (static_cast<long long>(p + 1) * n - 1) / size;
  return {static_cast<int>(a), static_cast<int>(std::max(a, b))};
}

// Every pixel of the canvas other than the background (index 0) lights the dots under it.
void light_pixels(DotLayer& layer, const Canvas& canvas) {
  for (int y = 0; y < canvas.height(); ++y) {
    const Color* row = canvas.row(y);
    const Span ys = dots_under(y, canvas.height(), layer.height());
    for (int x = 0; x < canvas.width(); ++x) {
      if (row[x] == 0) continue;
      const Span xs = dots_under(x, canvas.width(), layer.width());
      for (int dy = ys.first; dy <= ys.last; ++dy)
        for (int dx = xs.first; dx <= xs.last; ++dx) layer.light(dx, dy, row[x]);
    }
  }
}

// The pixels putpixel set, as a curve: in each column of dots the span from its highest to its
// lowest pixel, and each span stretched halfway to the next column's, so that the curve has no
// gap from one column to the next however steep it is.
void light_curve(DotLayer& layer, const std::vector<std::uint8_t>& points, PixelSize picture) {
  if (points.empty()) return;
  const int n = layer.width();
  std::vector<int> top(static_cast<std::size_t>(n), -1), bottom(static_cast<std::size_t>(n), -1);
  std::vector<Color> color(static_cast<std::size_t>(n), 0);
  for (int x = 0; x < picture.width; ++x) {
    int lo = -1, hi = -1;
    Color c = 0;
    for (int y = 0; y < picture.height; ++y) {
      const std::uint8_t p = points[static_cast<std::size_t>(y) * picture.width + x];
      if (p <= 1) continue;  // none, or the background's colour
      if (lo < 0) lo = y;
      hi = y;
      c = static_cast<Color>(p - 1);
    }
    if (lo < 0) continue;
    const Span xs = dots_under(x, picture.width, n);
    const int dlo = dots_under(lo, picture.height, layer.height()).first;
    const int dhi = dots_under(hi, picture.height, layer.height()).last;
    for (int dx = xs.first; dx <= xs.last; ++dx) {
      const std::size_t k = static_cast<std::size_t>(dx);
      top[k] = top[k] < 0 ? dlo : std::min(top[k], dlo);
      bottom[k] = std::max(bottom[k], dhi);
      color[k] = c;
    }
  }
  std::vector<int> from = top, to = bottom;
  for (int dx = 0; dx + 1 < n; ++dx) {
    const std::size_t a = static_cast<std::size_t>(dx), b = a + 1;
    if (top[a] < 0 || top[b] < 0) continue;
    if (top[b] > bottom[a] + 1) {  // the next column lower down
      const int middle = (bottom[a] + top[b]) / 2;
      to[a] = std::max(to[a], middle);
      from[b] = std::min(from[b], middle + 1);
    } else if (bottom[b] + 1 < top[a]) {  // higher up
      const int middle = (bottom[b] + top[a]) / 2;
      to[b] = std::max(to[b], middle);
      from[a] = std::min(from[a], middle + 1);
    }
  }
  for (int dx = 0; dx < n; ++dx) {
    const std::size_t k = static_cast<std::size_t>(dx);
    if (top[k] < 0) continue;
    for (int dy = from[k]; dy <= to[k]; ++dy) layer.light(dx, dy, color[k]);
  }
}

// The shapes sorted into what the cells show them as.
struct Reading {
  struct Axis {
    bool present = false;
    int at = 0;          // the row (x axis) or the column (y axis) of cells
    int first = 0, last = 0;  // the cells it runs over, across or down
    Color color = 15;
  };
  Axis x_axis, y_axis;
  struct Placed {
    int row, col;
    Color color;
    char c = 0;
  };
  std::vector<Placed> x_ticks, y_ticks, arrows, marks;
  std::vector<Sketch::Line> other_lines;
  std::vector<Sketch::Circle> other_circles;
};

// Which cell a pixel falls in: the picture covers cols x rows cells from (top, left) of a grid
// of grid_cols x grid_rows, all of it but the edges kept for arrowheads.
struct CellMap {
  int grid_cols, grid_rows;
  int top, left, cols, rows;
  PixelSize picture;
  int col(int x) const {
    return left + static_cast<int>(static_cast<long long>(std::clamp(x, 0, picture.width - 1)) * cols / picture.width);
  }
  int row(int y) const {
    return top + static_cast<int>(static_cast<long long>(std::clamp(y, 0, picture.height - 1)) * rows / picture.height);
  }
  std::size_t at(int r, int c) const { return static_cast<std::size_t>(r) * grid_cols + c; }
};

// The places in order along a row (across) or a column, each left out within two cells of the
// one before.
std::vector<Reading::Placed> spaced(std::vector<Reading::Placed> places, bool across) {
  const auto along = [across](const Reading::Placed& p) { return across ? p.col : p.row; };
  std::stable_sort(places.begin(), places.end(),
                   [&](const Reading::Placed& a, const Reading::Placed& b) { return along(a) < along(b); });
  std::vector<Reading::Placed> out;
  for (const Reading::Placed& p : places)
    if (out.empty() || along(p) >= along(out.back()) + 3) out.push_back(p);
  return out;
}

// A point's coordinate along a direction (across: x; down: y) and square to it, and the
// picture's extent along it.
int along(Point p, bool across) { return across ? p.x : p.y; }
int square(Point p, bool across) { return across ? p.y : p.x; }
int extent(PixelSize picture, bool across) { return across ? picture.width : picture.height; }
int length(const Sketch::Line& l, bool across) { return std::abs(along(l.to, across) - along(l.from, across)); }

// The axis of a direction: the longest line on the picture that runs straight along it at least
// half the picture's extent; null where there is none.
const Sketch::Line* axis_line(const Sketch& sketch, PixelSize pic, bool across) {
  const Sketch::Line* best = nullptr;
  for (const Sketch::Line& l : sketch.lines) {
    if (l.color == 0 || square(l.from, across) != square(l.to, across)) continue;
    const int side = square(l.from, across);
    if (side < 0 || side >= extent(pic, !across) || length(l, across) * 2 < extent(pic, across)) continue;
    if (best == nullptr || length(l, across) > length(*best, across)) best = &l;
  }
  return best;
}

// The axis's cells: its row (across) or column, and the cells it runs over.
Reading::Axis axis_cells(const Sketch::Line& axis, const CellMap& map, bool across) {
  const auto cell = [&](int v, bool dir) { return dir ? map.col(v) : map.row(v); };
  return {true, cell(square(axis.from, across), !across),
          cell(std::min(along(axis.from, across), along(axis.to, across)), across),
          cell(std::max(along(axis.from, across), along(axis.to, across)), across), axis.color};
}

// A short line square to the axis that crosses it within its ends: a tick.
bool is_tick(const Sketch::Line& l, const Sketch::Line& axis, PixelSize pic, bool across) {
  const int at = square(axis.from, across), x = along(l.from, across);
  return along(l.to, across) == x && length(l, !across) <= extent(pic, !across) / 16 &&
         std::min(square(l.from, across), square(l.to, across)) <= at &&
         std::max(square(l.from, across), square(l.to, across)) >= at &&
         x >= std::min(along(axis.from, across), along(axis.to, across)) &&
         x <= std::max(along(axis.from, across), along(axis.to, across));
}

// A line is an axis when it runs straight across or down at least half the picture; a short
// line that crosses an axis square to it is a tick; one that leaves an axis's end is part of
// its arrowhead; a small circle is a mark.
Reading read_sketch(const Sketch& sketch, const CellMap& map) {
  Reading r;
  const PixelSize pic = map.picture;
  const Sketch::Line* across = axis_line(sketch, pic, true);
  const Sketch::Line* down = axis_line(sketch, pic, false);
  const auto on_canvas = [&](Point p) { return p.x >= 0 && p.y >= 0 && p.x < pic.width && p.y < pic.height; };
  if (across != nullptr) r.x_axis = axis_cells(*across, map, true);
  if (down != nullptr) r.y_axis = axis_cells(*down, map, false);
  const int short_x = pic.width / 16, short_y = pic.height / 16;
  for (const Sketch::Line& l : sketch.lines) {
    if (&l == across || &l == down || l.color == 0) continue;
    const int w = std::abs(l.to.x - l.from.x), h = std::abs(l.to.y - l.from.y);
    if (across != nullptr && is_tick(l, *across, pic, true)) {
      r.x_ticks.push_back({r.x_axis.at, map.col(l.from.x), l.color});
      continue;
    }
    if (down != nullptr && is_tick(l, *down, pic, false)) {
      r.y_ticks.push_back({map.row(l.from.y), r.y_axis.at, l.color});
      continue;
    }
    bool arrow = false;
    if (w <= short_x && h <= short_y) {
      for (const Sketch::Line* axis : {across, down}) {
        if (axis == nullptr) continue;
        for (const Point end : {axis->from, axis->to}) {
          if (l.from != end && l.to != end) continue;
          const Point other = end == axis->from ? axis->to : axis->from;
          // The head points away from the axis's other end.
          char c = 0;
          if (axis == across) c = end.x > other.x ? '>' : '<';
          else c = end.y < other.y ? '^' : 'v';
          r.arrows.push_back({map.row(end.y), map.col(end.x), l.color, c});
          arrow = true;
        }
      }
    }
    if (!arrow) r.other_lines.push_back(l);
  }
  // Ticks closer than the cells can tell apart run together into one thick line: each is left
  // out within two cells of the one before along its axis, as the marks are.
  r.x_ticks = spaced(std::move(r.x_ticks), true);
  r.y_ticks = spaced(std::move(r.y_ticks), false);
  const int mark_radius = std::max(2, pic.width / 80);
  for (const Sketch::Circle& c : sketch.circles) {
    if (c.color == 0 || c.radius < 0) continue;
    if (c.radius <= mark_radius && on_canvas(c.centre)) r.marks.push_back({map.row(c.centre.y), map.col(c.centre.x), c.color});
    else r.other_circles.push_back(c);
  }
  return r;
}

// The labels' row: the row of the middle of their capitals, or beside the x axis's when that
// is the axis's own row (below it, or above it on the last row).
int label_row(const Label& label, const CellMap& map, const Reading& reading) {
  const int row = map.row(label.at.y + label.height / 2);
  if (!reading.x_axis.present || row != reading.x_axis.at) return row;
  return row + 1 < map.top + map.rows ? row + 1 : row - 1;
}

// The column of a label's first letter, left of the picture (negative) for a text that starts
// off it.
long long label_col(const Label& label, const CellMap& map) {
  const long long x = label.at.x;
  return map.left + (x * map.cols - (x < 0 ? map.picture.width - 1 : 0)) / map.picture.width;
}

// True where the curve's cell beside a label would read as part of its number: an ASCII stroke
// that is a minus sign or a decimal point.
bool reads_as_number(const DotLayer& curve, const CellMap& map, int row, long long col, SymbolSet set) {
  if (set != SymbolSet::ascii || col < map.left || col >= map.left + map.cols) return false;
  const char c = ascii_stroke(curve.dots[static_cast<std::size_t>(row - map.top) * curve.cols +
                                         static_cast<std::size_t>(col - map.left)]);
  return c == '-' || c == '.';
}

// The labels as text: each starting at its column, left out where it would run off the
// picture, or into a label before it on the same row, with a blank between them, or where the
// curve passes over it or beside it as a stroke that would read as part of its number: a label
// is shown whole or not at all, and the next one may then take its place.
void place_labels(std::vector<Cell>& cells, const std::vector<Label>& labels, const CellMap& map,
                  const Reading& reading, const DotLayer& curve, SymbolSet set) {
  struct Placed {
    int row;
    long long col;
    std::size_t order;
  };
  std::vector<Placed> placed;
  for (std::size_t k = 0; k < labels.size(); ++k) {
    const Label& l = labels[k];
    if (l.text.empty() || l.color == 0) continue;
    if (l.at.y + l.height / 2 < 0 || l.at.y + l.height / 2 >= map.picture.height) continue;
    const int row = label_row(l, map, reading);
    if (row < map.top || row >= map.top + map.rows) continue;
    placed.push_back({row, label_col(l, map), k});
  }
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
    return a.row != b.row ? a.row < b.row : a.col < b.col;
  });
  int row = -1;
  long long free_from = 0;  // the first column a label on this row may start at
  for (const Placed& p : placed) {
    if (p.row != row) {
      row = p.row;
      free_from = map.left;
    }
    const Label& l = labels[p.order];
    const long long end = p.col + static_cast<long long>(l.text.size());  // one past the last
    if (p.col < free_from || end > map.left + map.cols) continue;
    const std::size_t curve_row = static_cast<std::size_t>(row - map.top) * curve.cols;
    bool crossed = false;
    for (long long c = p.col; c < end && !crossed; ++c)
      crossed = curve.dots[curve_row + static_cast<std::size_t>(c - map.left)] != 0;
    if (crossed || reads_as_number(curve, map, row, p.col - 1, set) || reads_as_number(curve, map, row, end, set))
      continue;
    for (std::size_t k = 0; k < l.text.size(); ++k)
      cells[map.at(row, static_cast<int>(p.col)) + k] = {Kind::text, static_cast<std::uint8_t>(l.text[k]), l.color};
    free_from = end + 1;
  }
}

// The marks, each over whatever is in its cell but a label; spaced as the ticks are, so that
// the curve is not lost among them.
void place_marks(std::vector<Cell>& cells, const std::vector<Reading::Placed>& marks, const CellMap& map) {
  for (const Reading::Placed& m : spaced(marks, true)) {
    Cell& cell = cells[map.at(m.row, m.col)];
    if (cell.kind != Kind::text) cell = {Kind::mark, 'o', m.color};
  }
}

// A layer over the picture's cells, put in the grid's.
void put_dots(std::vector<Cell>& cells, const DotLayer& layer, const CellMap& map) {
  for (int r = 0; r < layer.rows; ++r)
    for (int c = 0; c < layer.cols; ++c) {
      const std::size_t k = static_cast<std::size_t>(r) * layer.cols + c;
      if (layer.dots[k] != 0) cells[map.at(map.top + r, map.left + c)] = {Kind::dots, layer.dots[k], layer.color[k]};
    }
}

// The canvas's lit pixels as dots in the cells.
void put_pixels(std::vector<Cell>& cells, const CellMap& map, PixelSize per_cell, const Canvas& canvas) {
  DotLayer layer(map.cols, map.rows, per_cell);
  light_pixels(layer, canvas);
  put_dots(cells, layer, map);
}

/* ===== Writing the cells ===== */

struct Glyphs {
  SymbolStyle style;
  std::string hline, vline, cross;

  explicit Glyphs(const SymbolStyle& s)
      : style(s),
        hline(s.box_lines ? "─" : "-"),
        vline(s.box_lines ? "│" : "|"),
        cross(s.box_lines ? "┼" : "+") {}

  void append(std::string& out, const Cell& cell) const {
    switch (cell.kind) {
      case Kind::empty: out += ' '; return;
      case Kind::hline: out += hline; return;
      case Kind::vline: out += vline; return;
      case Kind::cross:
      case Kind::tick: out += cross; return;
      case Kind::arrow:
      case Kind::mark:
      case Kind::text: out += static_cast<char>(cell.value); return;
      case Kind::dots: break;
    }
    switch (style.set) {
      case SymbolSet::braille: append_braille(out, cell.value); return;
      case SymbolSet::block: out += half_block(cell.value, style.side_halves); return;
      case SymbolSet::ascii: out += ascii_stroke(cell.value); return;
    }
  }
};

std::string sgr(Color standard, SymbolColours colours, bool background) {
  if (colours == SymbolColours::direct) {
    const Rgb c = standard_palette[standard & 15];
    return sequences::direct(c.r, c.g, c.b, background);
  }
  const int index = terminal_colour(standard, colours);
  return colours == SymbolColours::indexed_16 ? sequences::ansi_16(index, background)
                                              : sequences::indexed_256(index, background);
}

std::vector<std::string> write_rows(const std::vector<Cell>& cells, int cols, int rows, const Canvas& canvas,
                                    const SymbolStyle& style, SymbolColours colours) {
  const Glyphs glyphs(style);
  std::array<std::string, Canvas::colors> fg;
  for (int i = 0; i < Canvas::colors; ++i) fg[i] = sgr(static_cast<Color>(i), colours, false);
  const std::string bg = sgr(canvas.shown_as(0), colours, true);
  std::vector<std::string> out(static_cast<std::size_t>(rows));
  for (int r = 0; r < rows; ++r) {
    std::string& line = out[static_cast<std::size_t>(r)];
    line.reserve(static_cast<std::size_t>(cols) * 3 + 32);
    line += bg;
    int shown = -1;
    for (int c = 0; c < cols; ++c) {
      const Cell& cell = cells[static_cast<std::size_t>(r) * cols + c];
      if (cell.kind != Kind::empty) {
        const Color colour = canvas.shown_as(cell.color);
        if (colour != shown) line += fg[colour];
        shown = colour;
      }
      glyphs.append(line, cell);
    }
    line += sequences::reset_colours;
  }
  return out;
}

/* ===== The drawing ===== */

// Rows and columns at the grid's edges kept for arrowheads, outside the picture's cells.
struct Margins {
  bool top = false, bottom = false, left = false, right = false;
  bool operator==(const Margins&) const = default;
};

struct Drawn {
  std::vector<Cell> cells;
  Margins wanted;  // these margins, and an edge where an arrowhead stood on the curve
};

// An arrowhead at an edge of the picture that points off it: the edge it would keep as a
// margin.
bool Margins::*edge_of(const Reading::Placed& a, const CellMap& map) {
  if (a.c == '^' && a.row == map.top) return &Margins::top;
  if (a.c == 'v' && a.row == map.top + map.rows - 1) return &Margins::bottom;
  if (a.c == '<' && a.col == map.left) return &Margins::left;
  if (a.c == '>' && a.col == map.left + map.cols - 1) return &Margins::right;
  return nullptr;
}

// The picture in the grid's cells less the margins. An arrowhead at an edge with a margin
// stands in the margin, beyond the axis's end; one that stands on the curve without it asks for
// the margin (where the grid has the room), so that neither hides the other.
Drawn draw_cells(const Picture& picture, int grid_cols, int grid_rows, const Margins& margins, SymbolSet set) {
  const Canvas& canvas = picture.canvas;
  const CellMap map{grid_cols,
                    grid_rows,
                    margins.top ? 1 : 0,
                    margins.left ? 1 : 0,
                    grid_cols - margins.left - margins.right,
                    grid_rows - margins.top - margins.bottom,
                    {canvas.width(), canvas.height()}};
  const PixelSize per_cell = dots_per_cell(set);
  Drawn drawn{std::vector<Cell>(static_cast<std::size_t>(grid_cols) * grid_rows), margins};
  std::vector<Cell>& cells = drawn.cells;
  const auto at = [&](int row, int col) -> Cell& { return cells[map.at(row, col)]; };

  Reading reading;
  if (picture.sketch != nullptr) {
    reading = read_sketch(*picture.sketch, map);
    // What is not an axis, a tick, an arrowhead, a mark or a point: dots, under everything.
    const Sketch& sketch = *picture.sketch;
    if (sketch.rest || !reading.other_lines.empty() || !reading.other_circles.empty()) {
      Canvas rest = sketch.rest ? *sketch.rest : Canvas(canvas.width(), canvas.height());
      for (const Sketch::Line& l : reading.other_lines) draw_line(rest, l.from, l.to, Pen{l.color});
      for (const Sketch::Circle& c : reading.other_circles) draw_circle(rest, c.centre, c.radius, c.color, 1);
      put_pixels(cells, map, per_cell, rest);
    }
  } else {  // without shapes, every pixel as dots; the labels still as text
    put_pixels(cells, map, per_cell, canvas);
  }

  // The axes, one row and one column, crossing where they meet; the ticks and arrowheads on them.
  if (reading.x_axis.present)
    for (int c = reading.x_axis.first; c <= reading.x_axis.last; ++c)
      at(reading.x_axis.at, c) = {Kind::hline, 0, reading.x_axis.color};
  if (reading.y_axis.present)
    for (int r = reading.y_axis.first; r <= reading.y_axis.last; ++r) {
      Cell& cell = at(r, reading.y_axis.at);
      const bool crossing = cell.kind == Kind::hline;
      cell = {crossing ? Kind::cross : Kind::vline, 0, reading.y_axis.color};
    }
  for (const auto* ticks : {&reading.x_ticks, &reading.y_ticks})
    for (const Reading::Placed& t : *ticks) at(t.row, t.col) = {Kind::tick, 0, t.color};

  // The curve over all of these, the labels where it leaves them whole, then the marks on it.
  DotLayer curve(map.cols, map.rows, per_cell);
  if (picture.sketch != nullptr && !picture.sketch->points.empty())
    light_curve(curve, picture.sketch->points, map.picture);
  put_dots(cells, curve, map);
  if (picture.labels != nullptr) place_labels(cells, *picture.labels, map, reading, curve, set);
  place_marks(cells, reading.marks, map);
  // The arrowheads last: a cell of its own at each axis's end, whatever passes there.
  for (Reading::Placed a : reading.arrows) {
    if (bool Margins::*edge = edge_of(a, map)) {
      if (margins.*edge) {  // beyond the picture's edge
        a.row += a.c == '^' ? -1 : a.c == 'v' ? 1 : 0;
        a.col += a.c == '<' ? -1 : a.c == '>' ? 1 : 0;
      } else if (curve.dots[static_cast<std::size_t>(a.row - map.top) * curve.cols +
                            static_cast<std::size_t>(a.col - map.left)] != 0 &&
                 ((a.c == '^' || a.c == 'v') ? map.rows : map.cols) > 2) {
        drawn.wanted.*edge = true;
      }
    }
    at(a.row, a.col) = {Kind::arrow, static_cast<std::uint8_t>(a.c), a.color};
  }
  return drawn;
}

}  // namespace

SymbolStyle symbol_style(const std::string& charset, bool linux_console) {
  SymbolStyle s;
  if (!linux_console && can_encode_all({"⠀", "⣿", "⡇"}, charset, false)) {
    s.set = SymbolSet::braille;
  } else if (can_encode_all({"▀", "▄", "█"}, charset, linux_console)) {
    s.set = SymbolSet::block;
    s.side_halves = can_encode_all({"▌", "▐"}, charset, linux_console);
  }
  s.box_lines = can_encode_all({"─", "│", "┼"}, charset, linux_console);
  return s;
}

std::vector<std::string> symbol_rows(const Canvas& canvas, int cols, int rows, const SymbolStyle& style,
                                     SymbolColours colours) {
  return symbol_rows(Picture{canvas}, cols, rows, style, colours);  // every pixel as dots
}

std::vector<std::string> symbol_rows(const Picture& picture, int cols, int rows, const SymbolStyle& style,
                                     SymbolColours colours) {
  if (cols <= 0 || rows <= 0) return {};
  Margins margins;
  for (;;) {  // at most once for each edge: the margins only grow
    Drawn drawn = draw_cells(picture, cols, rows, margins, style.set);
    if (drawn.wanted == margins) return write_rows(drawn.cells, cols, rows, picture.canvas, style, colours);
    margins = drawn.wanted;
  }
}

}  // namespace graphics
