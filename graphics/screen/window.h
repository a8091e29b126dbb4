// The window output, known only to the choice of output.
#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include "output.h"

namespace graphics {

// Why no window was made, for the line that says so.
enum class NoWindow {
  no_display,  // no display is named in the environment (DISPLAY, WAYLAND_DISPLAY)
  failed,      // the window system is missing, or does not start on the display named
  no_desktop,  // the window could not be made: the session has no desktop to put it on
};

// A window titled `title`: on X11 or Wayland, on the display the environment names; on Windows,
// on the desktop of the session. Null, with the reason in why_not, when there is none to put it
// on.
std::unique_ptr<Output> open_window(const std::string& title, NoWindow& why_not);

// The largest whole scale at which the screen fits a room of room_w x room_h pixels; 1 when
// none does.
inline int whole_scale(int room_w, int room_h) {
  return std::max(1, std::min(room_w / Canvas::screen_width, room_h / Canvas::screen_height));
}

// A display named in the environment for X11 or Wayland.
bool display_named();

}  // namespace graphics
