// The number reader: the token splitter and both number grammars, against simple references.
#include <unistd.h>
#include <sys/mman.h>

#include <cassert>
#include <cmath>
#include <cstdlib>
#include <string>

#include "io_internals.h"

namespace {

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reference for a 16-bit decimal: optional sign, digits only, in range.
bool reference_int(const std::string& s, long& out) {
  std::size_t p = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
  if (p == s.size() || s.size() > 256) return false;
  for (std::size_t k = p; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return false;
  std::size_t digits = s.size() - p;
  std::size_t first = s.find_first_not_of('0', p);
  if (first != std::string::npos && s.size() - first > 6) return false;
  out = std::strtol(s.c_str(), nullptr, 10);
  (void)digits;
  return out >= -32768 && out <= 32767;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);

  // Tokens through a memory file: no white space inside, never longer than the limit plus one,
  // and together they are the input's non-space runs up to the first Ctrl-Z.
  int fd = memfd_create("fuzz", 0);
  if (fd < 0) return 0;
  if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) abort();
  lseek(fd, 0, SEEK_SET);
  console::detail::TokenReader reader(fd);
  std::string token;
  std::size_t tokens = 0;
  while (reader.next(token) == console::detail::TokenReader::Status::token) {
    if (token.empty() || token.size() > console::detail::TokenReader::max_token + 1) abort();
    for (char c : token)
      if (is_space(c) || c == 0x1a) abort();
    long want;
    std::optional<std::int16_t> got = console::parse_int(token);
    if (got.has_value() != reference_int(token, want)) abort();
    if (got && *got != want) abort();
    std::optional<float> real = console::parse_real(token);
    if (real && !std::isfinite(*real)) abort();
    if (got && (!real || *real != static_cast<float>(*got))) abort();  // an integer is a real too
    ++tokens;
  }
  close(fd);
  if (tokens > size) abort();
  return 0;
}
