// A file of two points as polyval reads it, through console::InFile.
#include <cmath>
#include <cstdlib>
#include <string>

#include "console.h"
#include "memory_file.h"

// Aborts when either of two reads yields an infinity or NaN, or fails without an error that begins
// with the file's name.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryFile memory("input.txt", data, size);
  if (!memory.ok()) return 0;
  const std::string name = memory.name();
  {
    console::InFile file(name);
    for (int k = 0; k < 2; ++k) {
      std::optional<float> x = file.read_real();
      if (x && !std::isfinite(*x)) abort();
      if (!x) {
        // With position 0, rfind tests only for a prefix.
        if (file.error().rfind(name + ": ", 0) != 0) abort();
        break;
      }
    }
  }
  return 0;
}
