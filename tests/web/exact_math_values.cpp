// Prints exact_math's sine and cosine, by its fast and its slow path, for a fixed list of
// arguments, one line each in hexadecimal bits: built on Linux (the slow path in __float128) and
// for the browser (in long double, IEEE quadruple there), its two outputs must be equal. Exits 1
// when a fast result differs from the slow one of the same build.
#include <cfloat>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "exact_math.h"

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

std::vector<double> arguments() {
  const double pi = 3.141592653589793;
  std::vector<double> v = {0.0, -0.0, 0x1p-1074, 0x1p-1030, DBL_MIN, 1e-300, 0x1p-60,
                           0x1.fffffffffffffp-28, 0x1p-27, 0x1p-26, 1e-5, 0.5, 1.0, 2.0, 3.0, pi,
                           -pi, pi / 2, pi / 4, 2 * pi, 1e22, -1e22, 1e6, 0x1p20,
                           0x1.fffffffffffffp19, 0x1.0000000000001p20, 0x1p30, 0x1p52, 0x1p63,
                           0x1p64, 1e100, 1e300, DBL_MAX, -DBL_MAX, 6381956970095103.0 * 0x1p797,
                           5261692873635770.0 * 0x1p499};
  for (int k = 1; k <= 2000; k += (k < 50 ? 1 : 37)) {
    const double m = k * (pi / 2);
    v.push_back(static_cast<double>(static_cast<float>(m)));
    v.push_back(m);
  }
  // Random floats and doubles by their bits: the engine's sequence is the same everywhere.
  std::mt19937_64 random(20261231);
  for (int i = 0; i < 4000; ++i) {
    const std::uint64_t b = random();
    float f;
    const std::uint32_t fb = static_cast<std::uint32_t>(b);
    std::memcpy(&f, &fb, sizeof f);
    if (f == f && f - f == 0) v.push_back(static_cast<double>(f));
    const double d = from_bits(b);
    if (d == d && d - d == 0) v.push_back(d);
  }
  return v;
}

}  // namespace

int main() {
  int differ = 0;
  for (double x : arguments()) {
    const double s = console::exact_sin(x), c = console::exact_cos(x);
    const double ss = console::detail::exact_sin_slow(x), cs = console::detail::exact_cos_slow(x);
    std::printf("%016" PRIx64 " %016" PRIx64 " %016" PRIx64 " %016" PRIx64 " %016" PRIx64 "\n", bits(x), bits(s),
                bits(c), bits(ss), bits(cs));
    if (bits(s) != bits(ss) || bits(c) != bits(cs)) {
      std::fprintf(stderr, "fast and slow differ at %a\n", x);
      ++differ;
    }
  }
  std::printf("slow calls %llu\n", console::detail::exact_math_slow_calls());
  return differ == 0 ? 0 : 1;
}
