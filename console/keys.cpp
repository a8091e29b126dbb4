// The key wait. On a terminal: raw mode for one key (terminal.cpp), restored on every way out,
// Ctrl-C and Ctrl-Z included; replies of the terminal, whole or in pieces, are not keys. Elsewhere:
// one character of standard input. A graphics screen may take over the wait.
#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>

#include "internal.h"
#include "platform.h"

namespace console {
namespace {

std::function<bool()> key_waiter;

}  // namespace

namespace detail {

ReplyScanner& key_scanner() {
  static ReplyScanner scanner(terminal_is_utf8());
  return scanner;
}

long long now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

Fed feed_scanner(ReplyScanner& scanner, int wait_ms, std::size_t chunk) {
  // A read that filled its chunk, or most of it, and brought no key: the terminal is streaming
  // something that is no key, and the next read waits a moment and takes the whole buffer. (A
  // terminal's queue hands out a byte less than a buffer of 4096 at a time.) Such a stream then
  // costs one read of the buffer every pause, however long it goes on; once it stops, the queue
  // it left is read in a few pauses, and a key is a key again.
  constexpr int stream_pause_ms = 10;
  static bool streaming = false;
  const platform::Wait ready = platform::wait_for_input(wait_ms);
  if (ready == platform::Wait::interrupted) return Fed::interrupted;
  if (ready == platform::Wait::timeout) {
    streaming = false;
    scanner.expire(now_ms());
    return Fed::timeout;
  }
  char buf[4096];
  int error = 0;
  const std::size_t asked = streaming ? sizeof buf : std::min(chunk, sizeof buf);
  const long n = platform::read(platform::standard_input(), buf, asked, error);
  if (n <= 0) return Fed::ended;
  const std::size_t keys = scanner.keys_held();
  scanner.feed(std::string_view(buf, static_cast<std::size_t>(n)), now_ms());
  streaming = static_cast<std::size_t>(n) > asked / 2 && scanner.keys_held() == keys;
  if (streaming) platform::sleep_ms(stream_pause_ms);
  return Fed::bytes;
}

}  // namespace detail

std::optional<std::string> next_key(int timeout_ms) {
  detail::ReplyScanner& scanner = detail::key_scanner();
  const long long until = detail::now_ms() + std::max(timeout_ms, 0);
  std::string keys;
  for (bool first = true;; first = false) {
    keys += scanner.take_keys();
    keys.resize(std::min(keys.size(), detail::ReplyScanner::max_keys));
    scanner.take_replies();  // a reply that comes late, to a query that gave up waiting: no key
    const long long now = detail::now_ms();
    // A key that came with the start of a reply waits for the reply's end (within its time), so
    // that no part of it is left for whoever reads the terminal next.
    if (!keys.empty() && scanner.idle()) return keys;
    if (keys.empty() && !first && timeout_ms >= 0 && now >= until) return std::nullopt;
    long long wait = timeout_ms < 0 ? -1 : std::max(until - now, 0LL);
    if (!scanner.idle()) {
      const long long settle = std::max(scanner.deadline() - now, 0LL);
      wait = wait < 0 || !keys.empty() ? settle : std::min(wait, settle);
    }
    const detail::Fed fed =
        detail::feed_scanner(scanner, static_cast<int>(std::min(wait, 1LL << 30)), 256);
    if (fed == detail::Fed::interrupted) {
      if (!keys.empty()) return keys;
      return std::nullopt;  // a signal came first: the caller looks why and waits again
    }
    // The end of input, or the terminal is gone: an empty key.
    if (fed == detail::Fed::ended) return keys;
  }
}

void set_key_waiter(std::function<bool()> waiter) { key_waiter = std::move(waiter); }

void wait_key() {
  flush();
  if (key_waiter && key_waiter()) return;
  if (platform::is_terminal(platform::Stream::in)) {
    RawKeys raw;
    // Nothing comes back when a signal interrupts the wait (a stop and continue): it goes on.
    while (!next_key(-1)) {
    }
    return;
  }
  detail::stdin_reader().next_char();
}

}  // namespace console
