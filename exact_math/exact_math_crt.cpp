// The C library's sin, cos, sqrt and sqrtl in the Windows build, and its sin and cos in the
// browser's. Their own sin and cos differ from glibc's in the last bit for some arguments (and
// for huge ones in every bit); Windows' sqrt of a negative number raises no invalid operation and
// returns a NaN of the other sign. The programs' digits and faults must be those of the Linux
// build. WebAssembly's square root is an instruction that rounds correctly: the C library's is
// kept there.
#include <cerrno>

#include "exact_math.h"

extern "C" {

double sin(double x) { return console::exact_sin(x); }
double cos(double x) { return console::exact_cos(x); }

#if defined(__x86_64__)
// The instruction itself, which rounds correctly and raises invalid for a negative argument
// (not for -0); errno as glibc sets it.
double sqrt(double x) {
  if (__builtin_isless(x, 0.0)) errno = EDOM;
  double r;
  asm("sqrtsd %1, %0" : "=x"(r) : "x"(x));
  return r;
}

long double sqrtl(long double x) {
  if (__builtin_isless(x, 0.0L)) errno = EDOM;
  long double r;
  asm("fsqrt" : "=t"(r) : "0"(x));
  return r;
}
#endif

}  // extern "C"
