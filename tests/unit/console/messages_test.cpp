// Tokens quoted in messages: converted to UTF-8, cut to a readable length, and never able to
// steer the terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "child.h"
#include "internal.h"
#include "temp_folder.h"

namespace {

// The token quoted by a child in the locale given: the terminal's character set is chosen once
// per process, so each locale needs a process of its own.
std::string quoted_in(const char* locale, const std::string& token, const char* locpath = nullptr) {
  return support::run_forked(
             [&] {
               const std::string q = console::detail::quote(token);
               if (write(STDOUT_FILENO, q.data(), q.size()) < 0) _exit(1);
             },
             std::nullopt, {{"LOCPATH", locpath}, {"LC_ALL", locale}})
      .out;
}

TEST(Quote, ControlCharactersBecomeQuestionMarks) {
  struct Row {
    std::string token, quoted;
  } rows[] = {
      {"abc", "abc"},
      {"\x1b[2J", "?[2J"},  // ESC
      {"a\x07\x7f"
       "b",
       "a??b"},  // BEL, DEL
      {"1\xc2\x9b"
       "31m",
       "1?31m"},                            // U+009B, CSI to a terminal
      {"\xc2\x80\xc2\x85\xc2\x9f", "???"},  // the whole C1 range
      {"\xc2\xa0Ж€😀", "\xc2\xa0Ж€😀"},       // no-break space and beyond
      {"x\xff"
       "y",
       "x?y"},  // not UTF-8
      {std::string(50, 'x'), std::string(40, 'x') + "…"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.token);
    EXPECT_EQ(quoted_in("C.UTF-8", r.token), r.quoted);
  }
}

// In a locale whose character set has C1 controls (ISO-8859-5), byte 0x9B is CSI itself; in one
// that has letters there (CP866), it is a letter and stays one.
TEST(Quote, ControlCharactersOfALegacyCharacterSet) {
  const support::TempFolder folder("console_quote");
  const std::filesystem::path& dir = folder.path();
  for (const std::string set : {"ISO-8859-5", "IBM866"}) {
    const std::string cmd = "localedef -i ru_RU -f " + set + " " +
                            (dir / ("ru_RU." + set)).string() + " >/dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    if (!std::filesystem::exists(dir / ("ru_RU." + set)))
      GTEST_SKIP() << "localedef could not build ru_RU." << set << " (status " << rc << ")";
  }
  EXPECT_EQ(quoted_in("ru_RU.ISO-8859-5",
                      "1\x9b"
                      "2\xb6",
                      dir.c_str()),
            "1?2Ж");
  EXPECT_EQ(quoted_in("ru_RU.IBM866",
                      "1\x9b"
                      "2\x86",
                      dir.c_str()),
            "1Ы2Ж");
}

}  // namespace
