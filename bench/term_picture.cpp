// Our terminal pictures as a process, for timing against img2sixel and chafa run the same way:
// reads a PNG that tabgraph wrote, scales it and writes the terminal bytes to standard output.
//   term_picture sixel|kitty|iterm|libsixel WIDTHxHEIGHT PNG       (pixels)
//   term_picture block|braille|ascii[:direct|:256|:16] COLSxROWS PNG  (cells; rows end in LF)
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "picture_source.h"
#include "terminal_image.h"

namespace {

bool parse_size(const char* text, int& width, int& height) {
  return std::sscanf(text, "%dx%d", &width, &height) == 2 && width > 0 && height > 0;
}

void put(const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

}  // namespace

int main(int argc, char** argv) {
  int width = 0, height = 0;
  if (argc != 4 || !parse_size(argv[2], width, height)) {
    std::fprintf(stderr, "usage: term_picture METHOD WIDTHxHEIGHT PNG\n");
    return 2;
  }
  try {
    using namespace graphics;
    const Canvas picture = bench::read_picture(argv[3]);
    std::string method = argv[1];
    SymbolColours colours = SymbolColours::direct;
    if (const std::size_t colon = method.find(':'); colon != std::string::npos) {
      const std::string c = method.substr(colon + 1);
      colours = c == "16"    ? SymbolColours::indexed_16
                : c == "256" ? SymbolColours::indexed_256
                             : SymbolColours::direct;
      method.resize(colon);
    }
    if (method == "block" || method == "braille" || method == "ascii") {
      const SymbolSet set = method == "block"     ? SymbolSet::block
                            : method == "braille" ? SymbolSet::braille
                                                  : SymbolSet::ascii;
      for (const std::string& row : symbol_rows(picture, width, height, SymbolStyle{set}, colours)) {
        put(row);
        std::fputc('\n', stdout);
      }
      return 0;
    }
    const Canvas scaled = scale_picture(picture, {width, height});
    if (method == "sixel")
      put(sixel_image(scaled));
    else if (method == "kitty")
      put(kitty_image(scaled));
    else if (method == "iterm")
      put(iterm_image(scaled));
#ifdef BENCH_HAVE_LIBSIXEL
    else if (method == "libsixel")
      put(bench::libsixel_image(scaled));
#endif
    else {
      std::fprintf(stderr, "term_picture: unknown method %s\n", argv[1]);
      return 2;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "term_picture: %s\n", e.what());
    return 1;
  }
  return 0;
}
