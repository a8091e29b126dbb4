// x87_check [operands per operation] [threads] [seed]: every operation of x87::Extended against
// the real x87 on the same operands, result bits and exception flags, over edge operands
// (zeros, denormals of each format, the extreme normals, infinities, NaNs, ties, cancellation,
// the overflow and underflow thresholds) and random ones (raw encodings, mixed magnitudes).
// The real unit's side is the C++ a program compiles (long double expressions between fnclex
// and fnstsw, all exceptions masked), so that the comparisons and conversions are GCC's
// instructions. Prints a count per operation and the first mismatches; exits 1 on any.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "extended.h"

namespace {

using x87::Extended;

// Runs every operation on the same operand bits through x87::Extended and through the real unit,
// and counts where results and flags agree. main() splits the work over threads; each worker goes
// through the operations by number and calls run_one(), which passes the trapping ones to
// run_trapping(). Raw is how operands travel: sign and exponent in se, the significand with its
// explicit integer bit in sig, so that encodings no arithmetic yields can be made too. Mismatches
// go to report() under one lock, while tallies stay separate per thread until main() adds them.
struct Raw {
  std::uint16_t se;
  std::uint64_t sig;
};

// Writes the ten bytes of the x87 memory format: the significand at 0, sign and exponent at 8.
// Building the value from bytes, not arithmetic, keeps signalling NaNs and invalid encodings
// intact, as 80-bit loads and stores do not alter them.
long double to_native(Raw r) {
  long double v = 0;
  std::memcpy(&v, &r.sig, 8);
  std::memcpy(reinterpret_cast<char*>(&v) + 8, &r.se, 2);
  return v;
}

// Takes only the ten bytes that carry the value; the padding of a long double after them has no
// defined content and must not reach a comparison.
Raw from_native(long double v) {
  Raw r;
  std::memcpy(&r.sig, &v, 8);
  std::memcpy(&r.se, reinterpret_cast<const char*>(&v) + 8, 2);
  return r;
}

// The memory clobber here and in real_flags(), together with volatile operands, keeps the compiler
// from moving the tested operation outside the pair.
inline void real_clear() { asm volatile("fnclex" ::: "memory"); }
// Flags raised since real_clear(). The mask drops the summary bit, the condition codes and the
// stack top field, which are no part of the comparison.
inline unsigned real_flags() {
  unsigned short sw;
  asm volatile("fnstsw %0" : "=m"(sw) : : "memory");
  return sw & 0x7f;  // the stack fault too: it would be a fault of this tool
}

// A 64-bit generator (splitmix64).
struct Random {
  // Any seed will do, 0 included, since the state moves on by an odd constant before it is mixed.
  std::uint64_t s;
  std::uint64_t next() {
    std::uint64_t z = (s += 0x9e3779b97f4a7c15);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
  }
  // A number from 0 to n - 1; n must not be 0.
  unsigned below(unsigned n) { return static_cast<unsigned>(next() % n); }
};

// An encoding stands for sig / 2^63 * 2^(exponent - bias). So {bias, top} is 1, and {bias + 1,
// 0xc000000000000000} is 1.5 * 2 = 3.
constexpr std::uint64_t top = std::uint64_t{1} << 63;
constexpr int bias = 16383;

std::vector<Raw> edge_values() {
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
  // The list holds positive values; each is added again with the sign bit set. The size is taken
  // first because v grows in the loop, and each new Raw is complete before push_back can move the
  // storage that v[i] is read from.
  std::size_t n = v.size();
  for (std::size_t i = 0; i < n; ++i) v.push_back({static_cast<std::uint16_t>(v[i].se | 0x8000), v[i].sig});
  return v;
}

// Built before main() starts and constant from then on, so the workers share it without a lock.
// Its element addresses matter too: one-operand tests recognise &edges[0].
const std::vector<Raw> edges = edge_values();

// A valid encoding with random bits: the integer bit set with a nonzero exponent.
Raw raw_random(Random& r) {
  // With a zero exponent the integer bit is cleared half the time and otherwise left as drawn, so
  // both denormals and pseudo-denormals come up.
  Raw x{static_cast<std::uint16_t>(r.next()), r.next()};
  if ((x.se & 0x7fff) != 0) x.sig |= top;
  else if (r.below(2) != 0) x.sig &= ~top;
  return x;
}

// A value with the given biased exponent and a random sign. Exponents outside 0 to 0x7fff are
// clamped, so callers can pass the plain result of a subtraction; the integer bit follows the
// clamped exponent.
Raw around(Random& r, int exponent) {
  std::uint16_t sign = r.below(2) != 0 ? 0x8000 : 0;
  int e = exponent;
  if (e < 0) e = 0;
  if (e > 0x7fff) e = 0x7fff;
  std::uint64_t sig = r.next();
  // One time in four the low bits are cleared: a shift of 60 leaves the four highest. Such short
  // significands make exact results and ties far more frequent than random bits would.
  if (r.below(4) == 0) sig &= ~std::uint64_t{0} << r.below(64);  // few bits
  if (e != 0) sig |= top;
  else sig &= ~top;
  return {static_cast<std::uint16_t>(sign | e), sig};
}

// A random operand of one of the kinds.
Raw one(Random& r) {
  switch (r.below(5)) {
    case 0: return edges[r.below(static_cast<unsigned>(edges.size()))];
    case 1: return raw_random(r);
    // Exponents from -70 to +70 around that of 1, so that two such operands often overlap within
    // their 64-bit significands.
    case 2: return around(r, bias - 70 + static_cast<int>(r.below(141)));
    case 3: return around(r, static_cast<int>(r.below(0x8000)));
    default: {  // near a float's or a double's limits
      static const int centres[] = {bias + 127, bias - 126, bias - 149, bias + 1023, bias - 1022,
                                    bias - 1074, bias + 15, bias + 31, bias + 63};
      // Within three exponents of a centre on either side. The 9 has to match the number of
      // centres.
      return around(r, centres[r.below(9)] - 3 + static_cast<int>(r.below(7)));
    }
  }
}

// The values are the numbers of the first four entries of op_names, and run_one() and
// run_trapping() cast from those numbers; keep both in the same order.
enum class Op { add, sub, mul, div };

// Two operands for a two-operand operation: also pairs made to cancel, to tie and to land
// near the overflow and underflow thresholds.
void two(Random& r, Op op, Raw& a, Raw& b) {
  a = one(r);
  // Of the six equally likely draws, two give an independent b, one a close b, one a tie and two a
  // result near a threshold.
  switch (r.below(6)) {
    case 0:
    case 1: b = one(r); return;
    case 2: {  // close: cancellation in a subtraction
      int e = (a.se & 0x7fff) + static_cast<int>(r.below(3)) - 1;
      // A shift of k leaves the top k bits equal to those of a. With k = 60 only the last four
      // bits can differ, and with equal exponents and signs a subtraction cancels at least 60
      // leading bits.
      std::uint64_t sig = a.sig ^ (r.next() >> r.below(64));
      Raw c = around(r, e);
      // The exclusive or may have flipped the integer bit, so it is set again from e. An e of -1
      // is stored by around() as exponent 0 but gets the bit, which makes a pseudo-denormal.
      c.sig = e != 0 ? (sig | top) : (sig & ~top);
      b = c;
      return;
    }
    case 3: {  // a tie or near it for addition: b about half a unit of a's last place
      // The last place of a is worth 2^-63 of its leading bit, so half of it lies 64 exponents
      // lower. For a = 1 that is b = 2^-64; the random term moves it by one exponent at most.
      int e = (a.se & 0x7fff) - 64 + static_cast<int>(r.below(3)) - 1;
      Raw c = around(r, e);
      // Half the time b becomes an exact power of two, which is the tie itself when the exponent
      // is 64 below. The next line sometimes sets the lowest bit and so goes just past the tie.
      if (r.below(2) != 0) c.sig = e > 0 ? top : c.sig;
      if (r.below(2) != 0) c.sig |= r.below(2);
      b = c;
      return;
    }
    default: {  // results at the thresholds
      int ea = a.se & 0x7fff;
      // The biased exponent wanted for the result: that of the largest normals, or 0 to 2 around
      // the smallest normal.
      int target = r.below(2) != 0 ? 0x7ffe : static_cast<int>(r.below(3));
      int eb;
      // A product has about the exponent ea + eb - bias and a quotient ea - eb + bias; both are
      // solved for eb. With ea = 16383 and target 1, a division gets eb = 32765, and 16383 - 32765
      // + 16383 is 1 again. A sum simply takes an operand at the target.
      if (op == Op::mul) eb = target - ea + bias;
      else if (op == Op::div) eb = ea - target + bias;
      else eb = target;
      // One exponent either way puts results on both sides of the threshold.
      eb += static_cast<int>(r.below(3)) - 1;
      b = around(r, eb);
      // All ones except for up to seven low bits, so that rounding can carry into the next
      // exponent.
      if (r.below(3) == 0) b.sig = ~std::uint64_t{0} << r.below(8);
      return;
    }
  }
}

// Guards both the output lines and the counts in shown, which the workers have in common.
std::mutex print_lock;

// Each worker has its own tally for every operation, so counting needs no lock.
struct Tally {
  std::uint64_t passed = 0, failed = 0;
};

// Sign and exponent, then significand: 1 prints as 3fff:8000000000000000 and -1 as
// bfff:8000000000000000.
std::string hex(Raw x) {
  char s[40];
  std::snprintf(s, sizeof s, "%04x:%016llx", x.se, static_cast<unsigned long long>(x.sig));
  return s;
}

constexpr int show_at_most = 4;  // mismatches shown per operation

std::map<std::string, int> shown;  // mismatches shown, by operation

void report(const char* op, const std::string& operands, const std::string& real,
            const std::string& ours) {
  std::lock_guard<std::mutex> hold(print_lock);
  // Counts every mismatch but prints the first four for an operation, over all threads together. A
  // negative count cannot arise, and an absent name starts at 0.
  if (shown[op]++ >= show_at_most) return;
  std::printf("%s(%s): x87 %s, ours %s\n", op, operands.c_str(), real.c_str(), ours.c_str());
}

// For types of at most eight bytes, since v is copied into a 64-bit integer; the zero start fills
// the bytes a smaller type leaves. Extended results go through check_raw() and hex() instead.
template <typename T>
std::string bits_hex(T v) {
  std::uint64_t b = 0;
  std::memcpy(&b, &v, sizeof v);
  char s[40];
  std::snprintf(s, sizeof s, "%llx", static_cast<unsigned long long>(b));
  return s;
}

std::string flagged(const std::string& value, unsigned flags) {
  char s[16];
  std::snprintf(s, sizeof s, " flags %02x", flags);
  return value + s;
}

Extended ours(Raw x) { return Extended::from_bits(x.se, x.sig); }
Raw raw(Extended e) { return {e.sign_exponent(), e.significand()}; }

// One comparison of results: counts it, reports a difference.
template <typename T>
void check(Tally& t, const char* op, const std::string& operands, T real, unsigned real_f, T mine,
           unsigned mine_f) {
  // Compares bytes, not values: two NaNs with the same bits agree, and -0 differs from +0, where
  // == would say the opposite in both cases.
  bool same = std::memcmp(&real, &mine, sizeof(T)) == 0 && real_f == mine_f;
  if (same) {
    ++t.passed;
    return;
  }
  ++t.failed;
  report(op, operands, flagged(bits_hex(real), real_f), flagged(bits_hex(mine), mine_f));
}

// The counterpart of check() for 80-bit results. It compares field by field because a Raw can have
// padding between se and sig that memcmp would take in.
void check_raw(Tally& t, const char* op, const std::string& operands, Raw real, unsigned real_f,
               Raw mine, unsigned mine_f) {
  if (real.se == mine.se && real.sig == mine.sig && real_f == mine_f) {
    ++t.passed;
    return;
  }
  ++t.failed;
  report(op, operands, flagged(hex(real), real_f), flagged(hex(mine), mine_f));
}

// The position in this list is the operation number everywhere: the branches and cases of
// run_one(), the tallies and, less first_trapping, the cases of run_trapping(). A name put in the
// middle shifts all of them.
constexpr const char* op_names[] = {"add",     "sub",     "mul",   "div",   "sqrt",  "load_f32",
                                    "load_f64", "load_i16", "load_i32", "load_i64", "store_f32",
                                    "store_f64", "to_i16", "to_i32", "to_i64", "to_u32", "to_u64",
                                    "eq",      "lt",      "le",    "bool",
                                    // With every exception unmasked: the status word of the trap.
                                    "add/trap", "sub/trap", "mul/trap", "div/trap", "sqrt/trap",
                                    "load_f32/trap", "load_f64/trap", "store_f32/trap",
                                    "store_f64/trap", "to_i16/trap", "to_i32/trap", "to_i64/trap",
                                    "eq/trap", "lt/trap"};
// The index of "add/trap"; it must move when an operation is added before it.
constexpr int first_trapping = 21;
constexpr int op_count = sizeof op_names / sizeof op_names[0];

// The real unit's result and flags of one expression on volatile long doubles.
#define REAL(expr, result_type)    \
  [&] {                            \
    real_clear();                  \
    volatile result_type real_value = expr; \
    real_f = real_flags();         \
    return static_cast<result_type>(real_value); \
  }()

void run_trapping(int op, Random& r, Tally& t, const Raw* edge_a, const Raw* edge_b);

// One test of one operation. The edge pointers are either both null, for random operands, or both
// elements of edges, which then replace what was drawn.
void run_one(int op, Random& r, Tally& t, const Raw* edge_a, const Raw* edge_b) {
  if (op >= first_trapping) {
    run_trapping(op, r, t, edge_a, edge_b);
    return;
  }
  // The REAL macro assigns to real_f by name, so a variable of that name must be in scope wherever
  // it is used.
  unsigned real_f = 0, mine_f;
  const char* name = op_names[op];
  if (op <= 3) {
    Raw a, b;
    two(r, static_cast<Op>(op), a, b);
    // two() fits b to a; swapping lets the fitted operand also come first, which matters for sub
    // and div.
    if (r.below(2) != 0) std::swap(a, b);
    if (edge_a != nullptr) a = *edge_a, b = *edge_b;
    // Volatile operands make the compiler perform the operation at run time, between the clearing
    // and the reading of the flags, instead of folding it or moving it away.
    volatile long double va = to_native(a), vb = to_native(b);
    long double real;
    Extended mine;
    x87::clear_status();
    switch (op) {
      case 0: real = REAL(va + vb, long double); mine = ours(a) + ours(b); break;
      case 1: real = REAL(va - vb, long double); mine = ours(a) - ours(b); break;
      case 2: real = REAL(va * vb, long double); mine = ours(a) * ours(b); break;
      default: real = REAL(va / vb, long double); mine = ours(a) / ours(b); break;
    }
    mine_f = x87::status();
    check_raw(t, name, hex(a) + ", " + hex(b), from_native(real), real_f, raw(mine), mine_f);
    return;
  }
  if (op >= 17 && op <= 19) {
    Raw a, b;
    // Op::sub brings in the close pairs, where the outcome of a comparison hangs on the last bits.
    two(r, Op::sub, a, b);
    // Independent draws are seldom equal, so one pair in eight is made so. That also compares NaNs
    // with themselves.
    if (r.below(8) == 0) b = a;
    if (r.below(2) != 0) std::swap(a, b);
    if (edge_a != nullptr) a = *edge_a, b = *edge_b;
    volatile long double va = to_native(a), vb = to_native(b);
    bool real, mine;
    x87::clear_status();
    // The flags differ by operator: == is a quiet comparison that raises invalid for signalling
    // NaNs but not for quiet ones, while < and <= raise it for any NaN.
    if (op == 17) {
      real = REAL(va == vb, bool);
      mine = ours(a) == ours(b);
    } else if (op == 18) {
      real = REAL(va < vb, bool);
      mine = ours(a) < ours(b);
    } else {
      real = REAL(va <= vb, bool);
      mine = ours(a) <= ours(b);
    }
    mine_f = x87::status();
    check(t, name, hex(a) + ", " + hex(b), real, real_f, mine, mine_f);
    return;
  }
  if (op >= 5 && op <= 9) {
    if (edge_a != nullptr) return;  // random bits reach every kind of a load's operand
    // Loads: a float's, a double's or an integer's bits, half of them from a value near the
    // edges rounded the other way.
    std::uint64_t bits = r.next();
    Raw near = one(r);
    long double v = to_native(near);
    Extended mine;
    x87::clear_status();
    char s[40];
    std::snprintf(s, sizeof s, "%llx", static_cast<unsigned long long>(bits));
    if (op == 5) {
      std::uint32_t b32 = static_cast<std::uint32_t>(bits);
      // Half the time the bits are v narrowed to a float, which brings in values around the
      // format's limits. Whatever flags this conversion raises are cleared when REAL starts.
      if (r.below(2) != 0) {
        float f = static_cast<float>(v);
        std::memcpy(&b32, &f, 4);
      }
      if (r.below(4) == 0) b32 &= 0x807fffff;  // denormals
      float f;
      std::memcpy(&f, &b32, 4);
      volatile float vf = f;
      std::snprintf(s, sizeof s, "%08x", b32);
      // Widening is exact, so the flags of interest are denormal operand and, for a signalling
      // NaN, invalid, which also makes the NaN quiet.
      long double real = REAL(vf, long double);
      x87::clear_status();
      mine = Extended(f);
      mine_f = x87::status();
      check_raw(t, name, s, from_native(real), real_f, raw(mine), x87::status());
      return;
    }
    if (op == 6) {
      if (r.below(2) != 0) {
        double d = static_cast<double>(v);
        std::memcpy(&bits, &d, 8);
      }
      // Clears the eleven exponent bits and keeps sign and fraction, leaving a denormal or a zero.
      if (r.below(4) == 0) bits &= 0x800fffffffffffff;
      double d;
      std::memcpy(&d, &bits, 8);
      volatile double vd = d;
      std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(bits));
      long double real = REAL(vd, long double);
      x87::clear_status();
      mine = Extended(d);
      mine_f = x87::status();
      check_raw(t, name, s, from_native(real), real_f, raw(mine), mine_f);
      return;
    }
    // A random shift spreads the integers over all magnitudes, and the complement makes negative
    // ones: a shift of 60 leaves 0 to 15, which become -1 to -16.
    bits >>= r.below(64);
    if (r.below(2) != 0) bits = ~bits;
    long double real;
    // All three integer types fit in a 64-bit significand, so these conversions are exact.
    if (op == 7) {
      volatile std::int16_t i = static_cast<std::int16_t>(bits);
      real = REAL(i, long double);
      x87::clear_status();
      mine = Extended(static_cast<std::int16_t>(bits));
    } else if (op == 8) {
      volatile std::int32_t i = static_cast<std::int32_t>(bits);
      real = REAL(i, long double);
      x87::clear_status();
      mine = Extended(static_cast<std::int32_t>(bits));
    } else {
      volatile std::int64_t i = static_cast<std::int64_t>(bits);
      real = REAL(i, long double);
      x87::clear_status();
      mine = Extended(static_cast<std::int64_t>(bits));
    }
    mine_f = x87::status();
    check_raw(t, name, s, from_native(real), real_f, raw(mine), mine_f);
    return;
  }
  // One extended operand: sqrt, the stores and the integer conversions.
  Raw a = one(r);
  if (edge_a != nullptr) {
    // The worker passes every pair of edges, but a one-operand test needs each a once. It runs
    // when b is the first edge, compared by address, and skips the other pairs.
    if (edge_b != &edges[0]) return;  // each edge operand once
    a = *edge_a;
  }
  if (edge_a == nullptr && op >= 12 && op <= 16 && r.below(2) != 0) {
    // Integers near the ranges' ends, and halves.
    int e = bias + static_cast<int>(r.below(66)) - 1;
    a = around(r, e);
    // Clears everything below the bit worth one half, so the value is a whole number or a whole
    // number and a half. At exponent 0 the shift is 62 and leaves two bits: 1 or 1.5. At 14 it is
    // 48, with bit 49 worth one and bit 48 one half. From exponent 61 on the shift stays at 1.
    if (r.below(2) != 0) a.sig &= ~std::uint64_t{0} << (62 - (e - bias < 62 ? e - bias : 61));
  }
  volatile long double va = to_native(a);
  Extended x = ours(a);
  std::string operand = hex(a);
  x87::clear_status();
  switch (op) {
    case 4: {
      long double real = REAL(
          [&] {
            // The "+t" constraint puts v at the top of the register stack, where fsqrt reads its
            // operand and leaves its result.
            long double v = va;
            asm("fsqrt" : "+t"(v));
            return v;
          }(),
          long double);
      x87::clear_status();
      Extended mine = sqrt(x);
      check_raw(t, name, operand, from_native(real), real_f, raw(mine), x87::status());
      return;
    }
    case 10: {
      // The volatile result in REAL forces the store to 32 bits before the flags are read, and
      // that store is what rounds. The edge {bias, 0x8000008000000000} is 1 + 2^-24, halfway
      // between two floats: it goes to the even one, 1, and raises the inexact flag.
      float real = REAL(static_cast<float>(va), float);
      x87::clear_status();
      float mine = static_cast<float>(x);
      check(t, name, operand, real, real_f, mine, x87::status());
      return;
    }
    case 11: {
      double real = REAL(static_cast<double>(va), double);
      x87::clear_status();
      double mine = static_cast<double>(x);
      check(t, name, operand, real, real_f, mine, x87::status());
      return;
    }
    case 12: {
      // The unit truncates here, as C++ conversions do. A value that does not fit, such as 32768,
      // stores the integer indefinite 0x8000 and raises invalid, and Extended has to give the
      // same.
      std::int16_t real = REAL(static_cast<std::int16_t>(va), std::int16_t);
      x87::clear_status();
      std::int16_t mine = static_cast<std::int16_t>(x);
      check(t, name, operand, real, real_f, mine, x87::status());
      return;
    }
    case 13: {
      std::int32_t real = REAL(static_cast<std::int32_t>(va), std::int32_t);
      x87::clear_status();
      std::int32_t mine = static_cast<std::int32_t>(x);
      check(t, name, operand, real, real_f, mine, x87::status());
      return;
    }
    case 14: {
      std::int64_t real = REAL(static_cast<std::int64_t>(va), std::int64_t);
      x87::clear_status();
      std::int64_t mine = static_cast<std::int64_t>(x);
      check(t, name, operand, real, real_f, mine, x87::status());
      return;
    }
    case 15: {
      // The x87 has no unsigned store, so the expected result here and in the 64-bit case is that
      // of the sequence GCC builds from signed ones, out-of-range operands included.
      std::uint32_t real = REAL(static_cast<std::uint32_t>(va), std::uint32_t);
      x87::clear_status();
      std::uint32_t mine = static_cast<std::uint32_t>(x);
      check(t, name, operand, real, real_f, mine, x87::status());
      return;
    }
    case 16: {
      std::uint64_t real = REAL(static_cast<std::uint64_t>(va), std::uint64_t);
      x87::clear_status();
      std::uint64_t mine = static_cast<std::uint64_t>(x);
      check(t, name, operand, real, real_f, mine, x87::status());
      return;
    }
    default: {
      // Operation 20, the test for nonzero: either zero gives false and a NaN gives true.
      bool real = REAL(static_cast<bool>(va), bool);
      x87::clear_status();
      bool mine = static_cast<bool>(x);
      check(t, name, operand, real, real_f, mine, x87::status());
      return;
    }
  }
}

// The real unit with every exception unmasked: one instruction, its status word read before
// any waiting instruction could take the trap, then the unit reset.
constexpr unsigned short all_unmasked = 0x0340, all_unmasked_truncating = 0x0f40;

// Returns the six exception flags that body stored in sw. In cw the six mask bits are clear, and
// the truncating word adds the two rounding bits 0x0c00. The body must read the status with
// fnstsw, which does not wait: a waiting instruction would deliver the pending exception to the
// process.
template <typename Body>
unsigned real_unmasked(unsigned short cw, Body body) {
  unsigned short sw = 0;
  asm volatile("fninit\n fldcw %0" : : "m"(cw) : "memory");
  body(sw);
  // Drops the pending exception, empties the register stack of whatever body left there and masks
  // all exceptions again, which the tests through REAL rely on.
  asm volatile("fninit" : : : "memory");
  return sw & 0x3f;
}

// One per thread, because the workers run their tests at the same time and the handler's arguments
// do not say which test it was called for.
thread_local unsigned first_trap;  // the status the handler was first given, 0 without a trap
void record(unsigned status, unsigned) {
  if (first_trap == 0) first_trap = status & 0x3f;
}

// Ours: the first status the handler was given (it returns, so the operation goes on masked).
template <typename Body>
unsigned ours_unmasked(Body body) {
  x87::clear_status();
  x87::set_masks(0);
  x87::set_trap_handler(record);
  first_trap = 0;
  body();
  // Back to all exceptions masked and no handler, the state the tests in run_one() assume.
  x87::set_masks(x87::all_exceptions);
  x87::set_trap_handler(nullptr);
  return first_trap;
}

// Compares which exceptions are reported at the trap, not the results. This needs its own test
// because an unmasked invalid, denormal or zero-divide exception stops the instruction before it
// calculates, so a flag such as inexact that the masked operation would add does not appear.
void run_trapping(int op, Random& r, Tally& t, const Raw* edge_a, const Raw* edge_b) {
  const char* name = op_names[op];
  // 0 to 3 are the arithmetic, 4 the square root, 5 and 6 the loads, 7 and 8 the stores, 9 to 11
  // the integer conversions, 12 and 13 the comparisons. Beyond 3 the operands are drawn as for an
  // addition.
  int k = op - first_trapping;
  Raw a, b;
  two(r, static_cast<Op>(k < 4 ? k : 0), a, b);
  if (k >= 9 && k <= 11 && r.below(2) != 0) {
    int e = bias + static_cast<int>(r.below(66)) - 1;
    a = around(r, e);
  }
  if (edge_a != nullptr) {
    // Loads make their own bits below and take no edges. The other one-operand cases run once for
    // each edge, and the arithmetic and comparisons run on every pair.
    if (k >= 5 && k <= 6) return;
    if ((k == 4 || k >= 7) && k < 12 && edge_b != &edges[0]) return;
    a = *edge_a;
    b = *edge_b;
  }
  long double va = to_native(a), vb = to_native(b);
  std::string operands = k == 4 || (k >= 7 && k <= 11) ? hex(a) : hex(a) + ", " + hex(b);
  Extended xa = ours(a), xb = ours(b);
  unsigned real = 0, mine = 0;
  switch (k) {
    case 0:
      real = real_unmasked(all_unmasked, [&](unsigned short& sw) {
        // b is loaded first, so a ends up in st(0) and b in st(1), and the result is a op b; the
        // order counts for fsub and fdiv below. Loading 80-bit operands raises no exception for
        // any encoding, so the status comes from the operation alone.
        asm volatile("fldt %1\n fldt %2\n fadd %%st(1), %%st\n fnstsw %0" : "=m"(sw) : "m"(vb), "m"(va));
      });
      mine = ours_unmasked([&] { (void)(xa + xb); });
      break;
    case 1:
      real = real_unmasked(all_unmasked, [&](unsigned short& sw) {
        asm volatile("fldt %1\n fldt %2\n fsub %%st(1), %%st\n fnstsw %0" : "=m"(sw) : "m"(vb), "m"(va));
      });
      mine = ours_unmasked([&] { (void)(xa - xb); });
      break;
    case 2:
      real = real_unmasked(all_unmasked, [&](unsigned short& sw) {
        asm volatile("fldt %1\n fldt %2\n fmul %%st(1), %%st\n fnstsw %0" : "=m"(sw) : "m"(vb), "m"(va));
      });
      mine = ours_unmasked([&] { (void)(xa * xb); });
      break;
    case 3:
      real = real_unmasked(all_unmasked, [&](unsigned short& sw) {
        asm volatile("fldt %1\n fldt %2\n fdiv %%st(1), %%st\n fnstsw %0" : "=m"(sw) : "m"(vb), "m"(va));
      });
      mine = ours_unmasked([&] { (void)(xa / xb); });
      break;
    case 4:
      real = real_unmasked(all_unmasked, [&](unsigned short& sw) {
        asm volatile("fldt %1\n fsqrt\n fnstsw %0" : "=m"(sw) : "m"(va));
      });
      mine = ours_unmasked([&] { (void)sqrt(xa); });
      break;
    case 5: {
      std::uint32_t bits = static_cast<std::uint32_t>(r.next());
      if (r.below(2) != 0) bits &= 0x807fffff;
      // All exponent bits set: an infinity or a NaN. It comes after the denormal mask and
      // overrides it when both are drawn.
      if (r.below(4) == 0) bits |= 0x7f800000;
      float f;
      std::memcpy(&f, &bits, 4);
      char hexed[16];
      std::snprintf(hexed, sizeof hexed, "%08x", bits);
      operands = hexed;
      real = real_unmasked(all_unmasked, [&](unsigned short& sw) {
        // Here the load itself is the operation under test, as it converts from 32 bits and can
        // trap on a denormal or a signalling NaN.
        asm volatile("flds %1\n fnstsw %0" : "=m"(sw) : "m"(f));
      });
      mine = ours_unmasked([&] { (void)Extended(f); });
      break;
    }
    case 6: {
      std::uint64_t bits = r.next();
      if (r.below(2) != 0) bits &= 0x800fffffffffffff;
      if (r.below(4) == 0) bits |= 0x7ff0000000000000;
      double d;
      std::memcpy(&d, &bits, 8);
      char hexed[24];
      std::snprintf(hexed, sizeof hexed, "%016llx", static_cast<unsigned long long>(bits));
      operands = hexed;
      real = real_unmasked(all_unmasked, [&](unsigned short& sw) {
        asm volatile("fldl %1\n fnstsw %0" : "=m"(sw) : "m"(d));
      });
      mine = ours_unmasked([&] { (void)Extended(d); });
      break;
    }
    case 7: {
      // Just a destination for the store, never read: an unmasked overflow, for one, leaves it
      // unwritten. The same goes for d and i in the cases below.
      float f;
      real = real_unmasked(all_unmasked, [&](unsigned short& sw) {
        asm volatile("fldt %2\n fsts %1\n fnstsw %0" : "=m"(sw), "=m"(f) : "m"(va));
      });
      mine = ours_unmasked([&] { (void)static_cast<float>(xa); });
      break;
    }
    case 8: {
      double d;
      real = real_unmasked(all_unmasked, [&](unsigned short& sw) {
        asm volatile("fldt %2\n fstl %1\n fnstsw %0" : "=m"(sw), "=m"(d) : "m"(va));
      });
      mine = ours_unmasked([&] { (void)static_cast<double>(xa); });
      break;
    }
    case 9: {
      std::int16_t i;
      // The rounding mode decides what is in range. 32767.5 truncates to 32767 and is merely
      // inexact, but rounded to nearest it would be 32768 and invalid.
      real = real_unmasked(all_unmasked_truncating, [&](unsigned short& sw) {
        asm volatile("fldt %2\n fists %1\n fnstsw %0" : "=m"(sw), "=m"(i) : "m"(va));
      });
      mine = ours_unmasked([&] { (void)static_cast<std::int16_t>(xa); });
      break;
    }
    case 10: {
      std::int32_t i;
      real = real_unmasked(all_unmasked_truncating, [&](unsigned short& sw) {
        asm volatile("fldt %2\n fistl %1\n fnstsw %0" : "=m"(sw), "=m"(i) : "m"(va));
      });
      mine = ours_unmasked([&] { (void)static_cast<std::int32_t>(xa); });
      break;
    }
    case 11: {
      std::int64_t i;
      real = real_unmasked(all_unmasked_truncating, [&](unsigned short& sw) {
        // The 64-bit integer store exists only in a popping form; the register it frees does not
        // matter, as fninit empties the stack anyway.
        asm volatile("fldt %2\n fistpll %1\n fnstsw %0" : "=m"(sw), "=m"(i) : "m"(va));
      });
      mine = ours_unmasked([&] { (void)static_cast<std::int64_t>(xa); });
      break;
    }
    case 12:
      real = real_unmasked(all_unmasked, [&](unsigned short& sw) {
        // The quiet comparison, matching ==. It puts its outcome in the processor's flags, hence
        // the "cc" clobber, and that outcome is not looked at.
        asm volatile("fldt %1\n fldt %2\n fucomip %%st(1), %%st\n fnstsw %0" : "=m"(sw) : "m"(vb), "m"(va) : "cc");
      });
      mine = ours_unmasked([&] { (void)(xa == xb); });
      break;
    default:
      real = real_unmasked(all_unmasked, [&](unsigned short& sw) {
        // The ordered comparison, matching <, which traps on quiet NaNs as well.
        asm volatile("fldt %1\n fldt %2\n fcomip %%st(1), %%st\n fnstsw %0" : "=m"(sw) : "m"(vb), "m"(va) : "cc");
      });
      mine = ours_unmasked([&] { (void)(xa < xb); });
      break;
  }
  // Equal zeros stand in for the results, so the check rests on the flags. A status of 0 means no
  // trap on either side.
  check(t, name, operands, 0, real, 0, mine);
}

// The body of one thread. tallies points to its own op_count entries, so no other worker writes
// there.
void worker(std::uint64_t count, std::uint64_t seed, Tally* tallies, bool edges_first) {
  for (int op = 0; op < op_count; ++op) {
    if (edges_first) {
      // A fixed seed for the edge pass, so its draws are the same whatever seed the user gives.
      Random r{0};
      for (std::size_t i = 0; i < edges.size(); ++i)
        for (std::size_t j = 0; j < edges.size(); ++j) run_one(op, r, tallies[op], &edges[i], &edges[j]);
    }
    // A fresh generator for each operation: its random operands depend on the seed and its number,
    // not on the edge pass or on how many draws earlier operations made.
    Random r{seed * 0x100000001b3 + static_cast<std::uint64_t>(op)};
    for (std::uint64_t i = 0; i < count; ++i) run_one(op, r, tallies[op], nullptr, nullptr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The number of random tests for each operation, shared out over the threads. Text that is not a
  // number gives 0, which leaves the edge operands alone.
  std::uint64_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
  unsigned threads = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 0;
  std::uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
  // Without a thread count, or with 0, the machine's own is used; hardware_concurrency() may
  // itself return 0 when it cannot tell, hence the second test.
  if (threads == 0) threads = std::thread::hardware_concurrency();
  if (threads == 0) threads = 1;
  // Every edge operand and pair of them first, then random ones.
  std::vector<Tally> all(static_cast<std::size_t>(threads) * op_count);
  std::vector<std::thread> pool;
  for (unsigned i = 0; i < threads; ++i) {
    // The remainder goes one each to the first threads: 10 tests over 4 threads are 3, 3, 2 and 2.
    std::uint64_t share = count / threads + (i < count % threads ? 1 : 0);
    // Every thread gets its own seed, so a run is repeated exactly with the same count, threads
    // and seed. The slices of all do not overlap, and the vector must not be resized while the
    // workers hold pointers into it.
    pool.emplace_back(worker, share, seed * 1000003 + i, &all[i * op_count], i == 0);
  }
  // The tallies are read without a lock below, so every worker has to be finished first.
  for (auto& th : pool) th.join();
  std::uint64_t passed = 0, failed = 0;
  for (int op = 0; op < op_count; ++op) {
    Tally t;
    for (unsigned i = 0; i < threads; ++i) {
      t.passed += all[i * op_count + op].passed;
      t.failed += all[i * op_count + op].failed;
    }
    std::printf("%-14s %llu passed, %llu failed\n", op_names[op],
                static_cast<unsigned long long>(t.passed), static_cast<unsigned long long>(t.failed));
    passed += t.passed;
    failed += t.failed;
  }
  std::printf("total          %llu passed, %llu failed\n", static_cast<unsigned long long>(passed),
              static_cast<unsigned long long>(failed));
  return failed == 0 ? 0 : 1;
}
