// Terminal images decoded back into pixels.
#include "terminal_pictures.h"

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "png_codec.h"

namespace support {

namespace {

using graphics::Rgb;
using graphics::RgbImage;

[[noreturn]] void malformed(const std::string& what) {
  throw std::runtime_error(what);
}

// Strict decoding: a length that isn't a multiple of four, a foreign character or misplaced
// padding throws, so a badly encoded payload fails the test instead of giving wrong bytes.
std::string base64_decode(std::string_view text) {
  static const std::array<int, 256> value = [] {
    std::array<int, 256> v{};
    v.fill(-1);
    const std::string_view digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < digits.size(); ++i)
      v[static_cast<unsigned char>(digits[i])] = static_cast<int>(i);
    return v;
  }();
  if (text.size() % 4 != 0) malformed("base64 not in groups of four");
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '=') {
      // Padding may take only the last one or two places, and the first of two must be followed by
      // the other. So two or three digits are left over at the break, never a single one.
      if (text.size() - k > 2 || (text.size() - k == 2 && text[k + 1] != '='))
        malformed("base64 padding");
      break;
    }
    const int v = value[static_cast<unsigned char>(text[k])];
    if (v < 0) malformed("not a base64 digit");
    // Each digit adds six bits; four of them fill 24 bits, which are three bytes.
    bits = bits << 6 | static_cast<unsigned>(v);
    if (++count == 4) {
      out += static_cast<char>(bits >> 16);
      out += static_cast<char>(bits >> 8);
      out += static_cast<char>(bits);
      bits = 0;
      count = 0;
    }
  }
  // Two digits hold 12 bits, of which the lowest four are filler. "QQ==" gives 16 << 6 | 16 =
  // 1040, and 1040 >> 4 = 65, the letter A.
  if (count == 2) out += static_cast<char>(bits >> 4);
  // Three digits hold 18 bits: two bytes and two bits of filler.
  if (count == 3) {
    out += static_cast<char>(bits >> 10);
    out += static_cast<char>(bits >> 2);
  }
  return out;
}

RgbImage png_or_throw(const std::string& file) {
  std::optional<RgbImage> image = graphics::decode_png(file);
  if (!image) malformed("payload is not a PNG");
  return *image;
}

std::uint8_t from_percent(int p) {
  // Adding 50 rounds to the nearest value: 50 percent gives 12800 / 100 = 128. Percentages over
  // 100 count as 100.
  return static_cast<std::uint8_t>((std::min(p, 100) * 255 + 50) / 100);
}

}  // namespace

graphics::Canvas canvas_of(const RgbImage& image) {
  graphics::Canvas canvas(image.width, image.height);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const Rgb c = image.at(x, y);
      const auto same = [c](Rgb p) { return p.r == c.r && p.g == c.g && p.b == c.b; };
      // The match must be exact, and the position in the palette becomes the pixel's colour index.
      const auto* found =
          std::find_if(graphics::standard_palette.begin(), graphics::standard_palette.end(), same);
      if (found == graphics::standard_palette.end()) malformed("a colour outside the palette");
      canvas.set(x, y, static_cast<graphics::Color>(found - graphics::standard_palette.begin()));
    }
  return canvas;
}

std::string difference(const RgbImage& actual, const RgbImage& expected) {
  const auto size = [](const RgbImage& i) {
    return std::to_string(i.width) + "x" + std::to_string(i.height);
  };
  // Sizes are settled first, because the loops below use the actual picture's size to read both.
  if (actual.width != expected.width || actual.height != expected.height)
    return "size " + size(actual) + ", expected " + size(expected);
  const auto text = [](Rgb c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
  };
  long count = 0;
  std::string first;
  for (int y = 0; y < actual.height; ++y)
    for (int x = 0; x < actual.width; ++x) {
      const Rgb a = actual.at(x, y), e = expected.at(x, y);
      if (a.r == e.r && a.g == e.g && a.b == e.b) continue;
      // Only the first difference is described; the later ones are just counted.
      if (count++ == 0)
        first = "(" + std::to_string(x) + "," + std::to_string(y) + ") is " + text(a) +
                ", expected " + text(e);
    }
  return count == 0 ? "" : std::to_string(count) + " pixels differ, the first " + first;
}

// Gives the colour that is left after a trip through sixel's whole percentages, so that an
// expected picture can be compared with what decode_sixel returns. A channel of 85 becomes 8627 /
// 255 = 33 percent and comes back as 84. It shares from_percent with the decoder, so both round
// alike.
Rgb sixel_rounded(Rgb c) {
  const auto round = [](std::uint8_t v) { return from_percent((v * 100 + 127) / 255); };
  return {round(c.r), round(c.g), round(c.b)};
}

RgbImage sixel_rounded(RgbImage image) {
  for (Rgb& c : image.pixels) c = sixel_rounded(c);
  return image;
}

RgbImage decode_sixel(std::string_view bytes, Rgb background) {
  // Anything before the DCS, such as cursor movements, is skipped.
  const std::size_t start = bytes.find("\x1bP");
  if (start == std::string_view::npos) malformed("no DCS");
  const std::size_t q = bytes.find('q', start);
  if (q == std::string_view::npos) malformed("no sixel introducer");
  // Only digits and semicolons may stand between the DCS and its q; otherwise that q belongs to
  // something else.
  if (bytes.substr(start + 2, q - start - 2).find_first_not_of("0123456789;") !=
      std::string_view::npos)
    malformed("bad DCS parameters");
  const std::size_t end = bytes.find("\x1b\\", q);
  if (end == std::string_view::npos) malformed("unterminated sixel");
  const std::string_view body = bytes.substr(q + 1, end - q - 1);

  std::array<Rgb, 256> registers{};
  std::vector<int> drawn;  // register per pixel, -1 where nothing was drawn
  int width = 0, height = 0;
  // Enlarges the picture to at least w by h and never shrinks it. Rows lie one after another at
  // the current width, so a new width means copying row by row; the added pixels start as not
  // drawn.
  const auto grow = [&](int w, int h) {
    if (w <= width && h <= height) return;
    const int nw = std::max(w, width), nh = std::max(h, height);
    std::vector<int> next(static_cast<std::size_t>(nw) * nh, -1);
    for (int y = 0; y < height; ++y)
      std::copy_n(drawn.begin() + static_cast<std::ptrdiff_t>(y) * width, width,
                  next.begin() + static_cast<std::ptrdiff_t>(y) * nw);
    drawn.swap(next);
    width = nw;
    height = nh;
  };
  std::size_t i = 0;
  // Numbers separated by ';' from body[i] on; missing ones read as 0.
  const auto numbers = [&]() {
    // Gives at least one number, so v[0] can be read without a check. "1;;40;20" reads as 1, 0,
    // 40, 20.
    std::vector<int> v;
    for (;;) {
      int n = 0;
      while (i < body.size() && body[i] >= '0' && body[i] <= '9') {
        n = n * 10 + (body[i++] - '0');
        // Checked after every digit, so n can't overflow however many digits follow.
        if (n > 100000) malformed("number too large");
      }
      v.push_back(n);
      if (i < body.size() && body[i] == ';')
        ++i;
      else
        return v;
    }
  };
  int x = 0, band = 0, colour = 0;
  // Draws one column of six pixels, count times to the right, with the lowest bit at the top. A
  // sixel without bits only moves x and doesn't enlarge the picture.
  const auto put = [&](int sixel, int count) {
    if (sixel != 0) {
      // Finds the lowest row drawn, so that a height that isn't a multiple of six survives. In
      // band 1 the sixel 3 has its top two bits set and needs 6 + 2 = 8 rows, not 12. The loop
      // ends because some bit is set.
      int rows = 6;
      while (!(sixel & (1 << (rows - 1)))) --rows;
      grow(x + count, band * 6 + rows);
      for (int k = 0; k < 6; ++k)
        if (sixel & (1 << k))
          std::fill_n(drawn.begin() + static_cast<std::ptrdiff_t>(band * 6 + k) * width + x, count,
                      colour);
    }
    x += count;
  };
  int raster_width = 0, raster_height = 0;
  while (i < body.size()) {
    const char c = body[i];
    if (c == '"') {
      ++i;
      const std::vector<int> v = numbers();
      if (v.size() != 4) malformed("raster attributes need four numbers");
      // The first two numbers, the pixel aspect ratio, are ignored. The size is kept until all is
      // drawn.
      raster_width = v[2];
      raster_height = v[3];
    } else if (c == '#') {
      ++i;
      const std::vector<int> v = numbers();
      if (v[0] > 255) malformed("colour register out of range");
      colour = v[0];
      // One number selects a register, five also define it: "#1;2;100;0;0" makes register 1 pure
      // red and selects it.
      if (v.size() == 5) {
        if (v[1] != 2) malformed("only RGB colour registers are read");
        if (v[2] > 100 || v[3] > 100 || v[4] > 100) malformed("colour over 100%");
        registers[static_cast<std::size_t>(colour)] = {from_percent(v[2]), from_percent(v[3]),
                                                       from_percent(v[4])};
      } else if (v.size() != 1) {
        malformed("bad colour introducer");
      }
    } else if (c == '!') {
      ++i;
      const std::vector<int> v = numbers();
      // The end of the body is tested before body[i] is read, as a repeat may be cut short. "!12~"
      // draws a block 12 wide and 6 high.
      if (v.size() != 1 || i == body.size() || body[i] < '?' || body[i] > '~')
        malformed("bad repeat");
      put(body[i++] - '?', v[0]);
    } else if (c == '$') {
      // Back to the left edge in the same band, so that another colour can be laid over it. Pixels
      // drawn later replace earlier ones.
      x = 0;
      ++i;
    } else if (c == '-') {
      x = 0;
      ++band;
      ++i;
    } else if (c >= '?' && c <= '~') {
      put(c - '?', 1);
      ++i;
    } else {
      // Line breaks inside the data are rejected as well.
      malformed(std::string("unexpected byte in sixel data: ") +
                std::to_string(static_cast<unsigned char>(c)));
    }
  }
  // The declared size acts as a minimum: it adds blank margins, but drawing beyond it is kept and
  // shows up as a different size.
  grow(raster_width, raster_height);
  RgbImage image{width, height, std::vector<Rgb>(drawn.size(), background)};
  // Colours are looked up only now, so the last definition of a register holds for all pixels
  // drawn with it. Pixels never drawn keep the background.
  for (std::size_t k = 0; k < drawn.size(); ++k)
    if (drawn[k] >= 0) image.pixels[k] = registers[static_cast<std::size_t>(drawn[k])];
  return image;
}

// Joins the payloads of successive graphics commands until one without m=1, then decodes the whole
// as a PNG. Bytes between the commands are skipped.
RgbImage decode_kitty(std::string_view bytes) {
  std::string file;
  bool first = true;
  for (std::size_t at = 0;;) {
    const std::size_t start = bytes.find("\x1b_G", at);
    if (start == std::string_view::npos)
      malformed(first ? "no kitty graphics command" : "no final chunk (m=0)");
    const std::size_t end = bytes.find("\x1b\\", start);
    if (end == std::string_view::npos) malformed("unterminated APC");
    const std::string_view command = bytes.substr(start + 3, end - start - 3);
    const std::size_t semicolon = command.find(';');
    if (semicolon == std::string_view::npos) malformed("kitty command without payload");
    const std::string_view keys = command.substr(0, semicolon);
    const std::string_view payload = command.substr(semicolon + 1);
    // A command without an m key is the last one, as with m=0.
    bool more = false;
    // Running up to and including keys.size() makes an empty key list or a trailing comma yield an
    // empty pair, which is rejected.
    for (std::size_t k = 0; k <= keys.size();) {
      std::size_t comma = keys.find(',', k);
      if (comma == std::string_view::npos) comma = keys.size();
      const std::string_view pair = keys.substr(k, comma - k);
      if (pair.size() < 3 || pair[1] != '=') malformed("bad kitty key: " + std::string(pair));
      const std::string_view value = pair.substr(2);
      if (pair[0] == 'm')
        more = value == "1";
      else if (!first)
        malformed("keys other than m in a later chunk");
      else if (pair[0] == 'f' && value != "100")
        malformed("not a PNG payload");
      else if (pair[0] == 'o')
        malformed("compressed payloads are not read");
      k = comma + 1;
    }
    if (payload.size() > 4096) malformed("chunk over 4096 bytes");
    // Each chunk is decoded separately, so a group of four digits must not be split between two. A
    // full chunk of 4096 digits gives 3072 bytes.
    if (more && payload.size() % 4 != 0) malformed("chunk not a multiple of 4");
    file += base64_decode(payload);  // each chunk on its own, as kitty decodes them
    first = false;
    at = end + 2;
    if (!more) break;
  }
  return png_or_throw(file);
}

RgbImage decode_iterm(std::string_view bytes) {
  const std::size_t start = bytes.find("\x1b]1337;File=");
  if (start == std::string_view::npos) malformed("no OSC 1337 File");
  const std::size_t colon = bytes.find(':', start);
  if (colon == std::string_view::npos) malformed("no file after the arguments");
  // Either BEL or the ESC of an ST ends the payload; base64 contains neither.
  const std::size_t end = bytes.find_first_of("\a\x1b", colon);
  if (end == std::string_view::npos) malformed("unterminated OSC");
  // 12 is the length of the introducer searched for above, ESC included.
  const std::string_view arguments = bytes.substr(start + 12, colon - start - 12);
  // Without inline=1 the terminal would save the file rather than show it.
  if (arguments.find("inline=1") == std::string_view::npos) malformed("not an inline file");
  return png_or_throw(base64_decode(bytes.substr(colon + 1, end - colon - 1)));
}

}  // namespace support
