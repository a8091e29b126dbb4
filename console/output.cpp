// The two sinks, standard output and standard error. All printing ends here: text is converted
// to the terminal's character set and written with write(2).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "internal.h"

namespace console {
namespace {

constexpr std::size_t buffer_limit = 1 << 16;

struct Sink {
  int fd;
  std::string buf;
  int tty = -1;  // -1: not decided yet
};

Sink out_sink{STDOUT_FILENO, {}};
bool failing = false;

// Output that cannot be written ends the program; what is still buffered is dropped.
[[noreturn]] void fail_output(int error_number) {
  failing = true;
  exit_with(1, message(Message::output_failed, program_name(), std::strerror(error_number)));
}

void flush_sink(Sink& s) {
  if (s.buf.empty()) return;
  if (s.tty < 0) s.tty = isatty(s.fd);
  if (s.tty) detail::note_shown(s.buf);
  if (!detail::write_all(s.fd, s.buf.data(), s.buf.size())) {
    int e = errno;
    s.buf.clear();
    fail_output(e);
  }
  s.buf.clear();
}

// After an append: on a terminal the user sees each message as it is written; elsewhere it is
// sent in blocks.
void flush_if_due(Sink& s) {
  if (s.tty < 0) s.tty = isatty(s.fd);
  if (s.tty || s.buf.size() >= buffer_limit) flush_sink(s);
}

}  // namespace

namespace detail {

bool write_all(int fd, const char* data, std::size_t size) noexcept {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void flush_for_answer() {
  static const bool answers_in_file = [] {
    struct stat st;
    return fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode);
  }();
  if (!answers_in_file) flush();
}

void flush_for_signal() noexcept {
  if (!out_sink.buf.empty()) write_all(out_sink.fd, out_sink.buf.data(), out_sink.buf.size());
  out_sink.buf.clear();
}

}  // namespace detail

void write_out(std::string_view utf8) {
  detail::append_for_terminal(out_sink.buf, utf8);
  flush_if_due(out_sink);
}

void print_formatted(std::string_view fmt, std::span<const Arg> args) {
  if (!detail::terminal_is_utf8()) {
    thread_local std::string text;
    text.clear();
    format_to(text, fmt, args);
    write_out(text);
    return;
  }
  // Nothing to convert: formatted straight into the buffer, saving a copy of every table line.
  format_to(out_sink.buf, fmt, args);
  flush_if_due(out_sink);
}

void write_terminal(std::string_view bytes) {
  flush();
  if (!detail::write_all(out_sink.fd, bytes.data(), bytes.size())) fail_output(errno);
}

void write_err(std::string_view utf8) {
  flush();
  std::string encoded;
  detail::append_for_terminal(encoded, utf8);
  static const bool tty = isatty(STDERR_FILENO);
  if (tty) detail::note_shown(encoded);
  detail::write_all(STDERR_FILENO, encoded.data(), encoded.size());
}

void flush() {
  if (!failing) flush_sink(out_sink);
}

}  // namespace console
