// The reply scanner: the terminal's replies told from typed keys in what is read from it, and the
// step that waits for the terminal and feeds the scanner, which the key wait and the questions to
// the terminal share.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace console::detail {

// Tells the terminal's replies from typed keys in what is read from it, a byte at a time and
// with its state kept from one read to the next, so that a reply split across reads is put
// together and each byte is looked at once. The replies are those the graphics screen asks for
// (terminal_replies.cpp lists them); a reply that has begun is either completed or dropped
// whole, never taken for keys. What it holds is bounded, whatever the terminal sends.
class ReplyScanner {
 public:
  static constexpr std::size_t max_sequence = 4096;  // a longer reply is dropped whole
  static constexpr std::size_t max_keys = 256;       // typed bytes kept until taken
  static constexpr std::size_t max_replies = 16384;  // reply bytes kept until taken
  static constexpr int reply_ms = 1000;   // a reply that has begun ends within this, or is dropped
  static constexpr int escape_ms = 50;    // ESC alone, no reply awaited: the Escape key after this
  static constexpr int follow_ms = 30;    // the bytes of one typed character follow within this
  static constexpr int quiet_ms = 100;    // after a dropped reply, its rest is dropped until this quiet

  // utf8: a typed character is a UTF-8 sequence; otherwise every byte is a character of its own,
  // as in the single-byte code pages.
  explicit ReplyScanner(bool utf8) : utf8_(utf8) {}

  // Scans bytes read at now_ms (any clock in milliseconds, the same for every call).
  void feed(std::string_view bytes, long long now_ms);
  // Nothing came until now_ms: settles what was left unfinished past its time (a lone ESC or a
  // cut character becomes a key, a cut reply is dropped).
  void expire(long long now_ms);
  // The time at which expire settles what is unfinished if nothing comes first; -1 when nothing is.
  long long deadline() const;
  bool idle() const { return state_ == State::ground; }
  // While replies are awaited (queries are out), a lone ESC is held as long as a begun reply is,
  // since a reply may be split right after it. The device attributes' reply ends the wait.
  void await_replies(bool on) {
    awaiting_ = on;
    late_ = false;
  }
  // The queries were given up on before the device attributes' reply came. Their replies may
  // still come, late, but most likely the terminal answers nothing: a lone ESC is the Escape key
  // after escape_ms again, unless it comes straight after a reply, as the rest of a late answer.
  void give_up_replies() {
    awaiting_ = false;
    late_ = true;
  }
  // How many primary device attributes replies have come, the last reply to every query.
  unsigned attributes_replies() const { return attributes_; }

  // The typed bytes since the last take, and the whole replies, each a control sequence.
  std::string take_keys();
  std::vector<std::string> take_replies();
  // The typed bytes held until taken.
  std::size_t keys_held() const { return keys_.size(); }
  // The bytes it holds, for the bound on its memory.
  std::size_t held_bytes() const { return keys_.size() + sequence_.size() + replies_bytes_; }

 private:
  enum class State { ground, character, escape, ss3, csi, string, string_escape, skip };

  void step(unsigned char c, long long now_ms);
  void begin_escape(long long now_ms);
  void add_key(std::string_view bytes);
  void store(unsigned char c);
  void finish_csi();
  void finish_reply();
  void drop();

  bool utf8_;
  bool awaiting_ = false;
  bool late_ = false;  // given up on, the device attributes' reply still to come
  State state_ = State::ground;
  std::string sequence_;  // the reply or character under way, up to max_sequence
  bool overflow_ = false;   // the reply under way is longer than that: dropped at its end
  std::size_t need_ = 0;    // the bytes of the character under way
  char kind_ = 0;           // the string sequence's letter: P, _ or ]
  long long started_ = 0, last_byte_ = 0;
  long long reply_end_ = -(1LL << 40);  // when the last reply ended
  std::string keys_;
  std::vector<std::string> replies_;
  std::size_t replies_bytes_ = 0;
  unsigned attributes_ = 0;
};

// The scanner of standard input's terminal, shared by the key wait and the terminal's questions.
ReplyScanner& key_scanner();
// Milliseconds of the steady clock, the scanner's time.
long long now_ms();
// Waits up to wait_ms (negative: without end) for the terminal on standard input and feeds what
// it sends, read in chunks of at most chunk bytes, to the scanner; a wait that ends with nothing
// settles what is past its time. ended: the end of input, or the terminal is gone. A terminal
// that sends without end, and no key (replies, or the rest of one given up on), is read with
// pauses, in larger chunks: its stream waits in the system's queue meanwhile.
enum class Fed { bytes, timeout, interrupted, ended };
Fed feed_scanner(ReplyScanner& scanner, int wait_ms, std::size_t chunk);

// Writes the queries, the last of them the primary device attributes request, and reads the
// replies (each a whole control sequence) until its reply or the time limit, counted from the
// question whatever arrives meanwhile; keys typed meanwhile stay for the next key wait, and a
// reply unfinished at the limit is finished or dropped there. True when the last reply came.
bool ask_terminal(std::string_view queries, int timeout_ms, std::vector<std::string>& replies);

}  // namespace console::detail
