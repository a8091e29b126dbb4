// x87_check [operands per operation] [threads] [seed]: every operation of x87::Extended against
// the real x87 on the same operands, result bits and exception flags, over edge operands
// (zeros, denormals of each format, the extreme normals, infinities, NaNs, ties, cancellation,
// the overflow and underflow thresholds) and random ones (raw encodings, mixed magnitudes).
// The real unit's side is the C++ a program compiles (long double expressions between fnclex
// and fnstsw, all exceptions masked), so that the comparisons and conversions are GCC's
// instructions. The "/trap" operations run with every exception unmasked and compare the status
// word the trap would see (read before any waiting instruction takes it) with the one our
// handler is given. Prints a count per operation and the first mismatches; exits 1 on any.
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
#include "x87_operands.h"

namespace {

using x87::Extended;

using namespace x87_operands;

// Builds operands as raw 80-bit encodings, runs each operation once on the processor's x87 and
// once on x87::Extended, and counts how often the two agree. main splits the operands among
// threads. Each worker walks the operation table and calls run_one, which picks operands, clears
// both status words, evaluates both sides and hands the results to check or check_raw. Operations
// from first_trapping on go to run_trapping instead, where only the status seen at the trap is
// compared. Workers share the mismatch map and standard output under one lock, while each has its
// own slice of tallies, summed after the join.
long double to_native(Raw r) {
  long double v = 0;
  std::memcpy(&v, &r.sig, 8);
  std::memcpy(reinterpret_cast<char*>(&v) + 8, &r.se, 2);
  return v;
}

// Only the ten bytes that hold the value are copied; the rest of a long double is padding with no
// defined content, so it must not reach a comparison.
Raw from_native(long double v) {
  Raw r;
  std::memcpy(&r.sig, &v, 8);
  std::memcpy(&r.se, reinterpret_cast<const char*>(&v) + 8, 2);
  return r;
}

// The non-waiting form clears the flags without first taking a pending exception. The memory
// clobber keeps the compiler from moving the volatile accesses of the operands and results across
// it.
inline void real_clear() { asm volatile("fnclex" ::: "memory"); }
inline unsigned real_flags() {
  unsigned short sw;
  asm volatile("fnstsw %0" : "=m"(sw) : : "memory");
  return sw & 0x7f;  // the stack fault too: it would be a fault of this tool
}

// Guards both the map of shown mismatches and the printing, so that lines from different workers
// don't interleave.
std::mutex print_lock;

struct Tally {
  std::uint64_t passed = 0, failed = 0;
};

std::string hex(Raw x) {
  char s[40];
  std::snprintf(s, sizeof s, "%04x:%016llx", x.se, static_cast<unsigned long long>(x.sig));
  return s;
}

constexpr int show_at_most = 4;  // mismatches shown per operation

std::map<std::string, int> shown;  // mismatches shown, by operation

// The counter goes on rising after the limit is reached, but nothing more is printed. The tally is
// kept by the caller, so suppressed mismatches still count as failures.
void report(const char* op, const std::string& operands, const std::string& real,
            const std::string& ours) {
  std::lock_guard<std::mutex> hold(print_lock);
  if (shown[op]++ >= show_at_most) return;
  std::printf("%s(%s): x87 %s, ours %s\n", op, operands.c_str(), real.c_str(), ours.c_str());
}

// T may be at most eight bytes wide, or the copy would overrun b. As b starts at zero, a narrower
// value leaves the upper bytes clear: an int16_t of -1 prints as ffff, without sign extension.
template <typename T>
std::string bits_hex(T v) {
  std::uint64_t b = 0;
  std::memcpy(&b, &v, sizeof v);
  char s[40];
  std::snprintf(s, sizeof s, "%llx", static_cast<unsigned long long>(b));
  return s;
}

// Puts value and flags in one string, so that a mismatch in the flags alone is visible too:
// 3f800000 with flags 0x20 becomes "3f800000 flags 20".
std::string flagged(const std::string& value, unsigned flags) {
  char s[16];
  std::snprintf(s, sizeof s, " flags %02x", flags);
  return value + s;
}

// ours and raw carry an encoding into Extended and back by its bits, with no arithmetic conversion
// in between that could alter a NaN or an unnormal.
Extended ours(Raw x) { return Extended::from_bits(x.se, x.sig); }
Raw raw(Extended e) { return {e.sign_exponent(), e.significand()}; }

// One comparison of results: counts it, reports a difference.
template <typename T>
void check(Tally& t, const char* op, const std::string& operands, T real, unsigned real_f, T mine,
           unsigned mine_f) {
  // Bytes are compared rather than values: == would take -0 for +0 and would call two identical
  // NaNs different.
  bool same = std::memcmp(&real, &mine, sizeof(T)) == 0 && real_f == mine_f;
  if (same) {
    ++t.passed;
    return;
  }
  ++t.failed;
  report(op, operands, flagged(bits_hex(real), real_f), flagged(bits_hex(mine), mine_f));
}

// The 80-bit results are compared field by field, because Raw has padding between se and sig that
// a memcmp would include.
void check_raw(Tally& t, const char* op, const std::string& operands, Raw real, unsigned real_f,
               Raw mine, unsigned mine_f) {
  if (real.se == mine.se && real.sig == mine.sig && real_f == mine_f) {
    ++t.passed;
    return;
  }
  ++t.failed;
  report(op, operands, flagged(hex(real), real_f), flagged(hex(mine), mine_f));
}

// The position in this table is the operation's number. run_one and run_trapping select by these
// numbers, so an entry inserted or moved means adjusting their cases and first_trapping as well.
constexpr const char* op_names[] = {"add",     "sub",     "mul",   "div",   "sqrt",  "load_f32",
                                    "load_f64", "load_i16", "load_i32", "load_i64", "store_f32",
                                    "store_f64", "to_i16", "to_i32", "to_i64", "to_u32", "to_u64",
                                    "eq",      "lt",      "le",    "bool",
                                    // With every exception unmasked: the status word of the trap.
                                    "add/trap", "sub/trap", "mul/trap", "div/trap", "sqrt/trap",
                                    "load_f32/trap", "load_f64/trap", "store_f32/trap",
                                    "store_f64/trap", "to_i16/trap", "to_i32/trap", "to_i64/trap",
                                    "eq/trap", "lt/trap"};
// The index of "add/trap". Subtracting it gives run_trapping its own numbering from 0, in which 0
// to 3 are again add, sub, mul and div.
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

// edge_a and edge_b are either both null, for random operands, or both point into edges. Random
// draws are made even when edge operands then replace them, so r has to be a usable generator in
// both cases.
void run_one(int op, Random& r, Tally& t, const Raw* edge_a, const Raw* edge_b) {
  if (op >= first_trapping) {
    run_trapping(op, r, t, edge_a, edge_b);
    return;
  }
  // REAL assigns to real_f by name through its capture, so a variable of that name must be in
  // scope wherever the macro is used.
  unsigned real_f = 0, mine_f;
  const char* name = op_names[op];
  if (op <= 3) {
    Raw a, b;
    // The cast relies on operations 0 to 3 being in the order of the enum Op. The operation
    // matters here because two aims some pairs at the overflow and underflow thresholds of that
    // particular operation.
    two(r, static_cast<Op>(op), a, b);
    // two derives b from a, so without the swap the derived operand would be only on the right,
    // which matters for the difference and the quotient.
    if (r.below(2) != 0) std::swap(a, b);
    if (edge_a != nullptr) a = *edge_a, b = *edge_b;
    // Volatile operands force the loads and the arithmetic to happen at run time, between the
    // clearing and the reading of the flags, instead of being folded at compile time.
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
    // The pairs for a subtraction include close ones, whose order hangs on the low bits of the
    // significand.
    two(r, Op::sub, a, b);
    // Independent random operands are rarely equal, so one pair in eight is made so; otherwise the
    // equal outcome of == and <= would hardly be exercised.
    if (r.below(8) == 0) b = a;
    if (r.below(2) != 0) std::swap(a, b);
    if (edge_a != nullptr) a = *edge_a, b = *edge_b;
    volatile long double va = to_native(a), vb = to_native(b);
    bool real, mine;
    x87::clear_status();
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
      // Half of the operands come from narrowing an extended value drawn near the interesting
      // magnitudes. The flags this narrowing raises don't count, since both status words are
      // cleared again before the load is measured.
      if (r.below(2) != 0) {
        float f = static_cast<float>(v);
        std::memcpy(&b32, &f, 4);
      }
      if (r.below(4) == 0) b32 &= 0x807fffff;  // denormals
      float f;
      std::memcpy(&f, &b32, 4);
      volatile float vf = f;
      std::snprintf(s, sizeof s, "%08x", b32);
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
      // Keeps the sign and the 52 fraction bits and clears the exponent, which leaves a denormal
      // or, with an empty fraction, a zero.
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
    // Shifting by 0 to 63 spreads the magnitudes, where plain random bits would nearly all be huge
    // as 64-bit integers. A shift by 60 leaves 0 to 15, and the complement below turns that into
    // -16 to -1.
    bits >>= r.below(64);
    if (r.below(2) != 0) bits = ~bits;
    long double real;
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
    // The worker passes all pairs, but a one-operand operation needs each a only once, so it runs
    // just for the pair whose second member is the first edge.
    if (edge_b != &edges[0]) return;  // each edge operand once
    a = *edge_a;
  }
  if (edge_a == nullptr && op >= 12 && op <= 16 && r.below(2) != 0) {
    // Integers near the ranges' ends, and halves.
    int e = bias + static_cast<int>(r.below(66)) - 1;
    a = around(r, e);
    // Clears the bits that weigh less than a half. For an exponent of bias + 3, a value from 8 up
    // to 16, the shift is 59: bit 60 weighs one and bit 59 a half, so 9.5 can occur but 9.25
    // cannot. From bias + 62 up the shift stays at 1, which keeps it in range.
    if (r.below(2) != 0) a.sig &= ~std::uint64_t{0} << (62 - (e - bias < 62 ? e - bias : 61));
  }
  volatile long double va = to_native(a);
  Extended x = ours(a);
  std::string operand = hex(a);
  x87::clear_status();
  switch (op) {
    case 4: {
      // The instruction is issued directly, with v in the top stack register as input and output,
      // so that no library routine's own handling of special operands enters the comparison.
      long double real = REAL(
          [&] {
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
    // The result goes through a volatile float inside REAL, so the rounding to single, and any
    // overflow, underflow or inexact flag it raises, is done before the flags are read.
    case 10: {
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
    // C++ defines no value for a cast whose operand is out of the target's range. For such
    // operands the real side is whatever the compiled instructions leave, and ours has to give the
    // same bits and flags.
    case 12: {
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
    // Only operation 20 arrives here, as the other numbers below first_trapping have returned or
    // have a case. The conversion to bool is a comparison with zero, so a NaN gives true.
    default: {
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

// The first fninit empties the stack and clears old flags before cw unmasks the exceptions. body
// must store the status into sw with a non-waiting instruction. The second fninit drops the
// pending exception and masks everything again; without it the next waiting x87 instruction would
// raise a floating-point signal in this process.
template <typename Body>
unsigned real_unmasked(unsigned short cw, Body body) {
  unsigned short sw = 0;
  asm volatile("fninit\n fldcw %0" : : "m"(cw) : "memory");
  body(sw);
  asm volatile("fninit" : : : "memory");
  return sw & 0x3f;
}

// One per thread, because the workers run their operations at the same time and the handler, a
// plain function, has no other way to hand back its result.
thread_local unsigned first_trap;  // the status the handler was first given, 0 without a trap
void record(unsigned status, unsigned) {
  if (first_trap == 0) first_trap = status & 0x3f;
}

// Ours: the first status the handler was given (it returns, so the operation goes on masked).
template <typename Body>
unsigned ours_unmasked(Body body) {
  // Status, masks and first_trap are set anew before body, as record stores only while first_trap
  // is zero. Afterwards the masks go back on and the handler is removed, so that later operations
  // run masked.
  x87::clear_status();
  x87::set_masks(0);
  x87::set_trap_handler(record);
  first_trap = 0;
  body();
  x87::set_masks(x87::all_exceptions);
  x87::set_trap_handler(nullptr);
  return first_trap;
}

// Unmasking changes more than who gets told: an unmasked underflow is signalled for a tiny result
// even when it is exact, while a masked one sets its flag only if the result is inexact as well.
// Hence the separate run over the same kinds of operands.
void run_trapping(int op, Random& r, Tally& t, const Raw* edge_a, const Raw* edge_b) {
  const char* name = op_names[op];
  int k = op - first_trapping;
  Raw a, b;
  two(r, static_cast<Op>(k < 4 ? k : 0), a, b);
  // For the integer conversions, half of the random operands get exponents from bias - 1 to bias +
  // 64, which straddles the limits of the 16, 32 and 64-bit ranges.
  if (k >= 9 && k <= 11 && r.below(2) != 0) {
    int e = bias + static_cast<int>(r.below(66)) - 1;
    a = around(r, e);
  }
  if (edge_a != nullptr) {
    // The two loads draw their own bits below and have no use for 80-bit edge operands.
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
        // vb is pushed first, so va ends up in st(0) and vb in st(1), and the instruction computes
        // a op b. The order decides the result for the subtraction and the division that follow
        // the same pattern.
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
      // Setting all exponent bits gives a NaN, or an infinity if the fraction is zero: 0x00000001
      // becomes 0x7f800001, a signalling NaN. Purely random bits would produce these in only one
      // of 128 draws.
      if (r.below(4) == 0) bits |= 0x7f800000;
      float f;
      std::memcpy(&f, &bits, 4);
      char hexed[16];
      std::snprintf(hexed, sizeof hexed, "%08x", bits);
      operands = hexed;
      real = real_unmasked(all_unmasked, [&](unsigned short& sw) {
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
    // With an unmasked exception the store may not take place, so f is never looked at; it is only
    // there to give the instruction a destination.
    case 7: {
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
      // The integer stores round by the control word, so truncation is selected to match what a
      // C++ cast does.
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
        // The 64-bit integer store exists only in the popping form, unlike the 16 and 32-bit ones
        // above.
        asm volatile("fldt %2\n fistpll %1\n fnstsw %0" : "=m"(sw), "=m"(i) : "m"(va));
      });
      mine = ours_unmasked([&] { (void)static_cast<std::int64_t>(xa); });
      break;
    }
    case 12:
      real = real_unmasked(all_unmasked, [&](unsigned short& sw) {
        // Equality uses the unordered compare, which signals invalid for a signalling NaN but not
        // for a quiet one. The ordered compare of the next case signals for both, as < does.
        asm volatile("fldt %1\n fldt %2\n fucomip %%st(1), %%st\n fnstsw %0" : "=m"(sw) : "m"(vb), "m"(va) : "cc");
      });
      mine = ours_unmasked([&] { (void)(xa == xb); });
      break;
    default:
      real = real_unmasked(all_unmasked, [&](unsigned short& sw) {
        asm volatile("fldt %1\n fldt %2\n fcomip %%st(1), %%st\n fnstsw %0" : "=m"(sw) : "m"(vb), "m"(va) : "cc");
      });
      mine = ours_unmasked([&] { (void)(xa < xb); });
      break;
  }
  // The value arguments are both 0, so the outcome rests on the trap status alone.
  check(t, name, operands, 0, real, 0, mine);
}

void worker(std::uint64_t count, std::uint64_t seed, Tally* tallies, bool edges_first) {
  for (int op = 0; op < op_count; ++op) {
    if (edges_first) {
      Random r{0};
      for (std::size_t i = 0; i < edges.size(); ++i)
        for (std::size_t j = 0; j < edges.size(); ++j) run_one(op, r, tallies[op], &edges[i], &edges[j]);
    }
    // Each operation starts its own generator from the seed and its number, so its operands don't
    // depend on how many draws the operations before it made.
    Random r{seed * 0x100000001b3 + static_cast<std::uint64_t>(op)};
    for (std::uint64_t i = 0; i < count; ++i) run_one(op, r, tallies[op], nullptr, nullptr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
  // A missing or non-numeric argument gives 0, which stands for the number of hardware threads.
  // That call may itself return 0 when the number is unknown, hence the second test.
  unsigned threads = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 0;
  std::uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
  if (threads == 0) threads = std::thread::hardware_concurrency();
  if (threads == 0) threads = 1;
  // Every edge operand and pair of them first, then random ones.
  std::vector<Tally> all(static_cast<std::size_t>(threads) * op_count);
  std::vector<std::thread> pool;
  for (unsigned i = 0; i < threads; ++i) {
    // The remainder goes to the first threads, one each: 10 operands over 4 threads give shares of
    // 3, 3, 2 and 2.
    std::uint64_t share = count / threads + (i < count % threads ? 1 : 0);
    // Worker i writes only the op_count tallies from i * op_count on, so they need no lock. The
    // vector must keep its size until the threads are joined. Only worker 0 runs the edge pairs,
    // so they are counted once.
    pool.emplace_back(worker, share, seed * 1000003 + i, &all[i * op_count], i == 0);
  }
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
