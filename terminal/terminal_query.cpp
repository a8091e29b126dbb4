// Asking the terminal about itself: queries written, replies read until the reply to the last
// one, a request for the primary device attributes that every terminal answers, or the time
// limit, counted from the question whatever arrives meanwhile. Keys typed meanwhile are kept for
// the next key wait; a reply still unfinished at the limit is finished or dropped there.
#include <algorithm>

#include "reply_scanner.h"
#include "terminal.h"
#include "platform.h"

namespace console {

namespace detail {

bool ask_terminal(std::string_view queries, int timeout_ms, std::vector<std::string>& replies) {
  // Raw mode is set without throwing away what is queued (TCSANOW): keys typed ahead stay.
  RawKeys raw;
  ReplyScanner& scanner = key_scanner();
  scanner.take_replies();  // late replies to an earlier question
  const unsigned attributes = scanner.attributes_replies();
  const long long until = now_ms() + timeout_ms;
  if (!platform::write_all(platform::Stream::out, queries.data(), queries.size())) return false;
  scanner.await_replies(true);
  while (scanner.attributes_replies() == attributes) {
    const long long now = now_ms();
    if (now >= until) break;
    long long wait = until - now;
    if (!scanner.idle()) wait = std::min(wait, std::max(scanner.deadline() - now, 0LL));
    // The terminal is gone.
    if (feed_scanner(scanner, static_cast<int>(wait), 4096) == Fed::ended) break;
  }
  replies = scanner.take_replies();
  if (scanner.attributes_replies() != attributes) return true;
  scanner.give_up_replies();
  return false;
}

}  // namespace detail

TerminalReplies query_terminal(std::string_view queries, int timeout_ms) {
  TerminalReplies out;
  if (!platform::one_terminal()) return out;
  out.answered = detail::ask_terminal(queries, timeout_ms, out.replies);
  return out;
}

}  // namespace console
