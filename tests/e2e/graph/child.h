// Running programs from the tests: a child with its own folder, input and environment.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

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
