// The terminal's replies told from keys, and what the probe reads from them, on arbitrary bytes in
// arbitrary reads at arbitrary times. The input is a flags byte (bit 0: UTF-8 keys, bit 1: replies
// awaited, bit 2: and then given up on, before the reads), then reads: a length byte, a gap byte (the time to the next read, in 8 ms, an odd one
// with the scanner settling in between, as when nothing comes) and that many bytes.
// Whatever comes: what the scanner holds stays within its bounds, every reply is one whole
// control sequence, the same bytes give the same keys and replies however they are split, and
// the facts read from the replies stay within what is believed.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "reply_scanner.h"
#include "terminal_probe.h"

namespace {

using console::detail::ReplyScanner;

constexpr std::size_t held_bound = ReplyScanner::max_sequence + ReplyScanner::max_keys + ReplyScanner::max_replies;

// One whole control sequence: ESC [ ... final, or a string sequence ended by ST (or BEL for OSC).
bool whole(const std::string& r) {
  if (r.size() < 3 || r.size() > ReplyScanner::max_sequence || r[0] != '\x1b') return false;
  const auto last = static_cast<unsigned char>(r.back());
  if (r[1] == '[') return last >= 0x40 && last <= 0x7E;
  if (r[1] == ']' && last == 0x07) return true;
  if (r[1] != 'P' && r[1] != '_' && r[1] != ']') return false;
  return r.size() >= 4 && r[r.size() - 2] == '\x1b' && last == '\\';
}

void check_bounds(const ReplyScanner& s) {
  if (s.held_bytes() > held_bound) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool utf8 = data[0] & 1, awaiting = data[0] & 2, given_up = data[0] & 4;
  struct Read {
    std::string bytes;
    long long gap_ms;
    bool settle;
  };
  std::vector<Read> reads;
  for (std::size_t at = 1; at + 2 <= size;) {
    const std::size_t length = data[at];
    const int gap = data[at + 1];
    at += 2;
    const std::size_t n = length < size - at ? length : size - at;
    reads.push_back({std::string(reinterpret_cast<const char*>(data + at), n), gap * 8LL, (gap & 1) != 0});
    at += n;
  }

  // As the key wait and the probe read: at their times, settling when nothing came.
  ReplyScanner timed(utf8);
  timed.await_replies(awaiting);
  if (given_up) timed.give_up_replies();
  long long now = 0;
  std::vector<std::string> replies;
  std::string keys;
  for (const Read& r : reads) {
    timed.feed(r.bytes, now);
    check_bounds(timed);
    now += r.gap_ms;
    if (r.settle) {
      timed.expire(now);
      check_bounds(timed);
      keys += timed.take_keys();
      for (std::string& reply : timed.take_replies()) replies.push_back(std::move(reply));
    }
    if (keys.size() > 64 * ReplyScanner::max_keys) keys.clear();
    if (replies.size() > 4096) replies.clear();
  }
  for (const std::string& r : replies)
    if (!whole(r)) abort();
  for (const std::string& r : timed.take_replies())
    if (!whole(r)) abort();

  // The same bytes in the same reads at one time, and all in one read: the same outcome.
  ReplyScanner split(utf8), at_once(utf8);
  split.await_replies(awaiting);
  at_once.await_replies(awaiting);
  if (given_up) {
    split.give_up_replies();
    at_once.give_up_replies();
  }
  std::string all;
  for (const Read& r : reads) {
    split.feed(r.bytes, 0);
    all += r.bytes;
  }
  at_once.feed(all, 0);
  check_bounds(at_once);
  if (split.take_keys() != at_once.take_keys()) abort();
  if (split.idle() != at_once.idle() || split.attributes_replies() != at_once.attributes_replies()) abort();
  const std::vector<std::string> told = at_once.take_replies();
  if (split.take_replies() != told) abort();

  // What the probe makes of the replies: nothing past belief.
  const graphics::TerminalFacts facts = graphics::read_replies(told);
  for (const graphics::PixelSize& p : {facts.cell, facts.text_area})
    if (p.width < 0 || p.height < 0 || p.width > graphics::max_pixels || p.height > graphics::max_pixels) abort();
  if (facts.version.size() > ReplyScanner::max_sequence) abort();
  return 0;
}
