// The screen clear: ESC [ H moves the cursor home, ESC [ 2 J clears the screen. Only a terminal
// gets them; a pipe or a file receives nothing.
#include "io_internals.h"
#include "terminal.h"
#include "platform.h"

namespace console {

void clear_screen() {
  static const bool tty = console::platform::is_terminal(console::platform::Stream::out);
  if (!tty) return;
  write_out("\x1b[H\x1b[2J");
  flush();
  detail::forget_shown();  // an empty screen
}

}  // namespace console
