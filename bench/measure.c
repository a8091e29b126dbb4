/* Runs one program once, standard input from a file and standard output into a pipe that this
   program drains, and prints the wall time of the run in microseconds.

     measure [-u TEXT] INPUT PROGRAM [ARG...]

   With -u it prints two times: when the output received so far ends with TEXT (a prompt the
   program then waits at), and when the program has ended. Standard error goes to
   /dev/null. Exits 1, printing nothing, when the program fails or TEXT never arrives.
   The program and this reader each get a processor of their own: sharing one, a program still
   busy after its prompt would keep the reader from seeing the prompt in time. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static double now_us(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e6 + (double)t.tv_nsec / 1e3;
}

/* Chooses two allowed processors, one for this reader and one for the program; false when only
   one is allowed. */
static bool two_processors(int* reader, int* program) {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
  *reader = *program = -1;
  for (int c = CPU_SETSIZE - 1; c >= 0 && *program < 0; --c) {
    if (!CPU_ISSET(c, &allowed)) continue;
    if (*reader < 0) *reader = c;
    else *program = c;
  }
  return *program >= 0;
}

static void run_on(int cpu) {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  sched_setaffinity(0, sizeof one, &one);
}

int main(int argc, char** argv) {
  const char* until = NULL;
  int opt;
  while ((opt = getopt(argc, argv, "+u:")) != -1) {
    if (opt != 'u') return 2;
    until = optarg;
  }
  if (argc - optind < 2) {
    fprintf(stderr, "usage: measure [-u TEXT] INPUT PROGRAM [ARG...]\n");
    return 2;
  }
  const char* input = argv[optind];
  char** program = argv + optind + 1;

  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return perror("pipe"), 1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  /* The tail of the output, as long as TEXT, to spot TEXT across reads. */
  size_t want = until ? strlen(until) : 0;
  char* tail = calloc(want + 1, 1);
  size_t have = 0;
  static char buf[1 << 16];

  int reader_cpu, program_cpu;
  bool split = two_processors(&reader_cpu, &program_cpu);
  if (split) run_on(program_cpu); /* which the program inherits */

  double start = now_us();
  pid_t pid;
  int e = posix_spawn(&pid, program[0], &actions, NULL, program, environ);
  if (split) run_on(reader_cpu);
  if (e != 0) {
    fprintf(stderr, "measure: %s: %s\n", program[0], strerror(e));
    return 1;
  }
  close(out[1]);
  double stop = -1;
  for (;;) {
    ssize_t n = read(out[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (until && stop < 0) {
      size_t k = (size_t)n;
      if (k >= want) {
        memcpy(tail, buf + k - want, want);
        have = want;
      } else {
        size_t keep = have + k > want ? want - k : have;
        memmove(tail, tail + have - keep, keep);
        memcpy(tail + keep, buf, k);
        have = keep + k;
      }
      if (have == want && memcmp(tail, until, want) == 0) stop = now_us();
    }
  }
  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  double end = now_us();
  if (!until) stop = end;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "measure: %s ended with status %d\n", program[0], status);
    return 1;
  }
  if (stop < 0) {
    fprintf(stderr, "measure: %s never printed the awaited text\n", program[0]);
    return 1;
  }
  if (until)
    printf("%.0f %.0f\n", stop - start, end - start);
  else
    printf("%.0f\n", stop - start);
  return 0;
}
