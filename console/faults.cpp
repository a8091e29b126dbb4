// Arithmetic faults: invalid operation, division by zero, overflow and denormal operands trap on
// both the x87 and the SSE unit (the platform sets the units, platform.h), and the platform's
// fault handler hands over the units' status, from which the fault is named.
#include <cstring>

#include "io_internals.h"
#include "platform.h"
#include "terminal.h"


namespace console {
namespace {

// Exception bits, alike in the x87 status and control words and in MXCSR (masks there sit 7
// bits higher).
constexpr unsigned invalid = 1 << 0, denormal = 1 << 1, zero_divide = 1 << 2, overflow = 1 << 3,
                   underflow = 1 << 4, precision = 1 << 5;
constexpr unsigned x87_stack_fault = 1 << 6;
constexpr int mxcsr_mask_shift = 7;

bool faults_on = false;

void set_traps(bool on) {
  platform::trap_fp_faults(on);
  faults_on = on;
}

// The fault's name from the unit that trapped: what it raised and did not mask. A denormal
// operand comes to the handler under another kind (underflow), so the words decide.
const char* fault_name(const platform::FpuState& fpu) {
  unsigned raised = 0;
  bool stack = false;
  if (fpu.known && fpu.x87) {
    raised = fpu.x87_status & ~fpu.x87_control & 0x3f;
    stack = (fpu.x87_status & x87_stack_fault) != 0;
  } else if (fpu.known) {
    raised = fpu.mxcsr & ~(fpu.mxcsr >> mxcsr_mask_shift) & 0x3f;
  }
  if (raised & invalid) return stack ? "Stack fault" : "Domain";
  if (raised & denormal) return "Denormal";
  if (raised & zero_divide) return "Divide by 0";
  if (raised & overflow) return "Overflow";
  if (raised & underflow) return "Underflow";
  if (raised & precision) return "Partial loss of precision";
  return fpu.system_kind;
}

void on_fault(const platform::FpuState& fpu) noexcept {
  const char* kind = fault_name(fpu);
  detail::restore_terminal();
  detail::flush_for_signal();
  constexpr char head[] = "Floating point error: ";
  constexpr char tail[] = ".\nAbnormal program termination\n";
  using platform::Stream;
  platform::write_all(Stream::err, head, sizeof head - 1);
  platform::write_all(Stream::err, kind, std::strlen(kind));
  platform::write_all(Stream::err, tail, sizeof tail - 1);
  platform::exit_now(3);
}

}  // namespace

void enable_fp_faults() {
  platform::catch_fp_faults(on_fault);
  set_traps(true);
}

FpFaultsPaused::FpFaultsPaused() : was_on_(faults_on) {
  if (was_on_) set_traps(false);
}

FpFaultsPaused::~FpFaultsPaused() {
  if (was_on_) set_traps(true);
}

}  // namespace console
