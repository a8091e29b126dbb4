// The two sinks, standard output and standard error. All printing ends here: text is converted
// to the terminal's character set and written by the platform (platform.h).
#include <string>

#include "io_internals.h"
#include "terminal.h"
#include "platform.h"

namespace console {
namespace {

constexpr std::size_t buffer_limit = 1 << 16;

struct Sink {
  platform::Stream stream;
  std::string buf;
  int tty = -1;  // -1: not decided yet
};

Sink out_sink{platform::Stream::out, {}};
bool failing = false;

// Output that cannot be written ends the program; what is still buffered is dropped.
[[noreturn]] void fail_output(int error_number) {
  failing = true;
  exit_with(1, message(Message::output_failed, program_name(), platform::error_text(error_number)));
}

void flush_sink(Sink& s) {
  if (s.buf.empty()) return;
  if (s.tty < 0) s.tty = platform::is_terminal(s.stream);
  if (s.tty) detail::note_shown(s.buf);
  int e = 0;
  if (!platform::write_all(s.stream, s.buf.data(), s.buf.size(), &e)) {
    s.buf.clear();
    fail_output(e);
  }
  s.buf.clear();
}

// After an append: on a terminal the user sees each message as it is written; elsewhere it is
// sent in blocks.
void flush_if_due(Sink& s) {
  if (s.tty < 0) s.tty = platform::is_terminal(s.stream);
  if (s.tty || s.buf.size() >= buffer_limit) flush_sink(s);
}

}  // namespace

namespace detail {

void flush_for_answer() {
  static const bool answers_in_file = platform::is_regular_file(platform::Stream::in);
  if (!answers_in_file) flush();
}

void flush_for_signal() noexcept {
  if (!out_sink.buf.empty()) platform::write_all(out_sink.stream, out_sink.buf.data(), out_sink.buf.size());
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
  int e = 0;
  if (!platform::write_all(out_sink.stream, bytes.data(), bytes.size(), &e)) fail_output(e);
}

void write_err(std::string_view utf8) {
  flush();
  std::string encoded;
  detail::append_for_errors(encoded, utf8);
  static const bool tty = platform::is_terminal(platform::Stream::err);
  if (tty) detail::note_shown(encoded);
  platform::write_all(platform::Stream::err, encoded.data(), encoded.size());
}

void flush() {
  if (!failing) flush_sink(out_sink);
}

}  // namespace console
