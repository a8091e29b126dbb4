// Text files of the current folder: numbers read from one, a result written to another so that it
// is the old file or the whole new one, whatever happens meanwhile.
#include <cerrno>
#include <string>

#include "io_internals.h"
#include "platform.h"

namespace console {

namespace {

// Far more than any input of the programs (a 20 x 20 matrix takes some 3 KB): a larger file is
// refused without being read.
constexpr int max_input_size = 1 << 20;

}  // namespace

InFile::InFile(std::string name) : name_(std::move(name)) {
  long long size = 0;
  platform::File file = platform::no_file;
  // Why the file is not read: an errno value, or -1 for a file that is not regular.
  const int reason = platform::open_regular_file(name_, file, size);
  if (reason != 0) {
    // A file that is not there is named so by the programs' own texts.
    if (reason != ENOENT) {
      const std::string why = reason > 0 ? platform::error_text(reason)
                                         : std::string(text(Message::not_regular_file));
      error_ = message(Message::file_not_opened, name_, why);
    }
    return;
  }
  fd_ = file;
  if (size > max_input_size) {
    error_ = message(Message::file_too_large, name_, max_input_size);
    return;  // open, but no read: each fails with this error
  }
  reader_ = std::make_unique<detail::TokenReader>(fd_);
}

InFile::~InFile() {
  if (fd_ != platform::no_file) platform::close(fd_);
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
      error_ = message(Message::file_unreadable, name_, platform::error_text(reader_->error_number()));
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
  const int result = platform::replace_file(name, bytes);
  if (result == 0) return true;
  error = message(Message::file_unwritable, name, platform::error_text(result));
  return false;
}

}  // namespace console
