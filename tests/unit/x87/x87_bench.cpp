// x87_bench [rounds]: nanoseconds per add, mul and div of x87::Extended and of the compiler's
// long double (the x87 natively, a 128-bit software type under Emscripten), measured in
// alternation in the same run over the same operands, and of a line of tabgraph's table;
// medians of the rounds.
#include <algorithm>
#include <chrono>
#include <cmath>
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

// A line of tabgraph's table in T: y = sin(x)/x rounded to single, its magnitude against the
// maximum, the next x = x + h rounded to single. ns per line.
template <typename T>
double ns_per_line(float start, float step, float& max_out) {
  using std::fabs;  // long double's; Extended's is found by argument-dependent lookup
  constexpr int lines = 200000;
  float x = start, max = 0;
  auto begin = std::chrono::steady_clock::now();
  for (int i = 0; i < lines; ++i) {
    float y = static_cast<float>(T(std::sin(static_cast<double>(x))) / x);
    if (fabs(T(y)) > max) max = static_cast<float>(fabs(T(y)));
    x = static_cast<float>(T(x) + step);
  }
  auto end = std::chrono::steady_clock::now();
  max_out = max;
  return std::chrono::duration<double, std::nano>(end - begin).count() / lines;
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
  std::vector<double> line_ours, line_native;
  float max_ours = 0, max_native = 0;
  for (int r = 0; r < rounds; ++r) {
    line_ours.push_back(ns_per_line<Extended>(0.5f, 0.0001f, max_ours));
    line_native.push_back(ns_per_line<long double>(0.5f, 0.0001f, max_native));
  }
  // The results used, so that no loop is optimized away.
  double sink = 0;
  for (int i = 0; i < n; ++i) sink += static_cast<double>(lo[i]) + static_cast<double>(eo[i]);
  std::printf("median of %d rounds, ns per operation (Extended, long double, ratio)\n", rounds);
  for (int k = 0; k < 3; ++k) {
    double o = median(ours[k]), l = median(native[k]);
    std::printf("%-4s %8.2f %8.2f %6.2f\n", names[k], o, l, o / l);
  }
  double o = median(line_ours), l = median(line_native);
  std::printf("line %8.2f %8.2f %6.2f  (a line of tabgraph's table; maxima %a, %a)\n", o, l, o / l,
              static_cast<double>(max_ours), static_cast<double>(max_native));
  std::printf("checksum %.17g\n", sink);
  return 0;
}
