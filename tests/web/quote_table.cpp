// Prints each row of quote.table (tests/unit/console) with the quote the browser's build makes
// of its token, for tests/web/quote_table.mjs: one line a row, "name token quote expected", the
// last three as hex.
#include <string>

#include "io_internals.h"
#include "platform.h"
#include "quote_table.h"

namespace {

std::string hex(const std::string& bytes) {
  constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += {digits[b >> 4], digits[b & 15]};
  }
  return out.empty() ? "-" : out;
}

}  // namespace

int main() {
  std::string out;
  for (const QuoteRow& r : quote_table_rows()) {
    const std::string name = r.name.empty() ? "(not-a-row)" : r.name;
    out += name + " " + hex(r.token) + " " + hex(console::detail::quote(r.token)) + " " + hex(r.quoted) + "\n";
  }
  console::platform::write_all(console::platform::Stream::out, out.data(), out.size());
  return 0;
}
