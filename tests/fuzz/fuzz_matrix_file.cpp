// A matrix file as matcount reads it: the dimension, then its elements, through console::InFile.
// Every read either gives a number or leaves a message naming the file.
#include <unistd.h>
#include <sys/mman.h>

#include <cstdlib>
#include <string>

#include "console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int fd = memfd_create("zad4.dat", 0);
  if (fd < 0) return 0;
  if (write(fd, data, size) != static_cast<ssize_t>(size)) abort();
  std::string name = "/proc/self/fd/" + std::to_string(fd);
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
  close(fd);
  return 0;
}
