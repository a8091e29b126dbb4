// The terminal talked with: the changes the program makes to its modes, held so that every way
// out puts them back; the key wait's raw mode; questions to the terminal with their replies told
// apart from keys; where its cursor is; and what the dialogue put on its main screen. The console's
// key wait and number input, and the graphics screen drawn on the terminal, build on it; it
// builds on the platform layer alone.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace console {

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

/* ===== The key wait's mode ===== */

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

/* ===== Questions to the terminal ===== */

// The replies of the terminal to queries, each a whole control sequence, in the order they came.
struct TerminalReplies {
  std::vector<std::string> replies;
  bool answered = false;  // the last query's reply came: the terminal answered all it will
};
// Writes the queries to the terminal and reads its replies until the reply to the last query or
// the time limit, counted from the question. The last query must be the primary device attributes
// request (ESC [ c), which every terminal answers, after all the others. Keys typed meanwhile are
// kept for the next key wait. Asks nothing unless standard input and output are one terminal.
// What the program has written before must be out first (console::flush).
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

namespace detail {

// Undoes every held change to the terminal (console.h: hold_terminal). Async-signal-safe.
void restore_terminal() noexcept;

/* ===== What the main screen shows ===== */

// Bytes that reached the terminal's main screen: written to it, or read from it where it echoes
// what is typed (note_read, of standard input, looks at the terminal's echo). The screen clear
// forgets them.
void note_shown(std::string_view bytes);
void note_read(std::string_view bytes);
void forget_shown();

// True when the terminal takes UTF-8: a typed character, and a character shown, may then be
// several bytes.
bool terminal_is_utf8();

}  // namespace detail
}  // namespace console
