// The output encoder on arbitrary bytes, to each legacy code page and back, and the formatter on
// arbitrary formats.
#include <cstdlib>
#include <string>

#include "console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const char* charset : {"CP866", "CP1125", "CP1251", "KOI8-U", "UTF-8"}) {
    std::string out = console::to_charset(text, charset);
    // One byte at most per input byte in a single-byte set; transliteration may add a few.
    if (std::string_view(charset) != "UTF-8" && out.size() > 4 * size + 16) abort();
    std::string back = console::from_charset(out, charset);
    (void)back;
  }
  if (size < 2048) {
    std::string formatted = console::format(text, 3, -2.5, "txt", 0.125f, 7);
    if (formatted.size() > size * 1000000 + 64) abort();
  }
  return 0;
}
