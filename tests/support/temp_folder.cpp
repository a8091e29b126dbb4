// Temporary folders and whole files.
#include "temp_folder.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

namespace support {

namespace fs = std::filesystem;

TempFolder::TempFolder(const std::string& prefix) {
  std::string name = (fs::temp_directory_path() / (prefix + "_XXXXXX")).string();
  // mkdtemp replaces the six X's in place, hence the mutable string. path_ stays empty on failure.
  if (mkdtemp(name.data()) != nullptr) path_ = name;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Leaves the folder before removing it; the error_code overloads keep the destructor from
  // throwing.
  if (!previous_.empty()) fs::current_path(previous_, ignored);
  if (!path_.empty()) fs::remove_all(path_, ignored);
}

void TempFolder::enter() {
  // Only the first call records the folder, so entering twice still returns to the original one.
  if (previous_.empty()) previous_ = fs::current_path();
  fs::current_path(path_);
}

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_file(const fs::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

}  // namespace support
