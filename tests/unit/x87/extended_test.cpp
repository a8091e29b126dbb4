// x87::Extended: rounding ties, denormal results, overflow, the invalid cases, the flags and the
// trap handler. The expected encodings are the x87's; tests/unit/x87/x87_check compares every
// operation with the real unit over many more operands.
#include "extended.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>

namespace {

using x87::Extended;

// An 80-bit encoding as the unit keeps it: `se` has the sign in bit 15 above a 15-bit exponent
// biased by 0x3fff, and `sig` has its integer bit stored in bit 63. So {0x4000,
// 0xc000000000000000} is 1.5 * 2^1 = 3.
struct Bits {
  std::uint16_t se;
  std::uint64_t sig;
};

// Must raise no flag, even for a denormal or a signalling NaN: the tests call it after clearing
// the status and then compare the whole status. The row that converts {0, 1} to integers expects P
// alone.
Extended make(Bits b) { return Extended::from_bits(b.se, b.sig); }

constexpr std::uint64_t top = std::uint64_t{1} << 63;
// An ulp of 1 is 2^-63, so its half is 2^-64, with exponent 0x3fff - 64 = 0x3fbf. The signalling
// NaN has bit 62 clear and a nonzero payload; setting bit 62 makes it quiet. The unnormal has a
// nonzero exponent but no integer bit, which the unit rejects as an operand.
constexpr Bits one{0x3fff, top}, two{0x4000, top}, three{0x4000, 0xc000000000000000},
    half_ulp_of_one{0x3fbf, top}, zero{0, 0}, negative_zero{0x8000, 0},
    smallest_normal{1, top}, largest{0x7ffe, ~std::uint64_t{0}}, infinity{0x7fff, top},
    quiet_nan{0x7fff, 0xc000000000000000}, signalling_nan{0x7fff, top | 5},
    indefinite{0xffff, 0xc000000000000000}, unnormal{0x3fff, 0x4000000000000000};

constexpr unsigned I = x87::invalid, D = x87::denormal, Z = x87::zero_divide, O = x87::overflow,
                   U = x87::underflow, P = x87::precision;

// Masks, flags and handler belong to the thread and outlive a test, so each test starts from the
// same state: no flags, everything masked, no handler.
class X87 : public ::testing::Test {
 protected:
  void SetUp() override {
    x87::clear_status();
    x87::set_masks(x87::all_exceptions);
    x87::set_trap_handler(nullptr);
  }
  // Resets again afterwards, so that a test that stops early leaves neither an unmasked exception
  // nor its handler behind.
  void TearDown() override { SetUp(); }
};

// Compares encodings and not values: == takes -0 for +0 and finds a NaN unequal to itself, and it
// could raise flags of its own.
void expect_bits(Extended e, Bits b, const char* what) {
  EXPECT_EQ(e.sign_exponent(), b.se) << what;
  EXPECT_EQ(e.significand(), b.sig) << what;
}

enum class Op { add, sub, mul, div };

// `flags` is the whole status expected after the operation, so an extra flag fails the row as a
// missing one does.
struct Case {
  const char* what;
  Op op;
  Bits a, b, result;
  unsigned flags;
};

// 1 + 2^-64 lies halfway between 1 and 1 + 2^-63, and the even significand wins. Three smallest
// denormals halved are 1.5 units, a tie that goes to 2. Masked underflow needs a result both tiny
// and inexact, so an exact denormal raises nothing. Tininess is judged after rounding to 64 bits:
// (2^63 - 1) * (1 + 2^-63) is 2^63 - 2^-63 units, which rounds up to the smallest normal and so
// sets P without U.
const Case arithmetic[] = {
    {"a tie rounds to the even 1", Op::add, one, half_ulp_of_one, one, P},
    {"a tie from an odd significand rounds up", Op::add, {0x3fff, top | 1}, half_ulp_of_one,
     {0x3fff, top | 2}, P},
    {"just above a tie rounds up", Op::add, one, {0x3fbf, top | 1}, {0x3fff, top | 1}, P},
    {"1/3", Op::div, one, three, {0x3ffd, 0xaaaaaaaaaaaaaaab}, P},
    {"x - x is +0", Op::sub, three, three, zero, 0},
    {"-0 + -0 is -0", Op::add, negative_zero, negative_zero, negative_zero, 0},
    {"cancellation is exact", Op::sub, {0x3fff, top | 1}, one, {0x3fc0, top}, 0},
    {"overflow to infinity", Op::mul, largest, two, infinity, O | P},
    {"an exact denormal result", Op::div, smallest_normal, two, {0, 0x4000000000000000}, 0},
    {"the smallest denormal halved ties to 0", Op::div, {0, 1}, two, zero, D | U | P},
    {"three halves of the smallest denormal tie to 2", Op::mul, {0, 3}, {0x3ffe, top}, {0, 2},
     D | U | P},
    {"rounding up to the smallest normal is not tiny", Op::mul, {0, ~top},
     {0x3fff, top | 1}, smallest_normal, D | P},
    {"a denormal operand", Op::add, {0, 1}, one, one, D | P},
    {"inf - inf", Op::sub, infinity, infinity, indefinite, I},
    {"0 * inf", Op::mul, zero, infinity, indefinite, I},
    {"0 / 0", Op::div, zero, zero, indefinite, I},
    {"1 / 0", Op::div, one, negative_zero, {0xffff, top}, Z},
    {"a denormal over 0 raises only zero divide", Op::div, {0, 1}, zero, infinity, Z},
    {"inf / 0 raises nothing", Op::div, infinity, zero, infinity, 0},
    {"a signalling NaN is quieted", Op::add, signalling_nan, one, {0x7fff, 0xc000000000000005},
     I},
    {"of a quiet and a signalling NaN the quiet one", Op::mul, signalling_nan, quiet_nan,
     quiet_nan, I},
    {"of two quiet NaNs the larger significand", Op::sub, quiet_nan, {0xffff, 0xc000000000000009},
     {0xffff, 0xc000000000000009}, 0},
    {"an unnormal is invalid", Op::add, unnormal, one, indefinite, I},
};

TEST_F(X87, ArithmeticRoundsAndFlagsAsTheUnit) {
  for (const Case& c : arithmetic) {
    // Flags are sticky, so without this a row would also see those of the rows before it.
    x87::clear_status();
    Extended a = make(c.a), b = make(c.b), r;
    switch (c.op) {
      case Op::add: r = a + b; break;
      case Op::sub: r = a - b; break;
      case Op::mul: r = a * b; break;
      case Op::div: r = a / b; break;
    }
    expect_bits(r, c.result, c.what);
    EXPECT_EQ(x87::status(), c.flags) << c.what;
  }
}

// An odd exponent has to be moved into the significand. {0, 2} is 2^-16444, whose root is exactly
// 2^-8222, exponent 0x1fe1; {0, 1} is 2^-16445, whose root is sqrt(2) * 2^-8223, so it is inexact
// and shares its significand with sqrt 2.
TEST_F(X87, SquareRoot) {
  struct {
    const char* what;
    Bits a, result;
    unsigned flags;
  } cases[] = {
      {"sqrt 4", {0x4001, top}, two, 0},
      {"sqrt 2 rounded down", two, {0x3fff, 0xb504f333f9de6484}, P},
      {"sqrt 3 rounded up", three, {0x3fff, 0xddb3d742c265539e}, P},
      {"sqrt -0", negative_zero, negative_zero, 0},
      {"sqrt -1", {0xbfff, top}, indefinite, I},
      {"sqrt of a negative denormal raises only invalid", {0x8000, 1}, indefinite, I},
      {"sqrt of a denormal", {0, 2}, {0x1fe1, top}, D},
      {"sqrt of the smallest denormal", {0, 1}, {0x1fe0, 0xb504f333f9de6484}, D | P},
  };
  for (const auto& c : cases) {
    x87::clear_status();
    expect_bits(sqrt(make(c.a)), c.result, c.what);
    EXPECT_EQ(x87::status(), c.flags) << c.what;
  }
}

// Copying the bytes lets a test see the sign of a zero and the payload of a NaN, which comparing
// floats would hide.
std::uint32_t float_bits(float f) {
  std::uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

float float_of(std::uint32_t b) {
  float f;
  std::memcpy(&f, &b, 4);
  return f;
}

// A float keeps the top 24 of the 64 significand bits: bit 40 is its last place and bit 39 half of
// that. With bit 39 alone set the tie falls back to 0x3f800000; with bits 40 and 39 set the last
// place is odd, and the tie goes up to 0x3f800002.
TEST_F(X87, StoresToFloatRoundOnceWithTheirFlags) {
  struct {
    const char* what;
    Bits a;
    std::uint32_t result;
    unsigned flags;
  } cases[] = {
      {"a tie rounds to even", {0x3fff, top | (std::uint64_t{1} << 39)}, 0x3f800000, P},
      {"an odd tie rounds up", {0x3fff, top | (std::uint64_t{3} << 39)}, 0x3f800002, P},
      {"the largest float", {0x407e, 0xffffff0000000000}, 0x7f7fffff, 0},
      {"half a unit above it overflows", {0x407e, 0xffffff8000000000}, 0x7f800000, O | P},
      {"a float denormal", {0x3f6a, top}, 0x00000001, 0},
      {"half the smallest float denormal ties to 0", {0x3f69, top}, 0, U | P},
      {"an extended denormal flushes to -0", {0x8000, 1}, 0x80000000, U | P},
      {"a signalling NaN is quieted, the payload's top kept", {0xffff, top | (std::uint64_t{1} << 40)},
       0xffc00001, I},
      {"an unnormal is invalid", unnormal, 0xffc00000, I},
  };
  for (const auto& c : cases) {
    x87::clear_status();
    EXPECT_EQ(float_bits(static_cast<float>(make(c.a))), c.result) << c.what;
    EXPECT_EQ(x87::status(), c.flags) << c.what;
  }
  x87::clear_status();
  // 0x3bcd - 0x3fff = -1074, the exponent of the smallest double. The store is exact, so it must
  // not flag underflow although the result is denormal.
  EXPECT_EQ(static_cast<double>(make({0x3bcd, top})), std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(x87::status(), 0u);
}

// Each float or double denormal is a normal number here, yet loading it sets D. A float's payload
// moves up 40 bits: bit 0 of 0x7f800001 lands in bit 40, and bit 62 is set to quiet the NaN.
TEST_F(X87, LoadsAreExactAndFlagDenormalsAndSignallingNaNs) {
  x87::clear_status();
  expect_bits(Extended(float_of(1)), {0x3f6a, top}, "the smallest float denormal");
  EXPECT_EQ(x87::status(), D);
  x87::clear_status();
  expect_bits(Extended(float_of(0x7f800001)), {0x7fff, 0xc000010000000000}, "a float SNaN");
  EXPECT_EQ(x87::status(), I);
  x87::clear_status();
  expect_bits(Extended(std::numeric_limits<double>::denorm_min()), {0x3bcd, top},
              "the smallest double denormal");
  EXPECT_EQ(x87::status(), D);
  // Not cleared again before the end, so the one check there covers all the loads in between.
  x87::clear_status();
  expect_bits(Extended(std::numeric_limits<std::int64_t>::min()), {0xc03e, top}, "-2^63");
  expect_bits(Extended(std::int16_t{-3}), {0xc000, 0xc000000000000000}, "-3");
  expect_bits(Extended(0.1), {0x3ffb, 0xccccccccccccd000}, "0.1 as double");
  expect_bits(Extended(-0.0f), negative_zero, "-0 as float");
  expect_bits(Extended(-0x1.8p-126f), {0xbf81, 0xc000000000000000}, "-1.5 * 2^-126 as float");
  expect_bits(Extended(0x1.fffffffffffffp1023), {0x43fe, ~std::uint64_t{0} << 11}, "the largest double");
  EXPECT_EQ(x87::status(), 0u);
}

// Integer operands fold: the conversion is exact and a constant expression.
static_assert(Extended(-32768).sign_exponent() == 0xc00e && Extended(-32768).significand() == top);
// Zero has no leading one to normalize to bit 63, so its exponent must be 0 and not one derived
// from a shift.
static_assert(Extended(0u).sign_exponent() == 0 && Extended(0u).significand() == 0);
// The magnitude 2^63 does not fit a signed 64-bit integer, so negating the operand as int64_t
// would overflow, which a constant expression rejects.
static_assert(Extended(std::numeric_limits<std::int64_t>::min()).sign_exponent() == 0xc03e);
static_assert(Extended(~std::uint64_t{0}).sign_exponent() == 0x403e &&
              Extended(~std::uint64_t{0}).significand() == ~std::uint64_t{0});

// Truncation is towards zero: -2.5 gives -2, where rounding down would give -3.
TEST_F(X87, IntegerConversionsTruncate) {
  struct {
    const char* what;
    Bits a;
    std::int16_t i16;
    std::int32_t i32;
    std::int64_t i64;
    unsigned flags;
  } cases[] = {
      {"2.5", {0x4000, 0xa000000000000000}, 2, 2, 2, P},
      {"-2.5", {0xc000, 0xa000000000000000}, -2, -2, -2, P},
      {"below 1", {0x3ffe, top}, 0, 0, 0, P},
      {"-32768 fits 16 bits", {0xc00e, top}, -32768, -32768, -32768, 0},
      {"NaN is the integer indefinite", quiet_nan, -32768, std::numeric_limits<std::int32_t>::min(),
       std::numeric_limits<std::int64_t>::min(), I},
      {"a denormal is 0, no denormal flag", {0, 1}, 0, 0, 0, P},
  };
  for (const auto& c : cases) {
    x87::clear_status();
    EXPECT_EQ(static_cast<std::int16_t>(make(c.a)), c.i16) << c.what;
    EXPECT_EQ(static_cast<std::int32_t>(make(c.a)), c.i32) << c.what;
    EXPECT_EQ(static_cast<std::int64_t>(make(c.a)), c.i64) << c.what;
    EXPECT_EQ(x87::status(), c.flags) << c.what;
  }
  x87::clear_status();
  EXPECT_EQ(static_cast<std::int16_t>(Extended(32768)), -32768);  // out of 16 bits
  EXPECT_EQ(x87::status(), I);
  x87::clear_status();
  EXPECT_EQ(static_cast<std::uint64_t>(make({0x403e, top | 1})), top | 1);  // above 2^63
  EXPECT_EQ(x87::status(), 0u);
}

// Ordering a NaN is invalid, while == and != accept a quiet one without a flag; a signalling NaN
// is invalid even for ==. A NaN operand also takes precedence over a denormal one, so that pair
// sets no D.
TEST_F(X87, ComparisonsAreQuietOnlyForEquality) {
  // Static, so that the lambdas below can use them without a capture; one with captures would not
  // convert to the plain function pointer in the table.
  static const Extended nan = make(quiet_nan), snan = make(signalling_nan), one_ = make(one),
                        denormal_ = make({0, 1});
  struct {
    const char* what;
    bool (*compare)();
    bool result;
    unsigned flags;
  } cases[] = {
      {"NaN == NaN", [] { return nan == nan; }, false, 0},
      {"NaN != 1", [] { return nan != one_; }, true, 0},
      {"NaN < 1", [] { return nan < one_; }, false, I},
      {"1 >= NaN", [] { return one_ >= nan; }, false, I},
      {"SNaN == 1", [] { return snan == one_; }, false, I},
      {"-0 == +0", [] { return make(negative_zero) == make(zero); }, true, 0},
      {"-0 < +0", [] { return make(negative_zero) < make(zero); }, false, 0},
      {"-2 < -1", [] { return -make(two) < -make(one); }, true, 0},
      {"-1 <= -0", [] { return -make(one) <= make(negative_zero); }, true, 0},
      {"+0 <= -1", [] { return make(zero) <= -make(one); }, false, 0},
      {"-1 == 1", [] { return -make(one) == make(one); }, false, 0},
      {"a denormal > 0", [] { return denormal_ > 0; }, true, D},
      {"a denormal == NaN", [] { return denormal_ == nan; }, false, 0},
      {"-inf < the most negative", [] { return make({0xffff, top}) < -make(largest); }, true, 0},
      {"NaN is true", [] { return static_cast<bool>(nan); }, true, 0},
      {"-0 is false", [] { return static_cast<bool>(make(negative_zero)); }, false, 0},
  };
  for (const auto& c : cases) {
    x87::clear_status();
    EXPECT_EQ(c.compare(), c.result) << c.what;
    EXPECT_EQ(x87::status(), c.flags) << c.what;
  }
}

TEST_F(X87, BehavesLikeLongDoubleInExpressions) {
  Extended third = Extended(1) / 3;
  expect_bits(third, {0x3ffd, 0xaaaaaaaaaaaaaaab}, "int operand");
  expect_bits(1 / Extended(3), {0x3ffd, 0xaaaaaaaaaaaaaaab}, "int on the left");
  // Mixed operands and compound assignment: each other operand converted as a load would.
  Extended x = 2.0f * third + 0.5;
  x -= 1;
  x *= 3u;
  x /= std::int64_t{2};
  // The same steps in the same order with every operand converted by hand. Any other grouping
  // could round differently and break the bitwise comparison.
  Extended y = ((Extended(2.0f) * third + Extended(0.5)) - Extended(1)) * Extended(3) / Extended(2);
  expect_bits(x, {y.sign_exponent(), y.significand()}, "compound assignment");
  EXPECT_FALSE(x == Extended(0.25));  // each step rounded: not the exact 1/4
  const std::int16_t w = -7;
  Extended z = w * third - static_cast<long long>(w) / Extended(2.0f);
  Extended spelled = Extended(-7) * third - Extended(-7) / Extended(2);
  expect_bits(z, {spelled.sign_exponent(), spelled.significand()}, "16- and 64-bit integers");
  // std::clamp returns a reference to one of its temporaries, so the conversion to int has to
  // happen within the same expression.
  EXPECT_EQ(int(std::clamp(Extended(1e6), Extended(-32768), Extended(32767))), 32767);
  EXPECT_TRUE(fabs(Extended(-2.5)) == 2.5f);
  EXPECT_TRUE(sqrt(Extended(9)) == 3);
  EXPECT_TRUE(-Extended(1) < 0);
  EXPECT_EQ(static_cast<float>(third), 1.0f / 3);
  // The double 0.1 is slightly too large, and ten times it is 1 + 2^-54 in extended precision.
  // That is under half a double's ulp above 1, so only the store gives exactly 1.
  EXPECT_EQ(static_cast<double>(Extended(0.1) * 10), 1.0);
}

TEST_F(X87, FlagsAreStickyAndEachThreadHasItsOwnUnit) {
  (void)(Extended(1) / 3);
  (void)(Extended(1) / 0);
  (void)(Extended(4) / 2);
  // The exact 4 / 2 neither adds a flag nor clears the earlier ones.
  EXPECT_EQ(x87::status(), P | Z);
  x87::set_masks(x87::all_exceptions & ~Z);
  // Starting values that differ from the expected ones, so the checks pass only if the thread has
  // written them.
  unsigned other_status = ~0u, other_control = 0;
  std::thread([&] {
    (void)(Extended(1) / 3);
    other_status = x87::status();
    other_control = x87::control();
  }).join();
  // Only the thread's own 1/3 shows, not the zero divide flagged here; its control word likewise
  // has every exception masked, although Z was unmasked here before it started.
  EXPECT_EQ(other_status, P);
  EXPECT_EQ(other_control, 0x037fu);
  EXPECT_EQ(x87::status(), P | Z);
  // 0x037f without bit 2, the zero-divide mask: a set bit in the control word masks its exception.
  EXPECT_EQ(x87::control(), 0x037bu);
  x87::clear_status();
  EXPECT_EQ(x87::status(), 0u);
}

// The handler records what it is given and, as the programs' does not return, leaves by an
// exception here.
unsigned seen_status, seen_control;
struct Trapped {};
void throwing_handler(unsigned status, unsigned control) {
  seen_status = status;
  seen_control = control;
  // Unwinds through the operator or conversion that trapped, so none of those may be noexcept; the
  // program would terminate instead.
  throw Trapped{};
}
int returns = 0;
void returning_handler(unsigned, unsigned) { ++returns; }

// The handler gets the flags plus error_summary and busy. An unmasked overflow reports P only if
// the significand itself was rounded: largest * 2 gives O, largest * 3 gives O | P, whereas the
// masked response in the table above sets both for largest * 2.
TEST_F(X87, AnUnmaskedExceptionCallsTheHandlerWithTheStatusWord) {
  x87::set_trap_handler(throwing_handler);
  constexpr unsigned trapped = I | D | Z | O;
  x87::set_masks(x87::all_exceptions & ~trapped);
  EXPECT_EQ(x87::control(), 0x0370u);
  struct {
    const char* what;
    Extended (*op)();
    unsigned status;
  } cases[] = {
      {"1/0", [] { return Extended(1) / 0; }, Z},
      {"0/0", [] { return Extended(0) / 0; }, I},
      {"an overflow of an exact significand", [] { return make(largest) * 2; }, O},
      {"an overflow of a rounded one", [] { return make(largest) * 3; }, O | P},
      {"a denormal operand", [] { return make({0, 1}) * 0; }, D},
      {"a zero divisor before a denormal dividend", [] { return make({0, 1}) / 0; }, Z},
      {"a double denormal loaded", [] { return Extended(std::numeric_limits<double>::denorm_min()); }, D},
      {"a store to float overflows, no precision",
       [] { return Extended(static_cast<float>(make(largest))); }, O},
  };
  for (const auto& c : cases) {
    x87::clear_status();
    // Cleared so that a row whose handler is not called cannot pass on the values of the row
    // before.
    seen_status = seen_control = 0;
    EXPECT_THROW(c.op(), Trapped) << c.what;
    EXPECT_EQ(seen_status, c.status | x87::error_summary | x87::busy) << c.what;
    EXPECT_EQ(seen_control, 0x0370u) << c.what;
  }
  // Underflow unmasked: flagged for an exact tiny result too, precision from the significand.
  x87::set_masks(x87::all_exceptions & ~U);
  // Unmasked, underflow needs only a tiny result: the smallest normal halved traps with U, though
  // the same division sets no flag when masked.
  struct {
    const char* what;
    Extended (*op)();
    unsigned status;
  } tiny[] = {
      {"an exact denormal", [] { return make(smallest_normal) / 2; }, U},
      {"an inexact one", [] { return make(smallest_normal) / 3; }, U | P},
      {"an exact float denormal stored", [] { return Extended(static_cast<float>(make({0x3f6a, top}))); }, U},
  };
  for (const auto& c : tiny) {
    x87::clear_status();
    seen_status = 0;
    EXPECT_THROW(c.op(), Trapped) << c.what;
    EXPECT_EQ(seen_status, c.status | x87::error_summary | x87::busy) << c.what;
  }
  // Masked ones only set their flags.
  x87::set_masks(x87::all_exceptions & ~trapped);
  x87::clear_status();
  // The throwing handler is still installed, so a call for the masked P would throw out of the
  // test and fail it.
  expect_bits(Extended(1) / 3, {0x3ffd, 0xaaaaaaaaaaaaaaab}, "precision masked");
  EXPECT_EQ(x87::status(), P);
}

// When the handler comes back, the operation goes on to deliver what it would have given masked:
// -1/0 is still -infinity.
TEST_F(X87, AHandlerThatReturnsGetsTheMaskedResponse) {
  x87::set_trap_handler(returning_handler);
  x87::set_masks(x87::all_exceptions & ~Z);
  returns = 0;
  expect_bits(Extended(-1) / 0, {0xffff, top}, "-1/0");
  EXPECT_EQ(returns, 1);
  x87::set_masks(x87::all_exceptions);
  (void)(Extended(1) / 0);
  // Still one call: with Z masked again the installed handler is left alone.
  EXPECT_EQ(returns, 1);
  // Plain Z, without error_summary or busy, although the first division raised it unmasked: with
  // everything masked those bits are not reported.
  EXPECT_EQ(x87::status(), Z);
}

}  // namespace
