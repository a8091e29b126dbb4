// Telling the terminal's replies apart from typed keys in the bytes read from it. The replies
// are those the graphics screen asks for (terminal_query.cpp); a key never sends any of them:
//   CSI ? ... c     primary device attributes (DA1)
//   CSI ... t       window and cell sizes
//   DCS ... ST      the terminal's name and version (XTVERSION)
//   APC ... ST      the kitty graphics protocol's answer
//   OSC ... ST/BEL  (asked for by nobody here, but never a key either)
// ST is ESC \.
#include "internal.h"

namespace console::detail {

namespace {

constexpr char esc = '\x1b';

// The length of the UTF-8 character that starts with this byte; 1 for a stray byte.
std::size_t character_length(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// A string sequence (DCS, APC, OSC) from ESC and its kind up to ST, or BEL for OSC.
Piece string_sequence(std::string_view s) {
  for (std::size_t k = 2; k < s.size(); ++k) {
    if (s[k] == '\a' && s[1] == ']') return {Piece::reply, k + 1};
    if (s[k] == esc) {
      if (k + 1 == s.size()) return {Piece::incomplete, s.size()};
      if (s[k + 1] == '\\') return {Piece::reply, k + 2};
      return {Piece::key, k};  // not ended: what came was typed, ESC and the letter among it
    }
  }
  return {Piece::incomplete, s.size()};
}

// A control sequence from ESC [: parameters and intermediates, then a final byte.
Piece control_sequence(std::string_view s) {
  for (std::size_t k = 2; k < s.size(); ++k) {
    const auto c = static_cast<unsigned char>(s[k]);
    if (c >= 0x40 && c <= 0x7E) {
      const bool reply = (c == 'c' && s[2] == '?') || c == 't';
      return {reply ? Piece::reply : Piece::key, k + 1};
    }
    if (c < 0x20 || c > 0x3F) return {Piece::key, 2};  // ESC [ typed, then something else
  }
  return {Piece::incomplete, s.size()};
}

}  // namespace

Piece next_piece(std::string_view s) {
  if (s.empty()) return {Piece::incomplete, 0};
  if (s[0] != esc) {
    const std::size_t n = character_length(static_cast<unsigned char>(s[0]));
    return n <= s.size() ? Piece{Piece::key, n} : Piece{Piece::incomplete, s.size()};
  }
  if (s.size() == 1) return {Piece::incomplete, 1};
  switch (s[1]) {
    case '[': return control_sequence(s);
    case 'P':
    case '_':
    case ']': return string_sequence(s);
    case 'O': return s.size() >= 3 ? Piece{Piece::key, 3} : Piece{Piece::incomplete, s.size()};
    default: return {Piece::key, 2};  // Alt and a key, or ESC and a key
  }
}

std::string without_replies(std::string_view bytes) {
  std::string keys;
  while (!bytes.empty()) {
    const Piece p = next_piece(bytes);
    if (p.kind != Piece::reply) keys.append(bytes.substr(0, p.length));
    bytes.remove_prefix(p.length);
  }
  return keys;
}

}  // namespace console::detail
