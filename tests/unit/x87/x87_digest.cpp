// x87_digest [operands per operation] [real]: a digest (FNV-1a) per operation of
// x87::Extended's results and exception flags over x87_check's operands, edge pairs first; with
// "real", on x86-64, the same from the real x87. Built with Emscripten and run under node, it
// shows that the browser build computes what the real unit does: its digests are the real ones.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "extended.h"
#include "x87_operands.h"

namespace {

using namespace x87_operands;
using x87::Extended;

// Folds the result bits and exception flags of each operation into one 64-bit hash, so that two
// runs can be compared by a short table instead of operand by operand. main picks ours or real
// once, then for each operation feeds it the edge pairs and the random operands with a fresh
// Digest and generator. Both functions must add the same words in the same order, result first and
// status last, or equal results would hash differently.
struct Digest {
  std::uint64_t h = 0xcbf29ce484222325;
  void add(std::uint64_t v) {
    // Takes eight bytes, lowest first, by shifting, so the hash doesn't depend on the byte order
    // in memory or on the width of the value. Zero bytes count too, since the multiplication still
    // changes h.
    for (int i = 0; i < 8; ++i) {
      h ^= (v >> (8 * i)) & 0xff;
      h *= 0x100000001b3;
    }
  }
};

// The order must match names, which main indexes with the same number. op_count stays last, as it
// is the loop's bound, and op_load_f64 is the one handled by default in both switches.
enum Operation { op_add, op_sub, op_mul, op_div, op_sqrt, op_store_f32, op_store_f64, op_to_i16,
                 op_to_i32, op_to_i64, op_eq, op_lt, op_le, op_load_f32, op_load_f64, op_count };
const char* const names[] = {"add",    "sub",    "mul",    "div", "sqrt", "store_f32",
                             "store_f64", "to_i16", "to_i32", "to_i64", "eq", "lt", "le",
                             "load_f32", "load_f64"};

// T may be at most eight bytes. Narrow values are padded with zeros, not sign-extended, so an
// int16_t of -1 is hashed as 0xffff.
template <typename T>
std::uint64_t bits_of(T v) {
  std::uint64_t b = 0;
  std::memcpy(&b, &v, sizeof v);
  return b;
}

// Ours: the result's bits and the flags.
void ours(Operation op, Raw ra, Raw rb, std::uint64_t loaded, Digest& d) {
  Extended a = Extended::from_bits(ra.se, ra.sig), b = Extended::from_bits(rb.se, rb.sig), r;
  std::uint64_t v = 0;
  bool wide = false;
  x87::clear_status();
  switch (op) {
    case op_add: r = a + b, wide = true; break;
    case op_sub: r = a - b, wide = true; break;
    case op_mul: r = a * b, wide = true; break;
    case op_div: r = a / b, wide = true; break;
    case op_sqrt: r = sqrt(a), wide = true; break;
    case op_store_f32: v = bits_of(static_cast<float>(a)); break;
    case op_store_f64: v = bits_of(static_cast<double>(a)); break;
    case op_to_i16: v = bits_of(static_cast<std::int16_t>(a)); break;
    case op_to_i32: v = bits_of(static_cast<std::int32_t>(a)); break;
    case op_to_i64: v = bits_of(static_cast<std::int64_t>(a)); break;
    case op_eq: v = a == b; break;
    case op_lt: v = a < b; break;
    case op_le: v = a <= b; break;
    case op_load_f32: {
      float f;
      std::uint32_t b32 = static_cast<std::uint32_t>(loaded);
      std::memcpy(&f, &b32, 4);
      r = Extended(f), wide = true;
      break;
    }
    default: {
      double f;
      std::memcpy(&f, &loaded, 8);
      r = Extended(f), wide = true;
      break;
    }
  }
  // An extended result takes two words, sign and exponent before significand, and other results
  // take one. real has to keep the same layout.
  if (wide) {
    d.add(r.sign_exponent());
    d.add(r.significand());
  } else {
    d.add(v);
  }
  d.add(x87::status());
}

#if defined(__x86_64__)
long double native(Raw r) {
  long double v = 0;
  std::memcpy(&v, &r.sig, 8);
  std::memcpy(reinterpret_cast<char*>(&v) + 8, &r.se, 2);
  return v;
}

// The real unit: each expression on volatile operands between fnclex and fnstsw.
void real(Operation op, Raw ra, Raw rb, std::uint64_t loaded, Digest& d) {
  // Volatile keeps the operations at run time, between the clearing of the flags and their
  // reading; a result worked out at compile time would raise none.
  volatile long double a = native(ra), b = native(rb);
  volatile long double r = 0;
  std::uint64_t v = 0;
  bool wide = false;
  asm volatile("fnclex" ::: "memory");
  switch (op) {
    case op_add: r = a + b, wide = true; break;
    case op_sub: r = a - b, wide = true; break;
    case op_mul: r = a * b, wide = true; break;
    case op_div: r = a / b, wide = true; break;
    case op_sqrt: {
      long double x = a;
      asm("fsqrt" : "+t"(x));
      r = x, wide = true;
      break;
    }
    // Storing to a volatile float makes the rounding to single, with its flags, happen before the
    // status is read. The narrower cases below do the same with their own types.
    case op_store_f32: { volatile float f = static_cast<float>(a); v = bits_of(static_cast<float>(f)); break; }
    case op_store_f64: { volatile double f = static_cast<double>(a); v = bits_of(static_cast<double>(f)); break; }
    case op_to_i16: { volatile std::int16_t i = static_cast<std::int16_t>(a); v = bits_of(static_cast<std::int16_t>(i)); break; }
    case op_to_i32: { volatile std::int32_t i = static_cast<std::int32_t>(a); v = bits_of(static_cast<std::int32_t>(i)); break; }
    case op_to_i64: { volatile std::int64_t i = static_cast<std::int64_t>(a); v = bits_of(static_cast<std::int64_t>(i)); break; }
    case op_eq: { volatile bool c = a == b; v = c; break; }
    case op_lt: { volatile bool c = a < b; v = c; break; }
    case op_le: { volatile bool c = a <= b; v = c; break; }
    case op_load_f32: {
      volatile float f;
      std::uint32_t b32 = static_cast<std::uint32_t>(loaded);
      std::memcpy(const_cast<float*>(&f), &b32, 4);
      // The load under test: widening f is what raises the invalid or denormal flag for a
      // signalling NaN or a denormal.
      r = f, wide = true;
      break;
    }
    default: {
      volatile double f;
      std::memcpy(const_cast<double*>(&f), &loaded, 8);
      r = f, wide = true;
      break;
    }
  }
  unsigned short sw;
  // Read before the result is taken apart, so that the flags belong to the operation alone.
  asm volatile("fnstsw %0" : "=m"(sw) : : "memory");
  if (wide) {
    long double x = r;
    std::uint16_t se;
    std::uint64_t sig;
    std::memcpy(&sig, &x, 8);
    std::memcpy(&se, reinterpret_cast<const char*>(&x) + 8, 2);
    d.add(se);
    d.add(sig);
  } else {
    d.add(v);
  }
  // Only the six exception flags are hashed. The status word also holds condition codes and the
  // stack position, which are no part of the result.
  d.add(sw & 0x3fu);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 200000;
  bool use_real = argc > 2 && std::strcmp(argv[2], "real") == 0;
#if !defined(__x86_64__)
  if (use_real) {
    std::fprintf(stderr, "x87_digest: the real x87 is there only on x86-64\n");
    return 2;
  }
#endif
  // Elsewhere than on x86-64 real isn't declared, so both arms name ours just to compile; a
  // request for the real unit has already ended with exit code 2 by then.
  auto run = use_real ?
#if defined(__x86_64__)
                      real
#else
                      ours
#endif
                      : ours;
  for (int op = 0; op < op_count; ++op) {
    Digest d;
    // The seed depends on the operation alone, so a run with "real" and one without draw the same
    // operands. Digests are comparable only between runs with the same count.
    Random r{static_cast<std::uint64_t>(op) + 1};
    for (const Raw& a : edges)
      for (const Raw& b : edges) run(static_cast<Operation>(op), a, b, 0, d);
    for (std::uint64_t i = 0; i < count; ++i) {
      Raw a, b;
      two(r, op == op_mul ? x87_operands::Op::mul : op == op_div ? x87_operands::Op::div : x87_operands::Op::add, a, b);
      std::uint64_t loaded = r.next();
      // One draw in four loses its exponent bits and becomes a denormal or a zero, which random
      // bits alone would seldom give, least of all for a double.
      if (r.below(4) == 0) loaded &= op == op_load_f32 ? 0x807fffff : 0x800fffffffffffff;
      run(static_cast<Operation>(op), a, b, loaded, d);
    }
    std::printf("%-10s %016llx\n", names[op], static_cast<unsigned long long>(d.h));
  }
  return 0;
}
