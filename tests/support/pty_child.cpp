// A child on a fresh pseudo-terminal.
#include "pty_child.h"

#include <poll.h>
#include <pty.h>
#include <utmp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace support {

termios cooked_terminal(bool echo) {
  // Control characters not set below stay zero, which on Linux turns them off.
  termios mode{};
  cfmakeraw(&mode);
  mode.c_iflag = ICRNL | IXON;
  mode.c_oflag = OPOST | ONLCR;
  mode.c_cflag = CS8 | CREAD;
  mode.c_lflag = ISIG | ICANON | IEXTEN | ECHOE | ECHOK | (echo ? ECHO : 0);
  mode.c_cc[VINTR] = 3;
  mode.c_cc[VEOF] = 4;
  mode.c_cc[VSUSP] = 26;
  mode.c_cc[VMIN] = 1;
  return mode;
}

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

std::string unread_input() {
  termios before{};
  tcgetattr(STDIN_FILENO, &before);
  termios mode = before;
  // In canonical mode read gives only finished lines; without it a half-typed line can be read
  // too. VMIN and VTIME at zero make the read return at once when nothing is there.
  mode.c_lflag &= static_cast<tcflag_t>(~ICANON);
  mode.c_cc[VMIN] = 0;
  mode.c_cc[VTIME] = 0;
  // TCSANOW keeps the pending input, which TCSAFLUSH would discard before it could be read.
  tcsetattr(STDIN_FILENO, TCSANOW, &mode);
  char left[256];
  const ssize_t n = read(STDIN_FILENO, left, sizeof left);
  tcsetattr(STDIN_FILENO, TCSANOW, &before);
  return n > 0 ? std::string(left, static_cast<std::size_t>(n)) : std::string();
}

PtyChild::PtyChild(const std::function<void()>& fn, const termios& mode, winsize size) {
  start([&] {
    fn();
    // Keeps the forked copy from returning into the test's own code.
    _exit(0);
  }, mode, size);
}

PtyChild::PtyChild(const std::vector<std::string>& argv, const termios& mode, winsize size) {
  start([&] {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Standard error is the terminal by now, so the message reaches the test through the master.
    std::perror(args[0]);
    _exit(127);
  }, mode, size);
}

void PtyChild::start(const std::function<void()>& in_child, const termios& mode, winsize size) {
  termios m = mode;
  int slave = -1;
  // On failure pid_ stays -1 and no child is started.
  if (openpty(&master_, &slave, nullptr, &m, &size) != 0) return;
  // The settings the child starts with, read before it runs: once forked, it may change them
  // before the parent is scheduled again.
  tcgetattr(master_, &before_);
  pid_ = fork();
  if (pid_ == 0) {
    close(master_);
    // Makes the slave the child's controlling terminal and its standard streams, so a typed Ctrl-C
    // arrives as SIGINT.
    if (login_tty(slave) != 0) _exit(126);
    // Must not return, or the child would run on as a second parent; both constructors pass a
    // function that ends in exec or _exit.
    in_child();
  }
  // With the parent's copy closed, reads on the master fail once the child's side is gone, which
  // is how drain() sees the end.
  close(slave);
}

PtyChild::~PtyChild() {
  // Closing the master hangs up the terminal. Reaping the child is left to wait_status().
  if (master_ >= 0) close(master_);
}

std::string PtyChild::read_until(const std::string& marker, int timeout_ms) {
  std::string seen;
  // Searches everything seen so far, so a marker split between two reads is found. The timeout
  // starts anew with each wait, and the result may run past the marker.
  while (seen.find(marker) == std::string::npos) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) break;
    char buf[256];
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, static_cast<std::size_t>(n));
  }
  return seen;
}

bool PtyChild::drain(int quiet_ms, std::string& shown) {
  for (;;) {
    pollfd p{master_, POLLIN, 0};
    const int r = poll(&p, 1, quiet_ms);
    if (r == 0) return true;
    // A signal only interrupts the wait, so it counts neither as quiet nor as the end.
    if (r < 0 && errno == EINTR) continue;
    char buf[4096];
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return false;  // EIO: the slave side is closed
    shown.append(buf, static_cast<std::size_t>(n));
  }
}

void PtyChild::type(std::string_view keys) {
  for (std::size_t done = 0; done < keys.size();) {
    const ssize_t n = write(master_, keys.data() + done, keys.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

int PtyChild::wait_status() {
  int status = 0;
  waitpid(pid_, &status, 0);
  return status;
}

bool PtyChild::settings_as_before() const {
  termios now{};
  // On Linux the master reports the slave's settings, so this works from the parent; before_ was
  // read the same way.
  return tcgetattr(master_, &now) == 0 && same_settings(now, before_);
}

}  // namespace support
