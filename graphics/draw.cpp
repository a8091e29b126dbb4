// Drawing on a canvas: pixels, lines, circles and stroked text.
#include "draw.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "font.h"

namespace graphics {

namespace {

__extension__ using Wide = __int128;  // products of two coordinates with room to spare

// Floor of a/b for b > 0.
Wide floor_div(Wide a, Wide b) {
  Wide q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

long long isqrt(long long n) {
  long long r = static_cast<long long>(std::sqrt(static_cast<long double>(n)));
  while (r > 0 && r * r > n) --r;
  while ((r + 1) * (r + 1) <= n) ++r;
  return r;
}

int to_coordinate(Wide v) {
  constexpr Wide limit = Wide{1} << 30;  // far off any canvas, and safe to subtract from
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
  auto offset = [&](long long s) -> long long {
    return dm == 0 ? 0 : static_cast<long long>((Wide{2} * s * dn + dm) / (Wide{2} * dm));
  };

  // Clip: the steps whose major coordinate lies on the canvas ...
  long long s_lo = std::max(0LL, -m0), s_hi = std::min(dm, size_m - 1 - m0);
  if (s_lo > s_hi) return;
  // ... and whose minor coordinate, with the thickness, can reach it. f is monotone.
  const long long n_lo = -o_hi, n_hi = size_n - 1 - o_lo;
  const long long f_lo = sn > 0 ? n_lo - n0 : n0 - n_hi;
  const long long f_hi = sn > 0 ? n_hi - n0 : n0 - n_lo;
  {
    long long lo = s_lo, hi = s_hi + 1;  // the first step with f >= f_lo, or s_hi + 1
    while (lo < hi) {
      const long long mid = lo + (hi - lo) / 2;
      if (offset(mid) >= f_lo) hi = mid; else lo = mid + 1;
    }
    s_lo = lo;
  }
  {
    long long lo = s_lo - 1, hi = s_hi;  // the last step with f <= f_hi, or s_lo - 1
    while (lo < hi) {
      const long long mid = hi - (hi - lo) / 2;
      if (offset(mid) <= f_hi) lo = mid; else hi = mid - 1;
    }
    s_hi = lo;
  }
  if (s_lo > s_hi) return;

  // Walk the remaining steps with an exact running remainder.
  long long across = offset(s_lo);
  const long long two_dm = 2 * dm;
  long long rem = dm == 0 ? 0 : static_cast<long long>((Wide{2} * s_lo * dn + dm) % two_dm);
  for (long long s = s_lo; s <= s_hi; ++s) {
    const long long k = from_first ? s : dm - s;  // steps from `from`
    if ((pen.pattern >> (15 - k % 16)) & 1) {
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
Wide scaled(Wide units, int num, int den) { return floor_div(2 * units * num + den, Wide{2} * den); }

}  // namespace

void draw_text(Canvas& canvas, Point top_left, std::string_view text, Color color,
               const TextScale& scale) {
  if (scale.den_x <= 0 || scale.den_y <= 0 || scale.num_x < 0 || scale.num_y < 0) return;
  const Font& font = simplex_font();
  const Pen pen{color, solid_pattern, 1};
  auto place = [&](Wide along, Wide across) {
    const Wide a = scaled(along, scale.num_x, scale.den_x);
    const Wide b = scaled(across, scale.num_y, scale.den_y);
    return scale.vertical ? Point{to_coordinate(top_left.x + b), to_coordinate(top_left.y - a)}
                          : Point{to_coordinate(top_left.x + a), to_coordinate(top_left.y + b)};
  };
  Wide advance = 0;  // font units from the start of the text to the current glyph's cell
  for (unsigned char c : text) {
    const Glyph& g = font.glyph(c);
    for (const Segment& s : g.segments) {
      draw_line(canvas, place(advance + s.x0 - g.left, s.y0 - font.cap_top),
                place(advance + s.x1 - g.left, s.y1 - font.cap_top), pen);
    }
    advance += g.right - g.left;
  }
}

long long text_width(std::string_view text, const TextScale& scale) {
  if (scale.den_x <= 0 || scale.num_x < 0) return 0;
  const Font& font = simplex_font();
  Wide advance = 0;
  for (unsigned char c : text) {
    const Glyph& g = font.glyph(c);
    advance += g.right - g.left;
  }
  const Wide w = scaled(advance, scale.num_x, scale.den_x);
  return static_cast<long long>(std::min(w, Wide{LLONG_MAX}));
}

}  // namespace graphics
