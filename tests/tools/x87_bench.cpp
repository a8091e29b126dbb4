// x87_bench [rounds]: nanoseconds per add, mul and div of x87::Extended and of the compiler's
// long double (the x87 natively, a 128-bit software type under Emscripten), measured in
// alternation in the same run over the same operands; medians of the rounds.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "extended.h"

namespace {

using x87::Extended;

constexpr int n = 4096, passes = 64;

template <typename T, typename Op>
double ns_per_op(const std::vector<T>& a, const std::vector<T>& b, std::vector<T>& out, Op op) {
  auto start = std::chrono::steady_clock::now();
  for (int p = 0; p < passes; ++p)
    for (int i = 0; i < n; ++i) out[i] = op(a[i], b[i]);
  auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(end - start).count() / (double(n) * passes);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 21;
  if (rounds < 1) rounds = 1;
  std::vector<long double> la(n), lb(n), lo(n);
  std::vector<Extended> ea(n), eb(n), eo(n);
  std::uint64_t s = 12345;
  auto next = [&] {
    s = s * 6364136223846793005 + 1442695040888963407;
    return static_cast<double>(s >> 11) / 9007199254740992.0;  // [0, 1)
  };
  for (int i = 0; i < n; ++i) {
    double x = 0.5 + 1.5 * next(), y = 0.5 + 1.5 * next();
    la[i] = x, lb[i] = y, ea[i] = x, eb[i] = y;
  }
  const char* names[] = {"add", "mul", "div"};
  std::vector<double> ours[3], native[3];
  for (int r = 0; r < rounds; ++r) {
    ours[0].push_back(ns_per_op(ea, eb, eo, [](Extended x, Extended y) { return x + y; }));
    native[0].push_back(ns_per_op(la, lb, lo, [](long double x, long double y) { return x + y; }));
    ours[1].push_back(ns_per_op(ea, eb, eo, [](Extended x, Extended y) { return x * y; }));
    native[1].push_back(ns_per_op(la, lb, lo, [](long double x, long double y) { return x * y; }));
    ours[2].push_back(ns_per_op(ea, eb, eo, [](Extended x, Extended y) { return x / y; }));
    native[2].push_back(ns_per_op(la, lb, lo, [](long double x, long double y) { return x / y; }));
  }
  // The results used, so that no loop is optimized away.
  double sink = 0;
  for (int i = 0; i < n; ++i) sink += static_cast<double>(lo[i]) + static_cast<double>(eo[i]);
  std::printf("median of %d rounds, ns per operation (Extended, long double, ratio)\n", rounds);
  for (int k = 0; k < 3; ++k) {
    double o = median(ours[k]), l = median(native[k]);
    std::printf("%-4s %8.2f %8.2f %6.2f\n", names[k], o, l, o / l);
  }
  std::printf("checksum %.17g\n", sink);
  return 0;
}
