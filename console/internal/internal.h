// Internals shared by the console's files: quoting, the token reader and the terminal state that
// fault and signal handlers must restore.
#pragma once

#include <string>
#include <string_view>

#include "console.h"

namespace console::detail {

/* ===== Messages ===== */

// A token as it may be quoted in a message: converted to UTF-8 and cut to a readable length.
std::string quote(std::string_view token);

/* ===== Encoding ===== */

// Appends UTF-8 text converted to the terminal's character set; pure ASCII is copied as it is.
void append_for_terminal(std::string& out, std::string_view utf8);
// True when the terminal takes UTF-8, so that text goes out as it is.
bool terminal_is_utf8();

/* ===== Output ===== */

// Sends standard output on before an answer is read, so that the question is seen; not when
// standard input is a regular file, which holds the answers already and so needs no one to read
// the question first: the dialogue then goes out in blocks, as a C program's would.
void flush_for_answer();

/* ===== Tokens ===== */

// Reads whitespace-delimited tokens from a file descriptor. A token longer than the limit is
// consumed whole but kept only up to the limit, so a huge run of digits costs no memory.
class TokenReader {
 public:
  static constexpr std::size_t max_token = 256;
  enum class Status { token, end, failed };

  explicit TokenReader(int fd) : fd_(fd) {}
  Status next(std::string& token);  // failed: errno_ holds the reason
  int next_char();                  // one byte, or -1 at end of input
  int error_number() const { return errno_; }

 private:
  bool fill();
  int fd_;
  char buf_[4096];
  std::size_t pos_ = 0, len_ = 0;
  bool end_ = false;
  int errno_ = 0;
};

TokenReader& stdin_reader();

/* ===== Terminal state ===== */

// Restores the terminal if a key wait left it in raw mode. Async-signal-safe.
void restore_terminal() noexcept;
// Writes out what standard output holds, from a signal handler. Async-signal-safe as far as the
// interrupted code was not itself appending to the buffer.
void flush_for_signal() noexcept;
// Writes bytes to a descriptor, retrying partial writes. Async-signal-safe.
bool write_all(int fd, const char* data, std::size_t size) noexcept;

}  // namespace console::detail
