// The key wait. On a terminal: raw mode for one key (terminal.cpp), restored on every way out,
// Ctrl-C and Ctrl-Z included. Elsewhere: one character of standard input. A graphics window may
// take over.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "internal.h"

namespace console {
namespace {

std::function<void()> key_waiter;

// Reads one key. Keys such as arrows and function keys send several bytes at once; the bytes
// that follow within a moment belong to the same key and are read too. A stop and continue
// (Ctrl-Z, fg) interrupts the read, and the wait goes on.
void read_key(int fd) {
  char byte;
  for (;;) {
    ssize_t n = ::read(fd, &byte, 1);
    if (n >= 0 || errno != EINTR) break;
  }
  constexpr int follow_ms = 30;
  struct pollfd p {fd, POLLIN, 0};
  while (poll(&p, 1, follow_ms) > 0 && (p.revents & POLLIN)) {
    char rest[64];
    if (::read(fd, rest, sizeof rest) <= 0) break;
  }
}

}  // namespace

void set_key_waiter(std::function<void()> waiter) { key_waiter = std::move(waiter); }

void wait_key() {
  flush();
  if (key_waiter) {
    key_waiter();
    return;
  }
  if (isatty(STDIN_FILENO)) {
    detail::RawMode raw(STDIN_FILENO);
    read_key(STDIN_FILENO);
    return;
  }
  detail::stdin_reader().next_char();
}

}  // namespace console
