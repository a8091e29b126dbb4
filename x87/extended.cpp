// The x87's arithmetic on the 80-bit format, in integers: each result is the exact one rounded
// once to a 64-bit significand (or to a denormal's fewer bits), as the unit rounds it.
#include "extended.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace x87 {
namespace {

__extension__ typedef unsigned __int128 u128;

constexpr int bias = 16383;
constexpr int max_exponent = 0x7fff;
constexpr std::uint64_t top = std::uint64_t{1} << 63;
constexpr std::uint64_t quiet_bit = std::uint64_t{1} << 62;
constexpr unsigned control_fixed = 0x0340;  // reserved bit 6, precision control extended

// std::bit_cast, which Emscripten's C++ library does not have yet.
template <typename To, typename From>
To bit_cast(From from) {
  static_assert(sizeof(To) == sizeof(From));
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

struct State {
  unsigned status = 0;
  unsigned masks = all_exceptions;
  TrapHandler handler = nullptr;
};
thread_local State state;

// Sets flags; an unmasked one among them goes to the handler at once.
inline void raise(unsigned flags) {
  state.status |= flags;
  if ((flags & ~state.masks & all_exceptions) != 0 && state.handler != nullptr)
    state.handler(state.status | error_summary | busy, control_fixed | state.masks);
}

constexpr Extended indefinite = Extended::from_bits(0xffff, 0xc000000000000000);
constexpr Extended infinity(bool negative) {
  return Extended::from_bits(static_cast<std::uint16_t>(negative ? 0xffff : 0x7fff), top);
}
constexpr Extended zero(bool negative) {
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

inline bool is_nan(Kind k) { return k == Kind::quiet_nan || k == Kind::signalling_nan; }

// Shifts right, any bit shifted out kept in bit 0.
inline u128 shift_right_jam(u128 v, int n) {
  if (n <= 0) return v;
  if (n >= 128) return v != 0 ? 1 : 0;
  return (v >> n) | ((v << (128 - n)) != 0 ? 1 : 0);
}

// Rounds value = sig * 2^(exp - bias - 127), sig with bit 127 set, to the format, with the flags
// of the rounding: overflow to infinity, denormal results and underflow, precision.
Extended round_pack(bool negative, int exp, u128 sig) {
  const std::uint16_t sign = negative ? 0x8000 : 0;
  if (exp <= 0) {
    // Tiny: the significand loses the bits below the smallest exponent, then is rounded once.
    // Tiny is decided after rounding: a result that rounds, with the exponent unbounded, to
    // the smallest normal is not.
    bool tiny = exp < 0 || ~static_cast<std::uint64_t>(sig >> 64) != 0 ||
                static_cast<std::uint64_t>(sig) < top;
    u128 s = shift_right_jam(sig, 1 - exp);
    std::uint64_t hi = static_cast<std::uint64_t>(s >> 64), lo = static_cast<std::uint64_t>(s);
    bool up = lo > top || (lo == top && (hi & 1) != 0);
    hi += up ? 1 : 0;
    bool inexact = lo != 0;
    std::uint16_t e = (hi & top) != 0 ? 1 : 0;  // rounded up to the smallest normal
    if (tiny && (state.masks & underflow) == 0) {
      // Unmasked, the unit flags underflow even for an exact result, and precision as the
      // significand rounds with the exponent unbounded.
      raise(underflow | (static_cast<std::uint64_t>(sig) != 0 ? precision : 0));
    } else if (inexact) {
      raise(tiny ? underflow | precision : precision);
    }
    return Extended::from_bits(sign | e, hi);
  }
  std::uint64_t hi = static_cast<std::uint64_t>(sig >> 64), lo = static_cast<std::uint64_t>(sig);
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
  return round_pack(o.negative, o.exp, static_cast<u128>(o.sig) << 64);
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

Extended add(Extended a, Extended b, bool subtract) {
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
  if (oa.exp < ob.exp || (oa.exp == ob.exp && oa.sig < ob.sig)) std::swap(oa, ob);
  // |a| >= |b|; bit 127 left free for the carry.
  u128 x = static_cast<u128>(oa.sig) << 63;
  u128 y = shift_right_jam(static_cast<u128>(ob.sig) << 63, oa.exp - ob.exp);
  u128 s;
  if (oa.negative == ob.negative) {
    s = x + y;
  } else {
    s = x - y;
    if (s == 0) return zero(false);
  }
  int shift = static_cast<int>(s >> 64 != 0 ? std::countl_zero(static_cast<std::uint64_t>(s >> 64))
                                            : 64 + std::countl_zero(static_cast<std::uint64_t>(s)));
  return round_pack(oa.negative, oa.exp + 1 - shift, s << shift);
}

}  // namespace

unsigned status() { return state.status; }
void clear_status() { state.status = 0; }
unsigned control() { return control_fixed | state.masks; }
void set_masks(unsigned masked) { state.masks = masked & all_exceptions; }
void set_trap_handler(TrapHandler handler) { state.handler = handler; }

Extended::Extended(float f) {
  std::uint32_t b = bit_cast<std::uint32_t>(f);
  std::uint16_t sign = static_cast<std::uint16_t>((b >> 31) << 15);
  int e = static_cast<int>((b >> 23) & 0xff);
  std::uint64_t frac = b & 0x7fffff;
  if (e == 0xff) {
    if (frac != 0 && (frac & 0x400000) == 0) {
      raise(invalid);
      frac |= 0x400000;
    }
    *this = from_bits(sign | 0x7fff, top | frac << 40);
  } else if (e == 0) {
    if (frac == 0) {
      *this = from_bits(sign, 0);
    } else {
      raise(denormal);
      int shift = std::countl_zero(frac);  // value frac * 2^-149
      *this = from_bits(static_cast<std::uint16_t>(sign | (bias - 149 + 63 - shift)), frac << shift);
    }
  } else {
    *this = from_bits(static_cast<std::uint16_t>(sign | (e - 127 + bias)), top | frac << 40);
  }
}

Extended::Extended(double d) {
  std::uint64_t b = bit_cast<std::uint64_t>(d);
  std::uint16_t sign = static_cast<std::uint16_t>((b >> 63) << 15);
  int e = static_cast<int>((b >> 52) & 0x7ff);
  std::uint64_t frac = b & 0xfffffffffffff;
  constexpr std::uint64_t quiet = std::uint64_t{1} << 51;
  if (e == 0x7ff) {
    if (frac != 0 && (frac & quiet) == 0) {
      raise(invalid);
      frac |= quiet;
    }
    *this = from_bits(sign | 0x7fff, top | frac << 11);
  } else if (e == 0) {
    if (frac == 0) {
      *this = from_bits(sign, 0);
    } else {
      raise(denormal);
      int shift = std::countl_zero(frac);  // value frac * 2^-1074
      *this = from_bits(static_cast<std::uint16_t>(sign | (bias - 1074 + 63 - shift)), frac << shift);
    }
  } else {
    *this = from_bits(static_cast<std::uint16_t>(sign | (e - 1023 + bias)), top | frac << 11);
  }
}

Extended Extended::from_unsigned(std::uint64_t u) {
  if (u == 0) return Extended();
  int shift = std::countl_zero(u);
  return from_bits(static_cast<std::uint16_t>(bias + 63 - shift), u << shift);
}

Extended Extended::from_signed(std::int64_t i) {
  std::uint64_t magnitude = i < 0 ? 0 - static_cast<std::uint64_t>(i) : static_cast<std::uint64_t>(i);
  Extended e = from_unsigned(magnitude);
  return i < 0 ? -e : e;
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
  Operand o = decode(x);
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

Extended::operator float() const { return bit_cast<float>(store<24, 127, std::uint32_t>(*this)); }
Extended::operator double() const { return bit_cast<double>(store<53, 1023, std::uint64_t>(*this)); }

std::int64_t Extended::to_int(int bits) const {
  const std::int64_t indefinite_integer = static_cast<std::int64_t>(~std::uint64_t{0} << (bits - 1));
  Operand o = decode(*this);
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
  Operand oa = decode(a), ob = decode(b);
  Extended r;
  if (screen(a, oa, b, ob, r)) return r;
  bool negative = oa.negative != ob.negative;
  if (oa.kind == Kind::infinity || ob.kind == Kind::infinity) {
    if (oa.kind == Kind::zero || ob.kind == Kind::zero) return invalid_result();
    return infinity(negative);
  }
  if (oa.kind == Kind::zero || ob.kind == Kind::zero) return zero(negative);
  u128 p = static_cast<u128>(oa.sig) * ob.sig;  // bit 127 or 126 is the top
  int shift = static_cast<std::uint64_t>(p >> 64) & top ? 0 : 1;
  return round_pack(negative, oa.exp + ob.exp - bias + 1 - shift, p << shift);
}

Extended operator/(Extended a, Extended b) {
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
  // A 64-bit quotient, then 64 more bits of it, the remainder's trace kept in bit 0.
  int s = oa.sig < ob.sig ? 64 : 63;
  u128 n = static_cast<u128>(oa.sig) << s;
  std::uint64_t q1 = static_cast<std::uint64_t>(n / ob.sig);
  std::uint64_t r1 = static_cast<std::uint64_t>(n % ob.sig);
  u128 n2 = static_cast<u128>(r1) << 64;
  std::uint64_t q2 = static_cast<std::uint64_t>(n2 / ob.sig);
  bool rest = n2 % ob.sig != 0;
  u128 q = static_cast<u128>(q1) << 64 | q2 | (rest ? 1 : 0);
  return round_pack(negative, oa.exp - ob.exp + bias + 63 - s, q);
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
  // value = sig * 2^(e - 63); the radicand shifted so that the exponent left is even.
  int e = o.exp - bias;
  int k = (e & 1) != 0 ? 64 : 63;
  u128 radicand = static_cast<u128>(o.sig) << k;
  u128 root = static_cast<u128>(std::sqrt(static_cast<double>(radicand)));
  if (root >> 64 != 0) root = ~std::uint64_t{0};
  root = (root + radicand / static_cast<std::uint64_t>(root)) >> 1;
  if (root >> 64 != 0) root = ~std::uint64_t{0};
  while (root * root > radicand) --root;
  while (root < ~std::uint64_t{0} && (root + 1) * (root + 1) <= radicand) ++root;
  u128 rest = radicand - root * root;
  // Never exactly halfway: the next bit is 1 when rest > root, and then bits below it too.
  u128 sig = root << 64 | (rest > root ? u128{top} | 1 : 0) | (rest != 0 ? 1 : 0);
  return round_pack(false, (e - 63 - k) / 2 + bias + 63, sig);
}

namespace {

// -1, 0, 1, or 2 when unordered; the flags of the comparison: invalid for a signalling NaN or
// an unsupported encoding, for any NaN when signalling, denormal for a denormal operand.
int compare(Extended a, Extended b, bool signalling) {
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

}  // namespace

bool operator==(Extended a, Extended b) { return compare(a, b, false) == 0; }
bool operator<(Extended a, Extended b) { return compare(a, b, true) == -1; }
bool operator<=(Extended a, Extended b) {
  int c = compare(a, b, true);
  return c == -1 || c == 0;
}
Extended::operator bool() const { return compare(*this, Extended(), false) != 0; }

}  // namespace x87
