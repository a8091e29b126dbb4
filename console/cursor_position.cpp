// Where the terminal's cursor is: a cursor position report (ESC [ 6 n, answered ESC [ row ; col R)
// and, after it, the primary device attributes request that every terminal answers, so that a
// terminal that does not report is not waited for longer than it takes to answer. Keys typed
// meanwhile are kept for the next key wait.
#include <chrono>

#include "internal.h"
#include "platform.h"

namespace console {
namespace {

// ESC [ row ; col R at the start of the bytes: its length, or 0.
std::size_t position_report(std::string_view s, CursorPosition& at) {
  if (s.size() < 6 || s[0] != '\x1b' || s[1] != '[') return 0;
  int values[2] = {0, 0};
  int which = 0;
  for (std::size_t k = 2; k < s.size() && k < 16; ++k) {
    const char c = s[k];
    if (c >= '0' && c <= '9') {
      values[which] = values[which] * 10 + (c - '0');
    } else if (c == ';' && which == 0) {
      which = 1;
    } else if (c == 'R' && which == 1 && values[0] > 0 && values[1] > 0) {
      at = {values[0], values[1]};
      return k + 1;
    } else {
      return 0;
    }
  }
  return 0;
}

}  // namespace

std::optional<CursorPosition> cursor_position(int timeout_ms) {
  if (!platform::is_terminal(platform::Stream::in) || !platform::is_terminal(platform::Stream::out))
    return std::nullopt;
  flush();
  RawKeys raw;
  constexpr char ask[] = "\x1b[6n\x1b[c";
  if (!platform::write_all(platform::Stream::out, ask, sizeof ask - 1)) return std::nullopt;
  using clock = std::chrono::steady_clock;
  const auto until = clock::now() + std::chrono::milliseconds(timeout_ms);
  std::optional<CursorPosition> found;
  std::string pending;
  bool answered = false;
  while (!answered) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - clock::now()).count();
    if (left <= 0) break;
    std::string bytes;
    if (!detail::read_burst(static_cast<int>(left), bytes, true)) continue;
    if (bytes.empty()) break;  // the terminal is gone
    pending += bytes;
    std::string_view rest = pending;
    while (!rest.empty() && !answered) {
      CursorPosition at{};
      if (const std::size_t n = position_report(rest, at)) {
        found = at;
        rest.remove_prefix(n);
        continue;
      }
      const detail::Piece p = detail::next_piece(rest);
      if (p.kind == detail::Piece::incomplete) break;
      const std::string_view piece = rest.substr(0, p.length);
      if (p.kind == detail::Piece::key) detail::keep_keys(piece);
      else answered = piece.size() >= 4 && piece[2] == '?' && piece.back() == 'c';
      rest.remove_prefix(p.length);
    }
    pending.erase(0, pending.size() - rest.size());
  }
  detail::keep_keys(pending);
  return found;
}

}  // namespace console
