// Child processes for the tests: a program with its own folder, input, output and environment,
// or a function of the test run in a fork with its input given and its output captured.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace support {

struct ChildSetup {
  std::vector<std::string> argv;
  std::string folder = ".";
  std::string input = "/dev/null";   // file for standard input
  std::string output = "/dev/null";  // file for standard output
  std::string errors = "/dev/null";  // file for standard error
  std::vector<std::string> set_env;  // NAME=VALUE
  std::vector<std::string> unset_env;
  int pass_fd = -1;  // kept open in the child as descriptor 3
};

pid_t start_child(const ChildSetup& setup);
// The exit status, 128 + signal when killed; -1 when the child is still running after the
// timeout (it is then killed).
int wait_child(pid_t pid, int timeout_ms);
// Runs a shell command and returns what it printed on standard output.
std::string run_shell(const std::string& command, int* status = nullptr);

// Environment changes for a forked function: NAME and its value, or null to unset it.
using EnvChanges = std::vector<std::pair<const char*, const char*>>;

struct ForkedRun {
  int status = -1;  // the exit status, 128 + signal when killed
  std::string out;  // what it wrote on standard output
};

// Runs fn in a forked child and then ends the child with status 0 (fn may exit otherwise).
// Standard input is a pipe holding `input` when given, else the test's own; the environment is
// changed as given. A child still running after the timeout is ended by an alarm.
ForkedRun run_forked(const std::function<void()>& fn, const std::optional<std::string>& input = {},
                     const EnvChanges& env = {}, int timeout_s = 5);

}  // namespace support
