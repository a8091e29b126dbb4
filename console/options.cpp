// The command line: --help and --version, and status 2 for any other argument. The programs
// take no arguments for their work; their dialogue asks for everything.
#include <cstdlib>
#include <string_view>

#include "io_internals.h"
#include "version.h"

namespace console {

void handle_options(int argc, char** argv, std::string_view help) {
  if (argc < 2) return;
  // Every argument is checked before any is acted on: "--help --frobnicate" is an error too.
  std::string_view asked;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg != "--help" && arg != "--version")
      exit_with(2, message(Message::unknown_argument, program_name(), detail::quote(arg),
                           program_name()));
    if (asked.empty()) asked = arg;  // the first of them is done
  }
  if (asked == "--help")
    write_out(help);
  else
    write_out(
        format("%s (%s) %s\n", program_name(), detail::project_name, detail::project_version));
  flush();
  std::exit(0);
}

}  // namespace console
