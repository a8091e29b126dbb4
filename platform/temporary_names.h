// The name of the temporary file that holds a file's new bytes before it is renamed over the old
// one: .<name>.tmp.XXXXXX in the same folder, with six random letters and digits, hidden and not
// a name that anything else gives. The same on every system, in its own string type (narrow on
// POSIX, wide on Windows), so that a writer killed meanwhile leaves a name that the next write of
// the same file knows to remove.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace console::platform::temporary {

constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t random_letters = 6;

// ".<base>.tmp.", base being the file's name without its folder.
template <class Char>
std::basic_string<Char> prefix(std::basic_string_view<Char> base) {
  std::basic_string<Char> out(1, Char('.'));
  out += base;
  for (char c : std::string_view(".tmp.")) out += Char(c);
  return out;
}

// Appends the random letters, one from each random byte.
template <class Char>
void append_letters(std::basic_string<Char>& out, const unsigned char (&random)[random_letters]) {
  for (unsigned char r : random) out += Char(letters[r % letters.size()]);
}

// The entry of a folder is a temporary file of the name whose prefix is given.
template <class Char>
bool is_temporary_of(std::basic_string_view<Char> entry, std::basic_string_view<Char> prefix) {
  if (entry.size() != prefix.size() + random_letters || entry.substr(0, prefix.size()) != prefix)
    return false;
  for (Char c : entry.substr(prefix.size()))
    if (c >= 0x80 || c == 0 || letters.find(static_cast<char>(c)) == std::string_view::npos) return false;
  return true;
}

}  // namespace console::platform::temporary
