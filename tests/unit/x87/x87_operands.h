// The operands x87_check and x87_digest draw: edge values of every kind (zeros, denormals of
// each format, the extreme normals, infinities, NaNs, unsupported encodings, the float and
// double thresholds and ties) and random ones (raw encodings, mixed magnitudes, pairs that
// cancel, tie or land at the overflow and underflow thresholds).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace x87_operands {

// An 80-bit encoding: sign and exponent, significand.
struct Raw {
  std::uint16_t se;
  std::uint64_t sig;
};

// A 64-bit generator (splitmix64).
struct Random {
  std::uint64_t s;
  std::uint64_t next() {
    std::uint64_t z = (s += 0x9e3779b97f4a7c15);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
  }
  unsigned below(unsigned n) { return static_cast<unsigned>(next() % n); }
};

constexpr std::uint64_t top = std::uint64_t{1} << 63;
constexpr int bias = 16383;

inline std::vector<Raw> edge_values() {
  std::vector<Raw> v = {
      {0, 0},                                  // zero
      {0, 1},                                  // smallest denormal
      {0, 0x7fffffffffffffff},                 // largest denormal
      {0, 0x4000000000000000},                 // a denormal
      {0, top},                                // pseudo-denormal
      {0, 0xffffffffffffffff},                 // pseudo-denormal
      {1, top},                                // smallest normal
      {1, 0xffffffffffffffff},
      {2, top},
      {0x7ffe, 0xffffffffffffffff},            // largest normal
      {0x7ffe, top},
      {0x7ffd, 0xffffffffffffffff},
      {bias, top},                             // 1
      {bias, 0xffffffffffffffff},              // below 2
      {bias, top | 1},                         // above 1
      {bias - 1, 0xffffffffffffffff},          // below 1
      {bias + 1, 0xc000000000000000},          // 3
      {bias + 62, top},                        // 2^62
      {bias + 63, top},                        // 2^63
      {bias + 63, 0xffffffffffffffff},
      {bias + 64, top},
      {bias + 14, 0xffff000000000000},         // 32767
      {bias + 15, top},                        // 32768
      {bias + 15, top | 1},
      {bias + 30, 0xfffffffe00000000},         // 2^31 - 1
      {bias + 31, top},                        // 2^31
      {bias - 1, top},                         // 0.5
      {bias - 1, top | 0x4000000000000000},    // 0.75
      {0x7fff, top},                           // infinity
      {0x7fff, 0xc000000000000000},            // quiet NaN (the indefinite, when negative)
      {0x7fff, 0xc000000000000001},
      {0x7fff, 0xffffffffffffffff},
      {0x7fff, top | 1},                       // signalling NaNs
      {0x7fff, 0xbfffffffffffffff},
      {0x7fff, 0x0000000000000001},            // pseudo-NaN
      {0x7fff, 0},                             // pseudo-infinity
      {bias, 0x4000000000000000},              // unnormal
      {bias + 127, 0xffffff8000000000},        // float's largest, and its rounding threshold
      {bias + 127, 0xffffff7fffffffff},
      {bias + 127, 0xffffff8000000001},
      {bias + 127, 0xffffff0000000000},
      {bias + 128, top},
      {bias - 126, top},                       // float's smallest normal and round-ups to it
      {bias - 127, 0xffffff0000000000},
      {bias - 127, 0xfffffe0000000000},
      {bias - 127, 0xffffffffffffffff},
      {bias - 149, top},                       // float's smallest denormal, and halves of it
      {bias - 150, top},
      {bias - 150, top | 1},
      {bias - 151, top},
      {bias - 148, 0xc000000000000000},
      {bias + 1023, 0xfffffffffffff800},       // double's largest and its threshold
      {bias + 1023, 0xfffffffffffffbff},
      {bias + 1023, 0xfffffffffffffc00},
      {bias + 1024, top},
      {bias - 1022, top},                      // double's smallest normal
      {bias - 1023, 0xfffffffffffff800},
      {bias - 1023, 0xffffffffffffffff},
      {bias - 1074, top},                      // double's smallest denormal and halves of it
      {bias - 1075, top},
      {bias - 1075, top | 1},
      {bias - 1073, 0xc000000000000000},
      {bias, 0x8000000000000400},              // ties for float and double
      {bias, 0x8000000000000c00},
      {bias, 0x8000008000000000},
      {bias, 0x8000018000000000},
  };
  std::size_t n = v.size();
  for (std::size_t i = 0; i < n; ++i) v.push_back({static_cast<std::uint16_t>(v[i].se | 0x8000), v[i].sig});
  return v;
}

inline const std::vector<Raw> edges = edge_values();

// A valid encoding with random bits: the integer bit set with a nonzero exponent.
inline Raw raw_random(Random& r) {
  Raw x{static_cast<std::uint16_t>(r.next()), r.next()};
  if ((x.se & 0x7fff) != 0) x.sig |= top;
  else if (r.below(2) != 0) x.sig &= ~top;
  return x;
}

inline Raw around(Random& r, int exponent) {
  std::uint16_t sign = r.below(2) != 0 ? 0x8000 : 0;
  int e = exponent;
  if (e < 0) e = 0;
  if (e > 0x7fff) e = 0x7fff;
  std::uint64_t sig = r.next();
  if (r.below(4) == 0) sig &= ~std::uint64_t{0} << r.below(64);  // few bits
  if (e != 0) sig |= top;
  else sig &= ~top;
  return {static_cast<std::uint16_t>(sign | e), sig};
}

// A random operand of one of the kinds.
inline Raw one(Random& r) {
  switch (r.below(5)) {
    case 0: return edges[r.below(static_cast<unsigned>(edges.size()))];
    case 1: return raw_random(r);
    case 2: return around(r, bias - 70 + static_cast<int>(r.below(141)));
    case 3: return around(r, static_cast<int>(r.below(0x8000)));
    default: {  // near a float's or a double's limits
      static const int centres[] = {bias + 127, bias - 126, bias - 149, bias + 1023, bias - 1022,
                                    bias - 1074, bias + 15, bias + 31, bias + 63};
      return around(r, centres[r.below(9)] - 3 + static_cast<int>(r.below(7)));
    }
  }
}

enum class Op { add, sub, mul, div };

// Two operands for a two-operand operation: also pairs made to cancel, to tie and to land
// near the overflow and underflow thresholds.
inline void two(Random& r, Op op, Raw& a, Raw& b) {
  a = one(r);
  switch (r.below(6)) {
    case 0:
    case 1: b = one(r); return;
    case 2: {  // close: cancellation in a subtraction
      int e = (a.se & 0x7fff) + static_cast<int>(r.below(3)) - 1;
      std::uint64_t sig = a.sig ^ (r.next() >> r.below(64));
      Raw c = around(r, e);
      c.sig = e != 0 ? (sig | top) : (sig & ~top);
      b = c;
      return;
    }
    case 3: {  // a tie or near it for addition: b about half a unit of a's last place
      int e = (a.se & 0x7fff) - 64 + static_cast<int>(r.below(3)) - 1;
      Raw c = around(r, e);
      if (r.below(2) != 0) c.sig = e > 0 ? top : c.sig;
      if (r.below(2) != 0) c.sig |= r.below(2);
      b = c;
      return;
    }
    default: {  // results at the thresholds
      int ea = a.se & 0x7fff;
      int target = r.below(2) != 0 ? 0x7ffe : static_cast<int>(r.below(3));
      int eb;
      if (op == Op::mul) eb = target - ea + bias;
      else if (op == Op::div) eb = ea - target + bias;
      else eb = target;
      eb += static_cast<int>(r.below(3)) - 1;
      b = around(r, eb);
      if (r.below(3) == 0) b.sig = ~std::uint64_t{0} << r.below(8);
      return;
    }
  }
}


}  // namespace x87_operands
