// Text files of the current folder: numbers read from one, a result written to another so that it
// is the old file or the whole new one, whatever happens meanwhile.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "internal.h"

namespace console {

namespace {

// Far more than any input of the programs (a 20 x 20 matrix takes some 3 KB): a larger file is
// refused without being read.
constexpr int max_input_size = 1 << 20;

}  // namespace

InFile::InFile(std::string name) : name_(std::move(name)) {
  // Only a regular file is read: a FIFO that nobody writes would hang the open, a device may
  // never end, and a folder is no text file (it cannot be opened, as on DOS). They are refused
  // before they are opened, and O_NONBLOCK covers one put there in between.
  struct stat st;
  int reason = 0;  // why the file is not read: errno, or 0 for a file that is not regular
  if (stat(name_.c_str(), &st) != 0) {
    reason = errno;
  } else if (S_ISDIR(st.st_mode)) {
    reason = EISDIR;
  } else if (S_ISREG(st.st_mode)) {
    fd_ = ::open(name_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0) reason = errno;
  }
  if (fd_ >= 0 && (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd_);
    fd_ = -1;
  }
  if (fd_ < 0) {
    // A file that is not there is named so by the programs' own texts.
    if (reason != ENOENT) {
      const std::string why =
          reason ? std::strerror(reason) : std::string(text(Message::not_regular_file));
      error_ = message(Message::file_not_opened, name_, why);
    }
    return;
  }
  if (st.st_size > max_input_size) {
    error_ = message(Message::file_too_large, name_, max_input_size);
    return;  // open, but no read: each fails with this error
  }
  reader_ = std::make_unique<detail::TokenReader>(fd_);
}

InFile::~InFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> InFile::next_token() {
  if (!reader_) return std::nullopt;
  std::string token;
  switch (reader_->next(token)) {
    case detail::TokenReader::Status::token:
      return token;
    case detail::TokenReader::Status::end:
      error_ = message(Message::file_short, name_);
      break;
    case detail::TokenReader::Status::failed:
      error_ = message(Message::file_unreadable, name_, std::strerror(reader_->error_number()));
      break;
  }
  return std::nullopt;
}

std::optional<std::int16_t> InFile::read_int() {
  std::optional<std::string> token = next_token();
  if (!token) return std::nullopt;
  std::optional<std::int16_t> value = parse_int(*token);
  if (!value) error_ = message(Message::file_bad_int, name_, detail::quote(*token));
  return value;
}

std::optional<float> InFile::read_real() {
  std::optional<std::string> token = next_token();
  if (!token) return std::nullopt;
  std::optional<float> value = parse_real(*token);
  if (!value) error_ = message(Message::file_bad_real, name_, detail::quote(*token));
  return value;
}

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

// A file that has the new bytes before it is renamed over the old one is named
// .<name>.tmp.XXXXXX in the same folder, with six random letters and digits: hidden, and not a
// name that anything else gives. While the name exists, the writer holds an exclusive lock
// (flock) on the file; only SIGKILL (or the machine stopping) can leave it, unlocked, behind,
// and the next write of the same file removes it.
constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t random_letters = 6;

std::string temporary_prefix(const std::string& base) { return "." + base + ".tmp."; }

std::string temporary_name(const std::string& name) {
  unsigned char random[random_letters] = {};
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
  temp += temporary_prefix(base_of(name));
  for (unsigned char r : random) temp += letters[r % (sizeof letters - 1)];
  return temp;
}

bool is_temporary_of(std::string_view entry, const std::string& prefix) {
  if (entry.size() != prefix.size() + random_letters || entry.substr(0, prefix.size()) != prefix) return false;
  for (char c : entry.substr(prefix.size()))
    if (std::strchr(letters, c) == nullptr || c == '\0') return false;
  return true;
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
  const std::string prefix = temporary_prefix(base_of(name));
  while (const struct dirent* entry = readdir(dir)) {
    if (!is_temporary_of(entry->d_name, prefix)) continue;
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
  int result = detail::write_all(fd, bytes.data(), bytes.size()) && fsync(fd) == 0 ? 0 : errno;
  // Locked before it can have a temporary name: the name is then never taken for a stale one.
  // A file system without locks has no stale files removed either.
  if (result == 0) flock(fd, LOCK_EX);
  if (result == 0) {
    // A free name is taken at once. Over an existing file the new one goes under a temporary
    // name first and is renamed over it: a signal in between must not leave that name behind.
    detail::SignalsBlocked quiet;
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

namespace detail {

int write_through_temporary(const std::string& name, std::string_view bytes,
                            const struct stat* old) {
  // While the temporary file exists, a signal must not end the program and leave it behind.
  SignalsBlocked quiet;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = temporary_name(name);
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
    take_over(fd, old);
  } else {
    // The file was made private; a result file gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  int result = write_all(fd, bytes.data(), bytes.size()) && fsync(fd) == 0 ? 0 : errno;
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

}  // namespace detail

bool write_file(const std::string& name, std::string_view bytes, std::string& error) {
  struct stat old;
  const bool replacing = stat(name.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  int result = 0;
  if (replacing && (old.st_mode & 0222) == 0) {
    // No write bit at all: the file is write-protected, for root too, as rm and editors take it.
    result = EACCES;
  } else if (replacing && faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0) {
    result = errno;  // the folder may be writable, but the file is not the user's to replace
  } else {
    remove_stale_temporaries(name);
    result = write_unnamed(name, bytes, replacing ? &old : nullptr);
    if (result == unnamed_not_supported)
      result = detail::write_through_temporary(name, bytes, replacing ? &old : nullptr);
  }
  if (result == 0) return true;
  error = message(Message::file_unwritable, name, std::strerror(result));
  return false;
}

}  // namespace console
