// Conversion of the programs' UTF-8 texts to the terminal's character set and back, with iconv.
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "internal.h"

namespace console {
namespace {

bool is_utf8(const std::string& charset) {
  return charset == "UTF-8" || charset == "utf-8" || charset == "UTF8" || charset == "utf8";
}

bool all_ascii(std::string_view s) {
  unsigned char any = 0;
  for (char c : s) any |= static_cast<unsigned char>(c);
  return any < 0x80;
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

std::string choose_charset() {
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
  if (is_utf8(charset) || all_ascii(utf8)) return std::string(utf8);
  static Converter conv;
  std::string out;
  if (!conv.open("UTF-8", charset + "//TRANSLIT")) return std::string(utf8);
  convert(conv.cd, utf8, out);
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

void append_for_terminal(std::string& out, std::string_view utf8) {
  const std::string& charset = terminal_charset();
  if (all_ascii(utf8) || is_utf8(charset)) {
    out.append(utf8);
    return;
  }
  static Converter conv;
  if (!conv.open("UTF-8", charset + "//TRANSLIT")) {
    out.append(utf8);
    return;
  }
  convert(conv.cd, utf8, out);
}

}  // namespace detail
}  // namespace console
