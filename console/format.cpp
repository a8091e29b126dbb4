// printf-style formatting into a string. Reals with up to nine decimals are converted exactly in
// integer arithmetic, others by the C library; both round as glibc's printf does.
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console.h"

namespace console {
namespace {

// Widths and precisions beyond this are taken as this: nothing printed needs more, and a huge
// number in a format must not cost unbounded memory.
constexpr int max_field = 1 << 16;

int saturating_digits(std::string_view f, std::size_t& p) {
  int v = 0;
  while (p < f.size() && f[p] >= '0' && f[p] <= '9') {
    v = v * 10 + (f[p++] - '0');
    if (v > max_field) v = max_field;
  }
  return v;
}

// Length modifiers are read and ignored: the argument's own kind says what it holds.
bool is_length_modifier(char c) {
  return c == 'h' || c == 'l' || c == 'L' || c == 'q' || c == 'j' || c == 'z' || c == 't';
}

struct Conversion {
  bool left = false, plus = false, space = false, zero = false;
  int width = 0;
  int precision = -1;  // -1: none given
  char type = 0;
};

long long as_integer(const Arg* a) {
  if (!a) return 0;
  if (a->kind == Arg::Kind::integer) return a->integer;
  if (a->kind == Arg::Kind::real) return static_cast<long long>(a->real);
  return 0;
}

double as_real(const Arg* a) {
  if (!a) return 0;
  if (a->kind == Arg::Kind::real) return a->real;
  if (a->kind == Arg::Kind::integer) return static_cast<double>(a->integer);
  return 0;
}

// Appends body, padded to the width; zero padding goes after the sign.
void pad(std::string& out, const Conversion& c, std::string_view body, bool numeric) {
  std::size_t len = body.size();
  std::size_t width = c.width > 0 ? static_cast<std::size_t>(c.width) : 0;
  if (len >= width) {
    out.append(body);
    return;
  }
  std::size_t fill = width - len;
  if (c.left) {
    out.append(body);
    out.append(fill, ' ');
  } else if (c.zero && numeric) {
    std::size_t sign = (!body.empty() && (body[0] == '-' || body[0] == '+' || body[0] == ' '));
    out.append(body.substr(0, sign));
    out.append(fill, '0');
    out.append(body.substr(sign));
  } else {
    out.append(fill, ' ');
    out.append(body);
  }
}

void put_integer(std::string& out, const Conversion& c, long long v) {
  char buf[48];
  char* p = buf;
  if (v < 0) {
    *p++ = '-';
  } else if (c.plus) {
    *p++ = '+';
  } else if (c.space) {
    *p++ = ' ';
  }
  unsigned long long mag = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : v;
  char digits[24];
  auto r = std::to_chars(digits, digits + sizeof digits, mag);
  std::size_t n = static_cast<std::size_t>(r.ptr - digits);
  // A precision is the least number of digits; precision 0 prints nothing for 0.
  std::size_t want = c.precision >= 0 ? static_cast<std::size_t>(c.precision) : 1;
  if (c.precision == 0 && mag == 0) n = 0;
  std::string body(buf, p);
  if (want > n && want < 4096) body.append(want - n, '0');
  body.append(digits, n);
  Conversion unpadded = c;
  if (c.precision >= 0) unpadded.zero = false;
  pad(out, unpadded, body, true);
}

// The most decimals fixed_exact takes: 10^9 times a 53-bit significand fits 128 bits.
constexpr int max_exact_decimals = 9;

constexpr std::uint32_t powers_of_ten[max_exact_decimals + 1] = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

// n >> s rounded to nearest, ties to even, for 0 < s; the bits shifted out decide.
template <class U>
U shift_rounded(U n, int s) {
  constexpr int bits = sizeof(U) * 8;
  if (s >= bits) return s == bits && n > (U{1} << (bits - 1)) ? 1 : 0;
  const U q = n >> s, rest = n & ((U{1} << s) - 1), half = U{1} << (s - 1);
  return q + (rest > half || (rest == half && (q & 1) != 0));
}

// Writes |v| rounded to `decimals` places (0..max_exact_decimals) in fixed notation, without a
// sign, and returns the end; null when |v| is 2^63 or more. The double is m * 2^e exactly, so
// |v| * 10^d is the integer m * 10^d shifted by e, and rounding to nearest with ties to even
// needs only the bits shifted out: the result is the correctly rounded one that printf gives.
// A float's significand has 24 bits at most, so its product fits 64 bits.
char* fixed_exact(char* p, double v, int decimals) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  int e = biased == 0 ? -1074 : biased - 1075;
  if (biased != 0) m |= std::uint64_t{1} << 52;
  if (e > 10) return nullptr;  // |v| >= 2^63, and the infinities and NaNs
  const std::uint32_t scale = powers_of_ten[decimals];
  std::uint64_t whole = 0, part = 0;
  if (m != 0) {
    const int zeros = __builtin_ctzll(m);  // the significand's trailing zeros, dropped
    m >>= zeros;
    e += zeros;
    if (e >= 0) m <<= e;  // below 2^63
    if (std::uint64_t product; !__builtin_mul_overflow(m, std::uint64_t{scale}, &product)) {
      const std::uint64_t n = e >= 0 ? product : shift_rounded(product, -e);
      whole = n / scale;
      part = n % scale;
    } else {  // a double's long significand: the same in 128 bits, below 2^93
      __extension__ using Wide = unsigned __int128;
      const Wide t = Wide{m} * scale;
      const Wide n = e >= 0 ? t : shift_rounded(t, -e);
      whole = static_cast<std::uint64_t>(n / scale);
      part = static_cast<std::uint64_t>(n % scale);
    }
  }
  if (whole < 10) {
    *p++ = static_cast<char>('0' + whole);
  } else {
    p = std::to_chars(p, p + 20, whole).ptr;
  }
  if (decimals > 0) {
    // The decimals from the last, two at a time.
    static constexpr char pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    *p = '.';
    char* q = p + 1 + decimals;
    auto rest = static_cast<std::uint32_t>(part);  // below 10^9
    int k = decimals;
    for (; k >= 2; k -= 2) {
      const std::uint32_t pair = rest % 100;
      rest /= 100;
      q -= 2;
      std::memcpy(q, pairs + 2 * pair, 2);
    }
    if (k > 0) q[-1] = static_cast<char>('0' + rest);
    p += decimals + 1;
  }
  return p;
}

// A plain "%.Nf" with few decimals, which needs no padding or sign to place: straight out.
// False when the value is too large for fixed_exact.
bool put_fixed(std::string& out, double v, int decimals) {
  char digits[32];  // a sign, 19 digits, the point and 9 decimals
  char* p = digits;
  if (std::signbit(v)) *p++ = '-';
  char* end = fixed_exact(p, v, decimals);
  if (end == nullptr) return false;
  out.append(digits, static_cast<std::size_t>(end - digits));
  return true;
}

void put_real(std::string& out, const Conversion& c, double v) {
  int precision = c.precision >= 0 ? c.precision : 6;
  if (c.width == 0 && !c.plus && !c.space && c.type == 'f' && precision <= max_exact_decimals &&
      put_fixed(out, v, precision))
    return;
  // Sign, up to 309 integer digits, the point, the decimals and the C library's closing nul.
  std::size_t room = static_cast<std::size_t>(precision) + 321;
  char small[400];
  std::string large;
  char* buf = small;
  if (room > sizeof small) {
    large.resize(room);
    buf = large.data();
  }
  char* p = buf;
  if (std::signbit(v)) {
    *p++ = '-';
  } else if (c.plus) {
    *p++ = '+';
  } else if (c.space) {
    *p++ = ' ';
  }
  char* end = precision <= max_exact_decimals ? fixed_exact(p, v, precision) : nullptr;
  if (end == nullptr) {
    // The C library's own conversion, which the exact one above reproduces. (std::to_chars
    // would do too, but it brings in the maths library, which costs every start to load.)
    // The point is '.': the programs never take LC_NUMERIC from the environment.
    if (std::signbit(v)) --p;  // the minus comes with the digits
    const int n = std::snprintf(p, room - static_cast<std::size_t>(p - buf), "%.*f", precision, v);
    end = p + (n > 0 ? n : 0);
  }
  std::string_view body(buf, static_cast<std::size_t>(end - buf));
  if (c.type == 'F') {
    std::string upper(body);
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    pad(out, c, upper, std::isfinite(v));
    return;
  }
  pad(out, c, body, std::isfinite(v));
}

}  // namespace

void format_to(std::string& out, std::string_view f, std::span<const Arg> args) {
  std::size_t next = 0;
  auto take = [&]() -> const Arg* { return next < args.size() ? &args[next++] : nullptr; };
  std::size_t p = 0;
  while (p < f.size()) {
    std::size_t pct = f.find('%', p);
    if (pct == std::string_view::npos) {
      out.append(f.data() + p, f.size() - p);
      return;
    }
    out.append(f.data() + p, pct - p);
    std::size_t start = pct;
    p = pct + 1;
    // The programs' usual "%.3f", read at once.
    if (p + 2 < f.size() && f[p] == '.' && f[p + 1] >= '0' && f[p + 1] <= '9' && f[p + 2] == 'f') {
      const double v = as_real(take());
      if (!put_fixed(out, v, f[p + 1] - '0'))
        put_real(out, Conversion{.precision = f[p + 1] - '0', .type = 'f'}, v);
      p += 3;
      continue;
    }
    Conversion c;
    for (; p < f.size(); ++p) {
      char ch = f[p];
      if (ch == '-') c.left = true;
      else if (ch == '+') c.plus = true;
      else if (ch == ' ') c.space = true;
      else if (ch == '0') c.zero = true;
      else if (ch == '#') continue;
      else break;
    }
    if (p < f.size() && f[p] == '*') {
      long long w = as_integer(take());
      if (w < 0) {
        c.left = true;
        w = -w;
      }
      c.width = static_cast<int>(w > max_field ? max_field : w);
      ++p;
    } else {
      c.width = saturating_digits(f, p);
    }
    if (p < f.size() && f[p] == '.') {
      ++p;
      if (p < f.size() && f[p] == '*') {
        long long v = as_integer(take());
        c.precision = v < 0 ? -1 : static_cast<int>(v > max_field ? max_field : v);
        ++p;
      } else {
        c.precision = saturating_digits(f, p);
      }
    }
    while (p < f.size() && is_length_modifier(f[p])) ++p;
    if (p >= f.size()) {
      out.append(f.substr(start));
      return;
    }
    c.type = f[p++];
    switch (c.type) {
      case 'd':
      case 'i':
      case 'u':
        put_integer(out, c, as_integer(take()));
        break;
      case 'f':
      case 'F':
        put_real(out, c, as_real(take()));
        break;
      case 'c': {
        char ch = static_cast<char>(as_integer(take()));
        pad(out, c, std::string_view(&ch, 1), false);
        break;
      }
      case 's': {
        const Arg* a = take();
        std::string_view s = a && a->kind == Arg::Kind::text ? a->text : std::string_view();
        if (c.precision >= 0 && static_cast<std::size_t>(c.precision) < s.size())
          s = s.substr(0, static_cast<std::size_t>(c.precision));
        pad(out, c, s, false);
        break;
      }
      case '%':
        out += '%';
        break;
      default:
        out.append(f.substr(start, p - start));
        break;
    }
  }
}

}  // namespace console
