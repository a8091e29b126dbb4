// The picture as a palette PNG inside a terminal's image sequence: the kitty graphics protocol
// and iTerm2's inline files. Both carry the PNG as base64.
#include <string_view>

#include "png_codec.h"
#include "terminal_image.h"

namespace graphics {

namespace {

std::string base64(std::string_view data) {
  static constexpr char digits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(data[k]); };
  std::size_t i = 0;
  for (; i + 2 < data.size(); i += 3) {
    const unsigned v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    out += digits[v >> 18];
    out += digits[(v >> 12) & 63];
    out += digits[(v >> 6) & 63];
    out += digits[v & 63];
  }
  if (i < data.size()) {  // one or two bytes left: padded to four digits
    const bool two = i + 1 < data.size();
    const unsigned v = byte(i) << 16 | (two ? byte(i + 1) << 8 : 0u);
    out += digits[v >> 18];
    out += digits[(v >> 12) & 63];
    out += two ? digits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace

std::string kitty_image(const Canvas& canvas) {
  if (canvas.width() == 0 || canvas.height() == 0) return "";
  // a=T transmits and shows; f=100 is PNG, whose size kitty reads from the file, so the picture
  // is shown pixel for pixel (c= and r= would have kitty scale it, blending); q=2 asks for no
  // replies; C=1 leaves the cursor where it is, so a picture on the last row cannot scroll.
  // Chunks are a multiple of 4 digits, as kitty requires of all but the last; m=1 on those.
  const std::string text = base64(encode_png_fast(canvas));
  constexpr std::size_t chunk = 4096;
  std::string out;
  out.reserve(text.size() + (text.size() / chunk + 1) * 32);
  for (std::size_t at = 0; at < text.size(); at += chunk) {
    const bool last = at + chunk >= text.size();
    out += at == 0 ? "\x1b_Ga=T,f=100,q=2,C=1,m=" : "\x1b_Gm=";
    out += last ? "0;" : "1;";
    out.append(text, at, chunk);
    out += "\x1b\\";
  }
  return out;
}

std::string iterm_image(const Canvas& canvas) {
  if (canvas.width() == 0 || canvas.height() == 0) return "";
  // The size in pixels as it is, so that the terminal does not scale (in cells it would, and
  // blend); the cursor left where it is (iTerm2 3.5 and WezTerm; others ignore the key).
  return "\x1b]1337;File=inline=1;width=" + std::to_string(canvas.width()) +
         "px;height=" + std::to_string(canvas.height()) +
         "px;preserveAspectRatio=0;doNotMoveCursor=1:" + base64(encode_png_fast(canvas)) + "\a";
}

}  // namespace graphics
