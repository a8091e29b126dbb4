// png_compare: compares two pictures pixel by pixel, for the end-to-end tests.
//
//   png_compare EXPECTED ACTUAL [DIFF]
//
// Exits 0 when both have the same size and pixels, 1 when they differ (saying how, and writing
// DIFF: the expected picture dimmed, with every differing pixel in red), 2 when a file cannot
// be read as a PNG.
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "pictures.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: png_compare EXPECTED ACTUAL [DIFF]\n");
    return 2;
  }
  std::optional<graphics::RgbImage> expected = support::read_png(argv[1]);
  std::optional<graphics::RgbImage> actual = support::read_png(argv[2]);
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
  std::vector<std::pair<int, int>> differing;
  for (int y = 0; y < expected->height; ++y)
    for (int x = 0; x < expected->width; ++x) {
      const graphics::Rgb e = expected->at(x, y), a = actual->at(x, y);
      if (support::same_colour(e, a)) continue;
      if (differing.size() < 10)
        std::printf("at %d,%d: %d %d %d, expected %d %d %d\n", x, y, a.r, a.g, a.b, e.r, e.g, e.b);
      differing.push_back({x, y});
    }
  if (differing.empty()) return 0;
  std::printf("%zu pixels differ\n", differing.size());
  if (argc == 4) support::write_png(argv[3], support::diff_image(*expected, differing));
  return 1;
}
