// Conversion of the programs' UTF-8 texts to the terminal's character set and back: code page
// 1125 through its own table, every other set through the system's converter (platform.h).
#include <cstdint>
#include <cstring>
#include <string>

#include "charset.h"
#include "io_internals.h"
#include "terminal.h"
#include "platform.h"

namespace console {
namespace {

// Eight bytes at a time: a table line is checked in three steps.
bool all_ascii(std::string_view s) {
  const char* p = s.data();
  std::size_t n = s.size();
  std::uint64_t any = 0;
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    any |= word;
  }
  for (; n > 0; ++p, --n) any |= static_cast<unsigned char>(*p);
  return (any & 0x8080808080808080u) == 0;
}

const char16_t* cp1125_high() {
  static const char16_t* const table = charset::built_in_code_page(1125);
  return table;
}

bool is_cp1125(const std::string& charset) {
  return charset.size() == 6 && (charset[0] == 'C' || charset[0] == 'c') &&
         (charset[1] == 'P' || charset[1] == 'p') && charset.compare(2, 4, "1125") == 0;
}

// The byte of a character in code page 1125, or -1 when the code page lacks it.
int cp1125_byte(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  if (c >= 0x410 && c < 0x440) return 0x80 + static_cast<int>(c - 0x410);  // А to п
  if (c >= 0x440 && c < 0x450) return 0xE0 + static_cast<int>(c - 0x440);  // р to я
  for (int k = 0; k < 128; ++k)
    if (cp1125_high()[k] == c) return 0x80 + k;
  return -1;
}

// Appends the UTF-8 text in code page 1125 and returns true; or returns false, out as it was,
// when the text is malformed or has a character that the code page lacks (which iconv then
// transliterates or makes '?').
bool append_cp1125(std::string& out, std::string_view utf8) {
  const std::size_t start = out.size();
  auto fail = [&] {
    out.resize(start);
    return false;
  };
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c = 0;
    const std::size_t length = charset::decode_utf8(utf8.substr(i), c);
    if (length == 0) return fail();
    const int byte = cp1125_byte(c);
    if (byte < 0) return fail();
    out += static_cast<char>(byte);
    i += length;
  }
  return true;
}

// Appends UTF-8 text converted to the character set, letters it lacks transliterated. UTF-8 and
// pure ASCII are copied; a set the system does not know gets the text as it is.
void append_in_charset(std::string& out, std::string_view utf8, const std::string& charset) {
  if (is_cp1125(charset) && append_cp1125(out, utf8)) return;
  if (charset::is_utf8(charset) || all_ascii(utf8)) {
    out.append(utf8);
    return;
  }
  const std::size_t start = out.size();
  if (platform::convert(utf8, "UTF-8", charset, out)) return;
  out.resize(start);
  if (!is_cp1125(charset)) {
    out.append(utf8);
    return;
  }
  // Code page 1125 where the system lacks it: each character it has no byte for, and each
  // maximal ill-formed subpart, becomes '?'.
  charset::for_each_character(utf8, [&](std::string_view bytes, char32_t, bool well_formed) {
    if (!well_formed || !append_cp1125(out, bytes)) out += '?';
    return true;
  });
}

// Text in code page 1125 to UTF-8, through the table.
std::string cp1125_to_utf8(std::string_view text) {
  std::string out;
  for (char byte : text) {
    const auto b = static_cast<unsigned char>(byte);
    charset::append_utf8(out, b < 0x80 ? char32_t{b} : char32_t{cp1125_high()[b - 0x80]});
  }
  return out;
}

}  // namespace

const std::string& terminal_charset() {
  static const std::string charset = platform::terminal_charset();
  return charset;
}

std::string to_charset(std::string_view utf8, const std::string& charset) {
  std::string out;
  append_in_charset(out, utf8, charset);
  return out;
}

std::string from_charset(std::string_view text, const std::string& charset) {
  std::string out;
  if (platform::convert(text, charset::is_utf8(charset) ? "UTF-8" : charset, "UTF-8", out)) return out;
  if (is_cp1125(charset)) return cp1125_to_utf8(text);
  return std::string(text);
}

namespace detail {

void append_for_errors(std::string& out, std::string_view utf8) {
  static const bool unicode = platform::takes_unicode(platform::Stream::err);
  if (unicode) {
    out.append(utf8);
    return;
  }
  append_for_terminal(out, utf8);
}

void append_for_terminal(std::string& out, std::string_view utf8) {
  if (terminal_is_utf8()) {  // the common case, decided once: a copy
    out.append(utf8);
    return;
  }
  append_in_charset(out, utf8, terminal_charset());
}

}  // namespace detail
}  // namespace console
