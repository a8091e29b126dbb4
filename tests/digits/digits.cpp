// digits OUT MODE...: writes to the file OUT the numbers the programs' arithmetic gives, so that
// the Linux build and the Windows build (run under wine) can be compared byte for byte:
//   functions std|exact   sin and cos of many floats widened to double, by the C library's
//                         functions (std) or by exact_math's (exact)
//   table A B H           tabgraph's table for [A, B] with step H, line for line as it prints it
//   graph A B H           where tabgraph's graph puts its marks, their labels and its curve
//   values                polyval's and exprval's values, printed with 0 to 32767 decimals
//   polynomial N X1 X2    polyval's two values as it prints them with N decimals
//   expression N          exprval's value as it prints it with N decimals
//   parse                 decimal texts read as the programs read a real
//   faults                the units' modes at the start; the exceptions raised and errno set
//                         by sin, cos, sqrt and sqrtl (x86-64 only)
// The arithmetic is the programs' own, restated here so that it builds without their console.
#include <cerrno>
#include <cfenv>
#include <cfloat>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"
#include "exact_math.h"

namespace {

using ext = long double;

std::FILE* out = nullptr;

void put(const std::string& s) { std::fwrite(s.data(), 1, s.size(), out); }

std::uint32_t float_bits(float f) {
  std::uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}
std::uint64_t double_bits(double d) {
  std::uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

// A fixed sequence of pseudo-random 32-bit words (the same on every platform).
struct Sequence {
  std::uint64_t state = 0x2545f4914f6cdd1d;
  std::uint32_t next() {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::uint32_t>(state >> 32);
  }
};

std::vector<float> arguments() {
  std::vector<float> v = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 3.14159265f, 1e22f, -1e22f,
                          0x1p63f, 0x1p64f, 3.4e38f, 1e-7f, 1e-30f};
  for (int k = 1; k < 5000; ++k) v.push_back(static_cast<float>(k * 1.5707963267948966));
  Sequence s;
  while (v.size() < 400000) {
    std::uint32_t b = s.next();
    float f;
    std::memcpy(&f, &b, sizeof f);
    if (std::isfinite(f)) v.push_back(f);
  }
  return v;
}

void functions(bool exact) {
  for (float f : arguments()) {
    volatile double x = f;
    double s = exact ? console::exact_sin(x) : std::sin(x);
    double c = exact ? console::exact_cos(x) : std::cos(x);
    char line[64];
    std::snprintf(line, sizeof line, "%08x %016llx %016llx\n", float_bits(f),
                  static_cast<unsigned long long>(double_bits(s)),
                  static_cast<unsigned long long>(double_bits(c)));
    put(line);
  }
}

// tabgraph's F and table loop.
ext F(float x) {
  if (x == 0) return 1;
  return ext(std::sin(double(x))) / x;
}

void table(float a, float b, float h) {
  if (h <= 0 && (a <= b || ext(a) + h <= b)) {  // the program asks for another step
    put("refused\n");
    return;
  }
  a = console::single(ext(a) + 0.0000001);
  float i = a;
  bool stalled = false;
  do {
    float y = console::single(F(i));
    put(console::format("\nx = %.3f\t y = %.3f", i, y));
    float next = console::single(ext(i) + h);
    stalled = next == i && next <= b;
    i = next;
  } while (i <= b && !stalled);
  if (stalled) put("\nstalled");
  put("\n");
}

// tabgraph's pixel coordinates, on its 640 x 480 screen.
int pixel(ext v) { return int(std::clamp(v, ext(-32768), ext(32767))); }

int mark_x(int j, std::int16_t q, float h, float a, float b) {
  ext span = ext(b) - a;
  if (span == 0) return 0;
  return pixel(ext(static_cast<long long>(j) * q) * h / span);
}

int value_y(std::int16_t w, ext y, float max) {
  if (max == 0) return w / 2;
  return pixel(ext(w / 2) - w * y / (2.0f * ext(max)));
}

void graph(float a, float b, float h) {
  if (h <= 0 && (a <= b || ext(a) + h <= b)) {
    put("refused\n");
    return;
  }
  const std::int16_t q = 639, w = 479;
  a = console::single(ext(a) + 0.0000001);
  float i = a, max = 0;
  int samples = 0;
  bool stalled = false;
  do {
    float y = console::single(F(i));
    if (std::fabs(ext(y)) > max) max = console::single(std::fabs(ext(y)));
    ++samples;
    float next = console::single(ext(i) + h);
    stalled = next == i && next <= b;
    i = next;
  } while (i <= b && !stalled);
  i = a;
  for (int j = 0; j < samples && j < 100000; ++j) {
    float y = console::single(F(i));
    put(console::format("mark %d %d %s\n", mark_x(j, q, h, a, b), value_y(w, y, max),
                        console::format("%.2f", i).c_str()));
    i = console::single(ext(i) + h);
  }
  i = a;
  std::string curve = "curve";
  for (int j = 0; i <= b && j <= q; ++j) {
    curve += console::format(" %d", value_y(w, F(i), max));
    float next = console::single(ext(i) + (ext(b) - a) / q);
    if (next == i) break;
    i = next;
  }
  put(curve + "\n");
}

// polyval's polynomial and exprval's expression.
float polynomial(float x) {
  return console::single(
      ((((static_cast<long double>(x) - 2.22) * x + 3.33) * x - 4.44) * x + 5.55) * x - 6.66);
}

float expression() {
  constexpr double PI = 3.1415926;
  const float x = 1.2876f;
  const float a = static_cast<float>(static_cast<long double>(PI) / 3.0f);
  const long double u = x + 1.5f * static_cast<long double>(PI);
  const long double s =
      std::sqrt(static_cast<double>(static_cast<long double>(std::sin(static_cast<double>(u))) *
                                        std::sin(static_cast<double>(u)) +
                                    1));
  const long double t = 3.0f * static_cast<long double>(a) + x;
  return console::single(static_cast<long double>(std::cos(static_cast<double>(t))) /
                         std::sin(static_cast<double>(t)) / s);
}

void values() {
  std::vector<float> v = {expression(), 0.0f, -0.0f, 1.0f, 0.1f, -2.5f, 1e-10f, 3.4e38f};
  for (float x : {1.0f, 2.0f, -1.5f, -0.25f, 0.0f, 100.0f, 1e7f, -3.3e7f}) v.push_back(polynomial(x));
  Sequence s;
  for (int i = 0; i < 2000; ++i) {
    std::uint32_t b = s.next();
    float f;
    std::memcpy(&f, &b, sizeof f);
    if (std::isfinite(f)) v.push_back(f);
  }
  const int precisions[] = {0, 1, 2, 3, 6, 9, 10, 12, 17, 20, 40, 60, 100, 150};
  for (float f : v) {
    for (int p : precisions) put(console::format("%.*f\n", p, f));
    put(console::format("%1.3f %f %.2f\n", f, f, f));
  }
  // exprval's widest: 32767 decimals, and a few huge and tiny values as wide.
  for (float f : {v[0], 3.4e38f, 1e-45f, -0.1f})
    for (int p : {1000, 32767}) put(console::format("%.*f\n", p, f));
}

void parse() {
  Sequence s;
  std::vector<std::string> texts = {"0", "1", "-1e0", "1E+0", "5e-1", "0.0000001", "1e36", "2e36",
                                    "3.4e38", "3.4028235e38", "3.4028236e38", "1e-45", "7e-46",
                                    "1.4e-45", "0,5", "1.2876", "0.1", "16777217", "1e38"};
  for (int i = 0; i < 100000; ++i) {
    // digits, a point, digits and an exponent, all of random lengths
    std::string t;
    int before = static_cast<int>(s.next() % 12), after = static_cast<int>(s.next() % 25);
    for (int k = 0; k < before; ++k) t += static_cast<char>('0' + s.next() % 10);
    if (before == 0) t += '0';
    t += '.';
    for (int k = 0; k < after; ++k) t += static_cast<char>('0' + s.next() % 10);
    if (s.next() % 2) t += "e" + std::to_string(static_cast<int>(s.next() % 90) - 50);
    texts.push_back(t);
  }
  for (std::string& t : texts) {
    for (char& c : t)
      if (c == ',') c = '.';
    float f = std::strtof(t.c_str(), nullptr);
    char line[96];
    std::snprintf(line, sizeof line, "%08x\n", float_bits(f));
    put(line);
  }
}

#if defined(__x86_64__)
// The sticky exception bits of both units (the denormal operand too, which <cfenv> has not).
unsigned raised() {
  unsigned short sw;
  unsigned mxcsr;
  asm volatile("fnstsw %0" : "=m"(sw));
  asm volatile("stmxcsr %0" : "=m"(mxcsr));
  return (sw | mxcsr) & 0x1f;  // all but inexact
}

void clear() {
  unsigned mxcsr;
  asm volatile("fnclex");
  asm volatile("stmxcsr %0" : "=m"(mxcsr));
  mxcsr &= ~0x3fu;
  asm volatile("ldmxcsr %0" : : "m"(mxcsr));
}

void faults() {
  // The units' modes as the program starts: the x87's precision (extended) and rounding, and the
  // SSE unit's, on which every long double and double result depends.
  unsigned short cw;
  unsigned mxcsr;
  asm volatile("fnstcw %0" : "=m"(cw));
  asm volatile("stmxcsr %0" : "=m"(mxcsr));
  char modes[64];
  std::snprintf(modes, sizeof modes, "x87 control %04x, mxcsr %08x\n", cw, mxcsr & ~0x3fu);
  put(modes);
  const double nan = __builtin_nan(""), snan = __builtin_nans("");
  const double args[] = {0.0, -0.0, 1.0, -1.0, 0x1p-1074, -0x1p-1060, DBL_MIN, 1e-300, 0x1p-27,
                         1e22, 0x1p63, DBL_MAX, HUGE_VAL, -HUGE_VAL, nan, -nan, snan, -4.0};
  for (double a : args) {
    volatile double x = a;
    volatile long double xl = a;
    for (int f = 0; f < 4; ++f) {
      clear();
      errno = 0;
      std::uint64_t result;
      if (f == 3) {
        long double r = std::sqrt(xl);
        result = double_bits(static_cast<double>(r));  // a NaN's sign and payload kept
      } else {
        result = double_bits(f == 0 ? std::sin(x) : f == 1 ? std::cos(x) : std::sqrt(x));
      }
      unsigned flags = raised();
      int e = errno;
      const char* name[] = {"sin", "cos", "sqrt", "sqrtl"};
      char line[96];
      std::snprintf(line, sizeof line, "%s(%016llx) = %016llx flags %02x errno %s\n", name[f],
                    static_cast<unsigned long long>(double_bits(a)),
                    static_cast<unsigned long long>(result), flags,
                    e == 0 ? "0" : e == EDOM ? "EDOM" : e == ERANGE ? "ERANGE" : "other");
      put(line);
    }
  }
}

#else
// A build without the x87 and SSE units (WebAssembly) has none of their modes and flags to show.
void faults() {}
#endif

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: digits OUT functions std|exact | table A B H | graph A B H | values |\n"
                         "       polynomial N X1 X2 | expression N | parse | faults\n");
    return 2;
  }
  out = std::fopen(argv[1], "wb");
  if (!out) return 1;
  const std::string_view mode = argv[2];
  if (mode == "functions" && argc == 4) functions(std::string_view(argv[3]) == "exact");
  else if (mode == "table" && argc == 6)
    table(std::strtof(argv[3], nullptr), std::strtof(argv[4], nullptr), std::strtof(argv[5], nullptr));
  else if (mode == "graph" && argc == 6)
    graph(std::strtof(argv[3], nullptr), std::strtof(argv[4], nullptr), std::strtof(argv[5], nullptr));
  else if (mode == "values") values();
  else if (mode == "polynomial" && argc == 6) {
    const int n = std::atoi(argv[3]);
    const float x1 = std::strtof(argv[4], nullptr), x2 = std::strtof(argv[5], nullptr);
    put(console::format("X1=%1.3f %.*f\n", x1, n, polynomial(x1)));
    put(console::format("X2=%1.3f %.*f\n", x2, n, polynomial(x2)));
  } else if (mode == "expression" && argc == 4)
    put(console::format("%.*f\n", std::atoi(argv[3]), expression()));
  else if (mode == "parse") parse();
  else if (mode == "faults") faults();
  else return 2;
  return std::fclose(out) == 0 ? 0 : 1;
}
