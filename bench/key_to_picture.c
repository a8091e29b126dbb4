/* From the key to the picture on the terminal: runs a program on a pseudo-terminal that plays a
   local terminal (it answers the probe at once, as xterm as a VT340 would), types the answers,
   waits for the prompt, types the key and prints the microseconds from the key to the last byte
   the program writes before it goes quiet (the whole picture: probe, drawing, encoding and
   writing), and the bytes written in that time.

     key_to_picture INPUT PROMPT PROGRAM [ARG...]       (INPUT: the answers, one a line)

   With INPUT "-" and PROMPT "-" the program is timed from its start to its last byte (an
   anchor such as img2sixel writing a picture). The terminal is 100 x 40 cells of 6 x 13 pixels,
   or COLSxROWS cells of that size when KEY_TO_PICTURE_CELLS gives them. Exits 1 when the prompt
   or the picture never comes. */
#define _GNU_SOURCE
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_us(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e6 + (double)t.tv_nsec / 1e3;
}

static char seen[1 << 16]; /* the last bytes read, to find the prompt and the queries in */
static size_t seen_len;

static void keep(const char* buf, size_t n) {
  if (n >= sizeof seen) {
    buf += n - sizeof seen / 2;
    n = sizeof seen / 2;
  }
  if (seen_len + n > sizeof seen) {
    memmove(seen, seen + seen_len - sizeof seen / 2, sizeof seen / 2);
    seen_len = sizeof seen / 2;
  }
  memcpy(seen + seen_len, buf, n);
  seen_len += n;
}

static int seen_text(const char* text) { return memmem(seen, seen_len, text, strlen(text)) != NULL; }

/* Reads until quiet_ms pass without output; answers each device attributes request. Returns the
   time of the last byte read and adds the bytes to *bytes. */
static double read_until_quiet(int fd, int quiet_ms, long* bytes, const char* until) {
  double last = now_us();
  for (;;) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, quiet_ms) <= 0) return last;
    char buf[65536];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return last;
    last = now_us();
    *bytes += n;
    keep(buf, (size_t)n);
    if (memmem(buf, (size_t)n, "\x1b[c", 3) != NULL) {
      static const char reply[] = "\x1bP>|XTerm(379)\x1b\\\x1b[?63;1;2;4;6;9;15;16;22;28c";
      if (write(fd, reply, sizeof reply - 1) < 0) return last;
    }
    if (until != NULL && seen_text(until)) return last;
  }
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: key_to_picture INPUT PROMPT PROGRAM [ARG...]\n");
    return 2;
  }
  const int anchor = strcmp(argv[1], "-") == 0;
  struct winsize size = {40, 100, 604, 524}; /* xterm's 100 x 40 cells of 6 x 13 */
  const char* cells = getenv("KEY_TO_PICTURE_CELLS");
  unsigned cols = 0, rows = 0;
  if (cells != NULL && sscanf(cells, "%ux%u", &cols, &rows) == 2 && cols > 0 && rows > 0 && cols <= 1000 &&
      rows <= 1000) {
    size.ws_col = (unsigned short)cols;
    size.ws_row = (unsigned short)rows;
    size.ws_xpixel = (unsigned short)(cols * 6 + 4);
    size.ws_ypixel = (unsigned short)(rows * 13 + 4);
  }
  int fd;
  double start = now_us();
  pid_t pid = forkpty(&fd, NULL, NULL, &size);
  if (pid == 0) {
    execvp(argv[3], argv + 3);
    _exit(127);
  }
  long bytes = 0;
  double from = start, last;
  if (!anchor) {
    FILE* in = fopen(argv[1], "r");
    if (in == NULL) return 2;
    char line[256];
    while (fgets(line, sizeof line, in) != NULL) {
      read_until_quiet(fd, 100, &bytes, NULL);
      if (write(fd, line, strlen(line)) < 0) return 1;
    }
    fclose(in);
    read_until_quiet(fd, 2000, &bytes, argv[2]);
    if (!seen_text(argv[2])) {
      kill(pid, SIGKILL);
      return 1;
    }
    bytes = 0;
    from = now_us();
    if (write(fd, "x", 1) != 1) return 1;
  }
  last = read_until_quiet(fd, 500, &bytes, NULL);
  if (!anchor && write(fd, "k", 1) != 1) return 1;
  read_until_quiet(fd, 500, &(long){0}, NULL);
  kill(pid, SIGKILL);
  int status;
  waitpid(pid, &status, 0);
  close(fd);
  if (bytes == 0) return 1;
  printf("%.0f %ld\n", last - from, bytes);
  return 0;
}
