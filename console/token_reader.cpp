// The token reader: whitespace-delimited tokens from a file descriptor, read in blocks, with the
// DOS end-of-file mark (Ctrl-Z) ending the input.
#include <string>

#include "io_internals.h"
#include "terminal.h"
#include "platform.h"

namespace console {
namespace detail {

constexpr char dos_end_of_file = 0x1A;  // Ctrl-Z

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool TokenReader::fill() {
  if (end_) return false;
  for (;;) {
    int error = 0;
    if (answer_ && fd_ == platform::standard_input()) platform::expect_number(*answer_);
    long n = platform::read(fd_, buf_, chunk, error);
    if (n >= 0 && fd_ == platform::standard_input())  // a stop may have kept part of an answer
      n = static_cast<long>(platform::take_kept(buf_, static_cast<std::size_t>(n), sizeof buf_));
    if (n > 0 && fd_ == platform::standard_input()) note_read(std::string_view(buf_, static_cast<std::size_t>(n)));
    if (n > 0) {
      pos_ = 0;
      len_ = static_cast<std::size_t>(n);
      return true;
    }
    if (n < 0) errno_ = error;
    end_ = true;
    return false;
  }
}

TokenReader::Status TokenReader::next(std::string& token, std::optional<platform::NumberKind> answer) {
  answer_ = answer;
  token.clear();
  for (;;) {  // skip white space
    if (pos_ == len_ && !fill()) return errno_ ? Status::failed : Status::end;
    char c = buf_[pos_];
    if (c == dos_end_of_file) {
      end_ = true;
      pos_ = len_ = 0;
      return Status::end;
    }
    if (!is_space(c)) break;
    ++pos_;
  }
  for (;;) {
    while (pos_ < len_) {
      char c = buf_[pos_];
      if (is_space(c) || c == dos_end_of_file) return Status::token;
      if (token.size() <= max_token) token += c;
      ++pos_;
    }
    if (!fill()) return errno_ && token.empty() ? Status::failed : Status::token;
  }
}

int TokenReader::next_char() {
  answer_.reset();  // a key, no number
  if (pos_ == len_ && !fill()) return -1;
  char c = buf_[pos_++];
  if (c == dos_end_of_file) {
    end_ = true;
    pos_ = len_ = 0;
    return -1;
  }
  return static_cast<unsigned char>(c);
}

TokenReader& stdin_reader() {
  static TokenReader reader(platform::standard_input());
  return reader;
}

}  // namespace detail
}  // namespace console
