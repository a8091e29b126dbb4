// This file is used for Windows only: the platform layer (platform.h) through the Win32 API.
// A console window is written with WriteConsoleW and read with ReadConsoleW (lines) and
// ReadConsoleInputW (single keys), so that the Cyrillic is right whatever its code page; a
// redirected stream carries bytes in the console's code page, and UTF-8 where there is no
// console at all. Ctrl-C, Ctrl-Break and closing the console window end the program with status
// 130, as SIGINT ends it on Linux, after the console's modes are put back. Windows error codes
// become errno values at this edge, and their texts are the words the Linux build writes.
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "charset.h"
#include "platform.h"
#include "temporary_names.h"

namespace console::platform {

/* ===== Errors ===== */

namespace {

// The Windows error code as an errno value, for the reasons the programs name.
int errno_of(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_NETWORK_ACCESS_DENIED:
      return EACCES;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
      return EPIPE;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    default: return EIO;
  }
}

int last_errno() { return errno_of(GetLastError()); }

}  // namespace

// The words of the GNU C library, which the Linux build writes: the C runtime's texts differ.
std::string error_text(int error_number) {
  switch (error_number) {
    case ENOENT: return "No such file or directory";
    case EACCES: return "Permission denied";
    case EISDIR: return "Is a directory";
    case ENOSPC: return "No space left on device";
    case EROFS: return "Read-only file system";
    case EEXIST: return "File exists";
    case EPIPE: return "Broken pipe";
    case EBADF: return "Bad file descriptor";
    case ENOMEM: return "Cannot allocate memory";
    case EMFILE: return "Too many open files";
    case ENAMETOOLONG: return "File name too long";
    case ENOTDIR: return "Not a directory";
    case EXDEV: return "Invalid cross-device link";
    case ENOTEMPTY: return "Directory not empty";
    case EINVAL: return "Invalid argument";
    case EIO: return "Input/output error";
    default: return "Unknown error " + std::to_string(error_number);
  }
}

/* ===== Text between UTF-8, UTF-16 and the code pages ===== */

namespace {

constexpr UINT utf8_page = CP_UTF8;

// The console's own table of a code page the system lacks (wine has no 1125), or null.
const char16_t* own_table(UINT page) {
  return IsValidCodePage(page) ? nullptr : charset::built_in_code_page(page);
}

wchar_t from_table(const char16_t* table, unsigned char byte) {
  if (byte < 0x80) return byte;
  return table[byte - 0x80] != 0 ? static_cast<wchar_t>(table[byte - 0x80]) : L'?';
}

// Appends the byte of c in the table, or the ASCII that stands for it, or '?'.
void to_table(const char16_t* table, wchar_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
    return;
  }
  for (int k = 0; k < 128; ++k)
    if (table[k] == c) {
      out += static_cast<char>(0x80 + k);
      return;
    }
  const char* ascii = charset::stand_in(static_cast<char32_t>(c));
  out += ascii != nullptr ? ascii : "?";
}

// The UTF-8 sequence at the start of s (not empty) in UTF-16, one or two units into wide: a
// maximal ill-formed subpart is one '?' (charset.h), as the messages' quotes count them.
// Returns the bytes taken; allocates nothing.
std::size_t utf8_units(std::string_view s, wchar_t* wide, int& units) noexcept {
  char32_t c = 0;
  bool well_formed = false;
  const std::size_t length = charset::next_utf8(s, c, well_formed);
  if (!well_formed) {
    wide[0] = L'?';
    units = 1;
  } else if (c >= 0x10000) {
    wide[0] = static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
    wide[1] = static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    units = 2;
  } else {
    wide[0] = static_cast<wchar_t>(c);
    units = 1;
  }
  return length;
}

std::wstring utf8_to_wide(std::string_view s) {
  std::wstring out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    wchar_t units[2];
    int n = 0;
    i += utf8_units(s.substr(i), units, n);
    out.append(units, static_cast<std::size_t>(n));
  }
  return out;
}

std::string wide_to_utf8(std::wstring_view w) {
  std::string out;
  out.reserve(w.size());
  for (std::size_t i = 0; i < w.size(); ++i) {
    char32_t c = w[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (w[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = '?';
    }
    charset::append_utf8(out, c);
  }
  return out;
}

// The code page a character set's name stands for; 0 for one this file does not know.
UINT code_page_of(const std::string& charset) {
  std::string folded;
  for (char c : charset)
    if (c != '-' && c != '_') folded += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  if (folded == "UTF8") return utf8_page;
  if (folded == "KOI8U") return 21866;
  if (folded == "KOI8R") return 20866;
  if (folded == "ISO88595") return 28595;
  if (folded == "IBM866") return 866;
  std::string digits;
  if (folded.rfind("CP", 0) == 0) digits = folded.substr(2);
  else if (folded.rfind("WINDOWS", 0) == 0) digits = folded.substr(7);
  if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  return static_cast<UINT>(std::atoi(digits.c_str()));
}

// Bytes in the code page to UTF-16.
bool page_to_wide(std::string_view in, UINT page, std::wstring& out) {
  if (page == utf8_page) {
    out = utf8_to_wide(in);
    return true;
  }
  if (const char16_t* table = own_table(page)) {
    out.clear();
    for (char b : in) out += from_table(table, static_cast<unsigned char>(b));
    return true;
  }
  if (page == 0 || !IsValidCodePage(page)) return false;
  out.clear();
  if (in.empty()) return true;
  const int n = MultiByteToWideChar(page, 0, in.data(), static_cast<int>(in.size()), nullptr, 0);
  out.resize(static_cast<std::size_t>(n));
  MultiByteToWideChar(page, 0, in.data(), static_cast<int>(in.size()), out.data(), n);
  return true;
}

// UTF-16 to bytes in the code page; a character the page lacks takes Windows' nearest (its "best
// fit", as the Linux build transliterates) or becomes '?'.
bool wide_to_page(std::wstring_view in, UINT page, std::string& out) {
  if (page == utf8_page) {
    out += wide_to_utf8(in);
    return true;
  }
  if (const char16_t* table = own_table(page)) {
    for (wchar_t c : in) to_table(table, c, out);
    return true;
  }
  if (page == 0 || !IsValidCodePage(page)) return false;
  // The characters of the texts that the page lacks are written as the Linux build writes them
  // (its C library's transliteration), not as Windows' nearest.
  std::wstring text;
  for (wchar_t c : in) {
    const char* ascii = charset::stand_in(static_cast<char32_t>(c));
    char byte[8];
    BOOL lossy = FALSE;
    if (ascii != nullptr &&
        (WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, &c, 1, byte, sizeof byte, nullptr, &lossy) == 0 ||
         lossy)) {
      for (const char* a = ascii; *a != 0; ++a) text += static_cast<wchar_t>(*a);
    } else {
      text += c;
    }
  }
  if (text.empty()) return true;
  const int n = WideCharToMultiByte(page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, "?", nullptr);
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(n));
  WideCharToMultiByte(page, 0, text.data(), static_cast<int>(text.size()), out.data() + start, n, "?", nullptr);
  return true;
}

// The code page has Cyrillic letters: only then is it used for the text.
bool has_cyrillic(UINT page) {
  if (page == utf8_page || own_table(page) != nullptr) return true;
  if (!IsValidCodePage(page)) return false;
  const wchar_t probe[] = L"\u0416\u0436";  // Жж
  char buf[16];
  BOOL lossy = FALSE;
  const int n = WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, probe, 2, buf, sizeof buf, nullptr, &lossy);
  return n > 0 && !lossy;
}

}  // namespace

bool convert(std::string_view in, const std::string& from, const std::string& to, std::string& out) {
  const UINT from_page = code_page_of(from), to_page = code_page_of(to);
  std::wstring wide;
  if (from_page == 0 || to_page == 0) return false;
  if (!page_to_wide(in, from_page, wide)) return false;
  return wide_to_page(wide, to_page, out);
}

/* ===== The standard streams ===== */

namespace {

HANDLE handle_of(Stream s) {
  switch (s) {
    case Stream::in: return GetStdHandle(STD_INPUT_HANDLE);
    case Stream::out: return GetStdHandle(STD_OUTPUT_HANDLE);
    default: return GetStdHandle(STD_ERROR_HANDLE);
  }
}

bool is_console(HANDLE h) {
  DWORD mode;
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

// The terminal's character set as a code page, decided once.
UINT text_page() {
  static const UINT page = code_page_of(terminal_charset());
  return page;
}

// UTF-8 to a console window, as UTF-16: a chunk at a time, of whole characters (a maximal
// ill-formed subpart is a '?'). Allocates nothing, for the fault and console handlers.
bool write_console(HANDLE h, const char* data, std::size_t size, int* error) noexcept {
  wchar_t wide[1024];
  const std::string_view s(data, size);
  for (std::size_t used = 0; used < size;) {
    int n = 0;
    while (used < size && n < 1022) {
      int units = 0;
      used += utf8_units(s.substr(used), wide + n, units);
      n += units;
    }
    for (int done = 0; done < n;) {
      DWORD written = 0;
      if (!WriteConsoleW(h, wide + done, static_cast<DWORD>(n - done), &written, nullptr) || written == 0) {
        if (error != nullptr) *error = last_errno();
        return false;
      }
      done += static_cast<int>(written);
    }
  }
  return true;
}

bool write_handle(HANDLE h, const char* data, std::size_t size, int* error) noexcept {
  while (size > 0) {
    const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(h, data, chunk, &written, nullptr)) {
      if (error != nullptr) *error = h == nullptr || h == INVALID_HANDLE_VALUE ? EBADF : last_errno();
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

}  // namespace

constexpr int broken_pipe_status = 128 + 13;  // SIGPIPE's

File standard_input() { return reinterpret_cast<File>(GetStdHandle(STD_INPUT_HANDLE)); }

bool is_terminal(Stream s) { return is_console(handle_of(s)); }

bool takes_unicode(Stream s) { return is_console(handle_of(s)); }

namespace {
// The console processes control sequences and passes the terminal's replies on (sequence mode).
volatile bool sequences_on = false;
}  // namespace

// A console answers questions in control sequences only while it processes them, in sequence mode.
bool one_terminal() { return sequences_on && is_terminal(Stream::in) && is_terminal(Stream::out); }

bool is_regular_file(Stream s) {
  const HANDLE h = handle_of(s);
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) == FILE_TYPE_DISK;
}

bool write_all(Stream s, const char* data, std::size_t size, int* error) noexcept {
  const HANDLE h = handle_of(s);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) {
    if (error != nullptr) *error = EBADF;
    return size == 0;
  }
  if (is_console(h)) return write_console(h, data, size, error);
  int reason = 0;
  if (write_handle(h, data, size, &reason)) return true;
  // A pipe whose reader has gone (prog | head): the program ends as SIGPIPE ends it on Linux,
  // silently, with the status a shell shows for it.
  if (reason == EPIPE) exit_now(broken_pipe_status);
  if (error != nullptr) *error = reason;
  return false;
}

[[noreturn]] void exit_now(int status) noexcept {
  ExitProcess(static_cast<UINT>(status));
}

void sleep_ms(int ms) { Sleep(static_cast<DWORD>(ms)); }

/* ===== Reading: lines and keys from the console, bytes from files and pipes ===== */

namespace {

bool key_mode_on = false;
DWORD saved_input_mode = 0;
void (*resize_hook)() noexcept = nullptr;
std::string console_pending;  // read from the console, converted, not yet taken

// A key press that the key wait takes: no key releases, no Shift, Ctrl or Alt alone.
bool is_key(const INPUT_RECORD& r) {
  if (r.EventType != KEY_EVENT || !r.Event.KeyEvent.bKeyDown) return false;
  switch (r.Event.KeyEvent.wVirtualKeyCode) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return false;
    default:
      return true;
  }
}

// Alt with a character and without Ctrl (which AltGr adds): where the console reads the terminal
// itself (wine's on a Unix terminal, or a Windows console without virtual terminal input), that is
// how the ESC of a reply arrives, joined to the character after it.
bool alt_character(const KEY_EVENT_RECORD& key) {
  const DWORD state = key.dwControlKeyState;
  return key.uChar.UnicodeChar != 0 && (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0 &&
         (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) == 0;
}

// One key as bytes: its character in the terminal's character set, or, for a key without one
// (arrows, function keys), a control sequence that no reply of a terminal looks like. In
// sequence mode, Alt and a character is ESC and the character, as a terminal sends it.
std::string key_bytes(const KEY_EVENT_RECORD& key) {
  std::string out;
  const wchar_t c = key.uChar.UnicodeChar;
  if (sequences_on && alt_character(key)) out = "\x1b";
  if (c != 0) {
    const std::wstring_view one(&c, 1);
    if (!wide_to_page(one, text_page(), out)) out += "?";
  } else {
    out = "\x1b[" + std::to_string(key.wVirtualKeyCode) + "~";
  }
  std::string repeated;
  for (WORD k = 0; k < (key.wRepeatCount ? key.wRepeatCount : 1); ++k) repeated += out;
  return repeated;
}

// Waits for a key press at the head of the console's input, dropping what comes before it.
Wait wait_for_key(HANDLE h, int timeout_ms) {
  const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms < 0 ? 0 : timeout_ms);
  for (;;) {
    INPUT_RECORD r;
    DWORD n = 0;
    while (PeekConsoleInputW(h, &r, 1, &n) && n == 1) {
      if (is_key(r)) return Wait::ready;
      ReadConsoleInputW(h, &r, 1, &n);
      if (r.EventType == WINDOW_BUFFER_SIZE_EVENT && resize_hook != nullptr) resize_hook();
    }
    DWORD wait = INFINITE;
    if (timeout_ms >= 0) {
      const ULONGLONG now = GetTickCount64();
      wait = now >= until ? 0 : static_cast<DWORD>(until - now);
    }
    const DWORD got = WaitForSingleObject(h, wait);
    if (got == WAIT_TIMEOUT) {
      if (PeekConsoleInputW(h, &r, 1, &n) && n == 1 && is_key(r)) return Wait::ready;
      return Wait::timeout;
    }
    if (got != WAIT_OBJECT_0) return Wait::ready;  // the read tells what went wrong
  }
}

long read_key(HANDLE h, char* data, std::size_t size) {
  while (console_pending.empty()) {
    INPUT_RECORD r;
    DWORD n = 0;
    if (!ReadConsoleInputW(h, &r, 1, &n) || n == 0) return 0;
    if (is_key(r)) console_pending = key_bytes(r.Event.KeyEvent);
    else if (r.EventType == WINDOW_BUFFER_SIZE_EVENT && resize_hook != nullptr) resize_hook();
  }
  const std::size_t k = console_pending.size() < size ? console_pending.size() : size;
  std::memcpy(data, console_pending.data(), k);
  console_pending.erase(0, k);
  return static_cast<long>(k);
}

// A line as the console edits it, in the terminal's character set.
long read_line(HANDLE h, char* data, std::size_t size, int& error) {
  // Ctrl-C ends the read with nothing, while the console's handler ends the program on a thread
  // of its own: that is waited for, rather than the nothing taken for the end of input (which a
  // console gives as Ctrl-Z).
  int interrupted = 0;
  while (console_pending.empty()) {
    wchar_t wide[1024];
    DWORD n = 0;
    const BOOL ok = ReadConsoleW(h, wide, 1024, &n, nullptr);
    if ((!ok && GetLastError() == ERROR_OPERATION_ABORTED) || (ok && n == 0)) {
      if (++interrupted > 20) return 0;
      Sleep(50);
      continue;
    }
    if (!ok) {
      error = last_errno();
      return -1;
    }
    wide_to_page(std::wstring_view(wide, n), text_page(), console_pending);
  }
  const std::size_t k = console_pending.size() < size ? console_pending.size() : size;
  std::memcpy(data, console_pending.data(), k);
  console_pending.erase(0, k);
  return static_cast<long>(k);
}

}  // namespace

long read(File f, char* data, std::size_t size, int& error) {
  const HANDLE h = reinterpret_cast<HANDLE>(f);
  if (is_console(h)) return key_mode_on ? read_key(h, data, size) : read_line(h, data, size, error);
  DWORD got = 0;
  const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  if (ReadFile(h, data, chunk, &got, nullptr)) return static_cast<long>(got);
  const DWORD code = GetLastError();
  if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return 0;  // the writer is done
  error = h == nullptr || h == INVALID_HANDLE_VALUE ? EBADF : errno_of(code);
  return -1;
}

Wait wait_for_input(int timeout_ms) {
  const HANDLE h = GetStdHandle(STD_INPUT_HANDLE);
  if (!console_pending.empty() || !is_console(h)) return Wait::ready;
  return wait_for_key(h, timeout_ms);
}

/* ===== What the page is told: there is no page ===== */

void expect_number(NumberKind) {}
bool picture_data_wanted() { return false; }
void give_picture_data(std::string_view) {}

/* ===== The key wait's mode of the console ===== */

bool typed_text_shown() {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) && (mode & ENABLE_ECHO_INPUT);
}

// Line input and echo off: ReadConsoleInputW takes keys whatever the mode, but a line being
// edited would show them. Processed input stays on, so that Ctrl-C still ends the program.
bool enter_key_mode() noexcept {
  const HANDLE h = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode;
  if (!GetConsoleMode(h, &mode)) return false;
  saved_input_mode = mode;
  SetConsoleMode(h, (mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) | ENABLE_PROCESSED_INPUT);
  key_mode_on = true;
  return true;
}

void leave_key_mode() noexcept {
  SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), saved_input_mode);
  key_mode_on = false;
}

// Windows stops no program: a question's answer needs nothing kept.
bool enter_answer_mode(std::string_view) noexcept { return false; }
void end_answer_mode() noexcept {}
void undo_answer_mode() noexcept {}
void redo_answer_mode() noexcept {}
void keep_typed() noexcept {}
void show_typed() noexcept {}
void drop_typed() noexcept {}
std::size_t take_kept(char*, std::size_t n, std::size_t) { return n; }

/* ===== Ctrl-C and the console window closed ===== */

namespace {

// The status that SIGINT leaves on Linux: 128 and the signal's number.
constexpr UINT interrupted_status = 130;

CRITICAL_SECTION ends_lock;
bool ends_lock_made = false;
EndHooks hooks{};
volatile bool catching = false;
volatile bool ending_now = false;

void make_ends_lock() {
  if (!ends_lock_made) {
    InitializeCriticalSection(&ends_lock);
    ends_lock_made = true;
  }
}

// Runs on a thread of its own. What the program holds off is waited for; then the console's
// modes are put back and the program ends.
BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      break;
    default:
      return FALSE;
  }
  EnterCriticalSection(&ends_lock);
  ending_now = true;
  if (catching) hooks.on_end();
  exit_now(interrupted_status);
}

}  // namespace

void start() {
  make_ends_lock();
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

void catch_ends(const EndHooks& h) {
  hooks = h;
  catching = true;
}

void release_ends() { catching = false; }

bool ending() noexcept { return ending_now; }

// A console window is never stopped.
bool stopping() noexcept { return false; }

// A console takes what is written to it at once: no flow control to undo.
void write_under_signal(const char* bytes, std::size_t size) noexcept {
  write_all(Stream::out, bytes, size);
}

EndsHeld::EndsHeld() : saved_{} {
  make_ends_lock();
  EnterCriticalSection(&ends_lock);
}

EndsHeld::~EndsHeld() { LeaveCriticalSection(&ends_lock); }

/* ===== Arithmetic faults ===== */

namespace {

void (*fault_report)(const FpuState&) noexcept = nullptr;

LONG WINAPI on_exception(EXCEPTION_POINTERS* info) {
  const DWORD code = info->ExceptionRecord->ExceptionCode;
  FpuState state;
  switch (code) {
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_STACK_CHECK:
      state.system_kind = "Domain";
      break;
    case EXCEPTION_FLT_OVERFLOW: state.system_kind = "Overflow"; break;
    case EXCEPTION_FLT_UNDERFLOW: state.system_kind = "Underflow"; break;
    case EXCEPTION_FLT_INEXACT_RESULT: state.system_kind = "Partial loss of precision"; break;
    case EXCEPTION_FLT_DENORMAL_OPERAND: state.system_kind = "Denormal"; break;
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:  // as SIGFPE names it on Linux
    case STATUS_FLOAT_MULTIPLE_FAULTS:
    case STATUS_FLOAT_MULTIPLE_TRAPS:
      state.system_kind = "Divide by 0";
      break;
    default:
      return EXCEPTION_CONTINUE_SEARCH;
  }
  // The report's own code must not trap again: the x87's pending exceptions cleared, the SSE
  // unit's masked. The units' state at the fault is in the context, read below.
  asm volatile("fnclex");
  const unsigned masked = 0x1f80;
  asm volatile("ldmxcsr %0" : : "m"(masked));
  if (code != EXCEPTION_INT_DIVIDE_BY_ZERO && code != EXCEPTION_INT_OVERFLOW) {
    const CONTEXT* c = info->ContextRecord;
    state.known = true;
    state.x87_status = c->FltSave.StatusWord;
    state.x87_control = c->FltSave.ControlWord;
    state.mxcsr = c->MxCsr;
    // The unit that trapped: SSE traps come as "multiple traps", the x87's by their kind; the x87
    // is taken where it has an unmasked exception raised and the SSE unit has none.
    const bool x87_raised = (state.x87_status & ~state.x87_control & 0x3f) != 0;
    const bool sse_raised = (state.mxcsr & ~(state.mxcsr >> 7) & 0x3f) != 0;
    const bool sse_code = code == STATUS_FLOAT_MULTIPLE_TRAPS || code == STATUS_FLOAT_MULTIPLE_FAULTS;
    state.x87 = x87_raised && !(sse_code && sse_raised);
  }
  fault_report(state);
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void catch_fp_faults(void (*report)(const FpuState&) noexcept) {
  fault_report = report;
  AddVectoredExceptionHandler(1, on_exception);
}

/* ===== Files ===== */

namespace {

std::wstring wide_name(const std::string& name) { return utf8_to_wide(name); }

// CON, NUL, COM1 and the other names of devices, in any folder and with any extension.
bool names_device(const std::string& name) {
  const std::size_t slash = name.find_last_of("/\\:");
  std::string base = name.substr(slash == std::string::npos ? 0 : slash + 1);
  base = base.substr(0, base.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONIN$" ||
      base == "CONOUT$")
    return true;
  return base.size() == 4 && (base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0) &&
         base[3] >= '0' && base[3] <= '9';
}

}  // namespace

int open_regular_file(const std::string& name, File& file, long long& size) {
  if (names_device(name)) return -1;
  const std::wstring wide = wide_name(name);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // wine has no attributes for a FIFO or a device of the Unix file system: opened, its type
    // tells what it is.
    const int reason = last_errno();
    if (reason == ENOENT || reason == EACCES) return reason;
  } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    return EISDIR;
  }
  const HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return last_errno();
  LARGE_INTEGER length;
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &length)) {
    CloseHandle(h);
    return -1;
  }
  file = reinterpret_cast<File>(h);
  size = length.QuadPart;
  return 0;
}

void close(File f) { CloseHandle(reinterpret_cast<HANDLE>(f)); }

namespace {

// A file that has the new bytes before it is renamed over the old one has a temporary name
// (temporary_names.h), as on Linux. It is open without sharing while it is written, so that no
// one else removes it; only a writer killed meanwhile leaves it behind, and the next write of the
// same file removes it.
std::wstring folder_part(const std::wstring& name) {
  const std::size_t slash = name.find_last_of(L"/\\");
  return slash == std::wstring::npos ? std::wstring() : name.substr(0, slash + 1);
}

std::wstring temporary_prefix(const std::wstring& name) {
  return temporary::prefix<wchar_t>(std::wstring_view(name).substr(folder_part(name).size()));
}

void remove_stale_temporaries(const std::wstring& target) {
  const std::wstring folder = folder_part(target), prefix = temporary_prefix(target);
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((folder + prefix + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring entry = found.cFileName;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (temporary::is_temporary_of<wchar_t>(entry, prefix))
      DeleteFileW((folder + entry).c_str());  // refused while its writer has it open
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace

int replace_file(const std::string& name, std::string_view bytes) {
  const std::wstring target = wide_name(name);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EISDIR;
    // Write-protected: left alone, also where the system would let an administrator replace it.
    if (attributes & FILE_ATTRIBUTE_READONLY) return EACCES;
  }
  // While the temporary file exists, Ctrl-C must not end the program and leave it behind.
  EndsHeld quiet;
  std::wstring temp;
  HANDLE h = INVALID_HANDLE_VALUE;
  LARGE_INTEGER tick;
  QueryPerformanceCounter(&tick);
  unsigned long long mixed = static_cast<unsigned long long>(tick.QuadPart) ^ (GetCurrentProcessId() * 2654435761ull);
  remove_stale_temporaries(target);
  for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
    temp = folder_part(target) + temporary_prefix(target);
    unsigned char random[temporary::random_letters];
    for (std::size_t k = 0; k < temporary::random_letters; ++k) {
      random[k] = static_cast<unsigned char>(mixed);
      mixed = (mixed >> 8) + 0x9E3779B97F4A7C15ull * static_cast<unsigned long long>(attempt + k + 1);
    }
    temporary::append_letters(temp, random);
    h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return last_errno();
  }
  if (h == INVALID_HANDLE_VALUE) return EEXIST;
  int result = 0;
  if (!write_handle(h, bytes.data(), bytes.size(), &result) || !FlushFileBuffers(h))
    result = result ? result : last_errno();
  if (!CloseHandle(h) && result == 0) result = last_errno();
  if (result == 0 &&
      !MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    result = last_errno();
  if (result != 0) DeleteFileW(temp.c_str());
  return result;
}

/* ===== Character sets ===== */

// The console's output code page where standard output is redirected; UTF-8 where standard
// output is the console window itself (written as UTF-16), or where there is no console. A code
// page without Cyrillic letters gets UTF-8, as a locale without them does on Linux.
std::string terminal_charset() {
  if (is_console(GetStdHandle(STD_OUTPUT_HANDLE)) || GetConsoleWindow() == nullptr) return "UTF-8";
  const UINT page = GetConsoleOutputCP();
  if (page == 0 || page == utf8_page || !has_cyrillic(page)) return "UTF-8";
  return "CP" + std::to_string(page);
}

// Windows has no locale of the terminal apart from the console's code page.
std::string locale_charset() { return terminal_charset(); }

/* ===== Libraries loaded when first used ===== */

void* load_library(const char* name, std::string& why) {
  const HMODULE library = LoadLibraryA(name);
  if (library == nullptr) why = std::string(name) + ": " + error_text(last_errno());
  return reinterpret_cast<void*>(library);
}

void* library_function(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

// Nothing to silence: no library here writes to standard error.
StderrSilenced::StderrSilenced() {}
StderrSilenced::~StderrSilenced() {}

/* ===== The terminal as a screen ===== */

TerminalGrid terminal_grid() {
  TerminalGrid grid;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) {
    grid.cols = info.srWindow.Right - info.srWindow.Left + 1;
    grid.rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  }
  return grid;
}

// The console's size in cells is told by an input event (with ENABLE_WINDOW_INPUT, which sequence
// mode sets), met while keys are waited for or read.
void catch_resize(void (*on_resize)() noexcept) { resize_hook = on_resize; }
void release_resize() { resize_hook = nullptr; }

namespace {

DWORD saved_sequence_output = 0, saved_sequence_input = 0;
bool sequence_input_saved = false;

constexpr DWORD vt_output = ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
constexpr DWORD vt_input = ENABLE_VIRTUAL_TERMINAL_INPUT | ENABLE_WINDOW_INPUT;

}  // namespace

// Asked by turning virtual terminal processing on and back off: only the console knows.
Sequences terminal_sequences() {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode;
  if (!GetConsoleMode(out, &mode)) return Sequences::not_processed;
  if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return Sequences::taken;
  if (!SetConsoleMode(out, mode | vt_output)) return Sequences::not_processed;
  SetConsoleMode(out, mode);
  return Sequences::taken;
}

// Output: sequences processed, and a line feed only a line feed (no carriage return of its own)
// where the console knows that; input: the terminal's replies as characters (where the console
// reads none itself), and the size's changes as events. Both modes go back as they were.
void enter_sequence_mode() noexcept {
  if (sequences_on) return;
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE), in = GetStdHandle(STD_INPUT_HANDLE);
  if (!GetConsoleMode(out, &saved_sequence_output)) return;
  if (!SetConsoleMode(out, saved_sequence_output | vt_output | DISABLE_NEWLINE_AUTO_RETURN) &&
      !SetConsoleMode(out, saved_sequence_output | vt_output))
    return;
  sequence_input_saved = GetConsoleMode(in, &saved_sequence_input) != 0;
  if (sequence_input_saved && !SetConsoleMode(in, saved_sequence_input | vt_input))
    SetConsoleMode(in, saved_sequence_input | ENABLE_WINDOW_INPUT);
  sequences_on = true;
}

void leave_sequence_mode() noexcept {
  if (!sequences_on) return;
  sequences_on = false;
  if (sequence_input_saved) SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), saved_sequence_input);
  SetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), saved_sequence_output);
}

}  // namespace console::platform
