// A matrix file as matcount reads it: the dimension, then its elements, through console::InFile.
// Every read either gives a number or leaves a message naming the file.
#include <cstdlib>
#include <string>

#include "console.h"
#include "memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryFile memory("zad4.dat", data, size);
  if (!memory.ok()) return 0;
  const std::string name = memory.name();
  {
    console::InFile file(name);
    if (!file.is_open()) abort();
    std::optional<std::int16_t> n = file.read_int();
    if (!n) {
      if (file.error().rfind(name + ": ", 0) != 0) abort();
    } else if (*n <= 20) {
      for (int k = 0; k < *n * *n; ++k) {
        if (!file.read_int()) {
          if (file.error().rfind(name + ": ", 0) != 0) abort();
          break;
        }
      }
    }
  }
  return 0;
}
