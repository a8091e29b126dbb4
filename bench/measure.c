/* Runs one program once, standard input from a file and standard output into a pipe that this
   program drains, and prints the wall time of the run in microseconds.

     measure [-1] [-u TEXT] INPUT PROGRAM [ARG...]

   With -u it prints two times: when the output received so far ends with TEXT (a prompt the
   program then waits at), and when the program has ended. Standard error goes to
   /dev/null. Exits 1, printing nothing, when the program fails or TEXT never arrives.
   This reader keeps one processor to itself and the program gets the others. With -1 both share
   one processor and the reader runs at real-time priority, so that it takes each write at once:
   on a virtual machine a reader idle on a processor of its own can be woken late, by
   milliseconds, while the program keeps another busy, and a prompt would be seen late. -1 costs
   the program two context switches per write, so it suits dialogues, not long outputs. */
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

/* Splits the allowed processors: the last for this reader, the others for the program. False
   when only one is allowed. */
static bool split_processors(cpu_set_t* reader, cpu_set_t* program) {
  if (sched_getaffinity(0, sizeof *program, program) != 0 || CPU_COUNT(program) < 2) return false;
  CPU_ZERO(reader);
  for (int c = CPU_SETSIZE - 1; c >= 0; --c)
    if (CPU_ISSET(c, program)) {
      CPU_SET(c, reader);
      CPU_CLR(c, program);
      break;
    }
  return true;
}

int main(int argc, char** argv) {
  const char* until = NULL;
  bool one_processor = false;
  int opt;
  while ((opt = getopt(argc, argv, "+1u:")) != -1) {
    if (opt == '1') one_processor = true;
    else if (opt == 'u') until = optarg;
    else return 2;
  }
  if (argc - optind < 2) {
    fprintf(stderr, "usage: measure [-1] [-u TEXT] INPUT PROGRAM [ARG...]\n");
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

  cpu_set_t reader_cpus, program_cpus;
  bool split = split_processors(&reader_cpus, &program_cpus);
  if (split && one_processor) program_cpus = reader_cpus;
  if (split) sched_setaffinity(0, sizeof program_cpus, &program_cpus); /* the program inherits it */

  double start = now_us();
  pid_t pid;
  int e = posix_spawn(&pid, program[0], &actions, NULL, program, environ);
  if (split) sched_setaffinity(0, sizeof reader_cpus, &reader_cpus);
  if (one_processor) {  /* after the spawn, so that the program keeps the normal policy */
    struct sched_param param = {.sched_priority = 1};
    if (sched_setscheduler(0, SCHED_FIFO, &param) != 0)
      fprintf(stderr, "measure: no real-time priority (%s); a prompt may be seen late\n",
              strerror(errno));
  }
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
