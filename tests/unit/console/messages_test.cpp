// Tokens quoted in messages: converted to UTF-8, cut to a readable length, and never able to
// steer the terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "child.h"
#include "io_internals.h"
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

// A value shown by a message, written on standard error as the message is, by a child in the
// locale given.
std::string value_shown_in(const char* locale, const std::string& value, const char* locpath = nullptr) {
  return support::run_forked(
             [&] {
               dup2(STDOUT_FILENO, STDERR_FILENO);
               console::init("tabgraph", console::Language::ukrainian);
               console::write_err("=" + console::shown_value(value) + ";");
             },
             std::nullopt, {{"LOCPATH", locpath}, {"LC_ALL", locale}})
      .out;
}

// The text n times.
std::string times(int n, const std::string& text) {
  std::string out;
  for (int k = 0; k < n; ++k) out += text;
  return out;
}

TEST(ShownValue, ControlCharactersAreWrittenVisiblyAndALongValueIsCut) {
  const std::string x64(64, 'x');
  struct Row {
    std::string value, shown;
  } rows[] = {
      {"symbol", "=symbol;"},
      {"\x1b[2J\r\x07", "=\\x1b[2J\\x0d\\x07;"},           // ESC, CR, BEL
      {"a\x7f" "b\tc", "=a\\x7fb\\x09c;"},                   // DEL, TAB
      {"1\xc2\x9b" "31m", "=1\\u009b31m;"},                  // U+009B, CSI to a terminal
      {"x\xff" "y\xd0", "=x\\xffy\\xd0;"},                   // bytes of no character
      {"Жї€😀", "=Жї€😀;"},
      {x64, "=" + x64 + ";"},                                 // 64 characters: whole
      {x64 + "y", "=" + x64 + "…;"},
      {std::string(100000, 'z'), "=" + std::string(64, 'z') + "…;"},
      {std::string(62, 'x') + "\x1b", "=" + std::string(62, 'x') + "…;"},  // an escape is not split
      {std::string(60, 'x') + "\x1b", "=" + std::string(60, 'x') + "\\x1b;"},
      {times(100, "Ж"), "=" + times(64, "Ж") + "…;"},  // characters, not bytes
      {std::string(100000, '\x1b'), "=" + times(16, "\\x1b") + "…;"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.value.substr(0, 80));
    EXPECT_EQ(value_shown_in("C.UTF-8", r.value), r.shown);
  }
}

// In a single-byte character set the value is read in it, and the message is written in it:
// "…" becomes what the set has.
TEST(ShownValue, InTheLocalesCharacterSet) {
  const support::TempFolder folder("console_shown_value");
  const std::filesystem::path& dir = folder.path();
  const std::string cmd = "localedef -i uk_UA -f KOI8-U " + (dir / "uk_UA.KOI8-U").string() + " >/dev/null 2>&1";
  const int rc = std::system(cmd.c_str());
  if (!std::filesystem::exists(dir / "uk_UA.KOI8-U"))
    GTEST_SKIP() << "localedef could not build uk_UA.KOI8-U (status " << rc << ")";
  // Ж, ESC, ⌡ (a character in KOI8-U, no CSI), ї
  EXPECT_EQ(value_shown_in("uk_UA.KOI8-U", "\xf6\x1b\x9b\xa7", dir.c_str()), "=\xf6\\x1b\x9b\xa7;");
  EXPECT_EQ(value_shown_in("uk_UA.KOI8-U", std::string(70, '\xf6'), dir.c_str()),
            "=" + std::string(64, '\xf6') + "...;");
}
