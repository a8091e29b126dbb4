// Drawing on a canvas: pixels, lines and circles.
#include "draw.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>


namespace graphics {

namespace {

__extension__ using Wide = __int128;  // products of two coordinates with room to spare

// The floor of the square root, exact: the double's root is within one of it, and the steps
// after it settle the rest. (Through double, not long double, which the browser's build has only
// in software.)
long long isqrt(long long n) {
  long long r = static_cast<long long>(std::sqrt(static_cast<double>(n)));
  while (r > 0 && r * r > n) --r;
  while ((r + 1) * (r + 1) <= n) ++r;
  return r;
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

}  // namespace graphics
