// The scanner that tells the terminal's replies from typed keys: every split of the bytes gives
// the same keys and replies, a reply cut short is dropped whole and no part of it becomes a key,
// a lone ESC is the Escape key only once no reply can follow it, and nothing it holds grows past
// its bounds however long the terminal goes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reply_scanner.h"

namespace {

using console::detail::ReplyScanner;

struct Outcome {
  std::string keys;
  std::vector<std::string> replies;
};

// The bytes fed in two parts, split after `at`, the second a gap later with the scanner given
// the chance to settle in between, as the key wait gives it when nothing comes.
Outcome scan_split(std::string_view bytes, std::size_t at, bool utf8, int gap_ms) {
  ReplyScanner s(utf8);
  s.await_replies(true);
  long long now = 1000;
  s.feed(bytes.substr(0, at), now);
  now += gap_ms;
  s.expire(now);
  s.feed(bytes.substr(at), now);
  now += 10 * ReplyScanner::reply_ms;  // long after: whatever is unfinished is settled
  s.expire(now);
  s.expire(now + 10 * ReplyScanner::reply_ms);
  return {s.take_keys(), s.take_replies()};
}

TEST(ReplyScanner, EverySplitGivesTheSameKeysAndReplies) {
  struct Case {
    const char* name;
    std::string bytes;
    bool utf8;
    std::string keys;
    std::vector<std::string> replies;
  };
  const std::string xtversion = "\x1bP>|XTerm(379)\x1b\\", attributes = "\x1b[?63;1;2;4;6;9;15;16;22;28c";
  const Case cases[] = {
      {"xterm's answer", xtversion + "\x1b[4;480;640t\x1b[6;16;8t" + attributes, true, "",
       {xtversion, "\x1b[4;480;640t", "\x1b[6;16;8t", attributes}},
      {"keys around and between", "a\x1b[6;20;9tb" + attributes + "c", true, "abc", {"\x1b[6;20;9t", attributes}},
      {"kitty and an OSC ended by BEL", "\x1b_Gi=31;OK\x1b\\\x1b]11;rgb:0000/0000/0000\a\x1b[?62;c", true, "",
       {"\x1b_Gi=31;OK\x1b\\", "\x1b]11;rgb:0000/0000/0000\a", "\x1b[?62;c"}},
      {"keys of several bytes", "\x1b[A\x1bOP\x1b[15~\xd0\x96", true, "\x1b[A\x1bOP\x1b[15~\xd0\x96", {}},
      {"a KOI8-U letter just before the reply", "\xd6\x1b[?64;4c", false, "\xd6", {"\x1b[?64;4c"}},
      {"a stray UTF-8 lead just before the reply", "\xd6\x1b[?64;4c", true, "\xd6", {"\x1b[?64;4c"}},
      {"a DA2 and a reply no one asked for", "\x1b[>41;379;0c\x1b[?1;2$y", true, "", {"\x1b[>41;379;0c", "\x1b[?1;2$y"}},
      {"a string cut by another sequence", "\x1bP>|XT\x1b[?62;4c", true, "", {"\x1b[?62;4c"}},
      {"a reply cancelled by CAN", "\x1b[?62\x18k", true, "k", {}},
      {"the cursor's position, asked for", "\x1b[24;1R\x1b[?62c", true, "", {"\x1b[24;1R", "\x1b[?62c"}},
  };
  for (const Case& c : cases) {
    for (std::size_t at = 0; at <= c.bytes.size(); ++at) {
      SCOPED_TRACE(testing::Message() << c.name << ", split after byte " << at);
      const Outcome o = scan_split(c.bytes, at, c.utf8, 50);
      EXPECT_EQ(o.keys, c.keys);
      EXPECT_EQ(o.replies, c.replies);
    }
  }
}

TEST(ReplyScanner, AReplyCutShortIsDroppedWholeAndItsRestWithIt) {
  ReplyScanner s(true);
  s.feed("\x1b[?6", 0);
  s.expire(ReplyScanner::reply_ms - 1);
  EXPECT_FALSE(s.idle()) << "given up before its time";
  s.expire(ReplyScanner::reply_ms);
  EXPECT_TRUE(s.idle());
  s.feed("k", 5000);
  EXPECT_EQ(s.take_keys(), "k");
  EXPECT_TRUE(s.take_replies().empty());

  // Bytes still coming when it is given up are its rest, until the terminal is quiet.
  s.feed("\x1bP>|XTe", 10000);
  s.feed("rm(3", 10000 + ReplyScanner::reply_ms - 10);
  s.expire(10000 + ReplyScanner::reply_ms);
  s.feed("79)\x1b\\", 10000 + ReplyScanner::reply_ms + 20);
  EXPECT_EQ(s.deadline(), 10000 + ReplyScanner::reply_ms + 20 + ReplyScanner::quiet_ms);
  s.expire(s.deadline());
  s.feed("j", 20000);
  EXPECT_EQ(s.take_keys(), "j");
  EXPECT_TRUE(s.take_replies().empty());
}

TEST(ReplyScanner, ALoneEscapeIsAKeyOnlyWhenNoReplyCanFollow) {
  for (bool awaiting : {false, true}) {
    SCOPED_TRACE(awaiting ? "replies awaited" : "no reply awaited");
    ReplyScanner s(true);
    s.await_replies(awaiting);
    s.feed("\x1b", 0);
    s.expire(ReplyScanner::escape_ms);
    EXPECT_EQ(s.take_keys(), awaiting ? "" : "\x1b");
    s.expire(ReplyScanner::reply_ms);
    if (awaiting) {
      EXPECT_EQ(s.take_keys(), "\x1b");
    }
    EXPECT_TRUE(s.idle());
  }
  // The device attributes' reply is the last: after it, ESC is the Escape key at once again.
  ReplyScanner s(true);
  s.await_replies(true);
  s.feed("\x1b[?62;c\x1b", 0);
  EXPECT_EQ(s.attributes_replies(), 1u);
  s.expire(ReplyScanner::escape_ms);
  EXPECT_EQ(s.take_keys(), "\x1b");
  // Nor is the shape of a cursor report a reply then: F3 with Shift sends it.
  s.feed("\x1b[1;2R", 100);
  EXPECT_EQ(s.take_keys(), "\x1b[1;2R");
}

// Queries given up on without the device attributes' reply: the terminal most likely answers
// nothing, and a lone ESC is the Escape key as soon as no reply is awaited; only one that comes
// straight after a late reply is held, as that answer's next reply may be split right after it.
TEST(ReplyScanner, AfterTheQueriesAreGivenUpALoneEscapeIsHeldOnlyStraightAfterAReply) {
  const std::string xtversion = "\x1bP>|XTerm(379)\x1b\\";
  struct Case {
    const char* name;
    std::string before;  // what came before the ESC
    int gap_ms;          // how long before it
    bool held;           // the ESC held as a reply's start
  };
  const Case cases[] = {
      {"nothing came before", "", 0, false},
      {"a late reply in the same read", xtversion, 0, true},
      {"a late reply just before", xtversion, ReplyScanner::follow_ms, true},
      {"a late reply long before", xtversion, 500, false},
      {"the late device attributes' reply in the same read", "\x1b[?62;4c", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReplyScanner s(true);
    s.await_replies(true);
    s.give_up_replies();
    long long now = 2000;
    s.feed(c.before, now);
    now += c.gap_ms;
    s.feed("\x1b", now);
    s.expire(now + ReplyScanner::escape_ms);
    EXPECT_EQ(s.take_keys(), c.held ? "" : "\x1b");
    EXPECT_EQ(s.idle(), !c.held);
    // The rest of the reply that the ESC began.
    s.feed("[?64;4c", now + ReplyScanner::escape_ms + 10);
    const std::vector<std::string> replies = s.take_replies();
    if (c.held) {
      EXPECT_EQ(s.take_keys(), "");
      ASSERT_FALSE(replies.empty());
      EXPECT_EQ(replies.back(), "\x1b[?64;4c");
    } else {
      EXPECT_EQ(s.take_keys(), "[?64;4c");
    }
  }
  // Asked again: while the new queries are out, a lone ESC is held again.
  ReplyScanner s(true);
  s.await_replies(true);
  s.give_up_replies();
  s.await_replies(true);
  s.feed("\x1b", 0);
  s.expire(ReplyScanner::escape_ms);
  EXPECT_EQ(s.take_keys(), "");
  EXPECT_FALSE(s.idle());
}

TEST(ReplyScanner, WhatItHoldsStaysBoundedAgainstATerminalThatGoesOn) {
  struct Case {
    const char* name;
    std::string head, unit;  // head once, then unit without end
  };
  const Case cases[] = {
      {"a control sequence without end", "\x1b[?", "1;"},
      {"a string without end", "\x1bP>|", "XTerm"},
      {"replies without end", "", "\x1b[4;480;640t"},
      {"keys without end", "", "k"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReplyScanner s(true);
    s.feed(c.head, 0);
    std::string chunk;
    while (chunk.size() < 4096) chunk += c.unit;
    std::size_t most = 0;
    for (int k = 0; k < 1000; ++k) {  // 4 MB
      s.feed(chunk, k);
      most = std::max(most, s.held_bytes());
    }
    EXPECT_LE(most, ReplyScanner::max_sequence + ReplyScanner::max_keys + ReplyScanner::max_replies);
    std::size_t reply_bytes = 0;
    for (const std::string& r : s.take_replies()) reply_bytes += r.size();
    EXPECT_LE(reply_bytes, ReplyScanner::max_replies);
    EXPECT_LE(s.take_keys().size(), ReplyScanner::max_keys);
  }
}

}  // namespace
