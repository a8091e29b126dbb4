// Asking the terminal about itself: queries written, replies read until the reply to the last
// one, a request for the primary device attributes that every terminal answers, or the time
// limit. Keys typed meanwhile are kept for the next key wait.
#include <chrono>

#include "internal.h"
#include "platform.h"

namespace console {

TerminalReplies query_terminal(std::string_view queries, int timeout_ms) {
  TerminalReplies out;
  if (!platform::is_terminal(platform::Stream::in) || !platform::is_terminal(platform::Stream::out)) return out;
  flush();
  // Raw mode is set without throwing away what is queued (TCSANOW): keys typed ahead stay.
  RawKeys raw;
  if (!platform::write_all(platform::Stream::out, queries.data(), queries.size())) return out;
  using clock = std::chrono::steady_clock;
  const auto until = clock::now() + std::chrono::milliseconds(timeout_ms);
  std::string pending;
  while (!out.answered) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - clock::now()).count();
    if (left <= 0) break;
    std::string bytes;
    if (!detail::read_burst(static_cast<int>(left), bytes, true)) continue;
    if (bytes.empty()) break;  // the terminal is gone
    pending += bytes;
    std::string_view rest = pending;
    while (!rest.empty() && !out.answered) {
      const detail::Piece p = detail::next_piece(rest);
      if (p.kind == detail::Piece::incomplete) break;
      const std::string_view piece = rest.substr(0, p.length);
      if (p.kind == detail::Piece::key) {
        detail::keep_keys(piece);
      } else {
        out.replies.emplace_back(piece);
        out.answered = piece.size() >= 4 && piece[2] == '?' && piece.back() == 'c';
      }
      rest.remove_prefix(p.length);
    }
    pending.erase(0, pending.size() - rest.size());
  }
  // What follows the last reply, or an unfinished sequence at the time limit, was typed.
  detail::keep_keys(pending);
  return out;
}

}  // namespace console
