// This file is used for Linux and the other POSIX systems only: the platform layer (platform.h)
// through file descriptors, termios, signals, iconv and the locale, dlopen.
//
// The key wait's raw mode (everything else is left as it was):
//   ICANON off   a key is delivered at once, not at the end of a line
//   ECHO off     the key is not shown
//   VMIN 1, VTIME 0   read blocks until one byte arrives
// A question being answered:
//   NOFLSH on    Ctrl-Z does not throw away what has been typed of the answer. Before the stop
//                that text is taken out of the terminal, where the shell would read it, and kept;
//                when the program continues, the question's last line and the text are shown
//                again, and the reader gets the text before the rest of the answer.
// ISIG stays on, so Ctrl-C and Ctrl-Z still reach the program.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "charset.h"
#include "platform_posix.h"
#include "temporary_names.h"
#include "platform.h"

namespace console::platform {

/* ===== Start ===== */

// Signals are caught only while the terminal is changed (terminal.cpp): nothing to set up.
void start() {}

/* ===== Errors ===== */

std::string error_text(int error_number) { return std::strerror(error_number); }

/* ===== The standard streams ===== */

namespace {

bool write_fd(int fd, const char* data, std::size_t size, int* error) noexcept {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (error != nullptr) *error = errno;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

File standard_input() { return STDIN_FILENO; }

bool is_terminal(Stream s) { return isatty(static_cast<int>(s)) == 1; }

bool one_terminal() {
  struct stat in {}, out {};
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && fstat(STDIN_FILENO, &in) == 0 &&
         fstat(STDOUT_FILENO, &out) == 0 && S_ISCHR(in.st_mode) && S_ISCHR(out.st_mode) &&
         in.st_rdev == out.st_rdev;
}

bool is_regular_file(Stream s) {
  struct stat st;
  return fstat(static_cast<int>(s), &st) == 0 && S_ISREG(st.st_mode);
}

// A terminal takes bytes in the locale's character set.
bool takes_unicode(Stream) { return false; }

bool write_all(Stream s, const char* data, std::size_t size, int* error) noexcept {
  return write_fd(static_cast<int>(s), data, size, error);
}

long read(File f, char* data, std::size_t size, int& error) {
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(f), data, size);
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    error = errno;
    return -1;
  }
}

Wait wait_for_input(int timeout_ms) {
  struct pollfd p {STDIN_FILENO, POLLIN, 0};
  const int ready = poll(&p, 1, timeout_ms);
  if (ready == 0) return Wait::timeout;
  if (ready < 0 && errno == EINTR) return Wait::interrupted;
  return Wait::ready;  // something to read, the end of input, or a failure the read will tell
}

void sleep_ms(int ms) {
  const struct timespec pause {ms / 1000, ms % 1000 * 1000000L};
  nanosleep(&pause, nullptr);
}

void exit_now(int status) noexcept { _exit(status); }

bool typed_text_shown() {
  struct termios mode;
  return tcgetattr(STDIN_FILENO, &mode) == 0 && (mode.c_lflag & ECHO);
}

/* ===== What the page is told: there is no page ===== */

void expect_number(NumberKind) {}
bool picture_data_wanted() { return false; }
void give_picture_data(std::string_view) {}

/* ===== The key wait's raw mode ===== */

namespace {

int raw_fd = -1;
struct termios saved_mode;

}  // namespace

// The settings are read again each time: they may have been changed at the shell while the
// program was stopped, and leaving must then give back those.
bool enter_key_mode() noexcept {
  raw_fd = STDIN_FILENO;
  if (tcgetattr(raw_fd, &saved_mode) != 0) return false;
  struct termios raw = saved_mode;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // TCSANOW: keys typed ahead stay in the queue and may answer the wait.
  tcsetattr(raw_fd, TCSANOW, &raw);
  return true;
}

void leave_key_mode() noexcept { tcsetattr(raw_fd, TCSANOW, &saved_mode); }

/* ===== A question's answer across a stop ===== */

namespace {

volatile sig_atomic_t asking = 0;
int answer_fd = -1;
struct termios answer_mode;  // the settings as the shell left them
int show_fd = -1;            // where the question was shown: standard output on a terminal
char prompt_shown[512];      // the question's last line, as it was written
std::size_t prompt_len = 0;
char kept[typed_kept_max];  // typed before a stop, not yet read
volatile sig_atomic_t kept_len = 0;

}  // namespace

bool enter_answer_mode(std::string_view prompt) noexcept {
  struct termios probe;
  if (tcgetattr(STDIN_FILENO, &probe) != 0) return false;
  answer_fd = STDIN_FILENO;
  show_fd = isatty(STDOUT_FILENO) ? STDOUT_FILENO : -1;
  prompt_len = prompt.size() <= sizeof prompt_shown ? prompt.size() : 0;
  std::memcpy(prompt_shown, prompt.data(), prompt_len);
  redo_answer_mode();
  asking = 1;
  return true;
}

void end_answer_mode() noexcept { asking = 0; }

void undo_answer_mode() noexcept { tcsetattr(answer_fd, TCSANOW, &answer_mode); }

void redo_answer_mode() noexcept {
  if (tcgetattr(answer_fd, &answer_mode) != 0) return;
  struct termios keeping = answer_mode;
  keeping.c_lflag |= NOFLSH;
  tcsetattr(answer_fd, TCSANOW, &keeping);
}

// Before a stop: a moment without ICANON makes the unfinished line readable.
void keep_typed() noexcept {
  if (!asking) return;
  struct termios draining = answer_mode;
  draining.c_lflag |= NOFLSH;
  draining.c_lflag &= static_cast<tcflag_t>(~ICANON);
  draining.c_cc[VMIN] = 0;
  draining.c_cc[VTIME] = 0;
  if (tcsetattr(answer_fd, TCSANOW, &draining) != 0) return;
  while (static_cast<std::size_t>(kept_len) < sizeof kept) {
    const std::size_t room = sizeof kept - static_cast<std::size_t>(kept_len);
    const ssize_t n = ::read(answer_fd, kept + kept_len, room);
    if (n <= 0) break;
    kept_len = kept_len + static_cast<sig_atomic_t>(n);
  }
}

// After a stop: the question's last line again, and what was typed if the terminal echoes.
void show_typed() noexcept {
  if (!asking) return;
  if (show_fd >= 0) write_fd(show_fd, prompt_shown, prompt_len, nullptr);
  if (answer_mode.c_lflag & ECHO)
    write_fd(show_fd >= 0 ? show_fd : answer_fd, kept, static_cast<std::size_t>(kept_len), nullptr);
}

// At the end: with NOFLSH the terminal did not throw away the answer typed so far, and it must not
// reach the shell.
void drop_typed() noexcept {
  if (asking) tcflush(answer_fd, TCIFLUSH);
}

std::size_t take_kept(char* buf, std::size_t n, std::size_t room) {
  if (kept_len == 0) return n;
  EndsHeld quiet;
  const std::size_t k = static_cast<std::size_t>(kept_len);
  if (k + n > room) return n;  // cannot happen: the buffer holds a kept chunk and a read chunk
  std::memmove(buf + k, buf, n);
  std::memcpy(buf, kept, k);
  kept_len = 0;
  return k + n;
}

/* ===== Signals that end or stop the program ===== */

namespace {

constexpr int caught[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};
constexpr std::size_t caught_count = sizeof caught / sizeof caught[0];
struct sigaction previous[caught_count];
EndHooks hooks;

void on_stop(int);
void on_end(int);
void take_output_back() noexcept;
volatile sig_atomic_t stopping_now = 0;

void catch_signal(int sig, void (*handler)(int), struct sigaction* old) {
  struct sigaction act {};
  act.sa_handler = handler;
  sigemptyset(&act.sa_mask);
  sigaction(sig, &act, old);
}

// Ctrl-Z. SIGTSTP is blocked while its handler runs, so raised there it would only come back
// to the handler when it returns: it is unblocked first, with its default action, and the handler
// is put back only once the program has been continued.
void on_stop(int) {
  const int saved_errno = errno;
  // The terminal is put back even where the program's output is blocked (XOFF, a terminal that
  // reads no more), written as at an end; after the stop, output blocks as usual again.
  stopping_now = 1;
  hooks.on_stop();
  stopping_now = 0;
  take_output_back();
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(SIGTSTP, &default_action, nullptr);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);  // the program stops here; an orphaned one is not stopped and goes straight on
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  catch_signal(SIGTSTP, on_stop, nullptr);
  hooks.on_continue();
  errno = saved_errno;
}

// A signal that ends the program: the terminal is put back and the signal's own action follows
// once the handler returns (it is blocked until then).
volatile sig_atomic_t ending_now = 0;

void on_end(int sig) {
  const int saved_errno = errno;
  ending_now = 1;
  hooks.on_end();
  release_ends();
  raise(sig);
  ending_now = 0;  // only where the signal's own action let the program go on
  errno = saved_errno;
}

/* ===== The restore while a signal ends the program ===== */

// How long after the first restoring write the terminal may take to accept the bytes.
constexpr long restore_ms = 200;
volatile sig_atomic_t output_released = 0;
int restore_fd = -1;  // standard output opened again without blocking, or standard output itself
struct timespec restore_deadline;

long ms_left() noexcept {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (restore_deadline.tv_sec - now.tv_sec) * 1000 + (restore_deadline.tv_nsec - now.tv_nsec) / 1000000;
}

// Frees the way to the terminal: the output still queued is thrown away, and output stopped by
// XOFF is started again (the line discipline starts it when IXON is turned off). The settings are
// left as they were.
void release_output() noexcept {
  tcflush(STDOUT_FILENO, TCOFLUSH);
  struct termios mode;
  if (tcgetattr(STDOUT_FILENO, &mode) == 0 && (mode.c_iflag & IXON)) {
    struct termios no_flow = mode;
    no_flow.c_iflag &= static_cast<tcflag_t>(~IXON);
    tcsetattr(STDOUT_FILENO, TCSANOW, &no_flow);
    tcsetattr(STDOUT_FILENO, TCSANOW, &mode);
  }
  clock_gettime(CLOCK_MONOTONIC, &restore_deadline);
  restore_deadline.tv_sec += restore_ms / 1000;
  restore_deadline.tv_nsec += restore_ms % 1000 * 1000000;
  if (restore_deadline.tv_nsec >= 1000000000) {
    restore_deadline.tv_sec += 1;
    restore_deadline.tv_nsec -= 1000000000;
  }
  // A descriptor of its own, so that the flag is not set on the one the shell shares.
  restore_fd = ::open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// After a stop: the next stop frees the way anew, with a deadline of its own. A stop that came
// while the program was ending leaves the way to the end.
void take_output_back() noexcept {
  if (ending_now) return;
  if (restore_fd >= 0) ::close(restore_fd);
  restore_fd = -1;
  output_released = 0;
}

// Writes without blocking until the deadline; what the terminal has not taken by then is dropped.
void write_for_a_moment(const char* data, std::size_t size) noexcept {
  const int fd = restore_fd >= 0 ? restore_fd : STDOUT_FILENO;
  int flags = -1;
  if (restore_fd < 0) {
    flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (flags >= 0) fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
  }
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    const long left = ms_left();
    if (n == 0 || errno != EAGAIN || left <= 0) break;
    struct pollfd ready {fd, POLLOUT, 0};
    poll(&ready, 1, static_cast<int>(left));
  }
  if (flags >= 0) fcntl(STDOUT_FILENO, F_SETFL, flags);
}

}  // namespace

bool ending() noexcept { return ending_now != 0; }

bool stopping() noexcept { return stopping_now != 0; }

void write_under_signal(const char* bytes, std::size_t size) noexcept {
  if (!output_released) {
    output_released = 1;
    release_output();
  }
  write_for_a_moment(bytes, size);
}

void catch_ends(const EndHooks& h) {
  hooks = h;
  for (std::size_t k = 0; k < caught_count; ++k) {
    catch_signal(caught[k], caught[k] == SIGTSTP ? on_stop : on_end, &previous[k]);
    // A signal the program was started to ignore (nohup) stays ignored.
    if (previous[k].sa_handler == SIG_IGN) sigaction(caught[k], &previous[k], nullptr);
  }
}

void release_ends() {
  for (std::size_t k = 0; k < caught_count; ++k) sigaction(caught[k], &previous[k], nullptr);
}

static_assert(sizeof(sigset_t) <= 128, "EndsHeld keeps a signal set");

EndsHeld::EndsHeld() {
  sigset_t all;
  sigfillset(&all);
  // Faults of the program itself cannot wait, and blocking them would not hold them anyway.
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) sigdelset(&all, sig);
  // A program in the background must still be stopped when it would set the terminal's modes
  // (SIGTTOU): with the signal blocked, the change would be made behind the shell's back.
  sigdelset(&all, SIGTTIN);
  sigdelset(&all, SIGTTOU);
  sigprocmask(SIG_BLOCK, &all, reinterpret_cast<sigset_t*>(saved_));
}

EndsHeld::~EndsHeld() { sigprocmask(SIG_SETMASK, reinterpret_cast<sigset_t*>(saved_), nullptr); }

/* ===== Arithmetic faults ===== */

namespace {

void (*fault_report)(const FpuState&) noexcept = nullptr;

#if defined(__x86_64__)
constexpr long trap_x87 = 16, trap_simd = 19;  // #MF and #XM
#endif

void on_fault(int, siginfo_t* info, void* context) {
  FpuState state;
#if defined(__x86_64__)
  const auto* uc = static_cast<const ucontext_t*>(context);
  const struct _libc_fpstate* fp = uc->uc_mcontext.fpregs;
  const long trap = uc->uc_mcontext.gregs[REG_TRAPNO];
  if (fp && (trap == trap_x87 || trap == trap_simd)) {
    state.known = true;
    state.x87 = trap == trap_x87;
    state.x87_status = fp->swd;
    state.x87_control = fp->cwd;
    state.mxcsr = fp->mxcsr;
  }
#else
  (void)context;
#endif
  switch (info->si_code) {
    case FPE_FLTINV: state.system_kind = "Domain"; break;
    case FPE_FLTOVF: state.system_kind = "Overflow"; break;
    case FPE_FLTUND: state.system_kind = "Underflow"; break;
    case FPE_FLTRES: state.system_kind = "Partial loss of precision"; break;
    default: state.system_kind = "Divide by 0";  // FPE_FLTDIV, and integer division by zero
  }
  fault_report(state);
}

}  // namespace

void catch_fp_faults(void (*report)(const FpuState&) noexcept) {
  fault_report = report;
  struct sigaction act {};
  act.sa_sigaction = on_fault;
  act.sa_flags = SA_SIGINFO;
  sigemptyset(&act.sa_mask);
  sigaction(SIGFPE, &act, nullptr);
}

/* ===== Reading a file ===== */

int open_regular_file(const std::string& name, File& file, long long& size) {
  // Only a regular file is read: a FIFO that nobody writes would hang the open, a device may
  // never end, and a folder is no text file (it cannot be opened, as on DOS). They are refused
  // before they are opened, and O_NONBLOCK covers one put there in between.
  struct stat st;
  int reason = -1;  // errno, or -1 for a file that is not regular
  int fd = -1;
  if (stat(name.c_str(), &st) != 0) {
    reason = errno;
  } else if (S_ISDIR(st.st_mode)) {
    reason = EISDIR;
  } else if (S_ISREG(st.st_mode)) {
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) reason = errno;
  }
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    fd = -1;
    reason = -1;
  }
  if (fd < 0) return reason;
  file = fd;
  size = static_cast<long long>(st.st_size);
  return 0;
}

void close(File f) { ::close(static_cast<int>(f)); }

/* ===== Replacing a file whole ===== */

namespace {

// The folder that holds the named file.
std::string folder_of(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

std::string base_of(const std::string& name) { return name.substr(name.rfind('/') + 1); }

// Gives the new file the old one's owner, as far as the user may, and its mode. Without an old
// file the new one keeps the usual permissions that its creation gave it.
void take_over(int fd, const struct stat* old) {
  if (old == nullptr) return;
  // The owner first: a change of owner clears the set-user-ID and set-group-ID bits.
  if (fchown(fd, old->st_uid, old->st_gid) != 0) {
    // Another user's file: the new one is the user's own, in the old group if the user is in it.
    [[maybe_unused]] const int in_group = fchown(fd, static_cast<uid_t>(-1), old->st_gid);
  }
  fchmod(fd, old->st_mode & 07777);
}

/* ===== Temporary names ===== */

// A file that has the new bytes before it is renamed over the old one has a temporary name
// (temporary_names.h). While the name exists, the writer holds an exclusive lock
// (flock) on the file; only SIGKILL (or the machine stopping) can leave it, unlocked, behind,
// and the next write of the same file removes it.
std::string temporary_name(const std::string& name) {
  unsigned char random[temporary::random_letters] = {};
  if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const unsigned long mixed =
        static_cast<unsigned long>(now.tv_nsec) ^ static_cast<unsigned long>(getpid());
    for (std::size_t k = 0; k < sizeof random; ++k)
      random[k] = static_cast<unsigned char>(mixed >> (5 * k));
  }
  const std::size_t slash = name.rfind('/');
  std::string temp = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  temp += temporary::prefix<char>(base_of(name));
  temporary::append_letters(temp, random);
  return temp;
}

// Removes the temporary files of the name that a killed writer left in its folder: only names of
// that pattern, only regular files with no other link, only when no writer holds their lock, and
// only the file that was checked (the name must still be it).
void remove_stale_temporaries(const std::string& name) {
  const int dir_fd = ::open(folder_of(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return;
  DIR* dir = fdopendir(dir_fd);
  if (dir == nullptr) {
    ::close(dir_fd);
    return;
  }
  const std::string prefix = temporary::prefix<char>(base_of(name));
  while (const struct dirent* entry = readdir(dir)) {
    if (!temporary::is_temporary_of<char>(entry->d_name, prefix)) continue;
    constexpr int how = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = openat(dir_fd, entry->d_name, O_RDONLY | how);
    if (fd < 0 && errno == EACCES) fd = openat(dir_fd, entry->d_name, O_WRONLY | how);  // a write-only mode
    if (fd < 0) continue;
    struct stat st, named;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(dir_fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == st.st_dev &&
        named.st_ino == st.st_ino)
      unlinkat(dir_fd, entry->d_name, 0);
    ::close(fd);
  }
  closedir(dir);
}

// Links the open file under the name: 0, or errno. Through /proc for any user, or straight from
// the descriptor where the user may do that.
int link_as(int fd, const std::string& target) {
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  if (linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  const int error_number = errno;
  if (error_number != ENOENT) return error_number;
  return linkat(fd, "", AT_FDCWD, target.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
}

constexpr int unnamed_not_supported = -1;

// Writes the bytes to an unnamed file in the name's folder and names it only once they are all
// on the disk: whatever ends the program before then, even SIGKILL, leaves the old file alone.
// Returns 0, errno, or unnamed_not_supported where the file system has no unnamed files.
int write_unnamed(const std::string& name, std::string_view bytes, const struct stat* old) {
  const int fd = ::open(folder_of(name).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int e = errno;
    return e == EOPNOTSUPP || e == EISDIR || e == EINVAL ? unnamed_not_supported : e;
  }
  take_over(fd, old);
  int result = write_fd(fd, bytes.data(), bytes.size(), nullptr) && fsync(fd) == 0 ? 0 : errno;
  // Locked before it can have a temporary name: the name is then never taken for a stale one.
  // A file system without locks has no stale files removed either.
  if (result == 0) flock(fd, LOCK_EX);
  if (result == 0) {
    // A free name is taken at once. Over an existing file the new one goes under a temporary
    // name first and is renamed over it: a signal in between must not leave that name behind.
    EndsHeld quiet;
    result = link_as(fd, name);
    if (result == EEXIST) {
      std::string temp;
      for (int attempt = 0; attempt < 100 && result == EEXIST; ++attempt)
        result = link_as(fd, temp = temporary_name(name));
      if (result == 0 && std::rename(temp.c_str(), name.c_str()) != 0) {
        result = errno;
        ::unlink(temp.c_str());
      }
    } else if (result == ENOENT) {
      result = unnamed_not_supported;  // neither /proc nor the right to link a descriptor
    }
  }
  ::close(fd);  // after fsync, nothing of the data depends on it
  return result;
}

}  // namespace


int replace_file(const std::string& name, std::string_view bytes) {
  struct stat old;
  const bool replacing = stat(name.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  if (replacing && (old.st_mode & 0222) == 0) {
    // No write bit at all: the file is write-protected, for root too, as rm and editors take it.
    return EACCES;
  }
  if (replacing && faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0) {
    return errno;  // the folder may be writable, but the file is not the user's to replace
  }
  remove_stale_temporaries(name);
  int result = write_unnamed(name, bytes, replacing ? &old : nullptr);
  if (result == unnamed_not_supported)
    result = detail::write_through_temporary(name, bytes, replacing ? &old : nullptr);
  return result;
}

}  // namespace console::platform

namespace console::detail {

int write_through_temporary(const std::string& name, std::string_view bytes,
                            const struct stat* old) {
  // While the temporary file exists, a signal must not end the program and leave it behind.
  platform::EndsHeld quiet;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = platform::temporary_name(name);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    // The lock, and then the name checked: a writer that removed stale files may have taken
    // this one for one in the moment before the lock.
    struct stat st, named;
    const bool taken = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (taken || fstat(fd, &st) != 0 || lstat(temp.c_str(), &named) != 0 || st.st_dev != named.st_dev ||
        st.st_ino != named.st_ino) {
      ::close(fd);
      fd = -1;
    }
  }
  if (fd < 0) return EEXIST;
  if (old != nullptr) {
    platform::take_over(fd, old);
  } else {
    // The file was made private; a result file gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  int result = platform::write_fd(fd, bytes.data(), bytes.size(), nullptr) && fsync(fd) == 0 ? 0 : errno;
  // The lock is held through a second descriptor until the rename, so that the first one's
  // close can still report a failed write before the old file is replaced.
  const int lock_fd = dup(fd);
  if (lock_fd < 0 && result == 0) result = errno;
  if (::close(fd) != 0 && result == 0) result = errno;
  if (result == 0 && std::rename(temp.c_str(), name.c_str()) != 0) result = errno;
  if (result != 0) ::unlink(temp.c_str());
  if (lock_fd >= 0) ::close(lock_fd);
  return result;
}


}  // namespace console::detail

namespace console::platform {

/* ===== Character sets ===== */

namespace {

// Cyrillic letters survive the conversion only in a set that has them.
bool has_cyrillic(const char* charset) {
  iconv_t cd = iconv_open(charset, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char probe[] = "Жж";
  char* src = probe;
  std::size_t left = sizeof probe - 1;
  char buf[16];
  char* dst = buf;
  std::size_t room = sizeof buf;
  std::size_t r = iconv(cd, &src, &left, &dst, &room);
  iconv_close(cd);
  return r != static_cast<std::size_t>(-1) && left == 0;
}

// The locale that LC_CTYPE follows, as named in the environment ("" for none).
std::string_view ctype_locale_name() {
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) return v;
  }
  return "";
}

// True when the locale's name alone settles the choice: C and POSIX have no Cyrillic and so get
// UTF-8, and so does a name whose code set is UTF-8. Loading the locale for these would cost
// more than a whole dialogue (the locale files and the alias table are read).
bool named_utf8_or_plain(std::string_view name) {
  if (name.empty() || name == "C" || name == "POSIX") return true;
  std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view set = name.substr(dot + 1);
  set = set.substr(0, set.find('@'));
  std::string folded;
  for (char c : set)  // code set names are ASCII
    if (c != '-' && c != '_') folded += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return folded == "utf8";
}

// Converts with an open descriptor; an input sequence the target cannot take, or malformed
// input, becomes '?'. From UTF-8 that costs a character, or a maximal ill-formed subpart (as the
// messages' quotes take it, charset.h); from another set, one byte, each a character there.
void convert_with(iconv_t cd, std::string_view in, bool from_utf8, std::string& out) {
  char* src = const_cast<char*>(in.data());
  std::size_t left = in.size();
  char chunk[1024];
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  while (left > 0) {
    char* dst = chunk;
    std::size_t room = sizeof chunk;
    std::size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(chunk, static_cast<std::size_t>(dst - chunk));
    if (r == static_cast<std::size_t>(-1)) {
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: skip what stopped the converter.
      out += '?';
      std::size_t skip = 1;
      if (from_utf8) {
        char32_t code = 0;
        bool well_formed = false;
        skip = charset::next_utf8(std::string_view(src, left), code, well_formed);
      }
      src += skip;
      left -= skip;
    }
  }
  char* dst = chunk;
  std::size_t room = sizeof chunk;
  iconv(cd, nullptr, nullptr, &dst, &room);
  out.append(chunk, static_cast<std::size_t>(dst - chunk));
}

// Open descriptors, kept for the directions used: opening one loads iconv's module.
struct Converter {
  std::string from, to;
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
};
Converter converters[4];
std::size_t next_replaced = 0;

iconv_t converter(const std::string& from, const std::string& to) {
  for (Converter& c : converters)
    if (c.cd != reinterpret_cast<iconv_t>(-1) && c.from == from && c.to == to) return c.cd;
  const iconv_t cd = iconv_open(to.c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return cd;
  Converter& slot = converters[next_replaced];
  next_replaced = (next_replaced + 1) % (sizeof converters / sizeof converters[0]);
  if (slot.cd != reinterpret_cast<iconv_t>(-1)) iconv_close(slot.cd);
  slot = Converter{from, to, cd};
  return cd;
}

}  // namespace

std::string terminal_charset() {
  if (named_utf8_or_plain(ctype_locale_name())) return "UTF-8";
  const char* previous = setlocale(LC_CTYPE, nullptr);
  std::string saved = previous ? previous : "C";
  std::string charset = "UTF-8";
  if (setlocale(LC_CTYPE, "")) {
    const char* set = nl_langinfo(CODESET);
    if (set && *set && has_cyrillic(set)) charset = set;
  }
  setlocale(LC_CTYPE, saved.c_str());
  return charset;
}

std::string locale_charset() {
  // Through setlocale and back, as terminal_charset does: glibc's newlocale keeps a copy of
  // LOCPATH it never frees.
  const char* previous = setlocale(LC_CTYPE, nullptr);
  const std::string saved = previous ? previous : "C";
  std::string charset;
  if (setlocale(LC_CTYPE, "")) {
    const char* set = nl_langinfo(CODESET);
    if (set) charset = set;
  }
  setlocale(LC_CTYPE, saved.c_str());
  return charset;
}

bool convert(std::string_view in, const std::string& from, const std::string& to,
             std::string& out) {
  // Into a set other than UTF-8, letters it lacks are transliterated.
  const iconv_t cd = converter(from, to == "UTF-8" ? to : to + "//TRANSLIT");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  convert_with(cd, in, from == "UTF-8", out);
  return true;
}

/* ===== Libraries loaded when first used ===== */

void* load_library(const char* name, std::string& why) {
  void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    why = reason != nullptr ? reason : name;
  }
  return library;
}

void* library_function(void* library, const char* name) { return dlsym(library, name); }

StderrSilenced::StderrSilenced() {
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return;
  int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (saved >= 0 && dup2(null, STDERR_FILENO) < 0) {
    ::close(saved);
    saved = -1;
  }
  ::close(null);
  saved_ = saved;
}

StderrSilenced::~StderrSilenced() {
  if (saved_ < 0) return;
  dup2(static_cast<int>(saved_), STDERR_FILENO);
  ::close(static_cast<int>(saved_));
}

/* ===== The terminal as a screen ===== */

TerminalGrid terminal_grid() {
  winsize window{};
  TerminalGrid grid;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) != 0) return grid;
  grid.cols = window.ws_col;
  grid.rows = window.ws_row;
  grid.width_px = window.ws_xpixel;
  grid.height_px = window.ws_ypixel;
  return grid;
}

namespace {

void (*resize_hook)() noexcept = nullptr;
struct sigaction previous_resize;

void on_resize(int) {
  const int saved_errno = errno;
  resize_hook();
  errno = saved_errno;
}

}  // namespace

void catch_resize(void (*on_resize_hook)() noexcept) {
  resize_hook = on_resize_hook;
  struct sigaction act {};
  act.sa_handler = on_resize;
  sigemptyset(&act.sa_mask);
  sigaction(SIGWINCH, &act, &previous_resize);
}

void release_resize() { sigaction(SIGWINCH, &previous_resize, nullptr); }

Sequences terminal_sequences() {
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0 ? Sequences::taken
                                                                           : Sequences::dumb_term;
}

void enter_sequence_mode() noexcept {}
void leave_sequence_mode() noexcept {}

}  // namespace console::platform
