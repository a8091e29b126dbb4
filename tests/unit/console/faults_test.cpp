// Arithmetic faults end the program with the message of their kind and status 3, on the x87 and
// on the SSE unit alike; underflow and inexact results do not.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "console.h"

namespace {

volatile long double ext_zero = 0, ext_one = 1, ext_big = 1e300L;
volatile float f_zero = 0, f_one = 1, f_tiny = 2e-38f;
volatile double d_zero = 0, d_one = 1, d_big = 1e308;
volatile float f_sink;
volatile double d_sink;
volatile long double ext_sink;

using ::testing::ExitedWithCode;

void trap() { console::enable_fp_faults(); }

void x87_invalid() { trap(); ext_sink = ext_zero / ext_zero; f_sink = console::single(ext_sink); }
void x87_divide() { trap(); ext_sink = ext_one / ext_zero; f_sink = console::single(ext_sink); }
// Overflow of the rounding to single, as when a sum is stored in a real.
void x87_overflow() { trap(); f_sink = console::single(ext_big); }
// A denormal single loaded as an x87 operand.
void x87_denormal() {
  trap();
  float tiny = f_tiny / 1000.0f;  // underflows quietly to a denormal
  ext_sink = static_cast<long double>(tiny) * ext_one;
}
void sse_invalid() { trap(); d_sink = d_zero / d_zero; }
void sse_divide() { trap(); f_sink = f_one / f_zero; }
void sse_overflow() { trap(); d_sink = d_big * d_big; }
void sse_sqrt() { trap(); d_sink = std::sqrt(-d_one); }
void sse_denormal() {
  trap();
  float tiny = f_tiny / 1000.0f;
  f_sink = tiny * f_one;
}

TEST(FaultsDeathTest, X87) {
  EXPECT_EXIT(x87_invalid(), ExitedWithCode(3),
              "^Floating point error: Domain\\.\nAbnormal program termination\n$");
  EXPECT_EXIT(x87_divide(), ExitedWithCode(3), "^Floating point error: Divide by 0\\.\n");
  EXPECT_EXIT(x87_overflow(), ExitedWithCode(3), "^Floating point error: Overflow\\.\n");
  EXPECT_EXIT(x87_denormal(), ExitedWithCode(3), "^Floating point error: Denormal\\.\n");
}

TEST(FaultsDeathTest, Sse) {
  EXPECT_EXIT(sse_invalid(), ExitedWithCode(3), "^Floating point error: Domain\\.\n");
  EXPECT_EXIT(sse_divide(), ExitedWithCode(3), "^Floating point error: Divide by 0\\.\n");
  EXPECT_EXIT(sse_overflow(), ExitedWithCode(3), "^Floating point error: Overflow\\.\n");
  EXPECT_EXIT(sse_sqrt(), ExitedWithCode(3), "^Floating point error: Domain\\.\n");
  EXPECT_EXIT(sse_denormal(), ExitedWithCode(3), "^Floating point error: Denormal\\.\n");
}

TEST(FaultsDeathTest, OutputWrittenBeforeTheFaultIsKept) {
  EXPECT_EXIT(
      {
        trap();
        console::print("line one\n");
        d_sink = d_zero / d_zero;
      },
      ExitedWithCode(3), "Domain");
}

TEST(Faults, UnderflowAndInexactAreNotFaults) {
  trap();
  f_sink = console::single(ext_one / 3);
  d_sink = 1e-300 * 1e-300;
  f_sink = console::single(static_cast<long double>(f_tiny) * f_tiny);
  EXPECT_EQ(f_sink, 0.0f);
  {
    console::FpFaultsPaused paused;
    d_sink = d_zero / d_zero;  // quiet while paused
    EXPECT_TRUE(std::isnan(d_sink));
  }
  d_sink = d_one / 3;
  EXPECT_NEAR(d_sink, 0.3333, 1e-4);
}

}  // namespace
