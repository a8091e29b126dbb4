// The terminal's state and the signals that must put it back. Every change the program makes to
// the terminal is held here with its undo and redo: a signal that ends the program undoes them
// all first; Ctrl-Z undoes them, stops the program as the shell expects, and redoes them when the
// program continues.
//
// The key wait's raw mode (everything else is left as it was):
//   ICANON off   a key is delivered at once, not at the end of a line
//   ECHO off     the key is not shown
//   VMIN 1, VTIME 0   read blocks until one byte arrives
// A question being answered:
//   NOFLSH on    Ctrl-Z does not throw away what has been typed of the answer. Before the stop
//                that text is taken out of the terminal, where the shell would read it, and kept;
//                when the program continues, the question's last line and the text are shown
//                again, and the reader gets the text before the rest of the answer.
// ISIG stays on, so Ctrl-C and Ctrl-Z still reach the program.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstring>

#include "internal.h"

namespace console {
namespace {

/* ===== Held changes ===== */

constexpr int max_changes = 4;
TerminalChange held[max_changes];
volatile sig_atomic_t held_count = 0;

void undo_all() noexcept {
  for (int k = held_count; k-- > 0;) held[k].undo();
}

void redo_all() noexcept {
  for (int k = 0; k < held_count; ++k) held[k].redo();
}

/* ===== Signal handlers ===== */

constexpr int caught[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};
constexpr std::size_t caught_count = sizeof caught / sizeof caught[0];
struct sigaction previous[caught_count];

void on_stop(int);
void on_end(int);
void keep_typed() noexcept;
void show_typed() noexcept;
void drop_typed() noexcept;

void catch_signal(int sig, void (*handler)(int), struct sigaction* old) {
  struct sigaction act {};
  act.sa_handler = handler;
  sigemptyset(&act.sa_mask);
  sigaction(sig, &act, old);
}

void install_handlers() {
  for (std::size_t k = 0; k < caught_count; ++k) {
    catch_signal(caught[k], caught[k] == SIGTSTP ? on_stop : on_end, &previous[k]);
    // A signal the program was started to ignore (nohup) stays ignored.
    if (previous[k].sa_handler == SIG_IGN) sigaction(caught[k], &previous[k], nullptr);
  }
}

void remove_handlers() {
  for (std::size_t k = 0; k < caught_count; ++k) sigaction(caught[k], &previous[k], nullptr);
}

// Ctrl-Z. SIGTSTP is blocked while its handler runs, so raised there it would only come back
// to the handler when it returns: it is unblocked first, with its default action, and the handler
// is put back only once the program has been continued.
void on_stop(int) {
  const int saved_errno = errno;
  keep_typed();
  undo_all();
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(SIGTSTP, &default_action, nullptr);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);  // the program stops here; an orphaned one is not stopped and goes straight on
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  catch_signal(SIGTSTP, on_stop, nullptr);
  redo_all();
  show_typed();
  errno = saved_errno;
}

// A signal that ends the program: the terminal is put back and the signal's own action follows
// once the handler returns (it is blocked until then).
volatile sig_atomic_t ending = 0;

void on_end(int sig) {
  const int saved_errno = errno;
  ending = 1;
  drop_typed();
  undo_all();
  remove_handlers();
  raise(sig);
  ending = 0;  // only where the signal's own action let the program go on
  errno = saved_errno;
}

/* ===== The restore while a signal ends the program ===== */

// How long after the first restoring write the terminal may take to accept the bytes.
constexpr long restore_ms = 200;
volatile sig_atomic_t output_released = 0;
int restore_fd = -1;  // standard output opened again without blocking, or standard output itself
struct timespec restore_deadline;

long ms_left() noexcept {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (restore_deadline.tv_sec - now.tv_sec) * 1000 + (restore_deadline.tv_nsec - now.tv_nsec) / 1000000;
}

// Frees the way to the terminal: the output still queued is thrown away, and output stopped by
// XOFF is started again (the line discipline starts it when IXON is turned off). The settings are
// left as they were.
void release_output() noexcept {
  tcflush(STDOUT_FILENO, TCOFLUSH);
  struct termios mode;
  if (tcgetattr(STDOUT_FILENO, &mode) == 0 && (mode.c_iflag & IXON)) {
    struct termios no_flow = mode;
    no_flow.c_iflag &= static_cast<tcflag_t>(~IXON);
    tcsetattr(STDOUT_FILENO, TCSANOW, &no_flow);
    tcsetattr(STDOUT_FILENO, TCSANOW, &mode);
  }
  clock_gettime(CLOCK_MONOTONIC, &restore_deadline);
  restore_deadline.tv_sec += restore_ms / 1000;
  restore_deadline.tv_nsec += restore_ms % 1000 * 1000000;
  if (restore_deadline.tv_nsec >= 1000000000) {
    restore_deadline.tv_sec += 1;
    restore_deadline.tv_nsec -= 1000000000;
  }
  // A descriptor of its own, so that the flag is not set on the one the shell shares.
  restore_fd = ::open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// Writes without blocking until the deadline; what the terminal has not taken by then is dropped.
void write_for_a_moment(const char* data, std::size_t size) noexcept {
  const int fd = restore_fd >= 0 ? restore_fd : STDOUT_FILENO;
  int flags = -1;
  if (restore_fd < 0) {
    flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (flags >= 0) fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
  }
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    const long left = ms_left();
    if (n == 0 || errno != EAGAIN || left <= 0) break;
    struct pollfd ready {fd, POLLOUT, 0};
    poll(&ready, 1, static_cast<int>(left));
  }
  if (flags >= 0) fcntl(STDOUT_FILENO, F_SETFL, flags);
}

/* ===== The key wait's raw mode ===== */

int raw_fd = -1;
struct termios saved_mode;

void undo_raw() noexcept { tcsetattr(raw_fd, TCSANOW, &saved_mode); }

// The settings are read again: they may have been changed at the shell while the program was
// stopped, and the undo must then give back those.
void redo_raw() noexcept {
  if (tcgetattr(raw_fd, &saved_mode) != 0) return;
  struct termios raw = saved_mode;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // TCSANOW: keys typed ahead stay in the queue and may answer the wait.
  tcsetattr(raw_fd, TCSANOW, &raw);
}

constexpr TerminalChange raw_change{undo_raw, redo_raw};

/* ===== A question's answer across a stop ===== */

volatile sig_atomic_t asking = 0;
int answer_fd = -1;
struct termios answer_mode;  // the settings as the shell left them
int show_fd = -1;            // where the question was shown: standard output on a terminal
char prompt[512];            // the question's last line, as it was written
std::size_t prompt_len = 0;
char kept[detail::TokenReader::chunk];  // typed before a stop, not yet read
volatile sig_atomic_t kept_len = 0;

void undo_answer() noexcept { tcsetattr(answer_fd, TCSANOW, &answer_mode); }

void redo_answer() noexcept {
  if (tcgetattr(answer_fd, &answer_mode) != 0) return;
  struct termios keeping = answer_mode;
  keeping.c_lflag |= NOFLSH;
  tcsetattr(answer_fd, TCSANOW, &keeping);
}

constexpr TerminalChange answer_change{undo_answer, redo_answer};

// Before a stop: a moment without ICANON makes the unfinished line readable.
void keep_typed() noexcept {
  if (!asking) return;
  struct termios draining = answer_mode;
  draining.c_lflag |= NOFLSH;
  draining.c_lflag &= static_cast<tcflag_t>(~ICANON);
  draining.c_cc[VMIN] = 0;
  draining.c_cc[VTIME] = 0;
  if (tcsetattr(answer_fd, TCSANOW, &draining) != 0) return;
  while (static_cast<std::size_t>(kept_len) < sizeof kept) {
    const std::size_t room = sizeof kept - static_cast<std::size_t>(kept_len);
    const ssize_t n = ::read(answer_fd, kept + kept_len, room);
    if (n <= 0) break;
    kept_len = kept_len + static_cast<sig_atomic_t>(n);
  }
}

// After a stop: the question's last line again, and what was typed if the terminal echoes.
void show_typed() noexcept {
  if (!asking) return;
  if (show_fd >= 0) detail::write_all(show_fd, prompt, prompt_len);
  if (answer_mode.c_lflag & ECHO)
    detail::write_all(show_fd >= 0 ? show_fd : answer_fd, kept, static_cast<std::size_t>(kept_len));
}

// At the end: with NOFLSH the terminal did not throw away the answer typed so far, and it must not
// reach the shell.
void drop_typed() noexcept {
  if (asking) tcflush(answer_fd, TCIFLUSH);
}

}  // namespace

/* ===== Holding changes ===== */

void hold_terminal(const TerminalChange& change) {
  detail::SignalsBlocked quiet;
  assert(held_count < max_changes);
  if (held_count == 0) install_handlers();
  held[held_count] = change;
  held_count = held_count + 1;
}

void release_terminal(const TerminalChange& change) {
  detail::SignalsBlocked quiet;
  for (int k = 0; k < held_count; ++k) {
    if (held[k].undo != change.undo || held[k].redo != change.redo) continue;
    held[k].undo();
    for (int m = k + 1; m < held_count; ++m) held[m - 1] = held[m];
    held_count = held_count - 1;
    if (held_count == 0) remove_handlers();
    return;
  }
}

void write_restore(const char* bytes, std::size_t size) noexcept {
  if (!ending) {
    detail::write_all(STDOUT_FILENO, bytes, size);
    return;
  }
  if (!output_released) {
    output_released = 1;
    release_output();
  }
  write_for_a_moment(bytes, size);
}

bool ending_by_signal() noexcept { return ending != 0; }

namespace detail {

void restore_terminal() noexcept { undo_all(); }

SignalsBlocked::SignalsBlocked() {
  sigset_t all;
  sigfillset(&all);
  // Faults of the program itself cannot wait, and blocking them would not hold them anyway.
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) sigdelset(&all, sig);
  // A program in the background must still be stopped when it would set the terminal's modes
  // (SIGTTOU): with the signal blocked, the change would be made behind the shell's back.
  sigdelset(&all, SIGTTIN);
  sigdelset(&all, SIGTTOU);
  sigprocmask(SIG_BLOCK, &all, &before_);
}

SignalsBlocked::~SignalsBlocked() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

}  // namespace detail

int raw_depth = 0;  // RawKeys alive, the outermost holding the mode

RawKeys::RawKeys() {
  struct termios probe;
  if (tcgetattr(STDIN_FILENO, &probe) != 0) return;
  if (raw_depth > 0) {
    ++raw_depth;
    nested_ = true;
    return;
  }
  raw_fd = STDIN_FILENO;
  {
    detail::SignalsBlocked quiet;  // a signal now would find the change half made
    redo_raw();
    hold_terminal(raw_change);
  }
  raw_depth = 1;
  held_ = true;
}

RawKeys::~RawKeys() {
  if (nested_) --raw_depth;
  if (!held_) return;
  release_terminal(raw_change);
  raw_depth = 0;
}

namespace detail {

AnswerMode::AnswerMode(int fd, std::string_view question) {
  struct termios probe;
  if (tcgetattr(fd, &probe) != 0) return;
  std::string shown;
  append_for_terminal(shown, question.substr(question.rfind('\n') + 1));
  SignalsBlocked quiet;
  answer_fd = fd;
  show_fd = isatty(STDOUT_FILENO) ? STDOUT_FILENO : -1;
  prompt_len = shown.size() <= sizeof prompt ? shown.size() : 0;
  std::memcpy(prompt, shown.data(), prompt_len);
  redo_answer();
  hold_terminal(answer_change);
  asking = 1;
  held_ = true;
}

AnswerMode::~AnswerMode() {
  if (!held_) return;
  SignalsBlocked quiet;
  asking = 0;
  release_terminal(answer_change);
}

std::size_t take_kept(char* buf, std::size_t n, std::size_t room) {
  if (kept_len == 0) return n;
  SignalsBlocked quiet;
  const std::size_t k = static_cast<std::size_t>(kept_len);
  if (k + n > room) return n;  // cannot happen: the buffer holds a kept chunk and a read chunk
  std::memmove(buf + k, buf, n);
  std::memcpy(buf, kept, k);
  kept_len = 0;
  return k + n;
}

}  // namespace detail
}  // namespace console
