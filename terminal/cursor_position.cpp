// Where the terminal's cursor is: a cursor position report (ESC [ 6 n, answered ESC [ row ; col R)
// and, after it, the primary device attributes request that every terminal answers, so that a
// terminal that does not report is not waited for longer than it takes to answer. Keys typed
// meanwhile are kept for the next key wait.
#include <string>
#include <vector>

#include "reply_scanner.h"
#include "terminal.h"
#include "platform.h"

namespace console {
namespace {

// ESC [ row ; col R: the position, or nothing.
std::optional<CursorPosition> position_report(std::string_view s) {
  if (s.size() < 6 || s.size() > 16 || s[0] != '\x1b' || s[1] != '[' || s.back() != 'R') return std::nullopt;
  int values[2] = {0, 0};
  int which = 0;
  for (const char c : s.substr(2, s.size() - 3)) {
    if (c >= '0' && c <= '9') values[which] = values[which] * 10 + (c - '0');
    else if (c == ';' && which == 0) which = 1;
    else return std::nullopt;
  }
  if (which != 1 || values[0] <= 0 || values[1] <= 0) return std::nullopt;
  return CursorPosition{values[0], values[1]};
}

}  // namespace

std::optional<CursorPosition> cursor_position(int timeout_ms) {
  if (!platform::one_terminal()) return std::nullopt;
  std::vector<std::string> replies;
  detail::ask_terminal("\x1b[6n\x1b[c", timeout_ms, replies);
  std::optional<CursorPosition> found;
  for (const std::string& r : replies)
    if (const std::optional<CursorPosition> at = position_report(r)) found = at;
  return found;
}

}  // namespace console
