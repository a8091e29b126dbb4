// A child on a fresh pseudo-terminal, for the tests that need a real terminal: the test types
// keys into it and reads what the terminal is sent.
#pragma once

#include <sys/ioctl.h>
#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace support {

// The settings of a cooked terminal as a shell leaves it (Ctrl-C, Ctrl-Z and Ctrl-D in their
// usual places), with or without echo.
termios cooked_terminal(bool echo);
// True when every flag and control character is the same.
bool same_settings(const termios& a, const termios& b);
// Inside a child on a terminal: what is left to read on standard input, taken at once without
// waiting (up to 256 bytes), the terminal's settings kept.
std::string unread_input();

class PtyChild {
 public:
  // Runs fn, a function of the test (the child then exits 0), or execs argv.
  explicit PtyChild(const std::function<void()>& fn, const termios& mode = cooked_terminal(true),
                    winsize size = {24, 80, 0, 0});
  explicit PtyChild(const std::vector<std::string>& argv, const termios& mode = cooked_terminal(true),
                    winsize size = {24, 80, 0, 0});
  ~PtyChild();
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  // What the child writes until it has written `marker` (or the timeout passes).
  std::string read_until(const std::string& marker, int timeout_ms = 5000);
  // Appends what the child writes until it has been quiet for quiet_ms; false once the
  // terminal's other side is closed (the child has ended).
  bool drain(int quiet_ms, std::string& shown);
  void type(std::string_view keys);
  // Waits for the child and returns waitpid's raw status.
  int wait_status();
  // The terminal's settings now against those the child was started with.
  bool settings_as_before() const;

  int master() const { return master_; }
  pid_t pid() const { return pid_; }

 private:
  void start(const std::function<void()>& in_child, const termios& mode, winsize size);

  int master_ = -1;
  pid_t pid_ = -1;
  termios before_{};
};

}  // namespace support
