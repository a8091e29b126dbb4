// Conversion of the programs' UTF-8 texts to the terminal's character set and back, with iconv.
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "internal.h"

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

// Converts with an open descriptor; an input sequence the target cannot take (or malformed input)
// costs one byte and becomes '?'.
void convert(iconv_t cd, std::string_view in, std::string& out) {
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
      // EILSEQ or EINVAL: skip the rest of this character.
      out += '?';
      ++src;
      --left;
      while (left > 0 && (static_cast<unsigned char>(*src) & 0xC0) == 0x80) {
        ++src;
        --left;
      }
    }
  }
  char* dst = chunk;
  std::size_t room = sizeof chunk;
  iconv(cd, nullptr, nullptr, &dst, &room);
  out.append(chunk, static_cast<std::size_t>(dst - chunk));
}

// One cached descriptor per direction and character set.
struct Converter {
  std::string from, to;
  iconv_t cd = reinterpret_cast<iconv_t>(-1);

  bool open(const std::string& f, const std::string& t) {
    if (cd != reinterpret_cast<iconv_t>(-1) && f == from && t == to) return true;
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    from = f;
    to = t;
    cd = iconv_open(to.c_str(), from.c_str());
    return cd != reinterpret_cast<iconv_t>(-1);
  }
};

// Appends UTF-8 text converted to the character set, letters it lacks transliterated. UTF-8 and
// pure ASCII are copied; a set iconv does not know gets the text as it is.
void append_in_charset(std::string& out, std::string_view utf8, const std::string& charset,
                       Converter& conv) {
  if (is_utf8(charset) || all_ascii(utf8) || !conv.open("UTF-8", charset + "//TRANSLIT")) {
    out.append(utf8);
    return;
  }
  convert(conv.cd, utf8, out);
}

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
  for (char c : set)
    if (c != '-' && c != '_')
      folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded == "utf8";
}

std::string choose_charset() {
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

}  // namespace

const std::string& terminal_charset() {
  static const std::string charset = choose_charset();
  return charset;
}

std::string to_charset(std::string_view utf8, const std::string& charset) {
  static Converter conv;
  std::string out;
  append_in_charset(out, utf8, charset, conv);
  return out;
}

std::string from_charset(std::string_view text, const std::string& charset) {
  static Converter conv;
  std::string out;
  if (!conv.open(is_utf8(charset) ? "UTF-8" : charset, "UTF-8")) return std::string(text);
  convert(conv.cd, text, out);
  return out;
}

namespace detail {

bool terminal_is_utf8() {
  static const bool utf8_terminal = is_utf8(terminal_charset());
  return utf8_terminal;
}

void append_for_terminal(std::string& out, std::string_view utf8) {
  if (terminal_is_utf8()) {  // the common case, decided once: a copy
    out.append(utf8);
    return;
  }
  static Converter conv;
  append_in_charset(out, utf8, terminal_charset(), conv);
}

}  // namespace detail
}  // namespace console
