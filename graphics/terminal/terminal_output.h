// The terminal as the graphics screen, known only to the choice of output.
#pragma once

#include <memory>
#include <optional>

#include "output.h"
#include "terminal_probe.h"

namespace graphics {

// The terminal on standard output (standard input a terminal too), with the method the probe
// finds or the one forced. Switches to the alternate screen at once.
std::unique_ptr<Output> open_terminal(std::optional<TerminalMethod> forced);

}  // namespace graphics
