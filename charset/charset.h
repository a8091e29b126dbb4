// Character sets without the system: UTF-8 decoded and encoded, the code pages built in for
// systems that lack them (866, 1125, 1251), and the ASCII that stands for the texts' marks in a
// set without them. Used by the console's conversions and by the platform files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace charset {

// The name is UTF-8's, in any of its usual spellings.
bool is_utf8(const std::string& name);
// The characters of bytes 0x80 to 0xFF of a code page built in (866, 1125, 1251; 0 for a byte
// without one, the bytes below are ASCII), or null for another page.
const char16_t* built_in_code_page(unsigned page);
// The UTF-8 sequence at the start of s, which is not empty: a well-formed character (its length,
// code set to its code point, well_formed true), or else the maximal ill-formed subpart there
// (well_formed false): the longest start of a well-formed sequence, or the first byte alone where
// none starts. Each such subpart is one replacement in the Unicode Standard's recommended
// practice, as in the WHATWG decoder (the browser's TextDecoder).
std::size_t next_utf8(std::string_view s, char32_t& code, bool& well_formed);
// The well-formed UTF-8 character at the start of s: its length, with its code point in code; 0
// where the bytes there are no such character (overlong, a surrogate, past U+10FFFF, cut short).
std::size_t decode_utf8(std::string_view s, char32_t& code);
// Walks UTF-8 text a sequence at a time: f(bytes, code, well_formed) for each character, and for
// each maximal ill-formed subpart (well_formed false, code 0). f returns false to stop.
template <class F>
void for_each_character(std::string_view text, F f) {
  for (std::size_t k = 0; k < text.size();) {
    char32_t code = 0;
    bool well_formed = false;
    const std::size_t length = next_utf8(text.substr(k), code, well_formed);
    if (!f(text.substr(k, length), well_formed ? code : char32_t{0}, well_formed)) return;
    k += length;
  }
}
// Appends the character c in UTF-8.
void append_utf8(std::string& out, char32_t c);
// The ASCII that stands for a character of the texts (quotation marks, dashes, the ellipsis, the
// numero sign) in a code page that lacks it, as the C library's transliteration writes it; null
// for any other character.
const char* stand_in(char32_t c);

}  // namespace charset
