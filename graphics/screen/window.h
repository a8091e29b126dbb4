// The window output, known only to the choice of output.
#pragma once

#include <memory>
#include <string>

#include "output.h"

namespace graphics {

// A window titled `title` on the display the environment names; null when there is none to
// put it on, or the window system does not start there.
std::unique_ptr<Output> open_window(const std::string& title);

}  // namespace graphics
