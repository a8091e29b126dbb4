// Number grammars and the token reader.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>

#include "io_internals.h"

namespace {

// The bounds are probed on both sides: 32767 and -32768 parse, while 32768 and -32769 give no
// value instead of wrapping round. One leading sign and leading zeros are allowed, and the whole
// token must be ASCII decimal digits.
TEST(ParseInt, AcceptsSixteenBitDecimalsOnly) {
  struct Row {
    const char* token;
    std::optional<std::int16_t> value;
  } rows[] = {
      {"0", 0},          {"3", 3},           {"-3", -3},         {"+3", 3},
      {"007", 7},        {"32767", 32767},   {"-32768", -32768}, {"32768", std::nullopt},
      {"-32769", std::nullopt}, {"70000", std::nullopt}, {"", std::nullopt},
      {"-", std::nullopt}, {"+", std::nullopt}, {"+-3", std::nullopt}, {"--3", std::nullopt},
      {"3.0", std::nullopt}, {"1e2", std::nullopt}, {"abc", std::nullopt}, {"3x", std::nullopt},
      {"0x10", std::nullopt}, {"٣", std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.token);
    EXPECT_EQ(console::parse_int(r.token), r.value);
  }
  // Three hundred digits exceed every built-in integer type, so the range check must hold however
  // long the token is.
  EXPECT_EQ(console::parse_int(std::string(300, '1')), std::nullopt);
}

// Either a point or a comma may separate the decimals, but only once, and digits may be absent on
// one side of it, not on both. The largest single is about 3.4028e38, so 3.4e38 parses while
// 3.5e38 is refused, not turned into infinity.
TEST(ParseReal, DecimalExponentAndComma) {
  struct Row {
    const char* token;
    std::optional<float> value;
  } rows[] = {
      {"0", 0.0f},        {"0.5", 0.5f},       {"0,5", 0.5f},        {"-1,25", -1.25f},
      {".5", 0.5f},       {"5.", 5.0f},        {"+2", 2.0f},         {"-0", -0.0f},
      {"3e-2", 3e-2f},    {"1E+3", 1e3f},      {"1e38", 1e38f},      {"3.4e38", 3.4e38f},
      {"0.0000001", 1e-7f}, {"-10", -10.0f},
      {"1e39", std::nullopt}, {"-1e39", std::nullopt}, {"3.5e38", std::nullopt},
      {"inf", std::nullopt},  {"nan", std::nullopt},   {"0x1p3", std::nullopt},
      {"", std::nullopt},     {".", std::nullopt},     {",", std::nullopt},  {"e5", std::nullopt},
      {"1e", std::nullopt},   {"1e+", std::nullopt},   {"1.2.3", std::nullopt},
      {"1,2,3", std::nullopt}, {"--1", std::nullopt},  {"1-", std::nullopt}, {"abc", std::nullopt},
      {"12abc", std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.token);
    std::optional<float> got = console::parse_real(r.token);
    // Stops at a mismatch, so both optionals hold a value when they are dereferenced below.
    ASSERT_EQ(got.has_value(), r.value.has_value());
    if (got) {
      EXPECT_EQ(*got, *r.value);
      // -0.0f equals 0.0f, so only the sign bit shows that "-0" kept its sign.
      EXPECT_EQ(std::signbit(*got), std::signbit(*r.value));
    }
  }
}

// The tie is 1 + 2^-24, midway between the singles 1 and 1 + 2^-23.
TEST(ParseReal, RoundsOnceToSingle) {
  // 0.1 rounded straight to single, not through double.
  EXPECT_EQ(console::parse_real("0.1"), 0.1f);
  // Halfway between two singles above 1: rounds to even.
  EXPECT_EQ(console::parse_real("1.00000005960464477539062500"), 1.0f);
  // Below the single range the value underflows to zero, which is still a number.
  EXPECT_EQ(console::parse_real("1e-50"), 0.0f);
}

// A pipe holding the given bytes, read through a TokenReader.
struct PipeReader {
  explicit PipeReader(const std::string& bytes) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    // Nothing reads yet, so the bytes must fit the pipe's buffer or this call would block.
    EXPECT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // With the write end closed, the reader meets end of file after the last byte instead of
    // waiting for more.
    close(fds[1]);
    fd = fds[0];
    reader = std::make_unique<console::detail::TokenReader>(fd);
  }
  ~PipeReader() { close(fd); }
  // Stops at the end of input and at a read failure alike.
  std::vector<std::string> tokens() {
    std::vector<std::string> all;
    std::string t;
    while (reader->next(t) == console::detail::TokenReader::Status::token) all.push_back(t);
    return all;
  }
  int fd;
  // The unique_ptr makes the struct non-copyable, so the descriptor is closed only once.
  std::unique_ptr<console::detail::TokenReader> reader;
};

TEST(TokenReader, SplitsOnAnyWhiteSpace) {
  using V = std::vector<std::string>;
  EXPECT_EQ(PipeReader("1 2\t3\n4\r\n5\v6\f7").tokens(), (V{"1", "2", "3", "4", "5", "6", "7"}));
  // Blank input yields no token, not an empty one.
  EXPECT_EQ(PipeReader("  \n\n  ").tokens(), V{});
  EXPECT_EQ(PipeReader("3\r\n1 2\x1a 9 9").tokens(), (V{"3", "1", "2"}));  // Ctrl-Z ends it
  // Ctrl-Z directly after a token ends it without becoming part of it.
  EXPECT_EQ(PipeReader("5\x1a").tokens(), V{"5"});
}

TEST(TokenReader, LongTokenIsConsumedButCut) {
  PipeReader p(std::string(10000, '7') + " 42");
  std::string t;
  ASSERT_EQ(p.reader->next(t), console::detail::TokenReader::Status::token);
  // The extra character marks the token as longer than the limit.
  EXPECT_EQ(t.size(), console::detail::TokenReader::max_token + 1);
  EXPECT_EQ(console::parse_real(t), std::nullopt);
  ASSERT_EQ(p.reader->next(t), console::detail::TokenReader::Status::token);
  // The uncopied sevens were consumed too, or they would appear here as a token.
  EXPECT_EQ(t, "42");
  EXPECT_EQ(p.reader->next(t), console::detail::TokenReader::Status::end);
}

TEST(TokenReader, CharactersAfterTokens) {
  PipeReader p("12\nk");
  std::string t;
  ASSERT_EQ(p.reader->next(t), console::detail::TokenReader::Status::token);
  // The white space that ended the token is still unread.
  EXPECT_EQ(p.reader->next_char(), '\n');
  EXPECT_EQ(p.reader->next_char(), 'k');
  EXPECT_EQ(p.reader->next_char(), -1);
  // The end is reported again on repeated calls.
  EXPECT_EQ(p.reader->next_char(), -1);
}

TEST(TokenReader, ReadFailureIsReported) {
  // No open file has descriptor -1, so the read fails with EBADF, which must be told apart from
  // the end of input.
  console::detail::TokenReader closed(-1);
  std::string t;
  EXPECT_EQ(closed.next(t), console::detail::TokenReader::Status::failed);
  EXPECT_EQ(closed.error_number(), EBADF);
}

}  // namespace
