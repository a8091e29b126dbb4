// What the POSIX platform file offers beyond platform.h, for its own tests.
#pragma once

#include <string>
#include <string_view>

struct stat;

namespace console::detail {

// How replace_file replaces a file where the file system has no unnamed files: through a
// temporary file of the folder and a rename, signals held off meanwhile. old: the file replaced,
// whose owner and mode the new one takes, or null. Returns 0 or errno.
int write_through_temporary(const std::string& name, std::string_view bytes,
                            const struct stat* old);

}  // namespace console::detail
