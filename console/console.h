// Console services shared by the four programs: printf-style output in the terminal's
// encoding, number input, the key wait, the screen clear, text files and arithmetic faults.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "messages.h"

namespace console {

namespace detail {
class TokenReader;
}

/* ===== Start-up ===== */

enum class Language { ukrainian, russian };

// Names the program for messages, picks the language of the messages that the console itself
// writes, chooses the terminal's character set and turns arithmetic faults on. Call first.
void init(const char* program, Language language);
const char* program_name();
Language language();

// The command line; call right after init. Without arguments it returns and the dialogue
// starts. "--help" writes help (UTF-8, in the program's language) and "--version" the program's
// name and version to standard output, and the program ends with status 0. Any other argument
// is named in a message on standard error, and the program ends with status 2.
void handle_options(int argc, char** argv, std::string_view help);

/* ===== Formatting ===== */

// One printf argument. Integers, reals and texts; the conversion in the format says how.
struct Arg {
  enum class Kind { integer, real, text } kind;
  long long integer = 0;
  double real = 0;
  std::string_view text;

  Arg(int v) : kind(Kind::integer), integer(v) {}
  Arg(long v) : kind(Kind::integer), integer(v) {}
  Arg(long long v) : kind(Kind::integer), integer(v) {}
  Arg(unsigned v) : kind(Kind::integer), integer(v) {}
  Arg(std::int16_t v) : kind(Kind::integer), integer(v) {}
  Arg(float v) : kind(Kind::real), real(v) {}
  Arg(double v) : kind(Kind::real), real(v) {}
  Arg(const char* v) : kind(Kind::text), text(v) {}
  Arg(std::string_view v) : kind(Kind::text), text(v) {}
  Arg(const std::string& v) : kind(Kind::text), text(v) {}
};

// Appends the printf-style format with its arguments to out. Conversions: %d %i %u %c %s %f %F
// and %%, with the flags - + space 0, a width and a precision (either may be *). Reals are
// correctly rounded, as glibc's printf rounds them; a negative precision means the default 6.
void format_to(std::string& out, std::string_view format, std::span<const Arg> args);

template <class... T>
std::string format(std::string_view fmt, const T&... args) {
  const Arg list[] = {Arg(args)..., Arg(0)};
  std::string out;
  format_to(out, fmt, std::span<const Arg>(list, sizeof...(T)));
  return out;
}

/* ===== Output ===== */

// Writes UTF-8 text to standard output or standard error, converted to the terminal's character
// set. Standard output is fully buffered off a terminal; everything is flushed before a question
// is answered (unless the answers come from a regular file, which holds them already), before a
// key wait, before an error message and at exit. Output that cannot be written ends the program
// with a message and status 1.
void write_out(std::string_view utf8);
void write_err(std::string_view utf8);
void flush();

// write_out of the printf-style format with its arguments.
void print_formatted(std::string_view fmt, std::span<const Arg> args);

template <class... T>
void print(std::string_view fmt, const T&... args) {
  const Arg list[] = {Arg(args)..., Arg(0)};
  print_formatted(fmt, std::span<const Arg>(list, sizeof...(T)));
}

template <class... T>
void print_error(std::string_view fmt, const T&... args) {
  write_err(format(fmt, args...));
}

/* ===== Messages and the way out ===== */

// An added message (messages.h) in the program's language, formatted with its arguments.
template <class... T>
std::string message(Message m, const T&... args) {
  return format(text(m), args...);
}

// A value from outside the dialogue (an environment variable), in the locale's character set,
// as a message may show it (UTF-8): control characters and bytes that are no character written
// visibly (\x1b, \u009b), and the whole cut to 64 characters with "…". The value may be of any
// length; only its start is looked at.
std::string shown_value(std::string_view raw);

// Ends the program at once: what standard output holds is written, the terminal is restored,
// the message (UTF-8) goes to standard error, and the program exits with the status.
[[noreturn]] void exit_with(int status, std::string_view utf8);

/* ===== Encoding ===== */

// The character set that output is converted to: the locale's (LC_CTYPE), or UTF-8 when the
// locale's set has no Cyrillic letters (C, POSIX, ASCII, Latin-1).
const std::string& terminal_charset();

// Converts UTF-8 text to the named character set. Letters the set lacks are transliterated or
// become '?', malformed UTF-8 becomes '?'. Returns the text unchanged for UTF-8.
std::string to_charset(std::string_view utf8, const std::string& charset);
// Converts text in the named character set to UTF-8 (malformed bytes become '?').
std::string from_charset(std::string_view text, const std::string& charset);

/* ===== Number input ===== */

// A decimal integer that fits 16 bits, with an optional sign.
std::optional<std::int16_t> parse_int(std::string_view token);
// A finite real in single range, in decimal or exponent notation; a decimal comma counts as
// the point. Rounded to single precision once.
std::optional<float> parse_real(std::string_view token);

// Writes the question and reads one whitespace-delimited token from standard input. A token
// that is not such a number is quoted in a message on standard error and the question is asked
// again. End of input ends the program with a message and status 1.
std::int16_t ask_int(std::string_view question);
float ask_real(std::string_view question);

/* ===== Terminal state ===== */

// A change that a part of the program makes to the terminal (the key wait's raw mode, an
// alternate screen, a hidden cursor). While one is held, the signals that end or stop the
// program are caught: undo puts the terminal back when the program is stopped (Ctrl-Z) or ends
// (a signal, an arithmetic fault, exit_with), and redo takes it again when the program continues
// after a stop. Both run in signal handlers: async-signal-safe calls only (write, tcgetattr,
// tcsetattr, setting a volatile sig_atomic_t flag). A signal the program ignores stays ignored.
struct TerminalChange {
  void (*undo)() noexcept;
  void (*redo)() noexcept;
};
// Holds a change that is now in force; the last held is undone first. At most four at once.
void hold_terminal(const TerminalChange& change);
// Undoes the change and lets it go, with signals held off meanwhile.
void release_terminal(const TerminalChange& change);
// Writes bytes that put the terminal back to standard output, from an undo (async-signal-safe).
// While a signal ends or stops the program, the terminal may have stopped reading (XOFF, a reader
// that reads no more) with the rest of a picture still queued: then what is queued is thrown
// away, output stopped by XOFF is started again, as a typed Ctrl-C or Ctrl-Z does, and the bytes
// are written without blocking, given up a moment after the signal, so that the program still
// ends or stops at once.
void write_restore(const char* bytes, std::size_t size) noexcept;
// True while a signal is ending or stopping the program, in the undos it runs.
bool restoring_for_signal() noexcept;

/* ===== Keys and screen ===== */

// Waits for one key press without echo; a key that sends several bytes is taken whole. Off a
// terminal it takes one character of standard input and returns at once at end of input.
void wait_key();
// Lets another device (a graphics screen) take the key wait: the waiter returns true once it has
// waited for a key, false to leave the wait to the console. An empty function gives it back.
void set_key_waiter(std::function<bool()> waiter);
// Clears the terminal and homes the cursor; writes nothing when output is not a terminal.
void clear_screen();

/* ===== The terminal as a screen ===== */
// For a graphics screen drawn on the terminal itself: its own key wait, its pictures and its
// questions to the terminal.

// The key wait's raw mode on standard input for its lifetime (no echo, each key at once;
// terminal.cpp lists the settings), held with hold_terminal; nothing when standard input is no
// terminal. One inside another changes nothing: the outermost sets the mode and puts it back.
class RawKeys {
 public:
  RawKeys();
  ~RawKeys();
  RawKeys(const RawKeys&) = delete;
  RawKeys& operator=(const RawKeys&) = delete;

 private:
  bool held_ = false;
  bool nested_ = false;
};

// Waits up to timeout_ms (negative: without end) for a key on standard input, a terminal in raw
// mode, and returns its bytes, taken whole (empty at the end of input). Keys kept from a query
// come first; replies that the terminal sends late are no keys and are dropped. Nothing when the
// time runs out or a signal comes first (a resize, a stop and continue), so that the caller can
// see to what changed.
std::optional<std::string> next_key(int timeout_ms);

// Writes bytes to standard output as they are (control sequences, a picture), after what it
// holds. Output that cannot be written ends the program with a message and status 1.
void write_terminal(std::string_view bytes);

// The replies of the terminal to queries, each a whole control sequence, in the order they came.
struct TerminalReplies {
  std::vector<std::string> replies;
  bool answered = false;  // the last query's reply came: the terminal answered all it will
};
// Writes the queries to the terminal and reads its replies until the reply to the last query or
// the time limit, counted from the question. The last query must be the primary device attributes
// request (ESC [ c), which every terminal answers, after all the others. Keys typed meanwhile are
// kept for the next key wait. Asks nothing unless standard input and output are one terminal.
TerminalReplies query_terminal(std::string_view queries, int timeout_ms);

// The cursor's row and column on the terminal, counted from 1, as it reports them within the
// time given; nothing off a terminal or when it does not report.
struct CursorPosition {
  int row, col;
};
std::optional<CursorPosition> cursor_position(int timeout_ms);

// The bytes that draw the dialogue's last lines again, as they were written and echoed, on a
// screen of the size given, so that the last line ends on the bottom row with the cursor after
// it: the lines that fit whole, from the first row they take to the bottom cleared first.
// Empty when nothing was written. For a main screen that lost its last rows meanwhile.
std::string main_screen_again(int rows, int cols);

/* ===== Text files ===== */

// Reads whitespace-delimited numbers from a text file named relative to the current directory.
// LF and CR LF line ends are alike; a DOS end-of-file mark (Ctrl-Z) ends the file. Only a regular
// file is opened: a folder, a FIFO or a device of that name is not (nor what a link of that name
// leads to). A file that cannot be opened leaves the system's reason in error(), except when it
// is not there; a file larger than 1 MiB opens, but is not read. A failed read leaves a message
// naming the file, in the program's language, in error().
class InFile {
 public:
  explicit InFile(std::string name);
  ~InFile();
  InFile(const InFile&) = delete;
  InFile& operator=(const InFile&) = delete;

  bool is_open() const { return fd_ != -1; }
  std::optional<std::int16_t> read_int();
  std::optional<float> read_real();
  const std::string& error() const { return error_; }

 private:
  // The next token, or nothing with error_ set to the message for the end of the file or a
  // failed read.
  std::optional<std::string> next_token();

  std::string name_;
  std::intptr_t fd_ = -1;  // a descriptor or a handle (platform.h)
  std::unique_ptr<detail::TokenReader> reader_;
  std::string error_;
};

// Replaces the named file with the bytes given, so that it is either the old one or complete,
// whatever ends the program meanwhile: the bytes go to an unnamed file of the same folder, which
// gets the name once they are on the disk. The new file keeps the old one's mode, and its owner
// where the user may give it. A file the user may not write, or that has no write bit at all, is
// left alone. A temporary file of the same name that a killed writer left behind (only SIGKILL
// can, in the moment of the rename over an old file) is removed first. On failure returns false
// with a message naming the file in error.
bool write_file(const std::string& name, std::string_view bytes, std::string& error);

/* ===== Arithmetic faults ===== */

// Invalid operations, division by zero, overflow and denormal operands of the x87 and SSE units
// end the program: "Floating point error: <kind>." and "Abnormal program termination" on
// standard error, exit status 3. Output written so far is flushed and the terminal restored.
void enable_fp_faults();

// Turns the faults off while foreign code (a window system, an image library) runs, and back on.
class FpFaultsPaused {
 public:
  FpFaultsPaused();
  ~FpFaultsPaused();
  FpFaultsPaused(const FpFaultsPaused&) = delete;
  FpFaultsPaused& operator=(const FpFaultsPaused&) = delete;

 private:
  bool was_on_;
};

// Rounds an extended-precision value to single as storing it in a real does, and raises a fault
// of that rounding (overflow) here rather than at some later x87 instruction.
inline float single(long double v) {
  volatile float stored = static_cast<float>(v);
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("fwait");
#endif
  return stored;
}

}  // namespace console
