// What the console library, the terminal protocol, the graphics and the programs need from the
// operating system, in their own words. Each system has one file in this folder that does all of
// it: platform_posix.cpp (Linux and the other POSIX systems) and platform_windows.cpp; CMake
// builds the one for the target. Nothing outside this folder includes a system's own headers,
// but the outputs that only one system has (the GDI window, the SDL loader).
//
// Failures are told as the C library's errno values (ENOENT, EACCES, ENOSPC...) on every system:
// the Windows file turns its error codes into them, so that messages name the same reasons.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace console::platform {

/* ===== Start ===== */

// What the system needs set up before anything else: called by console::init.
void start();

/* ===== Errors ===== */

// The system's reason for the errno value, as the user reads it: "Permission denied".
std::string error_text(int error_number);

/* ===== The standard streams ===== */

enum class Stream { in = 0, out = 1, err = 2 };

// A file or stream open for reading: a descriptor, or a handle. Standard input is one too.
using File = std::intptr_t;
constexpr File no_file = -1;
File standard_input();

// The stream is a terminal (a console window): keys are typed on it, text is shown on it.
bool is_terminal(Stream s);
// Standard input and output are the same terminal, which answers what is asked of it.
bool one_terminal();
// The stream is a regular file (answers written beforehand, or a log).
bool is_regular_file(Stream s);
// The stream shows Unicode whatever the code page (a Windows console window): text for it stays
// UTF-8, and what is written to it is taken as UTF-8.
bool takes_unicode(Stream s);

// Writes the bytes, in the terminal's character set (UTF-8 where it takes Unicode), whole; false with the reason in error. A
// pipe whose reader has gone ends the program silently with status 141, as SIGPIPE does.
// Async-signal-safe, so that a handler may write what is left before the program ends.
bool write_all(Stream s, const char* data, std::size_t size, int* error = nullptr) noexcept;

// Reads at most size bytes, in the terminal's character set: their count, 0 at the end of
// input, -1 with the reason in error. A signal that interrupts the read is not a failure.
long read(File f, char* data, std::size_t size, int& error);

enum class Wait { ready, timeout, interrupted };
// Waits up to timeout_ms (negative: without end) for standard input to have something to read:
// on a terminal in key mode, a key.
Wait wait_for_input(int timeout_ms);

// Sleeps for about ms milliseconds; a signal's handler runs meanwhile and may end it early.
void sleep_ms(int ms);

// Ends the program at once with the status: no handlers of the program run, nothing is flushed.
[[noreturn]] void exit_now(int status) noexcept;

/* ===== What the page is told ===== */
// Where the terminal is the browser's page, it is told what the program is about to do, so that
// it can offer the right keys or a text for a screen reader. Nothing is written or read for it,
// and on the other systems these do nothing.

enum class NumberKind { real, integer };
// The next line read from standard input answers a question for a number of this kind: called
// just before that read, only when standard input is the terminal.
void expect_number(NumberKind kind);
// True when the picture's data (below) would be taken: only then is it worth making.
bool picture_data_wanted();
// What the picture about to be shown was drawn from, as a JSON object: once, beside the picture.
void give_picture_data(std::string_view json);

/* ===== The terminal's modes ===== */

// The terminal on standard input shows what is typed (its echo is on).
bool typed_text_shown();

// The key wait's mode of the terminal on standard input (each key at once, no echo), and back.
// False when standard input is no terminal. Async-signal-safe: the redo and undo of a change held
// with hold_terminal.
bool enter_key_mode() noexcept;
void leave_key_mode() noexcept;

// A question answered on the terminal on standard input: where the system can stop and continue
// the program (Ctrl-Z), what has been typed of the answer is kept over the stop and shown again
// after it, behind the question's last line (bytes, as written). False, and nothing done, where
// standard input is no terminal. Undo and redo are the change held with hold_terminal; keep, show
// and drop are for the handlers of a stop and an end (below). All async-signal-safe.
bool enter_answer_mode(std::string_view prompt) noexcept;
void end_answer_mode() noexcept;
void undo_answer_mode() noexcept;
void redo_answer_mode() noexcept;
void keep_typed() noexcept;   // before a stop
void show_typed() noexcept;   // after it
void drop_typed() noexcept;   // before the end: none of the answer reaches the shell
// The most of a typed answer that a stop keeps: what one read of standard input takes.
constexpr std::size_t typed_kept_max = 4096;
// Puts what a stop kept of a typed answer before the n bytes just read into buf (of room bytes)
// and returns the new length.
std::size_t take_kept(char* buf, std::size_t n, std::size_t room);

/* ===== Being ended or stopped from outside ===== */

// While changes to the terminal are held, the ways the user or the system end the program
// (Ctrl-C, closing the terminal or the console window, kill) run on_end before the program ends
// with that signal's status, and a stop (Ctrl-Z, where there is one) runs on_stop before it and
// on_continue after. A way the program was started to ignore stays ignored.
struct EndHooks {
  void (*on_end)() noexcept;
  void (*on_stop)() noexcept;
  void (*on_continue)() noexcept;
};
void catch_ends(const EndHooks& hooks);
void release_ends();
// True while a signal (Ctrl-C, the console window closed...) is ending the program, in on_end.
bool ending() noexcept;
// True while a stop (Ctrl-Z) puts the terminal back before the program stops, in on_stop.
bool stopping() noexcept;
// Writes bytes that put the terminal back to standard output while a signal ends or stops the
// program. The terminal may have stopped reading (XOFF, a reader that reads no more) with the
// rest of a picture still queued: what is queued is thrown away, output stopped by XOFF is
// started again, and the bytes are written without blocking, given up a moment after the first,
// so that the program still ends or stops at once.
void write_under_signal(const char* bytes, std::size_t size) noexcept;

// Holds off, while it lives, what could end or stop the program from outside; it takes effect when
// the holder goes. Faults of the program itself are not held.
class EndsHeld {
 public:
  EndsHeld();
  ~EndsHeld();
  EndsHeld(const EndsHeld&) = delete;
  EndsHeld& operator=(const EndsHeld&) = delete;

 private:
  alignas(8) unsigned char saved_[128];  // the system's record of what was held before
};

/* ===== Arithmetic faults ===== */

// The floating-point units' state when a fault trapped.
struct FpuState {
  bool x87 = false;             // the x87 unit trapped (else the SSE unit, or unknown)
  bool known = false;           // the words below were read
  unsigned x87_status = 0, x87_control = 0, mxcsr = 0;
  const char* system_kind = "Divide by 0";  // the system's own name, when the words are not known
};
// Calls report (which does not return) when an arithmetic fault traps.
void catch_fp_faults(void (*report)(const FpuState&) noexcept);
// Unmasks the traps of invalid operation, division by zero, overflow and denormal operands (on),
// or masks every exception, with the flags raised so far cleared (fp_traps.cpp).
void trap_fp_faults(bool on);
// Lets a fault of the last x87 instruction trap here rather than at some later one.
inline void settle_fp() noexcept {
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("fwait");
#endif
}

/* ===== Files ===== */

// Opens a regular file for reading. Returns 0 with the file and its size; or why not: an errno
// value (EISDIR for a folder), or -1 for something that is no regular file (a device, a pipe).
// A file that is not there is ENOENT.
int open_regular_file(const std::string& name, File& file, long long& size);
void close(File f);

// Replaces the named file with the bytes, so that it is either the old one or complete, whatever
// ends the program meanwhile; the new one keeps what it can of the old one's owner and rights.
// A file the user may not write, or that is write-protected (no write bit, read-only), is left
// alone. Returns 0 or an errno value.
int replace_file(const std::string& name, std::string_view bytes);

/* ===== Character sets ===== */

// The character set of the terminal's text: "UTF-8", or a code page or a locale's set such as
// "CP866", "CP1251", "KOI8-U".
std::string terminal_charset();
// The character set of the locale itself, whatever it is called and whether or not it has
// Cyrillic letters: what nl_langinfo(CODESET) says for the locale that LC_CTYPE names
// ("ANSI_X3.4-1968" for C), "" when the locale cannot be loaded; on Windows, terminal_charset.
std::string locale_charset();

// Converts text from one character set to another, one of them UTF-8 (named "UTF-8"). Characters
// the target lacks are transliterated where the system can (else '?'), malformed input becomes
// '?'. False, with nothing appended, when the system does not know the set.
bool convert(std::string_view in, const std::string& from, const std::string& to,
             std::string& out);

/* ===== Libraries loaded when first used ===== */

// Opens a shared library by name; null with the loader's reason in why.
void* load_library(const char* name, std::string& why);
void* library_function(void* library, const char* name);

// Sends standard error to nowhere while it lives: a library's own complaints are not the user's.
class StderrSilenced {
 public:
  StderrSilenced();
  ~StderrSilenced();
  StderrSilenced(const StderrSilenced&) = delete;
  StderrSilenced& operator=(const StderrSilenced&) = delete;

 private:
  std::intptr_t saved_ = -1;
};

/* ===== The terminal as a screen ===== */

struct TerminalGrid {
  int cols = 0, rows = 0;          // 0 when not told
  int width_px = 0, height_px = 0;  // the text area in pixels, 0 when not told
};
TerminalGrid terminal_grid();

// Whether the terminal on standard output takes control sequences: on a POSIX system, where TERM
// names a terminal that can do more than print lines; on Windows, where the console can process
// them (virtual terminal processing, which older consoles lack).
enum class Sequences { taken, dumb_term, not_processed };
Sequences terminal_sequences();

// While the picture is on the terminal: the console processes control sequences in what is
// written, and gives the terminal's replies to queries as characters among the keys. Nothing to
// set on a POSIX terminal, which does both anyway. Async-signal-safe: the redo and undo of a
// change held with hold_terminal.
void enter_sequence_mode() noexcept;
void leave_sequence_mode() noexcept;

// Calls on_resize (async-signal-safe) when the terminal is resized, until released.
void catch_resize(void (*on_resize)() noexcept);
void release_resize();

}  // namespace console::platform
