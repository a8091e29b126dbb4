// Stands in for the few console services the graphics layer calls, while the console library
// is only its interface. Built only then; the real library replaces it as a whole.
#include <unistd.h>

#include <cstdio>
#include <utility>

#include "console.h"

namespace console {

namespace {
std::function<void()> key_waiter;
}

const char* program_name() { return "program"; }
Language language() { return Language::ukrainian; }
void flush() { std::fflush(stdout); }
void write_err(std::string_view utf8) {
  flush();
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
}
void set_key_waiter(std::function<void()> waiter) { key_waiter = std::move(waiter); }
void wait_key() {
  flush();
  if (key_waiter) key_waiter();
  else std::getchar();
}

bool write_file(const std::string& name, std::string_view bytes, std::string& error) {
  const std::string temp = name + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  bool ok = f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f != nullptr && std::fclose(f) != 0) ok = false;
  if (ok && std::rename(temp.c_str(), name.c_str()) != 0) ok = false;
  if (!ok) {
    ::unlink(temp.c_str());
    error = std::string(program_name()) + ": не вдалося записати файл " + name + ".\n";
  }
  return ok;
}

FpFaultsPaused::FpFaultsPaused() : was_on_(false) {}
FpFaultsPaused::~FpFaultsPaused() = default;

}  // namespace console
