// The C library's sin and cos in the Windows build: its own differ from glibc's in the last bit
// for some arguments (and for huge ones in every bit), and the programs' digits must not.
#include "exact_math.h"

extern "C" double sin(double x) { return console::exact_sin(x); }
extern "C" double cos(double x) { return console::exact_cos(x); }
