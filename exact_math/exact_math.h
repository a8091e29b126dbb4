// Sine and cosine correctly rounded to double, for every double argument, on any C library.
// The Windows build links them as the C library's sin and cos, so that the programs' digits
// there are those of the Linux build.
#pragma once

namespace console {

// sin(x) and cos(x) rounded to nearest. As the C library's: NaN for an infinite argument, with
// the invalid operation raised and errno set to EDOM; a NaN argument comes back as it is (quiet).
double exact_sin(double x);
double exact_cos(double x);

namespace detail {
// The same, always by the slow exact path (tests compare the two paths).
double exact_sin_slow(double x);
double exact_cos_slow(double x);
// How many calls took the slow path since the start (tests and benchmarks read it).
unsigned long long exact_math_slow_calls();
}  // namespace detail

}  // namespace console
