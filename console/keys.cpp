// The key wait. On a terminal: raw mode for one key (terminal.cpp), restored on every way out,
// Ctrl-C and Ctrl-Z included; replies of the terminal that come late are not keys. Elsewhere:
// one character of standard input. A graphics screen may take over the wait.
#include <chrono>
#include <functional>
#include <utility>

#include "internal.h"
#include "platform.h"

namespace console {
namespace {

std::function<bool()> key_waiter;
std::string kept_keys;  // typed while the terminal was being asked something

// Bytes of one key (arrows, function keys) or one reply follow each other within this time.
constexpr int follow_ms = 30;

}  // namespace

namespace detail {

void keep_keys(std::string_view keys) { kept_keys.append(keys); }

namespace {

// True when the bytes end in a whole key or reply.
bool ends_whole(std::string_view bytes) {
  while (!bytes.empty()) {
    const Piece p = next_piece(bytes);
    if (p.kind == Piece::incomplete) return false;
    bytes.remove_prefix(p.length);
  }
  return true;
}

}  // namespace

bool read_burst(int timeout_ms, std::string& into, bool until_whole) {
  const platform::Wait first = platform::wait_for_input(timeout_ms);
  if (first != platform::Wait::ready) return false;
  for (int wait_ms = 0;; wait_ms = follow_ms) {
    if (wait_ms > 0 && until_whole && ends_whole(into)) break;
    if (wait_ms > 0 && platform::wait_for_input(wait_ms) != platform::Wait::ready) break;
    char buf[256];
    int error = 0;
    const long n = platform::read(platform::standard_input(), buf, sizeof buf, error);
    if (n <= 0) break;  // the end of input, or the terminal is gone
    into.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace detail

std::optional<std::string> next_key(int timeout_ms) {
  if (!kept_keys.empty()) return std::exchange(kept_keys, {});
  using clock = std::chrono::steady_clock;
  const auto until = clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    int left = -1;
    if (timeout_ms >= 0) {
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - clock::now());
      left = ms.count() > 0 ? static_cast<int>(ms.count()) : 0;
    }
    std::string bytes;
    if (!detail::read_burst(left, bytes)) return std::nullopt;
    // A reply alone (to a query that gave up waiting for it) is no key: wait on.
    std::string key = detail::without_replies(bytes);
    if (!key.empty() || bytes.empty()) return key;
    if (left == 0) return std::nullopt;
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
