// Arithmetic faults: invalid operation, division by zero, overflow and denormal operands trap on
// both the x87 and the SSE unit, and the SIGFPE handler names the fault from the unit's status.
#include <fenv.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstring>

#include "internal.h"

namespace console {
namespace {

// Exception bits, alike in the x87 status and control words and in MXCSR (masks there sit 7
// bits higher).
constexpr unsigned invalid = 1 << 0, denormal = 1 << 1, zero_divide = 1 << 2, overflow = 1 << 3,
                   underflow = 1 << 4, precision = 1 << 5;
constexpr unsigned x87_stack_fault = 1 << 6;
constexpr unsigned trapped = invalid | denormal | zero_divide | overflow;
constexpr int mxcsr_mask_shift = 7;
constexpr long trap_x87 = 16, trap_simd = 19;  // #MF and #XM

bool faults_on = false;

#if defined(__x86_64__)
void set_traps(bool on) {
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
  faults_on = on;
}

const char* fault_name(const siginfo_t* info, const ucontext_t* uc) {
  const struct _libc_fpstate* fp = uc->uc_mcontext.fpregs;
  long trap = uc->uc_mcontext.gregs[REG_TRAPNO];
  unsigned raised = 0;
  bool stack = false;
  if (fp && trap == trap_x87) {
    raised = fp->swd & ~fp->cwd & 0x3f;
    stack = (fp->swd & x87_stack_fault) != 0;
  } else if (fp && trap == trap_simd) {
    raised = fp->mxcsr & ~(fp->mxcsr >> mxcsr_mask_shift) & 0x3f;
  }
  if (raised & invalid) return stack ? "Stack fault" : "Domain";
  if (raised & denormal) return "Denormal";
  if (raised & zero_divide) return "Divide by 0";
  if (raised & overflow) return "Overflow";
  if (raised & underflow) return "Underflow";
  if (raised & precision) return "Partial loss of precision";
  switch (info->si_code) {
    case FPE_FLTINV: return "Domain";
    case FPE_FLTOVF: return "Overflow";
    case FPE_FLTUND: return "Underflow";
    case FPE_FLTRES: return "Partial loss of precision";
    default: return "Divide by 0";  // FPE_FLTDIV, and integer division by zero
  }
}
#else
void set_traps(bool on) {
  feclearexcept(FE_ALL_EXCEPT);
  if (on) feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  else fedisableexcept(FE_ALL_EXCEPT);
  faults_on = on;
}

const char* fault_name(const siginfo_t* info, const ucontext_t*) {
  switch (info->si_code) {
    case FPE_FLTINV: return "Domain";
    case FPE_FLTOVF: return "Overflow";
    default: return "Divide by 0";
  }
}
#endif

void on_fault(int, siginfo_t* info, void* context) {
  const char* kind = fault_name(info, static_cast<const ucontext_t*>(context));
  detail::restore_terminal();
  detail::flush_for_signal();
  constexpr char head[] = "Floating point error: ";
  constexpr char tail[] = ".\nAbnormal program termination\n";
  detail::write_all(STDERR_FILENO, head, sizeof head - 1);
  detail::write_all(STDERR_FILENO, kind, std::strlen(kind));
  detail::write_all(STDERR_FILENO, tail, sizeof tail - 1);
  _exit(3);
}

}  // namespace

void enable_fp_faults() {
  struct sigaction act {};
  act.sa_sigaction = on_fault;
  act.sa_flags = SA_SIGINFO;
  sigemptyset(&act.sa_mask);
  sigaction(SIGFPE, &act, nullptr);
  set_traps(true);
}

FpFaultsPaused::FpFaultsPaused() : was_on_(faults_on) {
  if (was_on_) set_traps(false);
}

FpFaultsPaused::~FpFaultsPaused() {
  if (was_on_) set_traps(true);
}

}  // namespace console
