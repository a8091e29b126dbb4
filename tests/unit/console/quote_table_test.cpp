// The quotes of quote.table's tokens where the input is read as UTF-8: on Linux in a UTF-8
// locale, on Windows (under wine) with the console's code page 65001. The browser build's
// programs are checked on the same table under node (tests/web/quote_table.mjs).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "io_internals.h"
#include "quote_table.h"
#include "terminal.h"

namespace {

// Bytes as the table writes them, for a failure's message.
std::string escaped(const std::string& bytes) {
  constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b >= 0x7F) out += {'\\', 'x', hex[b >> 4], hex[b & 15]};
    else out += c;
  }
  return out;
}

TEST(QuoteTable, EachMaximalIllFormedSubpartIsOneMark) {
  // The terminal's character set is chosen once, at the first quote: UTF-8 is set up first.
#ifdef _WIN32
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
#else
  setenv("LC_ALL", "C.UTF-8", 1);
#endif
  if (!console::detail::terminal_is_utf8()) GTEST_SKIP() << "the terminal's character set is not UTF-8 here";
  const std::vector<QuoteRow> rows = quote_table_rows();
  ASSERT_FALSE(rows.empty());
  for (const QuoteRow& r : rows) {
    ASSERT_FALSE(r.name.empty()) << "not a row of the table: " << r.token;
    EXPECT_EQ(escaped(console::detail::quote(r.token)), escaped(r.quoted)) << r.name;
  }
}

}  // namespace
