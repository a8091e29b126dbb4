// The key wait on a pseudo-terminal and on a pipe, and the screen clear.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "child.h"
#include "console.h"
#include "pty_child.h"

namespace {

using support::PtyChild;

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
  kill(child.pid(), SIGTERM);
  int status = child.wait_status();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_TRUE(child.settings_as_before());
}

// No shell can continue a child on a pty of its own, so Ctrl-Z does not stop it (its process
// group is orphaned): the wait must go on in raw mode rather than spin in the handler.
TEST(WaitKey, CtrlZWithNoShellToStopForKeepsWaiting) {
  PtyChild child(wait_and_report);
  child.read_until("waiting");
  usleep(100000);
  child.type("\x1a");
  usleep(200000);
  child.type("k");
  std::string out = child.read_until("canonical=");
  EXPECT_NE(out.find("done left=0 echo=1 canonical=1"), std::string::npos) << out;
  EXPECT_EQ(out.find('k'), std::string::npos) << "the key was echoed: " << out;
  if (out.find("canonical=") == std::string::npos) kill(child.pid(), SIGKILL);
  int status = child.wait_status();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(WaitKey, OffATerminalTakesOneCharacter) {
  // Two waits take "a" and "b"; the number after them is still there to be read.
  // At the end of input the waits return at once.
  EXPECT_EQ(support::run_forked([] { console::wait_key(); console::wait_key(); }, "").status, 0);
  EXPECT_EQ(support::run_forked([] { console::wait_key(); }, "").status, 0);
  EXPECT_EQ(support::run_forked(
                [] {
                  console::wait_key();
                  console::wait_key();
                  _exit(console::ask_int("") == 12 ? 0 : 1);
                },
                "ab12")
                .status,
            0);
}

TEST(WaitKey, AWaiterTakesTheWaitOrLeavesItToTheConsole) {
  // A waiter that waited ends the wait; one that did not leaves it to the console, which then
  // takes a character of input, as the console's own wait after it does.
  const auto run = [](bool waited) {
    return support::run_forked(
        [waited] {
          int calls = 0;
          console::set_key_waiter([&] { return ++calls, waited; });
          console::wait_key();
          console::set_key_waiter(nullptr);
          console::wait_key();  // the console's own wait again
          _exit(calls == 1 && console::ask_int("") == (waited ? 12 : 2) ? 0 : 1);
        },
        "a12");
  };
  EXPECT_EQ(run(true).status, 0);
  EXPECT_EQ(run(false).status, 0);
}

TEST(ClearScreen, OnlyATerminalGetsTheSequence) {
  PtyChild child([] {
    console::print("[");
    console::clear_screen();
    console::print("]");
  });
  EXPECT_NE(child.read_until("]").find("[\x1b[H\x1b[2J]"), std::string::npos);
  child.wait_status();

  const support::ForkedRun piped = support::run_forked([] {
    console::print("[");
    console::clear_screen();
    console::print("]");
    console::flush();
  });
  EXPECT_EQ(piped.out, "[]");
}

}  // namespace
