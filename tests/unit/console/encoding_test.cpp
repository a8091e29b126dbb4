// Conversion to legacy Cyrillic code pages, and the choice of the terminal's character set from
// the locale, with a locale that the test builds itself.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "child.h"
#include "console.h"
#include "charset.h"
#include "io_internals.h"
#include "temp_folder.h"

namespace {

TEST(ToCharset, LegacyCodePages) {
  struct Row {
    const char* utf8;
    const char* charset;
    std::string bytes;
  } rows[] = {
      {"Ж", "CP866", "\x86"},
      {"Програма", "CP866", "\x8f\xe0\xae\xa3\xe0\xa0\xac\xa0"},
      {"Єі", "CP1125", "\xf4\xf7"},
      {"Елементів невід'ємних", "CP1125",
       "\x85\xab\xa5\xac\xa5\xad\xe2\xf7\xa2 \xad\xa5\xa2\xf7\xa4'\xf5\xac\xad\xa8\xe5"},
      {"Жї", "CP1251", "\xc6\xbf"},
      {"Жж", "KOI8-U", "\xf6\xd6"},
      {"x = 0.500\t y", "CP866", "x = 0.500\t y"},
      {"Ж", "UTF-8", "Ж"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.utf8) + " to " + r.charset);
    EXPECT_EQ(console::to_charset(r.utf8, r.charset), r.bytes);
    EXPECT_EQ(console::from_charset(r.bytes, r.charset), r.utf8);
  }
}

TEST(ToCharset, UnrepresentableAndMalformedBecomeQuestionMarks) {
  // CP866 has no Ukrainian і; malformed UTF-8 costs one '?' per maximal ill-formed subpart (a
  // sequence cut short is one, each stray continuation byte another), as the messages' quotes.
  std::string out = console::to_charset("a\xff" "b", "CP866");
  EXPECT_EQ(out, "a?b");
  std::string cut = console::to_charset("Ж\xd0", "CP866");
  EXPECT_EQ(cut, "\x86?");
  EXPECT_EQ(console::to_charset("\xe2\x82" "x\xb0\xb0\xed\xa0\x80Ж", "CP866"), "?x?????\x86");
  EXPECT_EQ(console::from_charset("\xe2\x82" "x\xb0\xb0\xed\xa0\x80Ж", "UTF-8"), "?x?????Ж");
  EXPECT_EQ(console::to_charset("中", "CP1251"), "?");
}

// From a single-byte set, a byte the set has no character for is one '?': the bytes after it are
// characters of their own, whatever they would be in UTF-8.
TEST(FromCharset, AByteWithoutACharacterCostsOnlyItself) {
  EXPECT_EQ(console::from_charset("\x98\x80\xbf", "CP1251"), "?Ђї");
}

// iconv's conversion of one whole text, or nothing when it fails anywhere.
std::optional<std::string> iconv_whole(std::string_view text, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in(text);
  char* src = in.data();
  std::size_t left = in.size();
  char buf[64];
  char* dst = buf;
  std::size_t room = sizeof buf;
  const std::size_t r = iconv(cd, &src, &left, &dst, &room);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1) || left != 0) return std::nullopt;
  return std::string(buf, dst);
}

// Where a code page lacks one of the texts' quotation marks, dashes, ellipsis or numero sign, the
// Windows build writes the ASCII that glibc's transliteration writes on Linux.
TEST(StandIn, AsTheCLibraryTransliterates) {
  const char32_t characters[] = {U'\u00AB', U'\u00BB', U'\u2013', U'\u2014', U'\u2018',
                                 U'\u2019', U'\u201C', U'\u201D', U'\u2026', U'\u2116'};
  int lacking = 0;
  for (const char* charset : {"CP866", "CP1251", "CP1125", "KOI8-U", "ASCII"}) {
    for (char32_t c : characters) {
      std::u32string one(1, c);
      const std::optional<std::string> text = iconv_whole(
          std::string_view(reinterpret_cast<const char*>(one.data()), 4), "UTF-8", "UTF-32LE");
      ASSERT_TRUE(text);
      if (iconv_whole(*text, charset, "UTF-8")) continue;  // the page has it
      ++lacking;
      const std::string translit = std::string(charset) + "//TRANSLIT";
      const char* stand_in = charset::stand_in(c);
      ASSERT_NE(stand_in, nullptr) << "U+" << std::hex << static_cast<unsigned>(c);
      EXPECT_EQ(iconv_whole(*text, translit.c_str(), "UTF-8"), std::string(stand_in))
          << charset << " U+" << std::hex << static_cast<unsigned>(c);
    }
  }
  EXPECT_GT(lacking, 20);
  EXPECT_EQ(charset::stand_in(U'\u0416'), nullptr);  // Ж is no text mark
}

// Code page 1125 is converted by a table of its own: every character that iconv puts in it
// must come out as iconv puts it, and every byte must stand for the character iconv reads.
TEST(ToCharset, BuiltInCodePage1125AgreesWithIconv) {
  auto utf8 = [](char32_t c) {
    std::string s;
    if (c < 0x80) {
      s += static_cast<char>(c);
    } else if (c < 0x800) {
      s += static_cast<char>(0xC0 | c >> 6);
      s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      s += static_cast<char>(0xE0 | c >> 12);
      s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | c >> 18);
      s += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
  };
  int mismatches = 0, in_page = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c < 0xE000) continue;
    const std::string text = utf8(c);
    const std::optional<std::string> expected = iconv_whole(text, "CP1125", "UTF-8");
    if (!expected) continue;  // not in the code page: iconv's own transliteration
    in_page += !expected->empty();  // iconv drops the tag characters, U+E0000 to U+E007F
    // Alone and amid Ukrainian text, as the result file has it.
    if (console::to_charset(text, "CP1125") != *expected ||
        console::to_charset("Єі " + text + " ї", "cp1125") != "\xf4\xf7 " + *expected + " \xf9") {
      if (++mismatches <= 10) ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c);
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(in_page, 256);
  for (int b = 0x80; b <= 0xFF; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const std::optional<std::string> character = iconv_whole(byte, "UTF-8", "CP1125");
    ASSERT_TRUE(character) << b;
    EXPECT_EQ(console::to_charset(*character, "CP1125"), byte) << b;
  }
  // Characters the code page lacks, and malformed text, still go to iconv.
  EXPECT_EQ(console::to_charset("Ж€\xff", "CP1125"), *iconv_whole("Ж", "CP1125", "UTF-8") + "EUR?");
}

// The tables built in for a system without these code pages (the Windows build's, where the
// system lacks one) say for each byte what iconv reads; a byte that iconv does not read is 0.
TEST(BuiltInCodePages, AgreeWithIconvByteForByte) {
  for (unsigned page : {866u, 1125u, 1251u}) {
    const char16_t* table = charset::built_in_code_page(page);
    ASSERT_NE(table, nullptr) << page;
    const std::string charset = "CP" + std::to_string(page);
    for (int b = 0x80; b <= 0xFF; ++b) {
      const std::optional<std::string> character =
          iconv_whole(std::string(1, static_cast<char>(b)), "UTF-16LE", charset.c_str());
      const char16_t expected =
          character ? static_cast<char16_t>(static_cast<unsigned char>((*character)[0]) |
                                            static_cast<unsigned char>((*character)[1]) << 8)
                    : 0;
      EXPECT_EQ(table[b - 0x80], expected) << charset << " byte " << b;
    }
  }
  EXPECT_EQ(charset::built_in_code_page(437), nullptr);
}

// Runs fn in a child process with the given environment and returns what it wrote.
std::string in_child(const support::EnvChanges& env, void (*fn)()) {
  const support::ForkedRun run = support::run_forked([fn] {
    fn();
    console::flush();
  }, std::nullopt, env);
  EXPECT_EQ(run.status, 0);
  return run.out;
}

void print_charset_and_text() {
  console::write_out(console::terminal_charset() + ":Жовтий\n");
}

TEST(TerminalCharset, FollowsTheLocale) {
  EXPECT_EQ(in_child({{"LC_ALL", "C.UTF-8"}}, print_charset_and_text), "UTF-8:Жовтий\n");
  // No Cyrillic in C or POSIX: today's terminals take UTF-8.
  EXPECT_EQ(in_child({{"LC_ALL", "C"}}, print_charset_and_text), "UTF-8:Жовтий\n");
  EXPECT_EQ(in_child({{"LC_ALL", nullptr}, {"LC_CTYPE", nullptr}, {"LANG", "POSIX"}},
                     print_charset_and_text),
            "UTF-8:Жовтий\n");
  // A UTF-8 locale that is not installed still means a UTF-8 terminal.
  EXPECT_EQ(in_child({{"LC_ALL", "xx_YY.utf8@euro"}}, print_charset_and_text), "UTF-8:Жовтий\n");
}

TEST(TerminalCharset, LegacyLocaleGetsItsCodePage) {
  const support::TempFolder folder("console_locale");
  const std::filesystem::path& dir = folder.path();
  std::string cmd = "localedef -i uk_UA -f CP1251 " + (dir / "uk_UA.CP1251").string() +
                    " >/dev/null 2>&1";
  int rc = std::system(cmd.c_str());
  if (!std::filesystem::exists(dir / "uk_UA.CP1251")) {
    GTEST_SKIP() << "localedef could not build uk_UA.CP1251 (status " << rc << ")";
  }
  std::string out = in_child({{"LOCPATH", dir.c_str()}, {"LC_ALL", "uk_UA.CP1251"}},
                             print_charset_and_text);
  EXPECT_EQ(out, "CP1251:\xc6\xee\xe2\xf2\xe8\xe9\n");
  // LC_CTYPE outranks LANG.
  out = in_child({{"LOCPATH", dir.c_str()}, {"LC_ALL", nullptr}, {"LC_CTYPE", "uk_UA.CP1251"},
                  {"LANG", "C.UTF-8"}},
                 print_charset_and_text);
  EXPECT_EQ(out, "CP1251:\xc6\xee\xe2\xf2\xe8\xe9\n");
}

}  // namespace
