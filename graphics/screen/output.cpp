// Choosing the output once: a window if there is a display to put it on, else a PNG file.
#include "output.h"
#include "window.h"

#include <cstdlib>

namespace graphics {

namespace {

bool display_named() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

}  // namespace

std::unique_ptr<Output> open_output(const std::string& name) {
  // Without a display variable the window system is not even started: with no display it
  // would still start its off-screen driver and report success, which is no window.
  if (display_named()) {
    if (std::unique_ptr<Output> window = open_window(name)) return window;
  }
  return open_png_file(name + ".png");
}

#ifndef GRAPHICS_HAVE_SDL
std::unique_ptr<Output> open_window(const std::string&) { return nullptr; }
#endif

}  // namespace graphics
