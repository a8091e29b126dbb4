// The x87's arithmetic on the 80-bit format, in integers: each result is the exact one rounded
// once to a 64-bit significand (or to a denormal's fewer bits), as the unit rounds it.
#include "extended.h"

#include <bit>
#include <cmath>
#include <utility>

namespace x87 {
namespace {

// 64-bit products and quotients of 128 bits in hardware; X87_PORTABLE takes the 32-bit digits
// that WebAssembly takes, to check them natively.
#if defined(__SIZEOF_INT128__) && !defined(__wasm__) && !defined(X87_PORTABLE)
#define X87_WIDE_PRODUCTS 1
__extension__ typedef unsigned __int128 u128;
#endif

constexpr int bias = 16383;
constexpr int max_exponent = 0x7fff;
constexpr std::uint64_t top = std::uint64_t{1} << 63;
constexpr std::uint64_t quiet_bit = std::uint64_t{1} << 62;
constexpr unsigned control_fixed = 0x0340;  // reserved bit 6, precision control extended

struct State {
  unsigned status = 0;
  unsigned masks = all_exceptions;
  TrapHandler handler = nullptr;
};
thread_local State state;

// Sets flags; an unmasked one among them goes to the handler at once.
X87_INLINE void raise(unsigned flags) {
  state.status |= flags;
  if ((flags & ~state.masks & all_exceptions) != 0 && state.handler != nullptr)
    state.handler(state.status | error_summary | busy, control_fixed | state.masks);
}

constexpr Extended indefinite = Extended::from_bits(0xffff, 0xc000000000000000);
X87_INLINE constexpr Extended infinity(bool negative) {
  return Extended::from_bits(static_cast<std::uint16_t>(negative ? 0xffff : 0x7fff), top);
}
X87_INLINE constexpr Extended zero(bool negative) {
  return Extended::from_bits(static_cast<std::uint16_t>(negative ? 0x8000 : 0), 0);
}

enum class Kind { zero, finite, infinity, quiet_nan, signalling_nan, unsupported };

// An operand as the unit sees it: a finite nonzero one with its significand normalized
// (top bit set) and its exponent unbounded below, value = sig * 2^(exp - bias - 63).
struct Operand {
  Kind kind;
  bool negative;
  bool denormal;  // a denormal or pseudo-denormal encoding
  int exp;
  std::uint64_t sig;
};

inline Operand decode(Extended x) {
  Operand o{Kind::finite, (x.sign_exponent() & 0x8000) != 0, false, x.sign_exponent() & 0x7fff,
            x.significand()};
  if (o.exp == max_exponent) {
    if ((o.sig & top) == 0) o.kind = Kind::unsupported;
    else if ((o.sig << 1) == 0) o.kind = Kind::infinity;
    else o.kind = (o.sig & quiet_bit) != 0 ? Kind::quiet_nan : Kind::signalling_nan;
  } else if (o.exp == 0) {
    if (o.sig == 0) {
      o.kind = Kind::zero;
    } else {
      o.denormal = true;
      int shift = std::countl_zero(o.sig);
      o.sig <<= shift;
      o.exp = 1 - shift;
    }
  } else if ((o.sig & top) == 0) {
    o.kind = Kind::unsupported;  // unnormal
  }
  return o;
}

// A normal operand is decoded as it is encoded, and screen has nothing to do for two of them:
// the arithmetic takes them straight.
X87_INLINE bool is_negative(Extended x) { return (x.sign_exponent() & 0x8000) != 0; }
X87_INLINE int exponent(Extended x) { return x.sign_exponent() & 0x7fff; }
// decode's answer for one, without the call.
X87_INLINE Operand decode_normal(Extended x) {
  return {Kind::finite, is_negative(x), false, exponent(x), x.significand()};
}

inline bool is_nan(Kind k) { return k == Kind::quiet_nan || k == Kind::signalling_nan; }

// A 128-bit significand as two halves: WebAssembly has no 128-bit integers, and its library
// calls for shifts and products of unsigned __int128 would cost more than the arithmetic.
struct Wide {
  std::uint64_t hi, lo;
};

// Shifts right by n > 0, any bit shifted out kept in bit 0.
X87_INLINE Wide shift_right_jam(Wide v, int n) {
  if (n >= 128) return {0, (v.hi | v.lo) != 0 ? 1u : 0u};
  if (n >= 64) {
    bool lost = v.lo != 0 || (n > 64 && (v.hi << (128 - n)) != 0);
    return {0, (n == 64 ? v.hi : v.hi >> (n - 64)) | (lost ? 1u : 0u)};
  }
  bool lost = (v.lo << (64 - n)) != 0;
  return {v.hi >> n, (v.lo >> n) | (v.hi << (64 - n)) | (lost ? 1u : 0u)};
}

// Shifts left so that bit 127 is set (v not zero); the shift in shift.
X87_INLINE Wide normalize(Wide v, int& shift) {
  if (v.hi == 0) {
    shift = 64;
    v = {v.lo, 0};
  } else {
    shift = 0;
  }
  int n = __builtin_clzll(v.hi);  // std::countl_zero, a call at -Oz
  shift += n;
  if (n == 0) return v;
  return {(v.hi << n) | (v.lo >> (64 - n)), v.lo << n};
}

// The full product of two 64-bit integers.
X87_INLINE Wide multiply(std::uint64_t a, std::uint64_t b) {
#if defined(X87_WIDE_PRODUCTS)
  u128 p = static_cast<u128>(a) * b;
  return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
#else
  std::uint64_t al = a & 0xffffffff, ah = a >> 32, bl = b & 0xffffffff, bh = b >> 32;
  std::uint64_t ll = al * bl, lh = al * bh, hl = ah * bl, hh = ah * bh;
  std::uint64_t middle = (ll >> 32) + (lh & 0xffffffff) + (hl & 0xffffffff);
  return {hh + (lh >> 32) + (hl >> 32) + (middle >> 32), (middle << 32) | (ll & 0xffffffff)};
#endif
}

// (hi * 2^64 + lo) / d for hi < d and d with its top bit set: the quotient, and the remainder in
// rest. Two steps of long division in 32-bit digits.
X87_INLINE std::uint64_t divide(std::uint64_t hi, std::uint64_t lo, std::uint64_t d, std::uint64_t& rest) {
#if defined(X87_WIDE_PRODUCTS)
  u128 n = static_cast<u128>(hi) << 64 | lo;
  rest = static_cast<std::uint64_t>(n % d);
  return static_cast<std::uint64_t>(n / d);
#else
  const std::uint64_t dh = d >> 32, dl = d & 0xffffffff;
  const std::uint64_t digit1 = lo >> 32, digit0 = lo & 0xffffffff;
  // Each digit estimated from the divisor's high half, at most two too large.
  std::uint64_t q1 = hi / dh, r = hi % dh;
  while ((q1 >> 32) != 0 || q1 * dl > ((r << 32) | digit1)) {
    --q1;
    r += dh;
    if ((r >> 32) != 0) break;
  }
  std::uint64_t u = ((hi << 32) | digit1) - q1 * d;
  std::uint64_t q0 = u / dh;
  r = u % dh;
  while ((q0 >> 32) != 0 || q0 * dl > ((r << 32) | digit0)) {
    --q0;
    r += dh;
    if ((r >> 32) != 0) break;
  }
  rest = ((u << 32) | digit0) - q0 * d;
  return (q1 << 32) | q0;
#endif
}

// Rounds value = sig * 2^(exp - bias - 127), sig with bit 127 set, to the format, with the flags
// of the rounding: overflow to infinity, denormal results and underflow, precision.
Extended round_pack(bool negative, int exp, Wide sig) {
  const std::uint16_t sign = negative ? 0x8000 : 0;
  if (exp <= 0) {
    // Tiny: the significand loses the bits below the smallest exponent, then is rounded once.
    // Tiny is decided after rounding: a result that rounds, with the exponent unbounded, to
    // the smallest normal is not.
    bool tiny = exp < 0 || ~sig.hi != 0 || sig.lo < top;
    Wide s = shift_right_jam(sig, 1 - exp);
    std::uint64_t hi = s.hi, lo = s.lo;
    bool up = lo > top || (lo == top && (hi & 1) != 0);
    hi += up ? 1 : 0;
    bool inexact = lo != 0;
    std::uint16_t e = (hi & top) != 0 ? 1 : 0;  // rounded up to the smallest normal
    if (tiny && (state.masks & underflow) == 0) {
      // Unmasked, the unit flags underflow even for an exact result, and precision as the
      // significand rounds with the exponent unbounded.
      raise(underflow | (sig.lo != 0 ? precision : 0));
    } else if (inexact) {
      raise(tiny ? underflow | precision : precision);
    }
    return Extended::from_bits(sign | e, hi);
  }
  std::uint64_t hi = sig.hi, lo = sig.lo;
  bool up = lo > top || (lo == top && (hi & 1) != 0);
  if (up && ++hi == 0) {
    hi = top;
    ++exp;
  }
  if (exp >= max_exponent) {
    // Unmasked, precision only when the significand itself was rounded.
    bool unmasked = (state.masks & overflow) == 0;
    raise(unmasked && lo == 0 ? overflow : overflow | precision);
    return infinity(negative);
  }
  if (lo != 0) raise(precision);
  return Extended::from_bits(static_cast<std::uint16_t>(sign | exp), hi);
}

inline Extended pack(const Operand& o) {
  // A finite operand re-encoded (a denormal stays one, a pseudo-denormal becomes normal).
  return round_pack(o.negative, o.exp, {o.sig, 0});
}

inline Extended quieted(Extended x) { return Extended::from_bits(x.sign_exponent(), x.significand() | quiet_bit); }

// The result of an operation with a NaN operand: invalid for a signalling one; of two NaNs the
// quiet one of a quiet and a signalling one, else the one with the larger significand.
Extended nan_result(Extended a, const Operand& oa, Extended b, const Operand& ob) {
  if (oa.kind == Kind::signalling_nan || ob.kind == Kind::signalling_nan) raise(invalid);
  if (!is_nan(ob.kind)) return quieted(a);
  if (!is_nan(oa.kind)) return quieted(b);
  if (oa.kind != ob.kind) return oa.kind == Kind::quiet_nan ? a : b;  // the quiet one
  std::uint64_t sa = a.significand() | quiet_bit, sb = b.significand() | quiet_bit;
  if (sa != sb) return quieted(sa > sb ? a : b);
  return quieted((a.sign_exponent() & 0x8000) == 0 ? a : b);
}

// Invalid: the masked response is the real indefinite.
inline Extended invalid_result() {
  raise(invalid);
  return indefinite;
}

// The checks before any arithmetic on two operands: unsupported encodings and NaNs answered,
// the denormal flag raised (unless the caller raises it). True when r holds the answer.
inline bool screen(Extended a, const Operand& oa, Extended b, const Operand& ob, Extended& r,
                   bool flag_denormal = true) {
  if (oa.kind == Kind::unsupported || ob.kind == Kind::unsupported) {
    r = invalid_result();
    return true;
  }
  if (is_nan(oa.kind) || is_nan(ob.kind)) {
    r = nan_result(a, oa, b, ob);
    return true;
  }
  if (flag_denormal && (oa.denormal || ob.denormal)) raise(denormal);
  return false;
}

// The arithmetic of finite nonzero operands, each given as its sign, its exponent and its
// normalized significand (value = sig * 2^(exp - bias - 63)), as decode gives them.
Extended sum(bool na, int ea, std::uint64_t sa, bool nb, int eb, std::uint64_t sb) {
  if (ea < eb || (ea == eb && sa < sb)) return sum(nb, eb, sb, na, ea, sa);
  // |a| >= |b|; bit 127 left free for the carry.
  Wide x{sa >> 1, sa << 63}, y{sb >> 1, sb << 63};
  int distance = ea - eb;
  if (distance > 0) y = shift_right_jam(y, distance);
  Wide s;
  if (na == nb) {
    s.lo = x.lo + y.lo;
    s.hi = x.hi + y.hi + (s.lo < x.lo ? 1 : 0);
  } else {
    s.lo = x.lo - y.lo;
    s.hi = x.hi - y.hi - (x.lo < y.lo ? 1 : 0);
    if ((s.hi | s.lo) == 0) return zero(false);
  }
  int shift;
  s = normalize(s, shift);
  return round_pack(na, ea + 1 - shift, s);
}

Extended add(Extended a, Extended b, bool subtract) {
  if (a.normal() && b.normal())
    return sum(is_negative(a), exponent(a), a.significand(), is_negative(b) != subtract, exponent(b),
               b.significand());
  Operand oa = decode(a), ob = decode(b);
  Extended r;
  if (screen(a, oa, b, ob, r)) return r;
  if (subtract) ob.negative = !ob.negative;
  if (oa.kind == Kind::infinity || ob.kind == Kind::infinity) {
    if (oa.kind == Kind::infinity && ob.kind == Kind::infinity && oa.negative != ob.negative)
      return invalid_result();
    return infinity(oa.kind == Kind::infinity ? oa.negative : ob.negative);
  }
  if (oa.kind == Kind::zero && ob.kind == Kind::zero) return zero(oa.negative && ob.negative);
  if (ob.kind == Kind::zero) return pack(oa);
  if (oa.kind == Kind::zero) return pack(ob);
  return sum(oa.negative, oa.exp, oa.sig, ob.negative, ob.exp, ob.sig);
}

// The product and the quotient with the result's sign.
Extended product(bool negative, int ea, std::uint64_t sa, int eb, std::uint64_t sb) {
  Wide p = multiply(sa, sb);  // bit 127 or 126 is the top
  int shift = (p.hi & top) != 0 ? 0 : 1;
  if (shift != 0) p = {(p.hi << 1) | (p.lo >> 63), p.lo << 1};
  return round_pack(negative, ea + eb - bias + 1 - shift, p);
}

Extended quotient(bool negative, int ea, std::uint64_t sa, int eb, std::uint64_t sb) {
  // A 64-bit quotient, then 64 more bits of it, the remainder's trace kept in bit 0.
  int s = sa < sb ? 64 : 63;
  std::uint64_t r1, r2;
  std::uint64_t q1 = s == 64 ? divide(sa, 0, sb, r1) : divide(sa >> 1, sa << 63, sb, r1);
  std::uint64_t q2 = divide(r1, 0, sb, r2);
  return round_pack(negative, ea - eb + bias + 63 - s, {q1, q2 | (r2 != 0 ? 1u : 0u)});
}

}  // namespace

unsigned status() { return state.status; }
void clear_status() { state.status = 0; }
unsigned control() { return control_fixed | state.masks; }
void set_masks(unsigned masked) { state.masks = masked & all_exceptions; }
void set_trap_handler(TrapHandler handler) { state.handler = handler; }

// The encodings the constructors leave here: a denormal (normalized, with the denormal flag),
// an infinity or a NaN (a signalling one quieted, with invalid).
Extended Extended::load(float f) {
  std::uint32_t b = __builtin_bit_cast(std::uint32_t, f);
  std::uint16_t sign = static_cast<std::uint16_t>((b >> 31) << 15);
  std::uint64_t frac = b & 0x7fffff;
  if (((b >> 23) & 0xff) == 0) {
    raise(denormal);
    int shift = std::countl_zero(frac);  // value frac * 2^-149
    return from_bits(static_cast<std::uint16_t>(sign | (bias - 149 + 63 - shift)), frac << shift);
  }
  if (frac != 0 && (frac & 0x400000) == 0) {
    raise(invalid);
    frac |= 0x400000;
  }
  return from_bits(sign | 0x7fff, top | frac << 40);
}

Extended Extended::load(double d) {
  std::uint64_t b = __builtin_bit_cast(std::uint64_t, d);
  std::uint16_t sign = static_cast<std::uint16_t>((b >> 63) << 15);
  std::uint64_t frac = b & 0xfffffffffffff;
  constexpr std::uint64_t quiet = std::uint64_t{1} << 51;
  if (((b >> 52) & 0x7ff) == 0) {
    raise(denormal);
    int shift = std::countl_zero(frac);  // value frac * 2^-1074
    return from_bits(static_cast<std::uint16_t>(sign | (bias - 1074 + 63 - shift)), frac << shift);
  }
  if (frac != 0 && (frac & quiet) == 0) {
    raise(invalid);
    frac |= quiet;
  }
  return from_bits(sign | 0x7fff, top | frac << 11);
}

namespace {

// Rounds a normalized significand to p bits for a format of that precision whose normal
// exponents are [1, 2 * format_bias]: fst m32 and fst m64. The result's bits.
template <int p, int format_bias, typename Bits>
Bits store(Extended x) {
  constexpr int width = sizeof(Bits) * 8;
  constexpr int exponent_bits = width - p;
  constexpr Bits sign_bit = Bits{1} << (width - 1);
  constexpr Bits exponent_all = ((Bits{1} << exponent_bits) - 1) << (p - 1);
  constexpr Bits quiet = Bits{1} << (p - 2);
  Operand o = x.normal() ? decode_normal(x) : decode(x);
  Bits sign = o.negative ? sign_bit : 0;
  switch (o.kind) {
    case Kind::unsupported:
      raise(invalid);
      return sign_bit | exponent_all | quiet;
    case Kind::signalling_nan:
    case Kind::quiet_nan:
      if (o.kind == Kind::signalling_nan) raise(invalid);
      return sign | exponent_all | quiet | static_cast<Bits>((o.sig << 1) >> (64 - (p - 1)));
    case Kind::infinity: return sign | exponent_all;
    case Kind::zero: return sign;
    case Kind::finite: break;
  }
  int e = o.exp - bias + format_bias;  // the target's biased exponent; no denormal flag here
  int shift = 64 - p + (e < 1 ? 1 - e : 0);
  std::uint64_t q, rest;
  bool up;
  if (shift >= 64) {
    q = 0;
    rest = o.sig;  // not zero
    up = shift == 64 && o.sig > top;
  } else {
    q = o.sig >> shift;
    rest = o.sig & ((std::uint64_t{1} << shift) - 1);
    std::uint64_t half = std::uint64_t{1} << (shift - 1);
    up = rest > half || (rest == half && (q & 1) != 0);
  }
  q += up ? 1 : 0;
  bool inexact = rest != 0;
  if (e < 1) {
    // A denormal, or the smallest normal when rounding carried into the integer bit: in both
    // the integer bit is the exponent field's lowest bit. Tiny unless it rounds to the
    // smallest normal with the exponent unbounded too.
    bool tiny = e < 0 || (o.sig >> (64 - p)) != (std::uint64_t{1} << p) - 1 ||
                (o.sig & ((std::uint64_t{1} << (64 - p)) - 1)) < (std::uint64_t{1} << (63 - p));
    // Unmasked, the store is not made: underflow alone, even for an exact result.
    if (tiny && (state.masks & underflow) == 0) raise(underflow);
    else if (inexact) raise(tiny ? underflow | precision : precision);
    return sign | static_cast<Bits>(q);
  }
  if (q >> p != 0) {
    q >>= 1;
    ++e;
  }
  if (e >= 2 * format_bias + 1) {
    // Unmasked, the store is not made: overflow alone.
    raise((state.masks & overflow) == 0 ? overflow : overflow | precision);
    return sign | exponent_all;
  }
  if (inexact) raise(precision);
  return sign | static_cast<Bits>(static_cast<Bits>(e) << (p - 1)) |
         static_cast<Bits>(q & ((std::uint64_t{1} << (p - 1)) - 1));
}

}  // namespace

Extended::operator float() const {
  return __builtin_bit_cast(float, store<24, 127, std::uint32_t>(*this));
}
Extended::operator double() const {
  return __builtin_bit_cast(double, store<53, 1023, std::uint64_t>(*this));
}

std::int64_t Extended::to_int(int bits) const {
  const std::int64_t indefinite_integer = static_cast<std::int64_t>(~std::uint64_t{0} << (bits - 1));
  Operand o = normal() ? decode_normal(*this) : decode(*this);
  if (o.kind == Kind::zero) return 0;
  if (o.kind != Kind::finite) {
    raise(invalid);
    return indefinite_integer;
  }
  int e = o.exp - bias;  // value = sig * 2^(e - 63); a denormal raises no denormal flag here
  if (e < 0) {
    raise(precision);
    return 0;
  }
  std::uint64_t magnitude = e >= 64 ? 0 : o.sig >> (63 - e);
  bool inexact = e < 63 && (o.sig << (e + 1)) != 0;
  std::uint64_t limit = std::uint64_t{1} << (bits - 1);  // the negative side's
  if (e >= 64 || magnitude > limit || (!o.negative && magnitude == limit)) {
    raise(invalid);
    return indefinite_integer;
  }
  if (inexact) raise(precision);
  return o.negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

// As GCC compiles it: below 2^63 (compared with fcomi) the signed conversion, else that of
// x - 2^63 with the top bit flipped.
std::uint64_t Extended::to_uint64() const {
  const Extended two63 = from_bits(bias + 63, top);
  if (*this >= two63) return static_cast<std::uint64_t>((*this - two63).to_int(64)) ^ top;
  return static_cast<std::uint64_t>(to_int(64));
}

Extended operator+(Extended a, Extended b) { return add(a, b, false); }
Extended operator-(Extended a, Extended b) { return add(a, b, true); }

Extended operator*(Extended a, Extended b) {
  if (a.normal() && b.normal())
    return product(is_negative(a) != is_negative(b), exponent(a), a.significand(), exponent(b),
                   b.significand());
  Operand oa = decode(a), ob = decode(b);
  Extended r;
  if (screen(a, oa, b, ob, r)) return r;
  bool negative = oa.negative != ob.negative;
  if (oa.kind == Kind::infinity || ob.kind == Kind::infinity) {
    if (oa.kind == Kind::zero || ob.kind == Kind::zero) return invalid_result();
    return infinity(negative);
  }
  if (oa.kind == Kind::zero || ob.kind == Kind::zero) return zero(negative);
  return product(negative, oa.exp, oa.sig, ob.exp, ob.sig);
}

Extended operator/(Extended a, Extended b) {
  if (a.normal() && b.normal())
    return quotient(is_negative(a) != is_negative(b), exponent(a), a.significand(), exponent(b),
                    b.significand());
  Operand oa = decode(a), ob = decode(b);
  Extended r;
  if (screen(a, oa, b, ob, r, false)) return r;
  bool negative = oa.negative != ob.negative;
  // A zero divisor of a finite dividend is answered before a denormal dividend is flagged;
  // an infinite one divided by zero stays infinite without a flag.
  if (ob.kind == Kind::zero && oa.kind != Kind::infinity) {
    if (oa.kind == Kind::zero) return invalid_result();
    raise(zero_divide);
    return infinity(negative);
  }
  if (oa.denormal || ob.denormal) raise(denormal);
  if (oa.kind == Kind::infinity) {
    if (ob.kind == Kind::infinity) return invalid_result();
    return infinity(negative);
  }
  if (ob.kind == Kind::infinity) return zero(negative);
  if (oa.kind == Kind::zero) return zero(negative);
  return quotient(negative, oa.exp, oa.sig, ob.exp, ob.sig);
}

Extended sqrt(Extended a) {
  Operand o = decode(a);
  if (o.kind == Kind::unsupported) return invalid_result();
  if (o.kind == Kind::signalling_nan) {
    raise(invalid);
    return quieted(a);
  }
  if (o.kind == Kind::quiet_nan || o.kind == Kind::zero) return a;
  if (o.negative) return invalid_result();
  if (o.denormal) raise(denormal);
  if (o.kind == Kind::infinity) return a;
  // value = sig * 2^(e - 63); the radicand sig * 2^k, k making the exponent left even, has
  // 127 or 128 bits and its root 64.
  int e = o.exp - bias;
  int k = (e & 1) != 0 ? 64 : 63;
  Wide radicand = k == 64 ? Wide{o.sig, 0} : Wide{o.sig >> 1, o.sig << 63};
  // The double's root is within 2^12 of the true one: from above it, one Newton step lands on
  // the root or one past it.
  constexpr std::uint64_t largest = ~std::uint64_t{0};
  double estimate = std::sqrt(std::ldexp(static_cast<double>(o.sig), k));
  std::uint64_t root = estimate >= 0x1p64 - 0x1p13 ? largest
                                                   : static_cast<std::uint64_t>(estimate) + 4096;
  // A quotient past 64 bits only for the largest significand, whose root is the largest.
  std::uint64_t remainder;
  std::uint64_t q = radicand.hi >= root ? largest : divide(radicand.hi, radicand.lo, root, remainder);
  root = (root >> 1) + (q >> 1) + (root & q & 1);
  auto above = [&](std::uint64_t r) {  // r * r > radicand
    Wide square = multiply(r, r);
    return square.hi > radicand.hi || (square.hi == radicand.hi && square.lo > radicand.lo);
  };
  while (above(root)) --root;
  Wide square = multiply(root, root);
  Wide rest{radicand.hi - square.hi - (radicand.lo < square.lo ? 1 : 0), radicand.lo - square.lo};
  // Never exactly halfway: the next bit is 1 when rest > root, and then bits below it too.
  bool next_bit = rest.hi != 0 || rest.lo > root;
  std::uint64_t below = (next_bit ? top | 1 : 0) | ((rest.hi | rest.lo) != 0 ? 1 : 0);
  return round_pack(false, (e - 63 - k) / 2 + bias + 63, {root, below});
}

// -1, 0, 1, or 2 when unordered; the flags of the comparison: invalid for a signalling NaN or
// an unsupported encoding, for any NaN when signalling, denormal for a denormal operand.
int Extended::compare(Extended a, Extended b, bool signalling) {
  Operand oa = decode(a), ob = decode(b);
  if (oa.kind == Kind::unsupported || ob.kind == Kind::unsupported ||
      oa.kind == Kind::signalling_nan || ob.kind == Kind::signalling_nan) {
    raise(invalid);
    return 2;
  }
  if (is_nan(oa.kind) || is_nan(ob.kind)) {
    if (signalling) raise(invalid);
    return 2;
  }
  if (oa.denormal || ob.denormal) raise(denormal);
  if (oa.kind == Kind::zero && ob.kind == Kind::zero) return 0;
  if (oa.kind == Kind::zero) return ob.negative ? 1 : -1;
  if (ob.kind == Kind::zero) return oa.negative ? -1 : 1;
  if (oa.negative != ob.negative) return oa.negative ? -1 : 1;
  int magnitude = oa.exp != ob.exp ? (oa.exp < ob.exp ? -1 : 1)
                  : oa.sig != ob.sig ? (oa.sig < ob.sig ? -1 : 1)
                                     : 0;
  return oa.negative ? -magnitude : magnitude;
}

}  // namespace x87
