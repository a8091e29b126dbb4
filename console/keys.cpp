// The key wait. On a terminal: raw mode for one key, restored on every way out, Ctrl-C and
// Ctrl-Z included. Elsewhere: one character of standard input. A graphics window may take over.
//
// Terminal settings changed while waiting (everything else is left as it was):
//   ICANON off   a key is delivered at once, not at the end of a line
//   ECHO off     the key is not shown
//   VMIN 1, VTIME 0   read blocks until one byte arrives
// ISIG stays on, so Ctrl-C still interrupts the program.
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "internal.h"

namespace console {
namespace {

std::function<void()> key_waiter;

volatile sig_atomic_t raw_active = 0;
int raw_fd = -1;
struct termios saved_mode;
struct termios raw_mode;

constexpr int caught[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};
struct sigaction previous[sizeof caught / sizeof caught[0]];

void install_handlers();
void remove_handlers();

void on_signal(int sig) {
  int saved_errno = errno;
  detail::restore_terminal();
  if (sig == SIGTSTP) {
    // Stop as the shell expects, and take the terminal back in raw mode when continued.
    signal(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);
    install_handlers();
    if (raw_fd >= 0 && tcsetattr(raw_fd, TCSANOW, &raw_mode) == 0) raw_active = 1;
    errno = saved_errno;
    return;
  }
  remove_handlers();
  raise(sig);
  errno = saved_errno;
}

void install_handlers() {
  for (std::size_t k = 0; k < sizeof caught / sizeof caught[0]; ++k) {
    struct sigaction act {};
    act.sa_handler = on_signal;
    sigemptyset(&act.sa_mask);
    sigaction(caught[k], &act, &previous[k]);
    if (previous[k].sa_handler == SIG_IGN) sigaction(caught[k], &previous[k], nullptr);
  }
}

void remove_handlers() {
  for (std::size_t k = 0; k < sizeof caught / sizeof caught[0]; ++k)
    sigaction(caught[k], &previous[k], nullptr);
}

// Holds the terminal in raw mode for its lifetime.
class RawMode {
 public:
  explicit RawMode(int fd) {
    if (tcgetattr(fd, &saved_mode) != 0) return;
    raw_mode = saved_mode;
    raw_mode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw_mode.c_cc[VMIN] = 1;
    raw_mode.c_cc[VTIME] = 0;
    raw_fd = fd;
    install_handlers();
    // TCSANOW: keys typed ahead stay in the queue and may answer this wait.
    if (tcsetattr(fd, TCSANOW, &raw_mode) == 0) raw_active = 1;
    ok_ = true;
  }
  ~RawMode() {
    if (!ok_) return;
    detail::restore_terminal();
    remove_handlers();
    raw_fd = -1;
  }
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;

 private:
  bool ok_ = false;
};

// Reads one key. Keys such as arrows and function keys send several bytes at once; the bytes
// that follow within a moment belong to the same key and are read too.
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

namespace detail {

void restore_terminal() noexcept {
  if (raw_active) {
    tcsetattr(raw_fd, TCSANOW, &saved_mode);
    raw_active = 0;
  }
}

}  // namespace detail

void set_key_waiter(std::function<void()> waiter) { key_waiter = std::move(waiter); }

void wait_key() {
  flush();
  if (key_waiter) {
    key_waiter();
    return;
  }
  if (isatty(STDIN_FILENO)) {
    RawMode raw(STDIN_FILENO);
    read_key(STDIN_FILENO);
    return;
  }
  detail::stdin_reader().next_char();
}

}  // namespace console
