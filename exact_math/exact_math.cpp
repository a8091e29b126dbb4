// Correctly rounded sine and cosine.
//
// The argument is reduced to r = x - k*pi/2, |r| <= pi/4, as a pair of doubles (hi + lo) with
// some 100 correct bits: by pi/2 split in five parts for |x| < 2^20, else with the bits of 2/pi
// in integer arithmetic. Then three ways, each taken only when the one before cannot decide the
// rounding: the value from a table of sin and cos at multiples of 1/128 and short series for the
// rest, within 2^-67 of the result; the Taylor series of sin r or cos r in pair arithmetic, within
// 2^-76; quadruple precision (libquadmath), whose error is far smaller than any the two before
// leave undecided. A way's value is kept when the whole interval of its error bound rounds to
// one double. The first decides all but about one call in 1300, the second all but one in 250
// of those: quadruple precision is taken once in some 3 * 10^5 calls.
//
// Only additions, subtractions and products of normal numbers are used, so that nothing here
// raises a fault that the programs trap (no denormal operand, no overflow); the argument's own
// faults are those of the C library's sin and cos.
#include "exact_math.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "exact_math_tables.h"

// The slow path's quadruple precision: GCC's __float128 with libquadmath; or, where long double
// is IEEE quadruple itself (EXACT_MATH_QUAD_LONG_DOUBLE, set by CMake: WebAssembly), the C
// library's sinl and cosl.
#if EXACT_MATH_QUAD_LONG_DOUBLE
#include <cmath>
static_assert(sizeof(long double) == 16 && __LDBL_MANT_DIG__ == 113, "long double is not quadruple");
using quad = long double;
static quad sinq(quad x) { return sinl(x); }
static quad cosq(quad x) { return cosl(x); }
#else
// libquadmath's, declared here since clang has not GCC's header.
extern "C" __float128 sinq(__float128);
extern "C" __float128 cosq(__float128);
using quad = __float128;
#endif

namespace console {
namespace {

namespace t = exact_tables;

__extension__ using u128 = unsigned __int128;

std::atomic<unsigned long long> slow_calls{0};

struct DD {
  double hi, lo;
};

DD fast_two_sum(double a, double b) {  // |a| >= |b| or a == 0
  double s = a + b;
  return {s, b - (s - a)};
}

DD two_sum(double a, double b) {
  double s = a + b;
  double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// Veltkamp's split: a = hi + lo, each of 26 bits at most.
void split(double a, double& hi, double& lo) {
  double c = 134217729.0 * a;  // 2^27 + 1
  hi = c - (c - a);
  lo = a - hi;
}

DD two_prod(double a, double b) {
  double p = a * b;
  double ah, al, bh, bl;
  split(a, ah, al);
  split(b, bh, bl);
  return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

DD add(DD a, DD b) {
  DD s = two_sum(a.hi, b.hi);
  DD e = two_sum(a.lo, b.lo);
  s.lo += e.hi;
  s = fast_two_sum(s.hi, s.lo);
  s.lo += e.lo;
  return fast_two_sum(s.hi, s.lo);
}

DD mul(DD a, DD b) {
  DD p = two_prod(a.hi, b.hi);
  p.lo += a.hi * b.lo + a.lo * b.hi;
  return fast_two_sum(p.hi, p.lo);
}

DD mul(DD a, double b) {
  DD p = two_prod(a.hi, b);
  p.lo += a.lo * b;
  return fast_two_sum(p.hi, p.lo);
}

DD neg(DD a) { return {-a.hi, -a.lo}; }

// The series' signs alternate: 1/n! is taken negative where n/2 is odd (n = 2, 3, 6, 7, ...).
bool negative_term(int n) { return (n / 2) % 2 == 1; }

DD coefficient(int n) {
  const t::Pair& c = t::inverse_factorial[n];
  return negative_term(n) ? DD{-c.hi, -c.lo} : DD{c.hi, c.lo};
}

double coefficient_d(int n) {
  return negative_term(n) ? -t::inverse_factorial[n].hi : t::inverse_factorial[n].hi;
}

double bits_to_double(std::uint64_t b) {
  double d;
  std::memcpy(&d, &b, sizeof d);
  return d;
}

std::uint64_t double_to_bits(double d) {
  std::uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

double power_of_two(int n) {  // 2^n for a normal result
  return bits_to_double(static_cast<std::uint64_t>(n + 1023) << 52);
}

// q(z) = ±1/first! ±z/(first+2)! ... ±z^k/last!, by Horner: the four lowest terms in pairs and
// the rest in doubles.
DD series(DD z, int first, int last) {
  double w = z.hi;
  double tail = coefficient_d(last);
  for (int n = last - 2; n >= first + 8; n -= 2) tail = coefficient_d(n) + w * tail;
  DD q = add(coefficient(first + 6), mul(z, tail));
  for (int n = first + 4; n >= first; n -= 2) q = add(coefficient(n), mul(z, q));
  return q;
}

// sin r for |r| <= pi/4 + a little, r above 2^-70 or zero: r + r^3 (-1/3! + r^2/5! - ...), to r^21.
DD sin_series(DD r) {
  DD z = mul(r, r);
  return add(r, mul(mul(r, z), series(z, 3, 21)));
}

// cos r for |r| <= pi/4 + a little: 1 + r^2 (-1/2! + r^2/4! - ...), to r^22.
DD cos_series(DD r) {
  DD z = mul(r, r);
  return add(DD{1, 0}, mul(z, series(z, 2, 22)));
}

struct Reduced {
  unsigned quadrant;  // k mod 4
  DD r;               // x - k*pi/2
};

// For 2^-26 <= x < 2^20 (so k < 2^20 and k*half_pi_1..3 are exact). The differences with the
// three exact products are exact pairs; what is left of pi/2 (below 2^-100) is taken in doubles,
// which cost at most 2^-53 of a term already below 2^-80 of r.
Reduced reduce_small(double x) {
  constexpr double shifter = 0x1.8p52;  // adding it rounds to an integer
  double k = (x * t::two_over_pi_d + shifter) - shifter;
  if (k == 0) return {0, {x, 0}};
  DD r = two_sum(x - k * t::half_pi_1, -k * t::half_pi_2);  // the first difference is exact
  DD s = two_sum(r.hi, -k * t::half_pi_3);
  double rest = r.lo + s.lo - k * (t::half_pi_4 + t::half_pi_5);
  return {static_cast<unsigned>(static_cast<std::int64_t>(k) & 3), fast_two_sum(s.hi, rest)};
}

// For x >= 2^20: x = m * 2^e; x * 2/pi mod 8 comes from m times 256 bits of 2/pi starting
// just above the bit that makes the product a multiple of 8.
Reduced reduce_large(double x) {
  const std::uint64_t bits = double_to_bits(x);
  const int e = static_cast<int>((bits >> 52) & 0x7ff) - 1075;  // >= -32
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);

  // Bit i of 2/pi (weight 2^-i) gives m * 2^(e - i): a multiple of 8 for i <= e - 3. The window
  // is bits e - 2 .. e + 253; bit i sits at position i + 63 of the table (its first word is 0).
  const int first = e - 2 + 63;
  const int word = first / 64, offset = first % 64;
  std::uint64_t w[4];  // the window, most significant word first
  for (int k = 0; k < 4; ++k) {
    std::uint64_t a = t::two_over_pi[word + k], b = t::two_over_pi[word + k + 1];
    w[k] = offset == 0 ? a : (a << offset) | (b >> (64 - offset));
  }
  // p = m * window, five words, least significant first; x * 2/pi = p / 2^253 (mod 4), less
  // the bits beyond the window: below m * 2^-253 < 2^-200.
  std::uint64_t p[5];
  u128 carry = 0;
  for (int k = 0; k < 4; ++k) {
    u128 prod = static_cast<u128>(m) * w[3 - k] + carry;
    p[k] = static_cast<std::uint64_t>(prod);
    carry = prod >> 64;
  }
  p[4] = static_cast<std::uint64_t>(carry);

  unsigned quadrant = static_cast<unsigned>(p[3] >> 61) & 3;
  // The fraction, 192 bits from 2^-1 down (bit 252 of p).
  std::uint64_t f[3] = {(p[3] << 3) | (p[2] >> 61), (p[2] << 3) | (p[1] >> 61),
                        (p[1] << 3) | (p[0] >> 61)};
  bool negative = (f[0] >> 63) != 0;
  if (negative) {  // fraction - 1: k one more, and the remainder's magnitude is 1 - fraction
    ++quadrant;
    std::uint64_t borrow = 0;
    for (int k = 2; k >= 0; --k) {
      std::uint64_t v = 0 - f[k] - borrow;
      borrow = (f[k] != 0 || borrow != 0) ? 1 : 0;
      f[k] = v;
    }
  }
  // Leading zeros away; 2/pi's bits keep the fraction above 2^-70 for every double.
  int scale = -64;
  while (f[0] == 0) {
    f[0] = f[1];
    f[1] = f[2];
    f[2] = 0;
    scale -= 64;
  }
  int lz = __builtin_clzll(f[0]);
  if (lz != 0) {
    f[0] = (f[0] << lz) | (f[1] >> (64 - lz));
    f[1] = (f[1] << lz) | (f[2] >> (64 - lz));
  }
  scale -= lz;
  // The top 106 bits as two exact doubles: fraction = (a * 2^53 + b) * 2^(scale - 42).
  double a = static_cast<double>(f[0] >> 11);
  double b = static_cast<double>(((f[0] & 0x7ff) << 42) | (f[1] >> 22));
  DD frac = fast_two_sum(a * power_of_two(scale + 11), b * power_of_two(scale - 42));
  DD r = mul(frac, DD{t::half_pi_hi, t::half_pi_mid});
  if (negative) r = neg(r);
  return {quadrant & 3, r};
}

// a + b*sin(d) + a*(cos(d) - 1) for the pairs a and b and |d| <= 1/256 + a little: sin(t + d)
// with a = sin t, b = cos t, and cos(t + d) with a = cos t, b = -sin t. Within 2^-67 of the
// result: the two small series in doubles are below 2^-17 and 2^-26 of it.
DD table_form(const t::Pair& a, const t::Pair& b, double dh, double dl) {
  double z = dh * dh + 2 * dh * dl;                                     // d^2
  double c = z * (-0.5 + z * (0x1.5555555555555p-5 - z * 0x1.6c16c16c16c17p-10));  // cos d - 1
  double s = dh * z * (-0x1.5555555555555p-3 + z * (0x1.1111111111111p-7 - z * 0x1.a01a01a01a01ap-13));  // sin d - d
  DD p = two_prod(b.hi, dh);
  double small = b.hi * dl + b.lo * dh + a.hi * c + b.hi * s;
  DD sum = two_sum(a.hi, p.hi);
  return fast_two_sum(sum.hi, sum.lo + (a.lo + p.lo + small));
}

// sin r (cosine false) or cos r from the table, for |r| <= pi/4 + a little.
DD from_table(DD r, bool cosine) {
  bool negative = r.hi < 0;
  if (negative) r = neg(r);
  int k = static_cast<int>(r.hi * t::table_steps + 0.5);
  double dh = r.hi - static_cast<double>(k) / t::table_steps;  // exact
  const t::SinCos& e = t::sin_cos[k];
  if (cosine) return table_form(e.cos, t::Pair{-e.sin.hi, -e.sin.lo}, dh, r.lo);
  DD v = table_form(e.sin, e.cos, dh, r.lo);
  return negative ? neg(v) : v;
}

// The double that hi + lo rounds to if every value within error_bound * |hi| rounds to it.
bool rounded(DD v, double error_bound, double& out) {
  double e = error_bound * (v.hi < 0 ? -v.hi : v.hi);
  double a = v.hi + (v.lo - e);
  double b = v.hi + (v.lo + e);
  if (a != b) return false;
  out = a;
  return true;
}

double slow(double x, bool cosine) {
  slow_calls.fetch_add(1, std::memory_order_relaxed);
  quad q = x;
  return static_cast<double>(cosine ? cosq(q) : sinq(q));
}

constexpr std::uint64_t abs_mask = ~(std::uint64_t{1} << 63);

// Both functions, for finite |x| >= 2^-27.
double evaluate(double x, bool cosine) {
  const bool negative = x < 0;
  const double ax = negative ? -x : x;
  Reduced red = ax < 0x1p20 ? reduce_small(ax) : reduce_large(ax);
  // sin: quadrant 0 sin r, 1 cos r, 2 -sin r, 3 -cos r; cos is sin a quadrant on.
  unsigned quadrant = (red.quadrant + (cosine ? 1 : 0)) & 3;
  bool flip = (quadrant & 2) != 0;
  if (negative && !cosine) flip = !flip;
  double out;
  DD v = from_table(red.r, (quadrant & 1) != 0);
  if (rounded(flip ? neg(v) : v, 0x1p-64, out)) return out;  // bound 2^-67, with room
  v = (quadrant & 1) ? cos_series(red.r) : sin_series(red.r);
  if (rounded(flip ? neg(v) : v, 0x1p-72, out)) return out;  // bound 2^-76, with room
  return slow(x, cosine);
}

// NaN and infinity, as the C library treats them.
double not_finite(double x) {
  if (x != x) return x + x;  // quiet; a signalling NaN raises invalid
  errno = EDOM;
  return x - x;  // invalid, and the default NaN
}

}  // namespace

double exact_sin(double x) {
  const std::uint64_t a = double_to_bits(x) & abs_mask;
  // |x| < 2^-26: sin x rounds to x, x^3/6 being below half the spacing of the doubles under x.
  if (a < 0x3e50000000000000) {
    if (a < 0x0010000000000000 && a != 0) {
      volatile double force = x * x;  // a denormal x raises underflow, as the C library does
      (void)force;
    }
    return x;
  }
  if (a >= 0x7ff0000000000000) return not_finite(x);
  return evaluate(x, false);
}

double exact_cos(double x) {
  const std::uint64_t a = double_to_bits(x) & abs_mask;
  if (a < 0x3e40000000000000) return 1.0;  // 1 - x^2/2 rounds to 1
  if (a >= 0x7ff0000000000000) return not_finite(x);
  return evaluate(x, true);
}

namespace detail {

double exact_sin_slow(double x) { return slow(x, false); }
double exact_cos_slow(double x) { return slow(x, true); }
unsigned long long exact_math_slow_calls() { return slow_calls.load(std::memory_order_relaxed); }

}  // namespace detail
}  // namespace console
