// The x87's 80-bit extended format and its arithmetic in software: precision control
// "extended" (64-bit significand), rounding to nearest even, the unit's exception flags and
// its masked responses. The browser build's long double, so that its digits and faults are
// the x87 build's.
#pragma once

#include <concepts>
#include <cstdint>
#include <type_traits>

namespace x87 {

// The browser build compiles for size (-Oz), which leaves even a one-line function a call: the
// small functions on the common paths are inlined all the same.
#define X87_INLINE [[gnu::always_inline]] inline

// Exception bits, alike in the status word and in the control word's masks.
inline constexpr unsigned invalid = 1 << 0, denormal = 1 << 1, zero_divide = 1 << 2,
                          overflow = 1 << 3, underflow = 1 << 4, precision = 1 << 5;
inline constexpr unsigned all_exceptions = 0x3f;
// Status word bits set with an unmasked exception: exception summary and busy.
inline constexpr unsigned error_summary = 1 << 7, busy = 1 << 15;

// The unit's state, one per thread as each thread has its own x87. The sticky exception flags
// (bits 0-5 of the status word), cleared as fnclex does.
unsigned status();
void clear_status();

// The control word: the masks in bits 0-5 (set: masked), precision control extended and
// rounding to nearest (0x037f when all are masked, the default). Only the masks can be changed.
unsigned control();
void set_masks(unsigned masked);

// Called at the operation that raises an unmasked exception, before its result is stored, with
// the status word as the unit shows it then (the exception flags, error summary and busy; not
// the condition codes or the stack top) and the control word. The real unit takes the trap at
// its next waiting instruction, which for a C++ expression is the store of its result or
// console::single's fwait. The handler is meant to end the program; if it returns, the
// operation gives its masked response. Without a handler (the default) an unmasked exception
// only sets its flag.
using TrapHandler = void (*)(unsigned status, unsigned control);
void set_trap_handler(TrapHandler handler);

class Extended {
 public:
  X87_INLINE constexpr Extended() = default;  // +0
  // fld m32 and fld m64. A zero or a normal value raises no flag and is converted here; a
  // denormal, an infinity or a NaN goes to load.
  X87_INLINE Extended(float f) {
    const std::uint32_t b = __builtin_bit_cast(std::uint32_t, f);
    const std::uint32_t e = (b >> 23) & 0xff;
    const std::uint16_t sign = static_cast<std::uint16_t>((b >> 31) << 15);
    if (e - 1 < 0xfe) {
      se_ = static_cast<std::uint16_t>(sign | (e - 127 + bias));
      sig_ = top | std::uint64_t{b & 0x7fffff} << 40;
    } else if ((b << 1) == 0) {
      se_ = sign;
    } else {
      *this = load(f);
    }
  }
  X87_INLINE Extended(double d) {
    const std::uint64_t b = __builtin_bit_cast(std::uint64_t, d);
    const std::uint32_t e = static_cast<std::uint32_t>(b >> 52) & 0x7ff;
    const std::uint16_t sign = static_cast<std::uint16_t>((b >> 63) << 15);
    if (e - 1 < 0x7fe) {
      se_ = static_cast<std::uint16_t>(sign | (e - 1023 + bias));
      sig_ = top | (b & 0xfffffffffffff) << 11;
    } else if ((b << 1) == 0) {
      se_ = sign;
    } else {
      *this = load(d);
    }
  }
  template <std::integral I>
  X87_INLINE constexpr Extended(I i) {  // fild: exact, no flag
    if constexpr (std::is_signed_v<I>) *this = from_signed(static_cast<std::int64_t>(i));
    else *this = from_unsigned(static_cast<std::uint64_t>(i));
  }

  // The encoding: sign in bit 15 of sign_exponent, the biased exponent below it, and the
  // significand with its explicit integer bit 63.
  X87_INLINE static constexpr Extended from_bits(std::uint16_t sign_exponent, std::uint64_t significand) {
    Extended e;
    e.se_ = sign_exponent;
    e.sig_ = significand;
    return e;
  }
  X87_INLINE constexpr std::uint16_t sign_exponent() const { return se_; }
  X87_INLINE constexpr std::uint64_t significand() const { return sig_; }

  // A normal value: exponent field 1..0x7ffe with the integer bit set (no zero, denormal,
  // infinity, NaN or unsupported encoding).
  X87_INLINE constexpr bool normal() const {
    return (se_ & 0x7fffu) - 1 < 0x7ffe && (sig_ & top) != 0;
  }

  // fst m32 and fst m64.
  explicit operator float() const;
  explicit operator double() const;
  // Truncating toward zero as C++'s cast compiles: fistp into 16, 32 or 64 bits.
  template <std::integral I>
    requires(!std::same_as<I, bool>)
  explicit operator I() const {
    if constexpr (std::is_signed_v<I>) {
      if constexpr (sizeof(I) <= 2) return static_cast<I>(to_int(16));
      else if constexpr (sizeof(I) == 4) return static_cast<I>(to_int(32));
      else return static_cast<I>(to_int(64));
    } else {
      if constexpr (sizeof(I) == 1) return static_cast<I>(to_int(16));
      else if constexpr (sizeof(I) == 2) return static_cast<I>(to_int(32));
      else if constexpr (sizeof(I) == 4) return static_cast<I>(to_int(64));
      else return static_cast<I>(to_uint64());
    }
  }
  X87_INLINE explicit operator bool() const {  // x != 0, a quiet comparison
    return plain() ? sig_ != 0 : compare(*this, Extended(), false) != 0;
  }

  X87_INLINE constexpr Extended operator-() const { return from_bits(se_ ^ 0x8000, sig_); }  // fchs
  constexpr Extended operator+() const { return *this; }

  friend Extended operator+(Extended a, Extended b);
  friend Extended operator-(Extended a, Extended b);
  friend Extended operator*(Extended a, Extended b);
  friend Extended operator/(Extended a, Extended b);
  Extended& operator+=(Extended b) { return *this = *this + b; }
  Extended& operator-=(Extended b) { return *this = *this - b; }
  Extended& operator*=(Extended b) { return *this = *this * b; }
  Extended& operator/=(Extended b) { return *this = *this / b; }

  // == and != compile to fucomi (invalid only for a signalling NaN), the orderings to fcomi
  // (invalid for any NaN). Zeros and normals compare here, without a flag.
  X87_INLINE friend bool operator==(Extended a, Extended b) {
    if (a.plain() && b.plain()) return a.sig_ == b.sig_ && (a.se_ == b.se_ || a.sig_ == 0);
    return compare(a, b, false) == 0;
  }
  X87_INLINE friend bool operator!=(Extended a, Extended b) { return !(a == b); }
  X87_INLINE friend bool operator<(Extended a, Extended b) {
    if (a.plain() && b.plain()) return plain_less(a, b);
    return compare(a, b, true) == -1;
  }
  X87_INLINE friend bool operator<=(Extended a, Extended b) {
    if (a.plain() && b.plain()) return !plain_less(b, a);
    int c = compare(a, b, true);
    return c == -1 || c == 0;
  }
  X87_INLINE friend bool operator>(Extended a, Extended b) { return b < a; }
  X87_INLINE friend bool operator>=(Extended a, Extended b) { return b <= a; }

  X87_INLINE friend constexpr Extended fabs(Extended a) { return from_bits(a.se_ & 0x7fff, a.sig_); }
  friend Extended sqrt(Extended a);  // fsqrt

 private:
  static constexpr int bias = 16383;
  static constexpr std::uint64_t top = std::uint64_t{1} << 63;

  X87_INLINE static constexpr Extended from_unsigned(std::uint64_t u) {
    if (u == 0) return Extended();
    int shift = __builtin_clzll(u);  // std::countl_zero, a call at -Oz
    return from_bits(static_cast<std::uint16_t>(bias + 63 - shift), u << shift);
  }
  X87_INLINE static constexpr Extended from_signed(std::int64_t i) {
    Extended e = from_unsigned(i < 0 ? 0 - static_cast<std::uint64_t>(i) : static_cast<std::uint64_t>(i));
    return i < 0 ? -e : e;
  }
  // The conversions and the comparisons of the other encodings, with their flags.
  static Extended load(float f);
  static Extended load(double d);
  static int compare(Extended a, Extended b, bool signalling);  // -1, 0, 1, or 2: unordered

  // A zero or a normal value.
  X87_INLINE constexpr bool plain() const { return normal() || ((se_ & 0x7fffu) | sig_) == 0; }
  // a < b for two zeros or normals.
  X87_INLINE static constexpr bool plain_less(Extended a, Extended b) {
    const bool negative = (a.se_ & 0x8000) != 0;
    if (negative != ((b.se_ & 0x8000) != 0)) return negative && (a.sig_ | b.sig_) != 0;
    return negative ? magnitude_less(b, a) : magnitude_less(a, b);
  }
  X87_INLINE static constexpr bool magnitude_less(Extended a, Extended b) {  // of the same sign
    return a.se_ != b.se_ ? a.se_ < b.se_ : a.sig_ < b.sig_;
  }
  std::int64_t to_int(int bits) const;
  std::uint64_t to_uint64() const;

  std::uint64_t sig_ = 0;
  std::uint16_t se_ = 0;
};

}  // namespace x87
