// Child processes for the tests.
#include "child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace support {

namespace {

// A child killed by SIGKILL (9) gives 137 and one ended by SIGALRM (14) gives 142, as a shell
// reports them.
int status_of(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }

}  // namespace

pid_t start_child(const ChildSetup& setup) {
  const pid_t pid = fork();
  // The parent leaves here with the child's pid, or with -1 when the fork failed.
  if (pid != 0) return pid;
  // In the child: only async-signal-safe work would be strictly proper, but the test process
  // has no other threads at this point.
  if (chdir(setup.folder.c_str()) != 0) _exit(126);
  // Runs after chdir, so relative names are found in setup.folder. A failure in this preparation
  // exits with 126, a failed exec with 127.
  auto redirect = [](const std::string& name, int fd, int flags) {
    int f = open(name.c_str(), flags, 0644);
    if (f < 0 || dup2(f, fd) < 0) _exit(126);
    close(f);
  };
  // Done before the redirections, which would replace a pass_fd of 0, 1 or 2. When it is already 3
  // nothing is moved, since the close would lose it.
  if (setup.pass_fd >= 0 && setup.pass_fd != 3) {
    if (dup2(setup.pass_fd, 3) < 0) _exit(126);
    close(setup.pass_fd);
  }
  redirect(setup.input, 0, O_RDONLY);
  redirect(setup.output, 1, O_WRONLY | O_CREAT | O_TRUNC);
  redirect(setup.errors, 2, O_WRONLY | O_CREAT | O_TRUNC);
  for (const std::string& name : setup.unset_env) unsetenv(name.c_str());
  // putenv keeps the pointer itself, so the strings in setup must stay alive until the exec.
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
    if (r == pid) return status_of(status);
    if (r < 0) return -1;
    // Checked after waitpid, so a child that has already ended gives its real status even when the
    // deadline has passed.
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      // Reaps the killed child, so that it doesn't stay behind as a zombie.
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
  // Unlike status_of, a shell ended by a signal gives -1 here.
  if (status) *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return out;
}

ForkedRun run_forked(const std::function<void()>& fn, const std::optional<std::string>& input,
                     const EnvChanges& env, int timeout_s) {
  ForkedRun run;
  int out[2], in[2] = {-1, -1};
  if (pipe(out) != 0 || (input && pipe(in) != 0)) return run;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    if (input) {
      dup2(in[0], STDIN_FILENO);
      close(in[0]);
      // With its own copy of the write end open, the child would never see the end of its input.
      close(in[1]);
    }
    for (const auto& [name, value] : env) value ? setenv(name, value, 1) : unsetenv(name);
    alarm(static_cast<unsigned>(timeout_s));  // a child that blocks fails rather than hangs
    fn();
    // _exit doesn't flush stdio buffers, so fn must flush what it prints through them.
    _exit(0);
  }
  // The read loop below ends only when every copy of the write end is closed, this one included.
  close(out[1]);
  if (input) {
    close(in[0]);
    for (std::size_t done = 0; done < input->size();) {
      const ssize_t n = write(in[1], input->data() + done, input->size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    close(in[1]);
  }
  char buf[4096];
  // Output is collected before waitpid, so a child that fills the pipe can go on writing.
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) run.out.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) == pid) run.status = status_of(status);
  return run;
}

}  // namespace support
