// What the console's input and output files share and its tests see: quoting, conversion for
// the terminal and for standard error, flushing, the token reader and a question's answer mode.
#pragma once

#include <string>
#include <string_view>

#include "console.h"
#include "platform.h"

namespace console::detail {

/* ===== Messages ===== */

// A token as it may be quoted in a message: converted to UTF-8 and cut to a readable length.
std::string quote(std::string_view token);

/* ===== Encoding ===== */

// Appends UTF-8 text converted to the terminal's character set; pure ASCII is copied as it is.
void append_for_terminal(std::string& out, std::string_view utf8);
// Appends UTF-8 text converted for standard error: as for the terminal, or as it is where
// standard error takes Unicode (a console window while standard output is redirected).
void append_for_errors(std::string& out, std::string_view utf8);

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
  static constexpr std::size_t chunk = platform::typed_kept_max;  // bytes asked of each read
  enum class Status { token, end, failed };

  explicit TokenReader(platform::File file) : fd_(file) {}
  // failed: errno_ holds the reason. With answer, each read of standard input it needs is told
  // to the system first as the answer to a question for such a number (platform.h).
  Status next(std::string& token, std::optional<platform::NumberKind> answer = std::nullopt);
  int next_char();                  // one byte, or -1 at end of input
  int error_number() const { return errno_; }

 private:
  bool fill();
  platform::File fd_;
  char buf_[2 * chunk];  // a read, and before it what a stop kept of a typed answer
  std::size_t pos_ = 0, len_ = 0;
  bool end_ = false;
  int errno_ = 0;
  std::optional<platform::NumberKind> answer_;  // what the reads of the current next answer
};

TokenReader& stdin_reader();

/* ===== Questions and signals ===== */

// A question being answered on the terminal on standard input, for its lifetime: what has been
// typed of the answer survives Ctrl-Z (platform.h), and after fg the question's last line is
// shown again. Nothing when standard input is no terminal.
class AnswerMode {
 public:
  explicit AnswerMode(std::string_view question);
  ~AnswerMode();
  AnswerMode(const AnswerMode&) = delete;
  AnswerMode& operator=(const AnswerMode&) = delete;

 private:
  bool held_ = false;
};

// Writes out what standard output holds, from a signal handler. Async-signal-safe as far as the
// interrupted code was not itself appending to the buffer.
void flush_for_signal() noexcept;

}  // namespace console::detail
