// png_compare: compares two pictures pixel by pixel, for the end-to-end tests.
//
//   png_compare EXPECTED ACTUAL [DIFF]
//
// Exits 0 when both have the same size and pixels, 1 when they differ (saying how, and writing
// DIFF: the expected picture dimmed, with every differing pixel in red), 2 when a file cannot
// be read as a PNG.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "output.h"
#include "png_codec.h"

namespace {

std::optional<graphics::RgbImage> load(const char* name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return std::nullopt;
  return graphics::decode_png(std::string(std::istreambuf_iterator<char>(in), {}));
}

bool same(graphics::Rgb p, graphics::Rgb q) { return p.r == q.r && p.g == q.g && p.b == q.b; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: png_compare EXPECTED ACTUAL [DIFF]\n");
    return 2;
  }
  std::optional<graphics::RgbImage> expected = load(argv[1]), actual = load(argv[2]);
  for (int k : {1, 2})
    if (!(k == 1 ? expected : actual)) {
      std::fprintf(stderr, "png_compare: %s is not a readable PNG file\n", argv[k]);
      return 2;
    }
  if (expected->width != actual->width || expected->height != actual->height) {
    std::printf("the picture is %dx%d, expected %dx%d\n", actual->width, actual->height, expected->width,
                expected->height);
    return 1;
  }
  graphics::RgbImage diff = *expected;
  long differing = 0;
  for (int y = 0; y < expected->height; ++y)
    for (int x = 0; x < expected->width; ++x) {
      const graphics::Rgb e = expected->at(x, y), a = actual->at(x, y);
      graphics::Rgb& d = diff.pixels[static_cast<std::size_t>(y) * diff.width + x];
      if (same(e, a)) {
        d = {static_cast<std::uint8_t>(e.r / 3), static_cast<std::uint8_t>(e.g / 3), static_cast<std::uint8_t>(e.b / 3)};
        continue;
      }
      d = {255, 0, 0};
      if (++differing <= 10)
        std::printf("at %d,%d: %d %d %d, expected %d %d %d\n", x, y, a.r, a.g, a.b, e.r, e.g, e.b);
    }
  if (differing == 0) return 0;
  std::printf("%ld pixels differ\n", differing);
  if (argc == 4) {
    std::ofstream out(argv[3], std::ios::binary);
    out << graphics::encode_png(diff);
  }
  return 1;
}
