// The screen clear: ESC [ H moves the cursor home, ESC [ 2 J clears the screen. Only a terminal
// gets them; a pipe or a file receives nothing.
#include <unistd.h>

#include "internal.h"

namespace console {

void clear_screen() {
  static const bool tty = isatty(STDOUT_FILENO);
  if (!tty) return;
  write_out("\x1b[H\x1b[2J");
  flush();
  detail::forget_shown();  // an empty screen
}

}  // namespace console
