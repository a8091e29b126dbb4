// pty_run: runs a program on a fresh pseudo-terminal with echo off, types the bytes of an input
// file into it, and copies what the terminal shows to standard output. Exits with the program's
// status (128 + signal when killed), or 70 when the terminal's settings after the run differ
// from those before it.
//
//   pty_run [--delay-ms N] [--signal N] INPUT PROGRAM [ARGS...]
//
// The input is typed a line at a time, each line after the program has been quiet for the delay,
// so that an answer arrives after its question. With --signal, signal N is sent to the program
// once it has been quiet after the last line.
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pty_child.h"

int main(int argc, char** argv) {
  int delay_ms = 150;
  int signal_number = 0;
  int arg = 1;
  for (; arg + 1 < argc; arg += 2) {
    if (std::strcmp(argv[arg], "--delay-ms") == 0) {
      delay_ms = std::atoi(argv[arg + 1]);
    } else if (std::strcmp(argv[arg], "--signal") == 0) {
      signal_number = std::atoi(argv[arg + 1]);
    } else {
      break;
    }
  }
  if (argc - arg < 2) {
    std::fprintf(stderr, "usage: pty_run [--delay-ms N] [--signal N] INPUT PROGRAM [ARGS...]\n");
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

  // A cooked terminal without echo, 80 columns by 24 lines.
  support::PtyChild child(std::vector<std::string>(argv + arg + 1, argv + argc),
                          support::cooked_terminal(false));
  if (child.pid() < 0) {
    std::perror("forkpty");
    return 71;
  }

  std::string shown;
  bool alive = child.drain(delay_ms, shown);
  for (const std::string& chunk : chunks) {
    if (!alive) break;
    child.type(chunk);
    alive = child.drain(delay_ms, shown);
  }
  if (alive && signal_number > 0) {
    kill(child.pid(), signal_number);
    alive = child.drain(delay_ms, shown);
  }
  // A program still waiting after its input has run out would wait for ever.
  for (int second = 0; alive && second < 10; ++second) alive = child.drain(1000, shown);
  if (alive) kill(child.pid(), SIGKILL);
  const int status = child.wait_status();
  const bool restored = child.settings_as_before();

  std::string out;
  for (std::size_t k = 0; k < shown.size(); ++k)
    if (!(shown[k] == '\r' && k + 1 < shown.size() && shown[k + 1] == '\n')) out += shown[k];
  std::fwrite(out.data(), 1, out.size(), stdout);

  if (!restored) {
    std::fprintf(stderr, "pty_run: the terminal settings were not restored\n");
    return 70;
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}
