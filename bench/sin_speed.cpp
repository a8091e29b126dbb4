// sin_speed: median nanoseconds per call of exact_math's sin and cos and of the C library's,
// over floats widened to double as tabgraph passes them: 11 runs of 10^6 calls each, the two
// alternating. Built for Windows too (bench/sin_speed_wine.sh), where the C library's is mingw's.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "exact_math.h"

namespace {

// The volatile store makes each sum count as used, so the compiler cannot drop the timed calls.
volatile double sink;

// Two clock readings enclose the whole vector, which spreads their cost over all the calls. The
// result includes the loop, the addition and the call through the pointer, alike for each function
// measured.
double ns_per_call(double (*f)(double), const std::vector<double>& xs) {
  auto start = std::chrono::steady_clock::now();
  double sum = 0;
  for (double x : xs) sum += f(x);
  auto end = std::chrono::steady_clock::now();
  sink = sum;
  return std::chrono::duration<double, std::nano>(end - start).count() / static_cast<double>(xs.size());
}

// Takes a copy because sorting reorders it. Of 11 values it returns v[5], the sixth smallest; v
// must not be empty.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double library_sin(double x) { return std::sin(x); }
double library_cos(double x) { return std::cos(x); }

}  // namespace

int main() {
  struct Range {
    const char* what;
    float low, high;
  };
  // Equal bounds mark the range drawn from random bit patterns instead of an interval.
  const Range ranges[] = {{"|x| <= 100 (a table)", -100.0f, 100.0f},
                          {"|x| <= 1e6", -1e6f, 1e6f},
                          {"any float", 0, 0}};
  // The seed must not be zero, or the shifts and xors would yield zero for ever. Being fixed, it
  // gives the same arguments each time the program runs.
  std::uint64_t state = 88172645463325252u;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  std::printf("%-22s %10s %10s %10s %10s %8s %8s\n", "arguments", "exact sin", "libc sin",
              "exact cos", "libc cos", "sin", "cos");
  for (const Range& r : ranges) {
    std::vector<double> xs(1000000);
    for (double& x : xs) {
      if (r.low == r.high) {
        float f;
        // Patterns that encode an infinity or a NaN are drawn again.
        do {
          std::uint32_t b = static_cast<std::uint32_t>(next());
          std::memcpy(&f, &b, sizeof f);
        } while (!std::isfinite(f));
        x = f;
      } else {
        // The top 53 bits fill a double exactly, giving 0 <= u < 1. With u = 0.75 the first range
        // yields -100 + 200 * 0.75 = 50.
        double u = static_cast<double>(next() >> 11) * 0x1p-53;
        x = static_cast<float>(r.low + (r.high - r.low) * u);
      }
    }
    std::vector<double> t[4];
    // All four functions take a turn in each run, so a slow drift in processor speed touches them
    // alike.
    for (int run = 0; run < 11; ++run) {
      t[0].push_back(ns_per_call(console::exact_sin, xs));
      t[1].push_back(ns_per_call(library_sin, xs));
      t[2].push_back(ns_per_call(console::exact_cos, xs));
      t[3].push_back(ns_per_call(library_cos, xs));
    }
    double m[4];
    for (int i = 0; i < 4; ++i) m[i] = median(t[i]);
    std::printf("%-22s %10.1f %10.1f %10.1f %10.1f %7.2fx %7.2fx\n", r.what, m[0], m[1], m[2], m[3],
                m[0] / m[1], m[2] / m[3]);
  }
  std::printf("(ns per call, medians of 11 runs; the last columns: exact / C library)\n");
  return 0;
}
