// The key wait on a pseudo-terminal and on a pipe, and the screen clear.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "console.h"

namespace {

// A child on a fresh pseudo-terminal, in cooked mode with echo on.
struct PtyChild {
  template <class Fn>
  explicit PtyChild(Fn fn) {
    termios mode{};
    cfmakeraw(&mode);
    mode.c_iflag = ICRNL;
    mode.c_oflag = OPOST | ONLCR;
    mode.c_cflag = CS8 | CREAD;
    mode.c_lflag = ISIG | ICANON | ECHO | ECHOE | IEXTEN;
    mode.c_cc[VINTR] = 3;
    mode.c_cc[VMIN] = 1;
    pid = forkpty(&master, nullptr, &mode, nullptr);
    if (pid == 0) {
      fn();
      _exit(0);
    }
    tcgetattr(master, &before);
  }
  ~PtyChild() { close(master); }

  // What the child writes until it has said `marker`.
  std::string read_until(const std::string& marker) {
    std::string seen;
    while (seen.find(marker) == std::string::npos) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 5000) <= 0) break;
      char buf[256];
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      seen.append(buf, static_cast<std::size_t>(n));
    }
    return seen;
  }
  void type(const std::string& keys) { ASSERT_EQ(write(master, keys.data(), keys.size()), (ssize_t)keys.size()); }
  int wait_status() {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }
  bool settings_as_before() {
    termios now{};
    tcgetattr(master, &now);
    return now.c_lflag == before.c_lflag && now.c_iflag == before.c_iflag &&
           std::memcmp(now.c_cc, before.c_cc, sizeof now.c_cc) == 0;
  }

  int master = -1;
  pid_t pid = -1;
  termios before{};
};

// In the child: waits for a key, then reports on stdout whether anything of it was left over.
void wait_and_report() {
  console::print("waiting\n");
  console::wait_key();
  termios mode{};
  tcgetattr(STDIN_FILENO, &mode);
  bool echo = mode.c_lflag & ECHO;
  bool canonical = mode.c_lflag & ICANON;
  // Anything of the key still queued would reach the shell.
  mode.c_lflag &= static_cast<tcflag_t>(~ICANON);
  mode.c_cc[VMIN] = 0;
  mode.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &mode);
  char buf[16];
  ssize_t left = read(STDIN_FILENO, buf, sizeof buf);
  console::print("done left=%d echo=%d canonical=%d\n", static_cast<int>(left), echo, canonical);
  console::flush();
}

TEST(WaitKey, TakesAMultiByteKeyWholeWithoutEcho) {
  for (std::string key : {std::string("k"), std::string("\x1b[A"), std::string("\x1b[15~"),
                          std::string("Ж")}) {
    SCOPED_TRACE(key);
    PtyChild child(wait_and_report);
    child.read_until("waiting");
    usleep(100000);
    child.type(key);
    std::string out = child.read_until("canonical=");
    EXPECT_NE(out.find("done left=0 echo=1 canonical=1"), std::string::npos) << out;
    EXPECT_EQ(out.find(key), std::string::npos) << "the key was echoed: " << out;
    int status = child.wait_status();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
}

void wait_for_ever() {
  console::init("keys_test", console::Language::ukrainian);
  console::print("waiting\n");
  console::wait_key();
  console::wait_key();
}

TEST(WaitKey, CtrlCRestoresTheTerminal) {
  PtyChild child(wait_for_ever);
  child.read_until("waiting");
  usleep(100000);
  child.type("\x03");
  int status = child.wait_status();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  EXPECT_TRUE(child.settings_as_before());
}

TEST(WaitKey, SigtermRestoresTheTerminal) {
  PtyChild child(wait_for_ever);
  child.read_until("waiting");
  usleep(100000);
  kill(child.pid, SIGTERM);
  int status = child.wait_status();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_TRUE(child.settings_as_before());
}

// Runs fn with standard input from the bytes given (or closed) and returns its exit code.
int with_stdin(const char* bytes, void (*fn)()) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[0], STDIN_FILENO);
    close(fds[0]);
    close(fds[1]);
    alarm(5);  // a wait that blocks would fail the test rather than hang it
    fn();
    _exit(0);
  }
  close(fds[0]);
  if (bytes) {
    EXPECT_EQ(write(fds[1], bytes, std::strlen(bytes)), (ssize_t)std::strlen(bytes));
  }
  close(fds[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(WaitKey, OffATerminalTakesOneCharacter) {
  // Two waits take "a" and "b"; the number after them is still there to be read.
  EXPECT_EQ(with_stdin("", [] { console::wait_key(); console::wait_key(); }), 0);
  EXPECT_EQ(with_stdin(nullptr, [] { console::wait_key(); }), 0);
  EXPECT_EQ(with_stdin("ab12", [] {
              console::wait_key();
              console::wait_key();
              _exit(console::ask_int("") == 12 ? 0 : 1);
            }),
            0);
}

TEST(WaitKey, WindowTakesTheWaitWhenSet) {
  int calls = 0;
  console::set_key_waiter([&] { ++calls; });
  console::wait_key();
  console::set_key_waiter(nullptr);
  EXPECT_EQ(calls, 1);
}

TEST(ClearScreen, OnlyATerminalGetsTheSequence) {
  PtyChild child([] {
    console::print("[");
    console::clear_screen();
    console::print("]");
  });
  EXPECT_NE(child.read_until("]").find("[\x1b[H\x1b[2J]"), std::string::npos);
  child.wait_status();

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    console::print("[");
    console::clear_screen();
    console::print("]");
    console::flush();
    _exit(0);
  }
  close(fds[1]);
  char buf[64];
  ssize_t n = read(fds[0], buf, sizeof buf);
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0), "[]");
}

}  // namespace
