// Conversion of the programs' UTF-8 texts to the terminal's character set and back: code page
// 1125 through its own table, every other set through the system's converter (platform.h).
#include <cstdint>
#include <cstring>
#include <string>

#include "io_internals.h"
#include "platform.h"

namespace console {
namespace {

bool is_utf8(const std::string& charset) {
  return charset == "UTF-8" || charset == "utf-8" || charset == "UTF8" || charset == "utf8";
}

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

// Code page 1125, the Ukrainian DOS code page, built in: matcount writes its result file in it,
// and loading iconv's module for that one line costs more than the rest of the dialogue. The
// characters of bytes 0x80 to 0xFF; the bytes below are ASCII.
constexpr char16_t cp1125_high[128] = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    0x0401, 0x0451, 0x0490, 0x0491, 0x0404, 0x0454, 0x0406, 0x0456,
    0x0407, 0x0457, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

// Code pages 866 (Russian DOS) and 1251 (Windows Cyrillic), for a system that lacks them; 0 is
// a byte without a character.
constexpr char16_t cp866_high[128] = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

constexpr char16_t cp1251_high[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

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
    if (cp1125_high[k] == c) return 0x80 + k;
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
    const std::size_t length = detail::decode_utf8(utf8.substr(i), c);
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
  if (is_utf8(charset) || all_ascii(utf8)) {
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
  // Code page 1125 where the system lacks it: each character it has no byte for becomes '?'.
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t length = 1;
    while (i + length < utf8.size() && (static_cast<unsigned char>(utf8[i + length]) & 0xC0) == 0x80)
      ++length;
    if (!append_cp1125(out, utf8.substr(i, length))) out += '?';
    i += length;
  }
}

// Text in code page 1125 to UTF-8, through the table.
std::string cp1125_to_utf8(std::string_view text) {
  std::string out;
  for (char byte : text) {
    const auto b = static_cast<unsigned char>(byte);
    detail::append_utf8(out, b < 0x80 ? char32_t{b} : char32_t{cp1125_high[b - 0x80]});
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
  if (platform::convert(text, is_utf8(charset) ? "UTF-8" : charset, "UTF-8", out)) return out;
  if (is_cp1125(charset)) return cp1125_to_utf8(text);
  return std::string(text);
}

namespace detail {

const char16_t* built_in_code_page(unsigned page) {
  switch (page) {
    case 866: return cp866_high;
    case 1125: return cp1125_high;
    case 1251: return cp1251_high;
    default: return nullptr;
  }
}

std::size_t decode_utf8(std::string_view s, char32_t& code) {
  if (s.empty()) return 0;
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(0);
  const std::size_t length = lead < 0x80   ? 1
                             : lead < 0xC2 ? 0
                             : lead < 0xE0 ? 2
                             : lead < 0xF0 ? 3
                             : lead < 0xF5 ? 4
                                           : 0;
  if (length == 0 || length > s.size()) return 0;
  code = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(k) & 0x3F);
  }
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

const char* stand_in(char32_t c) {
  switch (c) {
    case U'\u00AB': return "<<";   // «
    case U'\u00BB': return ">>";   // »
    case U'\u2013': return "-";    // –
    case U'\u2014': return "--";   // —
    case U'\u2018': return "'";    // ‘
    case U'\u2019': return "'";    // ’
    case U'\u201C': return "\"";  // “
    case U'\u201D': return "\"";  // ”
    case U'\u2026': return "...";  // …
    case U'\u2116': return "No";   // №
    default: return nullptr;
  }
}

bool terminal_is_utf8() {
  static const bool utf8_terminal = is_utf8(terminal_charset());
  return utf8_terminal;
}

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
