// pty_run: runs a program on a fresh pseudo-terminal with echo off, types the bytes of an input
// file into it, and copies what the terminal shows to standard output. Exits with the program's
// status (128 + signal when killed), or 70 when the terminal's settings after the run differ
// from those before it.
//
//   pty_run [--delay-ms N] INPUT PROGRAM [ARGS...]
//
// The input is typed a line at a time, each line after the program has been quiet for the delay,
// so that an answer arrives after its question.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Copies what the program writes until it has been quiet for quiet_ms; false once it is gone.
bool drain(int master, int quiet_ms, std::string& shown) {
  for (;;) {
    struct pollfd p {master, POLLIN, 0};
    int r = poll(&p, 1, quiet_ms);
    if (r == 0) return true;
    if (r < 0 && errno == EINTR) continue;
    char buf[4096];
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) return false;  // EIO: the slave side is closed
    shown.append(buf, static_cast<std::size_t>(n));
  }
}

}  // namespace

int main(int argc, char** argv) {
  int delay_ms = 150;
  int arg = 1;
  if (arg + 1 < argc && std::strcmp(argv[arg], "--delay-ms") == 0) {
    delay_ms = std::atoi(argv[arg + 1]);
    arg += 2;
  }
  if (argc - arg < 2) {
    std::fprintf(stderr, "usage: pty_run [--delay-ms N] INPUT PROGRAM [ARGS...]\n");
    return 64;
  }
  std::ifstream in(argv[arg], std::ios::binary);
  if (!in) {
    std::perror(argv[arg]);
    return 66;
  }
  std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> chunks;
  std::size_t start = 0;
  for (std::size_t k = 0; k < input.size(); ++k) {
    if (input[k] == '\n') {
      chunks.push_back(input.substr(start, k + 1 - start));
      start = k + 1;
    }
  }
  if (start < input.size()) chunks.push_back(input.substr(start));

  termios mode{};
  cfmakeraw(&mode);
  mode.c_iflag = ICRNL | IXON;
  mode.c_oflag = OPOST | ONLCR;
  mode.c_cflag = CS8 | CREAD;
  mode.c_lflag = ISIG | ICANON | IEXTEN | ECHOE | ECHOK;  // a cooked terminal without echo
  mode.c_cc[VINTR] = 3;
  mode.c_cc[VEOF] = 4;
  mode.c_cc[VSUSP] = 26;
  mode.c_cc[VMIN] = 1;
  winsize size{24, 80, 0, 0};
  int master;
  pid_t child = forkpty(&master, nullptr, &mode, &size);
  if (child < 0) {
    std::perror("forkpty");
    return 71;
  }
  if (child == 0) {
    execv(argv[arg + 1], argv + arg + 1);
    std::perror(argv[arg + 1]);
    _exit(127);
  }
  // The slave's settings as the program found them, read through the master side.
  termios before{};
  tcgetattr(master, &before);

  std::string shown;
  bool alive = drain(master, delay_ms, shown);
  for (const std::string& chunk : chunks) {
    if (!alive) break;
    if (!chunk.empty() && write(master, chunk.data(), chunk.size()) < 0) break;
    alive = drain(master, delay_ms, shown);
  }
  // A program still waiting after its input has run out would wait for ever.
  for (int second = 0; alive && second < 10; ++second) alive = drain(master, 1000, shown);
  if (alive) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  termios after{};
  bool settings_read = tcgetattr(master, &after) == 0;
  close(master);

  std::string out;
  for (std::size_t k = 0; k < shown.size(); ++k)
    if (!(shown[k] == '\r' && k + 1 < shown.size() && shown[k + 1] == '\n')) out += shown[k];
  std::fwrite(out.data(), 1, out.size(), stdout);

  if (settings_read && !same_settings(before, after)) {
    std::fprintf(stderr, "pty_run: the terminal settings were not restored\n");
    return 70;
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}
