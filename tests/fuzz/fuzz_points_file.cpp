// A file of two points as polyval reads it, through console::InFile.
#include <unistd.h>
#include <sys/mman.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int fd = memfd_create("input.txt", 0);
  if (fd < 0) return 0;
  if (write(fd, data, size) != static_cast<ssize_t>(size)) abort();
  std::string name = "/proc/self/fd/" + std::to_string(fd);
  {
    console::InFile file(name);
    for (int k = 0; k < 2; ++k) {
      std::optional<float> x = file.read_real();
      if (x && !std::isfinite(*x)) abort();
      if (!x) {
        if (file.error().rfind(name + ": ", 0) != 0) abort();
        break;
      }
    }
  }
  close(fd);
  return 0;
}
