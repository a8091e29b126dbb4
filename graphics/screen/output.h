// Where the picture goes: a window on the display, or an image file when there is none.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "canvas.h"

namespace graphics {

// A picture that could not be shown or saved; the message is ready for the user.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Output {
 public:
  virtual ~Output() = default;
  // Puts the picture before the user: a window repaints, a file output writes its file.
  virtual void show(const Canvas& canvas) = 0;
  // True for a window, whose own keyboard then takes the key wait.
  virtual bool takes_keys() const { return false; }
  // Shows the picture and waits for a key pressed in the window; closing it counts as a key.
  virtual void wait_key(const Canvas& canvas) { show(canvas); }
};

/* ===== Choosing the output ===== */

// A window titled `name` when a display is there (X11 or Wayland) and the window system
// starts on it, else the file "<name>.png" in the current folder, written on show.
std::unique_ptr<Output> open_output(const std::string& name);
// The file output: show writes the picture to `file_name` and says so on standard error.
std::unique_ptr<Output> open_png_file(std::string file_name);

}  // namespace graphics
