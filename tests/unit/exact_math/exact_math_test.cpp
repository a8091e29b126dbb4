// The correctly rounded sin and cos against glibc's and against the value in quadruple precision.
// glibc's are not correctly rounded everywhere (within one ulp): where the two differ, ours must
// be the correctly rounded one and glibc's its neighbour.
#include "exact_math.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "console.h"

namespace {

std::uint64_t bits(double d) {
  std::uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

double from_bits(std::uint64_t b) {
  double d;
  std::memcpy(&d, &b, sizeof d);
  return d;
}

double glibc_sin(double x) {
  volatile double v = x;  // no folding: the library's own result
  return std::sin(v);
}
double glibc_cos(double x) {
  volatile double v = x;
  return std::cos(v);
}

struct Function {
  const char* name;
  double (*ours)(double);
  double (*glibc)(double);
  double (*reference)(double);  // quadruple precision rounded once
};

const Function functions[] = {
    {"sin", console::exact_sin, glibc_sin, console::detail::exact_sin_slow},
    {"cos", console::exact_cos, glibc_cos, console::detail::exact_cos_slow},
};

// How many doubles apart a and b are, for two of the same sign.
std::uint64_t ulps(double a, double b) {
  std::uint64_t x = bits(a), y = bits(b);
  if ((x ^ y) >> 63 != 0) return ~std::uint64_t{0};
  return x > y ? x - y : y - x;
}

// Checks one argument; returns whether glibc's result differs from ours. glibc's may be off by
// one ulp, and by more only where allowed.
bool check(const Function& f, double x, std::uint64_t glibc_ulps = 1) {
  const double ours = f.ours(x), glibc = f.glibc(x);
  if (bits(ours) == bits(glibc)) return false;
  const double reference = f.reference(x);
  EXPECT_EQ(bits(ours), bits(reference)) << f.name << "(" << std::hexfloat << x << ")";
  EXPECT_LE(ulps(glibc, reference), glibc_ulps)
      << f.name << "(" << std::hexfloat << x << "): glibc " << glibc << ", exact " << reference;
  return true;
}

const double pi = 3.141592653589793;

std::vector<double> special_arguments() {
  std::vector<double> v = {0.0, -0.0, 0x1p-1074, -0x1p-1074, 0x1p-1030, DBL_MIN, -DBL_MIN,
                           1e-300, 0x1p-60, 0x1.fffffffffffffp-28, 0x1p-27, 0x1.fffffffffffffp-27,
                           0x1p-26, 1e-5, 0.5, 1.0, 2.0, 3.0, pi, -pi, pi / 2, pi / 4,
                           0.78539816339744828, 0.785398163397448, 2 * pi, 1e22, -1e22, 1e6,
                           0x1p20, 0x1.fffffffffffffp19, 0x1.0000000000001p20, 0x1p30, 0x1p52,
                           0x1p53, 0x1.fffffffffffffp62, 0x1p63, 0x1.0000000000001p63, 0x1p64,
                           1e100, 1e300, DBL_MAX, -DBL_MAX,
                           // the doubles nearest to a multiple of pi/2 below 2^1024
                           6381956970095103.0 * 0x1p797, 5261692873635770.0 * 0x1p499};
  // Floats nearest to multiples of pi/2, and the doubles on either side of those multiples.
  for (int k = 1; k <= 2000; k += (k < 50 ? 1 : 37)) {
    double m = k * (pi / 2);
    v.push_back(static_cast<double>(static_cast<float>(m)));
    v.push_back(std::nextafter(m, 0.0));
    v.push_back(m);
    v.push_back(std::nextafter(m, 1e300));
    v.push_back(-m);
  }
  // Floats of the 2^63 region, where the x87's own reduction gives up, and above.
  for (float p : {0x1p62f, 0x1p63f, 0x1p64f, 0x1p65f}) {
    float below = p, above = p;
    for (int i = 0; i < 20; ++i) {
      v.push_back(static_cast<double>(below = std::nextafter(below, 0.0f)));
      v.push_back(static_cast<double>(above = std::nextafter(above, 1e30f)));
    }
  }
  return v;
}

TEST(ExactMath, SpecialArgumentsAgreeWithGlibcOrAreExact) {
  for (const Function& f : functions) {
    int differ = 0;
    // glibc misses twice here, both in cos: next to pi/2 by one ulp, and at the double nearest
    // to a multiple of pi/2 (6381956970095103 * 2^797, cos = -4.687165924254627611e-19) by 8.
    for (double x : special_arguments()) differ += check(f, x, 8);
    EXPECT_LE(differ, 2) << f.name;
  }
}

// The slow path agrees with the fast one, and its values are right at the arguments whose
// digits the earlier library got wrong.
TEST(ExactMath, KnownValues) {
  struct Case {
    double x, sin, cos;
  };
  const Case cases[] = {
      {pi, 0x1.1a62633145c07p-53, -1.0},
      {1e22, -0x1.b453ab76bf397p-1, 0x1.0be2cef01c8f4p-1},
      {0x1p63, 0x1.fff6dfd42dc54p-1, 0x1.82aa375b3c33ep-7},
      {6381956970095103.0 * 0x1p797, 0x1p0, -0x1.14ae72e6ba22fp-61},
      {DBL_MAX, 0x1.452fc98b34e97p-8, -0x1.fffe62ecfab75p-1},
      {0.5, 0x1.eaee8744b05fp-2, 0x1.c1528065b7d5p-1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bits(console::exact_sin(c.x)), bits(c.sin)) << std::hexfloat << c.x;
    EXPECT_EQ(bits(console::exact_cos(c.x)), bits(c.cos)) << std::hexfloat << c.x;
    EXPECT_EQ(bits(console::exact_sin(-c.x)), bits(-c.sin)) << std::hexfloat << c.x;
    EXPECT_EQ(bits(console::exact_cos(-c.x)), bits(c.cos)) << std::hexfloat << c.x;
    EXPECT_EQ(bits(console::detail::exact_sin_slow(c.x)), bits(c.sin)) << std::hexfloat << c.x;
    EXPECT_EQ(bits(console::detail::exact_cos_slow(c.x)), bits(c.cos)) << std::hexfloat << c.x;
  }
  // sin(1e22) is negative: its table line prints -0.000, not 0.000.
  EXPECT_EQ(console::format("%.3f", console::exact_sin(1e22) / 1e22), "-0.000");
}

TEST(ExactMath, RandomFloatsAndDoubles) {
  std::mt19937_64 random(20261231);
  struct Range {
    const char* what;
    int count;
    double (*draw)(std::mt19937_64&);
  };
  const Range ranges[] = {
      // Any finite float, by its bits: the arguments the programs pass.
      {"float", 1500000,
       [](std::mt19937_64& r) {
         std::uint32_t b;
         float f;
         do {
           b = static_cast<std::uint32_t>(r());
           std::memcpy(&f, &b, sizeof f);
         } while (!std::isfinite(f));
         return static_cast<double>(f);
       }},
      // Doubles of moderate size, where the table is usually taken.
      {"double below 2^20", 1000000,
       [](std::mt19937_64& r) {
         std::uint64_t b = r();
         std::uint64_t e = 1023 - 26 + b % 46;
         return from_bits((b & 0x800fffffffffffff) | (e << 52));
       }},
      // Any finite double, by its bits.
      {"double", 1000000,
       [](std::mt19937_64& r) {
         double d;
         do d = from_bits(r());
         while (!std::isfinite(d));
         return d;
       }},
  };
  for (const Range& range : ranges) {
    for (const Function& f : functions) {
      int differ = 0;
      for (int i = 0; i < range.count; ++i) differ += check(f, range.draw(random));
      // glibc misses the rounding rarely (about one argument in a thousand).
      EXPECT_LT(differ, range.count / 200) << f.name << " " << range.what;
    }
  }
  // Fewer still compared with the exact value directly, where ours and glibc's agree too.
  std::uniform_real_distribution<double> moderate(-100.0, 100.0);
  for (int i = 0; i < 20000; ++i) {
    double x = i % 2 ? moderate(random) : from_bits(random() & 0x7fefffffffffffff);
    for (const Function& f : functions)
      ASSERT_EQ(bits(f.ours(x)), bits(f.reference(x))) << f.name << std::hexfloat << " " << x;
  }
}

std::uint32_t sse_flags() {
  std::uint32_t m;
  asm volatile("stmxcsr %0" : "=m"(m));
  return m & 0x3f;
}

void clear_sse_flags() {
  std::uint32_t m;
  asm volatile("stmxcsr %0" : "=m"(m));
  m &= ~0x3fu;
  asm volatile("ldmxcsr %0" : : "m"(m));
}

// The exceptions the programs trap (invalid, denormal operand, division by zero, overflow),
// and underflow, and errno, as glibc raises and sets them; the result's bits, NaNs included.
TEST(ExactMath, ExceptionsAndErrnoAsGlibc) {
  constexpr std::uint32_t watched = 0x1f;  // all but inexact
  const double args[] = {0.0,       -0.0,      0x1p-1074, -0x1p-1050, DBL_MIN, 0x1p-30,
                         0.5,       1e22,      DBL_MAX,   HUGE_VAL,   -HUGE_VAL,
                         std::numeric_limits<double>::quiet_NaN(),
                         -std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::signaling_NaN()};
  for (const Function& f : functions) {
    for (double x : args) {
      volatile double v = x;
      clear_sse_flags();
      errno = 0;
      double g = f.glibc(v);
      std::uint32_t g_flags = sse_flags() & watched;
      int g_errno = errno;
      clear_sse_flags();
      errno = 0;
      double o = f.ours(v);
      std::uint32_t o_flags = sse_flags() & watched;
      int o_errno = errno;
      EXPECT_EQ(o_flags, g_flags) << f.name << "(" << std::hexfloat << x << ")";
      EXPECT_EQ(o_errno, g_errno) << f.name << "(" << std::hexfloat << x << ")";
      EXPECT_EQ(bits(o), bits(g)) << f.name << "(" << std::hexfloat << x << ")";
    }
  }
}

// With the programs' traps on, no argument but an infinite one or a NaN that signals faults:
// neither path uses a denormal, divides or overflows inside.
void many_arguments_under_traps() {
  console::enable_fp_faults();
  std::mt19937_64 random(7);
  volatile double sink = 0;
  for (int i = 0; i < 300000; ++i) {
    // Any finite double but a denormal (whose use as an operand is a fault of its own); tested
    // by its bits, as a comparison of a denormal would trap here.
    std::uint64_t b;
    do b = random();
    while (((b >> 52) & 0x7ff) == 0 || ((b >> 52) & 0x7ff) == 0x7ff);
    double x = from_bits(b);
    sink = sink + console::exact_sin(x) + console::exact_cos(x);
    if (i % 1000 == 0)
      sink = sink + console::detail::exact_sin_slow(x) + console::detail::exact_cos_slow(x);
  }
  std::exit(0);
}

void infinity_under_traps() {
  console::enable_fp_faults();
  volatile double inf = HUGE_VAL;
  volatile double sink = console::exact_sin(inf);
  (void)sink;
  std::exit(0);
}

TEST(ExactMathDeathTest, TrapsOnlyWhatGlibcRaises) {
  EXPECT_EXIT(many_arguments_under_traps(), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(infinity_under_traps(), ::testing::ExitedWithCode(3), "Floating point error: Domain");
}

}  // namespace
