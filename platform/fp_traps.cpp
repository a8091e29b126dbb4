// The floating-point units' traps: invalid operation, division by zero, overflow and denormal
// operands unmasked on the x87 and in SSE's MXCSR (the x86 processors), or through the C
// library's <fenv.h> elsewhere.
#include "platform.h"

#if !defined(__x86_64__)
#include <fenv.h>
#endif

namespace console::platform {

#if defined(__x86_64__)
namespace {
// Exception bits of the x87 control word and of MXCSR (masks there sit 7 bits higher):
// invalid, denormal, zero divide, overflow.
constexpr unsigned trapped = 0x0f;
constexpr int mxcsr_mask_shift = 7;
}  // namespace

void trap_fp_faults(bool on) {
  unsigned short cw;
  unsigned mxcsr;
  asm volatile("fnclex");
  asm volatile("fnstcw %0" : "=m"(cw));
  cw = static_cast<unsigned short>(on ? (cw & ~trapped) : (cw | 0x3f));
  asm volatile("fldcw %0" : : "m"(cw));
  asm volatile("stmxcsr %0" : "=m"(mxcsr));
  mxcsr &= ~0x3fu;  // clear the sticky flags, so that none fires when unmasked
  mxcsr = on ? (mxcsr & ~(trapped << mxcsr_mask_shift)) : (mxcsr | (0x3fu << mxcsr_mask_shift));
  asm volatile("ldmxcsr %0" : : "m"(mxcsr));
}
#else
void trap_fp_faults(bool on) {
  feclearexcept(FE_ALL_EXCEPT);
  if (on) feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  else fedisableexcept(FE_ALL_EXCEPT);
}
#endif

}  // namespace console::platform
