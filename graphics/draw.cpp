// Drawing on a canvas: pixels, lines, circles and stroked text.
#include "draw.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "font.h"

namespace graphics {

namespace {

__extension__ using Wide = __int128;  // products of two coordinates with room to spare

long long isqrt(long long n) {
  long long r = static_cast<long long>(std::sqrt(static_cast<long double>(n)));
  while (r > 0 && r * r > n) --r;
  while ((r + 1) * (r + 1) <= n) ++r;
  return r;
}

int to_coordinate(long long v) {
  constexpr long long limit = 1LL << 30;  // far off any canvas, and safe to subtract from
  return static_cast<int>(std::clamp(v, -limit, limit));
}

}  // namespace

void put_pixel(Canvas& canvas, Point at, Color color) { canvas.set(at.x, at.y, color); }

void draw_line(Canvas& canvas, Point from, Point to, const Pen& pen) {
  const long long dx = static_cast<long long>(to.x) - from.x;
  const long long dy = static_cast<long long>(to.y) - from.y;
  const bool x_major = std::llabs(dx) >= std::llabs(dy);
  auto major = [&](Point p) -> long long { return x_major ? p.x : p.y; };
  auto minor = [&](Point p) -> long long { return x_major ? p.y : p.x; };

  // Lay the pixels out from the end with the smaller major coordinate, so that both orders of
  // the ends give the same pixels; the pattern still counts from `from`.
  const bool from_first = major(from) <= major(to);
  const Point start = from_first ? from : to, end = from_first ? to : from;
  const long long m0 = major(start), n0 = minor(start);
  const long long dm = major(end) - m0;  // >= 0
  const long long dn = std::llabs(minor(end) - n0);  // <= dm
  const int sn = minor(end) >= n0 ? 1 : -1;
  const int thickness = std::clamp(pen.thickness, 1, 3);
  const int o_lo = -(thickness - 1) / 2, o_hi = thickness / 2;
  const long long size_m = x_major ? canvas.width() : canvas.height();
  const long long size_n = x_major ? canvas.height() : canvas.width();

  // After s steps the line has moved f(s) = round(s * dn / dm) across, halves rounded up.
  // Lines shorter than 2^30 pixels need no more than 64 bits for it.
  const bool short_line = dm < (1LL << 30);
  auto offset = [&](long long s) -> long long {
    if (dm == 0) return 0;
    if (short_line) return (2 * s * dn + dm) / (2 * dm);
    return static_cast<long long>((Wide{2} * s * dn + dm) / (Wide{2} * dm));
  };

  // Clip: the steps whose major coordinate lies on the canvas ...
  long long s_lo = std::max(0LL, -m0), s_hi = std::min(dm, size_m - 1 - m0);
  if (s_lo > s_hi) return;
  // ... and whose minor coordinate, with the thickness, can reach it. f is monotone.
  const long long n_lo = -o_hi, n_hi = size_n - 1 - o_lo;
  const long long n_end = n0 + sn * dn;
  const bool across_inside = std::min(n0, n_end) >= n_lo && std::max(n0, n_end) <= n_hi;
  const long long f_lo = sn > 0 ? n_lo - n0 : n0 - n_hi;
  const long long f_hi = sn > 0 ? n_hi - n0 : n0 - n_lo;
  if (!across_inside) {
    long long lo = s_lo, hi = s_hi + 1;  // the first step with f >= f_lo, or s_hi + 1
    while (lo < hi) {
      const long long mid = lo + (hi - lo) / 2;
      if (offset(mid) >= f_lo) hi = mid; else lo = mid + 1;
    }
    s_lo = lo;
    lo = s_lo - 1;  // the last step with f <= f_hi, or s_lo - 1
    hi = s_hi;
    while (lo < hi) {
      const long long mid = hi - (hi - lo) / 2;
      if (offset(mid) <= f_hi) lo = mid; else hi = mid - 1;
    }
    s_hi = lo;
    if (s_lo > s_hi) return;
  }

  // Walk the remaining steps with an exact running remainder.
  const long long two_dm = 2 * dm;
  long long across = 0, rem = dm;  // at the first end (most lines start on the canvas)
  if (s_lo > 0 && short_line) {
    across = (2 * s_lo * dn + dm) / two_dm;
    rem = (2 * s_lo * dn + dm) % two_dm;
  } else if (s_lo > 0) {
    across = offset(s_lo);
    rem = static_cast<long long>((Wide{2} * s_lo * dn + dm) % two_dm);
  }
  const bool solid = pen.pattern == solid_pattern;
  for (long long s = s_lo; s <= s_hi; ++s) {
    const long long k = from_first ? s : dm - s;  // steps from `from`
    if (solid || ((pen.pattern >> (15 - k % 16)) & 1)) {
      const int m = static_cast<int>(m0 + s);
      const int n = static_cast<int>(n0 + sn * across);
      for (int o = o_lo; o <= o_hi; ++o) {
        if (x_major) canvas.set(m, n + o, pen.color);
        else canvas.set(n + o, m, pen.color);
      }
    }
    rem += 2 * dn;
    if (rem >= two_dm && dm != 0) {
      rem -= two_dm;
      ++across;
    }
  }
}

void draw_circle(Canvas& canvas, Point centre, int radius, Color color, int thickness) {
  if (radius < 0) return;
  const int t = std::clamp(thickness, 1, 3);
  const long long r_in = std::max(0LL, static_cast<long long>(radius) - (t - 1) / 2);
  const long long r_out = static_cast<long long>(radius) + t / 2;
  // A pixel at squared distance d from the centre lies on ring R when sqrt(d) rounds to R,
  // that is R*R - R < d <= R*R + R; the rings from r_in to r_out join up without gaps.
  const long long d_lo = r_in == 0 ? 0 : r_in * r_in - r_in + 1;
  const long long d_hi = r_out * r_out + r_out;
  const long long cx = centre.x, cy = centre.y;
  const long long y_first = std::max(cy - r_out, 0LL);
  const long long y_last = std::min(cy + r_out, static_cast<long long>(canvas.height()) - 1);
  const long long x_max = canvas.width() - 1;
  for (long long y = y_first; y <= y_last; ++y) {
    const long long dy2 = (y - cy) * (y - cy);
    if (dy2 > d_hi) continue;
    const long long out = isqrt(d_hi - dy2);
    long long in = 0;
    if (d_lo > dy2) {
      in = isqrt(d_lo - dy2 - 1) + 1;  // the smallest x with x*x >= d_lo - dy2
    }
    if (in > out) continue;
    auto span = [&](long long x0, long long x1) {
      x0 = std::max(x0, 0LL);
      x1 = std::min(x1, x_max);
      if (x0 <= x1) canvas.fill_row(static_cast<int>(y), static_cast<int>(x0), static_cast<int>(x1), color);
    };
    span(cx + in, cx + out);
    span(cx - out, cx - in);
  }
}

namespace {

// Font units to pixels, rounded to the nearest pixel (halves upwards).
long long scaled(long long units, int num, int den) {
  const long long twice = 2 * units * num + den, d = 2LL * den;
  return twice / d - (twice % d != 0 && twice < 0);
}

long long floor_div(long long a, long long b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// A glyph as the pixels its strokes set, as offsets on the screen from the point where its cell
// starts (rounded down to a whole pixel), for one scale and one phase (where within a pixel the
// cell starts: its advance times num_x, modulo den_x). Lines are the same when moved by whole
// pixels, so setting these pixels draws exactly what the strokes would; labels repeat a few
// glyphs many times over.
struct Stamp {
  int dx, dy;
};

class StampCache {
 public:
  // Small scales only: the stamps of large glyphs would be large too.
  static bool suits(const TextScale& s) {
    return s.den_x <= 64 && s.den_y <= 64 && s.num_x <= 4 * s.den_x && s.num_y <= 4 * s.den_y;
  }

  const std::vector<Stamp>& stamp(const Font& font, const Glyph& g, int phase, const TextScale& s) {
    if (s.num_x != scale_.num_x || s.den_x != scale_.den_x || s.num_y != scale_.num_y ||
        s.den_y != scale_.den_y || s.vertical != scale_.vertical || &font != font_) {
      scale_ = s;
      font_ = &font;
      stamps_.assign(font.glyphs.size() * static_cast<std::size_t>(s.den_x), std::nullopt);
    }
    const std::size_t k = static_cast<std::size_t>(&g - font.glyphs.data()) * s.den_x + phase;
    if (!stamps_[k]) stamps_[k] = make(font, g, phase, s);
    return *stamps_[k];
  }

 private:
  // Draws the strokes in the screen's orientation on a scratch canvas just large enough.
  static std::vector<Stamp> make(const Font& font, const Glyph& g, int phase, const TextScale& s) {
    auto screen = [&](int x, int y) {
      const long long along =
          floor_div(2LL * phase + 2LL * (x - g.left) * s.num_x + s.den_x, 2LL * s.den_x);
      const long long across = scaled(y - font.cap_top, s.num_y, s.den_y);
      return s.vertical ? std::pair{across, -along} : std::pair{along, across};
    };
    long long x_min = 0, x_max = 0, y_min = 0, y_max = 0;
    for (const Segment& seg : g.segments)
      for (auto [x, y] : {screen(seg.x0, seg.y0), screen(seg.x1, seg.y1)}) {
        x_min = std::min(x_min, x);
        x_max = std::max(x_max, x);
        y_min = std::min(y_min, y);
        y_max = std::max(y_max, y);
      }
    Canvas scratch(static_cast<int>(x_max - x_min + 1), static_cast<int>(y_max - y_min + 1));
    auto on_scratch = [&](std::pair<long long, long long> p) {
      return Point{static_cast<int>(p.first - x_min), static_cast<int>(p.second - y_min)};
    };
    for (const Segment& seg : g.segments)
      draw_line(scratch, on_scratch(screen(seg.x0, seg.y0)), on_scratch(screen(seg.x1, seg.y1)), Pen{});
    std::vector<Stamp> pixels;
    for (int y = 0; y < scratch.height(); ++y)
      for (int x = 0; x < scratch.width(); ++x)
        if (scratch.get(x, y) != 0)
          pixels.push_back({static_cast<int>(x + x_min), static_cast<int>(y + y_min)});
    return pixels;
  }

  TextScale scale_{0, 0, 0, 0};
  const Font* font_ = nullptr;
  std::vector<std::optional<std::vector<Stamp>>> stamps_;  // [glyph * den_x + phase]
};

}  // namespace

void draw_text(Canvas& canvas, Point top_left, std::string_view text, Color color,
               const TextScale& scale) {
  if (scale.den_x <= 0 || scale.den_y <= 0 || scale.num_x < 0 || scale.num_y < 0) return;
  const Font& font = simplex_font();
  // Text runs right (or up) from the point: once a glyph's cell starts past the canvas, so
  // does the rest. That also keeps the sums below well inside 64 bits.
  const long long room = scale.vertical ? static_cast<long long>(top_left.y) + 1
                                        : static_cast<long long>(canvas.width()) - top_left.x;
  const long long x0 = top_left.x, y0 = top_left.y;

  if (StampCache::suits(scale)) {
    thread_local StampCache cache;
    auto plot = [&](long long x, long long y) {
      if (x >= 0 && y >= 0 && x < canvas.width() && y < canvas.height())
        canvas.set(static_cast<int>(x), static_cast<int>(y), color);
    };
    long long advance = 0;
    for (unsigned char c : text) {
      if (scaled(advance - 8, scale.num_x, scale.den_x) > room) break;
      const Glyph& g = font.glyph(c);
      const long long start = advance * scale.num_x;  // the cell's start, in 1/den_x pixels
      const long long whole = floor_div(start, scale.den_x);
      const int phase = static_cast<int>(start - whole * scale.den_x);
      const long long cx = scale.vertical ? x0 : x0 + whole, cy = scale.vertical ? y0 - whole : y0;
      for (const Stamp& p : cache.stamp(font, g, phase, scale)) plot(cx + p.dx, cy + p.dy);
      advance += g.right - g.left;
    }
    return;
  }

  const Pen pen{color, solid_pattern, 1};
  auto place = [&](long long along, long long across) {
    const long long a = scaled(along, scale.num_x, scale.den_x);
    const long long b = scaled(across, scale.num_y, scale.den_y);
    return scale.vertical ? Point{to_coordinate(x0 + b), to_coordinate(y0 - a)}
                          : Point{to_coordinate(x0 + a), to_coordinate(y0 + b)};
  };
  long long advance = 0;  // font units from the start of the text to the current glyph's cell
  for (unsigned char c : text) {
    if (scaled(advance - 8, scale.num_x, scale.den_x) > room) break;
    const Glyph& g = font.glyph(c);
    for (const Segment& seg : g.segments) {
      draw_line(canvas, place(advance + seg.x0 - g.left, seg.y0 - font.cap_top),
                place(advance + seg.x1 - g.left, seg.y1 - font.cap_top), pen);
    }
    advance += g.right - g.left;
  }
}

long long text_width(std::string_view text, const TextScale& scale) {
  if (scale.den_x <= 0 || scale.num_x < 0) return 0;
  const Font& font = simplex_font();
  long long advance = 0;
  for (unsigned char c : text) {
    const Glyph& g = font.glyph(c);
    advance += g.right - g.left;
  }
  return scaled(advance, scale.num_x, scale.den_x);
}

}  // namespace graphics
