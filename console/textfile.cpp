// Text files of the current folder: numbers read from one, a result written to another through a
// temporary file and a rename.
#include <fcntl.h>
#include <sys/stat.h>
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

bool write_file(const std::string& name, std::string_view bytes, std::string& error) {
  auto fail = [&](int error_number) {
    error = message(Message::file_unwritable, name, std::strerror(error_number));
    return false;
  };
  std::string temp = name + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return fail(errno);
  // mkstemp makes the file private; a result file gets the usual permissions.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  bool ok = detail::write_all(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
  int error_number = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error_number = errno;
  }
  if (ok && std::rename(temp.c_str(), name.c_str()) != 0) {
    ok = false;
    error_number = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return fail(error_number);
  }
  return true;
}

}  // namespace console
