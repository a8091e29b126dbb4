// Running programs from the tests.
#include "child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

// Starts a test's program in a forked child, waits for it against a deadline, and runs shell
// commands for their output. start_child returns without waiting, and its pid goes to wait_child,
// which reaps the process. Setup that fails in the child shows only as exit status 126, a failed
// exec as 127.
pid_t start_child(const ChildSetup& setup) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // In the child: only async-signal-safe work would be strictly proper, but the test process
  // has no other threads at this point.
  if (chdir(setup.folder.c_str()) != 0) _exit(126);
  auto redirect = [](const std::string& name, int fd, int flags) {
    int f = open(name.c_str(), flags, 0644);
    if (f < 0 || dup2(f, fd) < 0) _exit(126);
    close(f);
  };
  // A descriptor already at 3 is skipped, since dup2 onto itself changes nothing and the close
  // would then shut it.
  if (setup.pass_fd >= 0 && setup.pass_fd != 3) {
    if (dup2(setup.pass_fd, 3) < 0) _exit(126);
    close(setup.pass_fd);
  }
  redirect(setup.input, 0, O_RDONLY);
  redirect(setup.output, 1, O_WRONLY | O_CREAT | O_TRUNC);
  redirect(setup.errors, 2, O_WRONLY | O_CREAT | O_TRUNC);
  for (const std::string& name : setup.unset_env) unsetenv(name.c_str());
  // putenv keeps the pointer itself, so the strings in setup must last until the exec. Setting
  // after unsetting lets a name in both lists end up set.
  for (const std::string& pair : setup.set_env) putenv(const_cast<char*>(pair.c_str()));
  std::vector<char*> argv;
  for (const std::string& a : setup.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

int wait_child(pid_t pid, int timeout_ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    // A child killed by SIGKILL, signal 9, gives 137.
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (r < 0) return -1;
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      // SIGKILL cannot be caught, so this blocking wait just reaps the child.
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string run_shell(const std::string& command, int* status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) {
    if (status) *status = -1;
    return out;
  }
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  const int s = pclose(p);
  if (status) *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return out;
}
