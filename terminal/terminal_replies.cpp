// Telling the terminal's replies apart from typed keys in the bytes read from it. The replies
// are those the graphics screen asks for (terminal_query.cpp, cursor_position.cpp); a key never
// sends any of them:
//   CSI ? ... c     primary device attributes (DA1); any CSI with a private marker (? > = <)
//   CSI ... t       window and cell sizes
//   CSI ... R       the cursor's position (while replies are awaited: F3 with a modifier sends
//                   the same shape)
//   DCS ... ST      the terminal's name and version (XTVERSION)
//   APC ... ST      the kitty graphics protocol's answer
//   OSC ... ST/BEL  (asked for by nobody here, but never a key either)
// ST is ESC \. Any other control sequence (an arrow's CSI A, F5's CSI 15 ~, SS3 P) is a key,
// as are ESC and a key (Alt), ESC alone (the Escape key) and every other byte. Inside a control
// sequence CAN and SUB cancel it and ESC starts another, as terminals do.
#include <algorithm>
#include <chrono>
#include <utility>

#include "platform.h"
#include "reply_scanner.h"
#include "terminal.h"

namespace console::detail {

namespace {

constexpr unsigned char esc = 0x1b, bel = 0x07, can = 0x18, sub = 0x1a;

// The length of the UTF-8 character that starts with this byte; 1 for a byte that starts none.
std::size_t character_length(unsigned char lead) {
  if (lead >= 0xC2 && lead < 0xE0) return 2;
  if (lead >= 0xE0 && lead < 0xF0) return 3;
  if (lead >= 0xF0 && lead < 0xF5) return 4;
  return 1;
}

}  // namespace

void ReplyScanner::feed(std::string_view bytes, long long now_ms) {
  if (bytes.empty()) return;
  last_byte_ = now_ms;
  for (char c : bytes) step(static_cast<unsigned char>(c), now_ms);
}

void ReplyScanner::step(unsigned char c, long long now_ms) {
  switch (state_) {
    case State::ground:
      if (c == esc) {
        begin_escape(now_ms);
      } else if (utf8_ && character_length(c) > 1) {
        state_ = State::character;
        sequence_.assign(1, static_cast<char>(c));
        need_ = character_length(c);
        started_ = now_ms;
      } else {
        add_key(std::string_view(reinterpret_cast<const char*>(&c), 1));
      }
      return;
    case State::character:
      if ((c & 0xC0) == 0x80) {
        sequence_ += static_cast<char>(c);
        if (sequence_.size() == need_) {
          add_key(sequence_);
          sequence_.clear();
          state_ = State::ground;
        }
        return;
      }
      // The character was cut: what came of it was typed, and the byte is looked at anew.
      add_key(sequence_);
      sequence_.clear();
      state_ = State::ground;
      step(c, now_ms);
      return;
    case State::escape:
      switch (c) {
        case '[': state_ = State::csi; store(c); return;
        case 'P':
        case '_':
        case ']':
          state_ = State::string;
          kind_ = static_cast<char>(c);
          store(c);
          return;
        case 'O': state_ = State::ss3; store(c); return;
        case esc:  // the Escape key, then ESC again
          add_key("\x1b");
          begin_escape(now_ms);
          return;
        default:
          state_ = State::ground;
          sequence_.clear();
          if (c < 0x80) {  // Alt and a key, or ESC and then a key
            const char pair[] = {static_cast<char>(esc), static_cast<char>(c)};
            add_key(std::string_view(pair, 2));
          } else {
            add_key("\x1b");
            step(c, now_ms);
          }
          return;
      }
    case State::ss3:  // ESC O and one more: a key of the keypad or F1..F4
      state_ = State::ground;
      if (c == esc) {
        add_key(sequence_);
        begin_escape(now_ms);
        return;
      }
      sequence_ += static_cast<char>(c);
      add_key(sequence_);
      sequence_.clear();
      return;
    case State::csi:
      if (c == esc) {
        drop();
        begin_escape(now_ms);
      } else if (c == can || c == sub) {
        drop();
      } else if (c >= 0x40 && c <= 0x7E) {
        store(c);
        finish_csi();
      } else if (c >= 0x20 && c <= 0x3F) {
        store(c);
      }  // other controls and bytes are no part of the sequence: passed over
      return;
    case State::string:
      if (c == esc) {
        state_ = State::string_escape;
      } else if (c == bel && kind_ == ']') {
        store(c);
        finish_reply();
      } else if (c == can || c == sub) {
        drop();
      } else {
        store(c);
      }
      return;
    case State::string_escape:
      if (c == '\\') {
        store(esc);
        store(c);
        finish_reply();
        return;
      }
      // An ESC that is no ST ends the string unfinished and starts a sequence of its own.
      drop();
      begin_escape(now_ms);
      step(c, now_ms);
      return;
    case State::skip:
      return;
  }
}

void ReplyScanner::begin_escape(long long now_ms) {
  state_ = State::escape;
  sequence_.assign(1, static_cast<char>(esc));
  overflow_ = false;
  started_ = now_ms;
}

void ReplyScanner::add_key(std::string_view bytes) {
  const std::size_t room = max_keys - std::min(max_keys, keys_.size());
  keys_.append(bytes.substr(0, room));
}

void ReplyScanner::store(unsigned char c) {
  if (sequence_.size() < max_sequence) sequence_ += static_cast<char>(c);
  else overflow_ = true;
}

void ReplyScanner::finish_csi() {
  // sequence_ is ESC [ parameters final, the final byte stored last unless it overflowed.
  const char final_byte = sequence_.back();
  const bool marked = sequence_.size() > 3 && sequence_[2] >= '<' && sequence_[2] <= '?';
  // A cursor position report ends like a modified F3 (CSI 1 ; 2 R): a reply only when asked for.
  const bool report = final_byte == 'R' && awaiting_;
  if (!overflow_ && !marked && !report && final_byte != 't' && final_byte != 'c') {
    add_key(sequence_);
    sequence_.clear();
    state_ = State::ground;
    return;
  }
  if (!overflow_ && sequence_[2] == '?' && final_byte == 'c') {
    ++attributes_;
    awaiting_ = false;
    late_ = false;
  }
  finish_reply();
}

void ReplyScanner::finish_reply() {
  reply_end_ = last_byte_;  // the time of the bytes being fed
  if (!overflow_ && replies_bytes_ + sequence_.size() <= max_replies) {
    replies_bytes_ += sequence_.size();
    replies_.push_back(std::move(sequence_));
  }
  sequence_.clear();
  overflow_ = false;
  state_ = State::ground;
}

void ReplyScanner::drop() {
  sequence_.clear();
  overflow_ = false;
  state_ = State::ground;
}

long long ReplyScanner::deadline() const {
  switch (state_) {
    case State::ground: return -1;
    case State::character: return started_ + follow_ms;
    case State::escape: {
      const bool reply_may_follow = awaiting_ || (late_ && started_ - reply_end_ <= follow_ms);
      return started_ + (reply_may_follow ? reply_ms : escape_ms);
    }
    case State::ss3: return started_ + escape_ms;
    case State::csi:
    case State::string:
    case State::string_escape: return started_ + reply_ms;
    case State::skip: return last_byte_ + quiet_ms;
  }
  return -1;
}

void ReplyScanner::expire(long long now_ms) {
  const long long due = deadline();
  if (due < 0 || now_ms < due) return;
  switch (state_) {
    case State::character:
    case State::escape:  // the Escape key, alone
    case State::ss3:
      add_key(sequence_);
      sequence_.clear();
      state_ = State::ground;
      return;
    case State::csi:
    case State::string:
    case State::string_escape:
      drop();
      // The rest of a reply that was still coming is dropped with it.
      if (now_ms - last_byte_ < quiet_ms) state_ = State::skip;
      return;
    case State::skip:
    case State::ground: state_ = State::ground; return;
  }
}

std::string ReplyScanner::take_keys() { return std::exchange(keys_, {}); }

std::vector<std::string> ReplyScanner::take_replies() {
  replies_bytes_ = 0;
  return std::exchange(replies_, {});
}

/* ===== The scanner of standard input's terminal ===== */

ReplyScanner& key_scanner() {
  static ReplyScanner scanner(terminal_is_utf8());
  return scanner;
}

long long now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

Fed feed_scanner(ReplyScanner& scanner, int wait_ms, std::size_t chunk) {
  // A read that filled its chunk, or most of it, and brought no key: the terminal is streaming
  // something that is no key, and the next read waits a moment and takes the whole buffer. (A
  // terminal's queue hands out a byte less than a buffer of 4096 at a time.) Such a stream then
  // costs one read of the buffer every pause, however long it goes on; once it stops, the queue
  // it left is read in a few pauses, and a key is a key again.
  constexpr int stream_pause_ms = 10;
  static bool streaming = false;
  const platform::Wait ready = platform::wait_for_input(wait_ms);
  if (ready == platform::Wait::interrupted) return Fed::interrupted;
  if (ready == platform::Wait::timeout) {
    streaming = false;
    scanner.expire(now_ms());
    return Fed::timeout;
  }
  char buf[4096];
  int error = 0;
  const std::size_t asked = streaming ? sizeof buf : std::min(chunk, sizeof buf);
  const long n = platform::read(platform::standard_input(), buf, asked, error);
  if (n <= 0) return Fed::ended;
  const std::size_t keys = scanner.keys_held();
  scanner.feed(std::string_view(buf, static_cast<std::size_t>(n)), now_ms());
  streaming = static_cast<std::size_t>(n) > asked / 2 && scanner.keys_held() == keys;
  if (streaming) platform::sleep_ms(stream_pause_ms);
  return Fed::bytes;
}

}  // namespace console::detail
