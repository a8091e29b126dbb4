// exact_math_exhaustive [threads]: for every float f, exact_sin(double(f)) and exact_cos(double(f))
// against glibc's sin and cos, and against the value in quadruple precision where the two
// differ. The programs take sin only of a float widened to double, so this covers every argument
// they can pass. For each difference it also says whether tabgraph's value, sin(x)/x taken in
// extended precision and rounded to single, changes, and whether the exceptions raised (all but
// inexact) differ from glibc's. Minutes on all cores: not part of the suite.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "exact_math.h"

namespace {

struct Tally {
  unsigned long long checked = 0, glibc_misses = 0, ours_wrong = 0, glibc_far = 0,
                     table_values_changed = 0, flags_differ = 0;
  unsigned long long misses_by_exponent[256] = {};  // glibc's misses by the float's exponent field
};

std::mutex print_lock;
int examples_left = 40;

void example(const char* what, float f, double ours, double glibc, double exact) {
  std::lock_guard<std::mutex> hold(print_lock);
  if (examples_left-- <= 0) return;
  std::printf("%s(%a): ours %a, glibc %a, exact %a\n", what, static_cast<double>(f), ours, glibc,
              exact);
}

std::uint64_t bits(double d) {
  std::uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

std::uint64_t ulps(double a, double b) {
  std::uint64_t x = bits(a), y = bits(b);
  if ((x ^ y) >> 63 != 0) return ~std::uint64_t{0};
  return x > y ? x - y : y - x;
}

// The SSE unit's sticky exceptions but inexact, cleared.
unsigned take_flags() {
  unsigned m;
  asm volatile("stmxcsr %0" : "=m"(m));
  unsigned flags = m & 0x1f;
  m &= ~0x3fu;
  asm volatile("ldmxcsr %0" : : "m"(m));
  return flags;
}

// tabgraph's y for this x and this sine.
float table_value(float x, double s) {
  if (x == 0) return 1;
  volatile long double q = static_cast<long double>(s) / x;
  return static_cast<float>(q);
}

void run(std::uint64_t begin, std::uint64_t end, Tally* sin_tally, Tally* cos_tally) {
  for (std::uint64_t b = begin; b < end; ++b) {
    std::uint32_t u = static_cast<std::uint32_t>(b);
    float f;
    std::memcpy(&f, &u, sizeof f);
    if (!std::isfinite(f)) continue;
    volatile double x = f;
    for (int which = 0; which < 2; ++which) {
      Tally& t = which == 0 ? *sin_tally : *cos_tally;
      ++t.checked;
      take_flags();
      double ours = which == 0 ? console::exact_sin(x) : console::exact_cos(x);
      unsigned ours_flags = take_flags();
      double glibc = which == 0 ? std::sin(x) : std::cos(x);
      unsigned glibc_flags = take_flags();
      if (ours_flags != glibc_flags) {
        ++t.flags_differ;
        example(which == 0 ? "flags sin" : "flags cos", f, ours, glibc, ours_flags * 1.0);
      }
      if (bits(ours) == bits(glibc)) continue;
      double exact = which == 0 ? console::detail::exact_sin_slow(x)
                                : console::detail::exact_cos_slow(x);
      if (bits(ours) != bits(exact)) {
        ++t.ours_wrong;
        example(which == 0 ? "WRONG sin" : "WRONG cos", f, ours, glibc, exact);
        continue;
      }
      ++t.glibc_misses;
      ++t.misses_by_exponent[(u >> 23) & 0xff];
      if (t.glibc_misses <= 1 && (u & 0xffff) < 64)  // a few examples, from all over the range
        example(which == 0 ? "glibc misses sin" : "glibc misses cos", f, ours, glibc, exact);
      if (ulps(glibc, exact) > 1) {
        ++t.glibc_far;
        example(which == 0 ? "glibc far sin" : "glibc far cos", f, ours, glibc, exact);
      }
      if (which == 0 && bits(table_value(f, ours)) != bits(table_value(f, glibc))) {
        ++t.table_values_changed;
        example("table value sin", f, ours, glibc, exact);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  unsigned threads = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : std::thread::hardware_concurrency();
  if (threads == 0) threads = 1;
  constexpr std::uint64_t total = std::uint64_t{1} << 32;
  constexpr std::uint64_t chunk = std::uint64_t{1} << 24;
  std::vector<Tally> sin_t(total / chunk), cos_t(total / chunk);
  std::mutex next_lock;
  std::uint64_t next = 0;
  std::vector<std::thread> pool;
  for (unsigned i = 0; i < threads; ++i)
    pool.emplace_back([&] {
      for (;;) {
        std::uint64_t c;
        {
          std::lock_guard<std::mutex> hold(next_lock);
          if (next == total / chunk) return;
          c = next++;
        }
        run(c * chunk, (c + 1) * chunk, &sin_t[c], &cos_t[c]);
      }
    });
  for (std::thread& t : pool) t.join();
  bool ok = true;
  for (int which = 0; which < 2; ++which) {
    Tally sum;
    for (const Tally& t : which == 0 ? sin_t : cos_t) {
      sum.checked += t.checked;
      sum.glibc_misses += t.glibc_misses;
      sum.ours_wrong += t.ours_wrong;
      sum.glibc_far += t.glibc_far;
      sum.table_values_changed += t.table_values_changed;
      sum.flags_differ += t.flags_differ;
      for (int e = 0; e < 256; ++e) sum.misses_by_exponent[e] += t.misses_by_exponent[e];
    }
    std::printf("%s: %llu floats; glibc not correctly rounded at %llu (%llu of them by more than "
                "one ulp); ours not correctly rounded at %llu",
                which == 0 ? "sin" : "cos", sum.checked, sum.glibc_misses, sum.glibc_far,
                sum.ours_wrong);
    if (which == 0) std::printf("; tabgraph's value changed at %llu", sum.table_values_changed);
    std::printf("; exceptions other than glibc's at %llu", sum.flags_differ);
    std::printf("\n  glibc's misses by |x| in [2^e, 2^(e+1)), e:count:");
    for (int e = 0; e < 256; ++e)
      if (sum.misses_by_exponent[e]) std::printf(" %d:%llu", e - 127, sum.misses_by_exponent[e]);
    std::printf("\n");
    ok = ok && sum.ours_wrong == 0 && sum.flags_differ == 0;
  }
  std::printf("slow path taken %llu times\n", console::detail::exact_math_slow_calls());
  return ok ? 0 : 1;
}
