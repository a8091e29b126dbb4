// Prints the platform's text for each errno value a file or a stream may fail with, one
// "NAME text" a line: on Linux glibc's, which the messages show; the browser's build must print
// the same lines.
#include <cerrno>
#include <string>

#include "platform.h"

int main() {
  struct Named {
    const char* name;
    int number;
  };
#define E(n) {#n, n}
  const Named errors[] = {E(E2BIG), E(EACCES), E(EAGAIN), E(EBADF), E(EBUSY), E(ECANCELED), E(EDOM),
                          E(EDQUOT), E(EEXIST), E(EFAULT), E(EFBIG), E(EILSEQ), E(EINTR), E(EINVAL),
                          E(EIO), E(EISDIR), E(ELOOP), E(EMFILE), E(EMLINK), E(ENAMETOOLONG),
                          E(ENFILE), E(ENODEV), E(ENOENT), E(ENOMEM), E(ENOSPC), E(ENOSYS),
                          E(ENOTDIR), E(ENOTEMPTY), E(ENOTSUP), E(ENOTTY), E(ENXIO), E(EOVERFLOW),
                          E(EPERM), E(EPIPE), E(ERANGE), E(EROFS), E(ESPIPE), E(ESTALE), E(ETXTBSY),
                          E(EXDEV)};
#undef E
  std::string out;
  for (const Named& e : errors) out += std::string(e.name) + " " + console::platform::error_text(e.number) + "\n";
  console::platform::write_all(console::platform::Stream::out, out.data(), out.size());
  return 0;
}
