// Temporary folders and whole files, for tests that need real files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace support {

// A new empty folder under the temporary directory, removed with all it holds when the object
// goes. enter() makes it the current folder until then.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "dosnum_test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  void enter();

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;  // the current folder before enter(), if it was called
};

// The whole file, or "" when it cannot be read.
std::string read_file(const std::filesystem::path& file);
void write_file(const std::filesystem::path& file, std::string_view bytes);

}  // namespace support
