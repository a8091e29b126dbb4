// Internals shared by the console's files: quoting, the token reader, the terminal state that
// fault and signal handlers must restore, and signals held off.
#pragma once

#include <string>
#include <string_view>

#include "console.h"
#include "platform.h"

struct stat;

namespace console::detail {

/* ===== Messages ===== */

// A token as it may be quoted in a message: converted to UTF-8 and cut to a readable length.
std::string quote(std::string_view token);

/* ===== Encoding ===== */

// Appends UTF-8 text converted to the terminal's character set; pure ASCII is copied as it is.
void append_for_terminal(std::string& out, std::string_view utf8);
// True when the terminal takes UTF-8, so that text goes out as it is.
bool terminal_is_utf8();
// Appends UTF-8 text converted for standard error: as for the terminal, or as it is where
// standard error takes Unicode (a console window while standard output is redirected).
void append_for_errors(std::string& out, std::string_view utf8);
// The code pages built in for systems that lack them (866, 1125, 1251): the characters of bytes
// 0x80 to 0xFF (0 for a byte without one; the bytes below are ASCII), or null for another page.
const char16_t* built_in_code_page(unsigned page);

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
  static constexpr std::size_t chunk = 4096;  // bytes asked of each read
  enum class Status { token, end, failed };

  explicit TokenReader(platform::File file) : fd_(file) {}
  Status next(std::string& token);  // failed: errno_ holds the reason
  int next_char();                  // one byte, or -1 at end of input
  int error_number() const { return errno_; }

 private:
  bool fill();
  platform::File fd_;
  char buf_[2 * chunk];  // a read, and before it what a stop kept of a typed answer
  std::size_t pos_ = 0, len_ = 0;
  bool end_ = false;
  int errno_ = 0;
};

TokenReader& stdin_reader();

/* ===== The terminal's replies and the keys ===== */

// What the bytes at the start of a read from the terminal are: a whole reply of the terminal to
// a query (terminal_replies.cpp lists them), a key, or the start of either still to come.
struct Piece {
  enum Kind { reply, key, incomplete } kind;
  std::size_t length;  // bytes it takes; all there are when incomplete
};
Piece next_piece(std::string_view bytes);
// The bytes with every whole reply taken out: what was typed.
std::string without_replies(std::string_view bytes);

// Keys typed while the terminal was being asked something: the next key wait takes them first.
void keep_keys(std::string_view keys);
// Appends to `into` what standard input's terminal sends within timeout_ms (negative: waits
// without end for the first byte), and then whatever follows within a moment, so that a key or
// a reply of several bytes comes whole. With until_whole, what follows is waited for only while
// the bytes end in an unfinished key or reply (replies come at once, and a complete one is not
// followed by more). False when nothing came: the time ran out or a signal came first. The end
// of input or a failed read counts as something (an empty key).
bool read_burst(int timeout_ms, std::string& into, bool until_whole = false);

/* ===== What the main screen shows ===== */

// Bytes that reached the terminal's main screen: written to it, or read from it where it echoes
// what is typed (note_read, of standard input, looks at the terminal's echo). The screen clear
// forgets them.
void note_shown(std::string_view bytes);
void note_read(std::string_view bytes);
void forget_shown();

/* ===== Text files ===== */

// How write_file replaces a file where the file system has no unnamed files: through a temporary
// file of the folder and a rename, signals held off meanwhile. old: the file replaced, whose
// owner and mode the new one takes, or null. Returns 0 or errno.
int write_through_temporary(const std::string& name, std::string_view bytes,
                            const struct stat* old);

/* ===== Terminal state and signals ===== */

// Undoes every held change to the terminal (console.h: hold_terminal). Async-signal-safe.
void restore_terminal() noexcept;

// Holds off, while it lives, every signal that could end or stop the program from outside; they
// are delivered when it goes (platform.h).
using SignalsBlocked = platform::EndsHeld;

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
