// Start and end of a program's console: its name, its language, and the one way out with a
// message.
#include <cstdlib>
#include <string>

#include "io_internals.h"
#include "terminal.h"
#include "platform.h"

namespace console {
namespace {

const char* name = "program";
Language lang = Language::ukrainian;

// Standard output still buffered when main returns or exit() is called goes out here.
void flush_at_exit() { flush(); }

}  // namespace

void init(const char* program, Language language) {
  platform::start();
  name = program;
  lang = language;
  terminal_charset();
  std::atexit(flush_at_exit);
  enable_fp_faults();
}

const char* program_name() { return name; }
Language language() { return lang; }

void exit_with(int status, std::string_view utf8) {
  flush();  // nothing when standard output is what failed
  detail::restore_terminal();
  std::string encoded;
  detail::append_for_errors(encoded, utf8);
  platform::write_all(platform::Stream::err, encoded.data(), encoded.size());
  // Not exit(): this may be reached from a handler that exit() itself is running.
  platform::exit_now(status);
}

}  // namespace console
