// The formatter against the C library's snprintf, which is the reference for every conversion.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "console.h"

namespace {

template <class... T>
std::string c_format(const char* fmt, T... args) {
  static char buf[1 << 17];
  int n = std::snprintf(buf, sizeof buf, fmt, args...);
  return std::string(buf, static_cast<std::size_t>(n));
}

TEST(Format, RealsRoundAsPrintfDoes) {
  const double values[] = {0,      -0.0,    0.5,      1.5,       2.5,  0.0005,     0.9995,
                           -0.1915, 0.95885, 1e36,     3.4028234663852886e38, 1e-30, 123.456,
                           -99.995, 0.28028160333633423, 5e-324};
  for (double v : values) {
    for (int precision : {0, 1, 2, 3, 6, 8, 17, 40, 400}) {
      SCOPED_TRACE(c_format("%.17g with %d decimals", v, precision));
      EXPECT_EQ(console::format("%.*f", precision, v), c_format("%.*f", precision, v));
    }
    EXPECT_EQ(console::format("%f", v), c_format("%f", v));
    EXPECT_EQ(console::format("%1.3f", v), c_format("%1.3f", v));
    EXPECT_EQ(console::format("%12.2f|%-12.2f|%+.1f|%012.3f", v, v, v, v),
              c_format("%12.2f|%-12.2f|%+.1f|%012.3f", v, v, v, v));
  }
}

// The decimals of a real as std::to_chars gives them (which the test above holds to printf).
std::string to_chars_fixed(double v, int precision) {
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, precision);
  return std::string(buf, r.ptr);
}

// Few decimals are converted in integer arithmetic, a path of its own: every float of the
// binades that the table's values and the graph's labels fill (ties, carries into the integer
// part and all the shifts among them), then floats and doubles of any size, each against
// std::to_chars and a share of them against snprintf.
TEST(Format, FewDecimalsAsToCharsAndPrintfGiveThem) {
  int mismatches = 0;
  auto check = [&](double v, int precision, bool with_printf) {
    const std::string got = console::format("%.*f", precision, v);
    const bool same = got == to_chars_fixed(v, precision) &&
                      (!with_printf || got == c_format("%.*f", precision, v));
    if (!same && ++mismatches <= 10)
      ADD_FAILURE() << c_format("%.17g", v) << " with " << precision << " decimals gave " << got;
  };
  // Every float in [0.5, 2) at the table's 3 decimals (carries at 0.9995 and 1.9995, ties at the
  // odd sixteenths), every float in [32, 64) at the labels' 2; negatives and printf on a share.
  auto every_float = [&](float from, float to, int precision) {
    const auto last = std::bit_cast<std::uint32_t>(to);
    for (auto bits = std::bit_cast<std::uint32_t>(from); bits < last; ++bits) {
      const float v = std::bit_cast<float>(bits);
      check(v, precision, bits % 4099 == 0);
      if (bits % 7 == 0) check(-v, precision, false);
    }
  };
  every_float(0.5f, 2.0f, 3);
  every_float(32.0f, 64.0f, 2);
  // Random floats and doubles over the whole range (small magnitudes, huge ones, denormals),
  // at every precision the integer path takes and one past it.
  std::mt19937_64 random(20260101);
  for (int k = 0; k < 200000; ++k) {
    const auto f = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    const auto d = std::bit_cast<double>(random());
    const int precision = k % 11;
    if (std::isfinite(f)) check(f, precision, k % 16 == 0);
    if (std::isfinite(d)) check(d, precision, k % 16 == 0);
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(Format, PrecisionFromArgument) {
  // A negative precision counts as none given, and a huge one prints every digit.
  EXPECT_EQ(console::format("%.*f", -3, 0.25), "0.250000");
  EXPECT_EQ(console::format("%.*f", 32767, 0.5), c_format("%.*f", 32767, 0.5));
  EXPECT_EQ(console::format("%.*f", 32767, 0.5).size(), 32769u);
}

TEST(Format, IntegersTextsAndLiterals) {
  for (int v : {0, 7, -7, 32767, -32768, 1234567}) {
    EXPECT_EQ(console::format("%d|%5d|%-5d|%05d|%+d|%.3d", v, v, v, v, v, v),
              c_format("%d|%5d|%-5d|%05d|%+d|%.3d", v, v, v, v, v, v));
  }
  EXPECT_EQ(console::format("[%s] [%6s] [%-6s] [%.2s]", "abc", "abc", "abc", "abc"),
            "[abc] [   abc] [abc   ] [ab]");
  EXPECT_EQ(console::format("100%% %c", 'x'), "100% x");
  EXPECT_EQ(console::format("\nx = %.3f\t y = %.3f", -0.99999988f, 0.84147096f),
            "\nx = -1.000\t y = 0.841");
  EXPECT_EQ(console::format("Ж %s ї", std::string("тест")), "Ж тест ї");
  EXPECT_EQ(console::format("trailing %"), "trailing %");
}

TEST(Format, HugeFieldInFormatIsBounded) {
  // Found by fuzzing: a width of many digits overflowed and asked for gigabytes.
  EXPECT_EQ(console::format("%99999999999999999999d", 1).size(), 65536u);
  EXPECT_EQ(console::format("%.99999999999999999999f", 0.5).size(), 65538u);
}

}  // namespace
