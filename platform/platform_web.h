// What the web's window output (graphics/screen/canvas_output.cpp) shares with the web's platform
// file (platform_web.cpp): both reach the page through web/host_library.js.
#pragma once

namespace console::platform {

// Ctrl-C came while the program waited (for a key, or in the page's window): the ending hooks
// run, as a SIGINT's handler runs them on Linux, and the program ends with status 130.
[[noreturn]] void end_by_interrupt() noexcept;

}  // namespace console::platform
