// This file is used for the browser only (Emscripten): the platform layer (platform.h) through
// the page's `host` object, reached by the functions of web/host_library.js, whose opening comment
// tells what the page gives. Files are Emscripten's in-memory file system, in the current folder;
// the page keeps them, told of each file replaced.
//
// What the browser has not: signals, so no stop (Ctrl-Z) and no hooks of one; Ctrl-C comes as an
// answer of the page's read or wait, and ends the program with 130 after the ending hooks, as the
// signal does on Linux. No termios: the page's terminal has a line mode (echo, editing) and a key
// mode. No floating-point traps. No shared libraries. No character sets but UTF-8.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "extended.h"
#include "platform.h"
#include "platform_web.h"

extern "C" {
int dosnum_host_streams_are_files(void);
void dosnum_host_write(int fd, const char* data, std::size_t size);
int dosnum_host_read(char* data, std::size_t max);
int dosnum_host_wait_input(int timeout_ms);
void dosnum_host_set_key_mode(int on);
int dosnum_host_echoing(void);
void dosnum_host_size(int* out);
int dosnum_host_resized(void);
void dosnum_host_persist(const char* name, const char* data, std::size_t size);
void dosnum_host_answer_kind(int integer);
int dosnum_host_takes_graph_data(void);
void dosnum_host_graph_data(const char* json, std::size_t size);
}

namespace console::platform {

/* ===== Start ===== */

// The page has set the environment and the folder before main (host_library.js).
void start() {}

/* ===== Errors ===== */

namespace {

// glibc's texts, which the Linux programs show; Emscripten's C library words some of them
// otherwise ("I/O error", "Filename too long", "Not a tty"). tests/web/error_texts.cpp compares.
struct ErrorText {
  int number;
  const char* text;
};
constexpr ErrorText glibc_texts[] = {
    {EPERM, "Operation not permitted"},
    {ENOENT, "No such file or directory"},
    {EIO, "Input/output error"},
    {ENXIO, "No such device or address"},
    {EBADF, "Bad file descriptor"},
    {EAGAIN, "Resource temporarily unavailable"},
    {ENOMEM, "Cannot allocate memory"},
    {EACCES, "Permission denied"},
    {EBUSY, "Device or resource busy"},
    {EEXIST, "File exists"},
    {EXDEV, "Invalid cross-device link"},
    {ENODEV, "No such device"},
    {ENOTDIR, "Not a directory"},
    {EISDIR, "Is a directory"},
    {EINVAL, "Invalid argument"},
    {ENFILE, "Too many open files in system"},
    {EMFILE, "Too many open files"},
    {ETXTBSY, "Text file busy"},
    {EFBIG, "File too large"},
    {ENOSPC, "No space left on device"},
    {EROFS, "Read-only file system"},
    {EMLINK, "Too many links"},
    {EPIPE, "Broken pipe"},
    {ENAMETOOLONG, "File name too long"},
    {ELOOP, "Too many levels of symbolic links"},
    {EOVERFLOW, "Value too large for defined data type"},
    {EDQUOT, "Disk quota exceeded"},
    {ESTALE, "Stale file handle"},
    {EINTR, "Interrupted system call"},
    {ENOSYS, "Function not implemented"},
    {ENOTSUP, "Operation not supported"},
    {ECANCELED, "Operation canceled"},
    {EDOM, "Numerical argument out of domain"},
    {EILSEQ, "Invalid or incomplete multibyte or wide character"},
    {ENOTTY, "Inappropriate ioctl for device"},
    {ERANGE, "Numerical result out of range"},
    {ESPIPE, "Illegal seek"},
};

}  // namespace

std::string error_text(int error_number) {
  for (const ErrorText& e : glibc_texts)
    if (e.number == error_number) return e.text;
  return std::strerror(error_number);
}

/* ===== The standard streams ===== */

namespace {

// The streams are the page's terminal, or files where a harness replays a redirected dialogue.
bool streams_are_files() {
  static const bool files = dosnum_host_streams_are_files() != 0;
  return files;
}

bool on_terminal() { return !streams_are_files(); }

// Standard error sent to nowhere (StderrSilenced).
int stderr_silenced = 0;

/* ===== Being ended ===== */

EndHooks hooks{};
bool hooks_set = false;
volatile bool ending_now = false;

}  // namespace

File standard_input() { return STDIN_FILENO; }

bool is_terminal(Stream) { return on_terminal(); }
bool one_terminal() { return on_terminal(); }
bool is_regular_file(Stream) { return streams_are_files(); }
bool takes_unicode(Stream) { return false; }

bool write_all(Stream s, const char* data, std::size_t size, int*) noexcept {
  if (s == Stream::err && stderr_silenced > 0) return true;
  if (size > 0) dosnum_host_write(static_cast<int>(s), data, size);
  return true;
}

long read(File f, char* data, std::size_t size, int& error) {
  if (f != STDIN_FILENO) {
    for (;;) {
      const ssize_t n = ::read(static_cast<int>(f), data, size);
      if (n >= 0) return static_cast<long>(n);
      if (errno == EINTR) continue;
      error = errno;
      return -1;
    }
  }
  if (size == 0) return 0;
  const int n = dosnum_host_read(data, size);
  if (n < 0) end_by_interrupt();
  return n;
}

namespace {

// The hook of catch_resize, called after a wait for input when the page's terminal has changed
// its size meanwhile (a phone turned, its keyboard opened).
void (*resize_hook)() noexcept = nullptr;

void tell_resize() {
  if (resize_hook != nullptr && dosnum_host_resized() != 0) resize_hook();
}

}  // namespace

Wait wait_for_input(int timeout_ms) {
  if (!on_terminal()) return Wait::ready;
  const int why = dosnum_host_wait_input(timeout_ms);
  tell_resize();
  switch (why) {
    case 0: return Wait::ready;
    case 1: return Wait::timeout;
    default: end_by_interrupt();
  }
}

// Every read and wait of the page's terminal gives the page its turn, so a terminal that streams
// costs no core here: the pause that paces such a stream elsewhere is not needed.
void sleep_ms(int) {}

void exit_now(int status) noexcept { _exit(status); }

bool typed_text_shown() { return on_terminal() && dosnum_host_echoing() != 0; }

/* ===== What the page is told ===== */

void expect_number(NumberKind kind) {
  if (on_terminal()) dosnum_host_answer_kind(kind == NumberKind::integer ? 1 : 0);
}

bool picture_data_wanted() { return on_terminal() && dosnum_host_takes_graph_data() != 0; }

void give_picture_data(std::string_view json) {
  if (picture_data_wanted()) dosnum_host_graph_data(json.data(), json.size());
}

/* ===== The key wait's mode ===== */

bool enter_key_mode() noexcept {
  if (!on_terminal()) return false;
  dosnum_host_set_key_mode(1);
  return true;
}

void leave_key_mode() noexcept {
  if (on_terminal()) dosnum_host_set_key_mode(0);
}

/* ===== A question's answer across a stop: there is no stop ===== */

bool enter_answer_mode(std::string_view) noexcept { return false; }
void end_answer_mode() noexcept {}
void undo_answer_mode() noexcept {}
void redo_answer_mode() noexcept {}
void keep_typed() noexcept {}
void show_typed() noexcept {}
void drop_typed() noexcept {}
std::size_t take_kept(char*, std::size_t n, std::size_t) { return n; }

/* ===== Being ended from outside: Ctrl-C ===== */

void end_by_interrupt() noexcept {
  // As SIGINT's handler on Linux: the hooks put the terminal back; without them the signal's own
  // action ends the program at once. Either way the status is 128 + SIGINT.
  if (hooks_set) {
    ending_now = true;
    hooks_set = false;
    hooks.on_end();
  }
  exit_now(130);
}

bool ending() noexcept { return ending_now; }

// A tab has no job control: the program is never stopped.
bool stopping() noexcept { return false; }

void write_under_signal(const char* bytes, std::size_t size) noexcept {
  write_all(Stream::out, bytes, size);
}

void catch_ends(const EndHooks& h) {
  hooks = h;
  hooks_set = true;
}

void release_ends() { hooks_set = false; }

// Nothing comes from outside while the program runs its own code: the page's Ctrl-C is seen
// only at a read or a wait, never inside a held section.
EndsHeld::EndsHeld() { saved_[0] = 0; }
EndsHeld::~EndsHeld() = default;

/* ===== Arithmetic faults ===== */

// WebAssembly has no floating-point traps: the x87's arithmetic in software (x87::Extended, the
// programs' extended precision here) finds its faults itself, at the operation where the real
// unit would trap, and hands over the status and control words it would show.
namespace {

void (*fault_report)(const FpuState&) noexcept = nullptr;

void on_x87_trap(unsigned status, unsigned control) {
  FpuState fpu;
  fpu.x87 = true;
  fpu.known = true;
  fpu.x87_status = status;
  fpu.x87_control = control;
  if (fault_report != nullptr) fault_report(fpu);
}

}  // namespace

void catch_fp_faults(void (*report)(const FpuState&) noexcept) {
  fault_report = report;
  x87::set_trap_handler(on_x87_trap);
}

void trap_fp_faults(bool on) {
  x87::clear_status();
  x87::set_masks(on ? x87::all_exceptions & ~(x87::invalid | x87::denormal | x87::zero_divide |
                                               x87::overflow)
                    : x87::all_exceptions);
}

/* ===== Reading a file ===== */

int open_regular_file(const std::string& name, File& file, long long& size) {
  struct stat st;
  if (stat(name.c_str(), &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return -1;
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  file = fd;
  size = static_cast<long long>(st.st_size);
  return 0;
}

void close(File f) { ::close(static_cast<int>(f)); }

/* ===== Replacing a file whole ===== */

namespace {

bool write_fd(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// The new bytes go to a temporary name in the same folder and are renamed over the old file; the
// page is then given the whole file to keep, in one transaction of its own.
int replace_file(const std::string& name, std::string_view bytes) {
  struct stat old;
  const bool replacing = stat(name.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  // No write bit at all: the file is write-protected, as on Linux.
  if (replacing && (old.st_mode & 0222) == 0) return EACCES;
  const std::size_t slash = name.rfind('/');
  const std::string temp = name.substr(0, slash + 1) + "." + name.substr(slash + 1) + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, replacing ? old.st_mode & 0777 : 0666);
  if (fd < 0) return errno;
  int result = write_fd(fd, bytes) ? 0 : errno;
  if (::close(fd) != 0 && result == 0) result = errno;
  if (result == 0 && std::rename(temp.c_str(), name.c_str()) != 0) result = errno;
  if (result != 0) {
    ::unlink(temp.c_str());
    return result;
  }
  dosnum_host_persist(name.c_str(), bytes.data(), bytes.size());
  return 0;
}

/* ===== Character sets ===== */

// The page's terminal is xterm.js, which takes UTF-8.
std::string terminal_charset() { return "UTF-8"; }
std::string locale_charset() { return "UTF-8"; }

// No converter of other sets: only UTF-8 to itself, as it is.
bool convert(std::string_view in, const std::string& from, const std::string& to, std::string& out) {
  if (from != "UTF-8" || to != "UTF-8") return false;
  out.append(in);
  return true;
}

/* ===== Libraries loaded when first used: the browser loads none ===== */

void* load_library(const char* name, std::string& why) {
  why = std::string(name) + ": cannot open shared object file: not supported in the browser";
  return nullptr;
}

void* library_function(void*, const char*) { return nullptr; }

StderrSilenced::StderrSilenced() {
  ++stderr_silenced;
  saved_ = 0;
}

StderrSilenced::~StderrSilenced() { --stderr_silenced; }

/* ===== The terminal as a screen ===== */

TerminalGrid terminal_grid() {
  TerminalGrid grid;
  if (!on_terminal()) return grid;
  int size[4] = {0, 0, 0, 0};
  dosnum_host_size(size);
  grid.cols = size[0];
  grid.rows = size[1];
  grid.width_px = size[2];
  grid.height_px = size[3];
  return grid;
}

// The page's terminal changes its size with the page (at most 80 x 25): a change is told after
// the wait for input it came in, as a key wait's polls see a signal's flag.
void catch_resize(void (*on_resize)() noexcept) {
  if (!on_terminal()) return;
  dosnum_host_resized();  // a change before now is not this hook's
  resize_hook = on_resize;
}
void release_resize() { resize_hook = nullptr; }

Sequences terminal_sequences() {
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0 ? Sequences::taken
                                                                           : Sequences::dumb_term;
}

void enter_sequence_mode() noexcept {}
void leave_sequence_mode() noexcept {}

}  // namespace console::platform
