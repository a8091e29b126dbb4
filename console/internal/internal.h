// Internals shared by the console's files: quoting, the token reader, the terminal state that
// fault and signal handlers must restore, and signals held off.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console.h"
#include "platform.h"

struct stat;

namespace console::detail {

/* ===== Messages ===== */

// A token as it may be quoted in a message: converted to UTF-8 and cut to a readable length.
std::string quote(std::string_view token);

/* ===== Encoding ===== */

// Appends UTF-8 text converted to the terminal's character set; pure ASCII is copied as it is.
void append_for_terminal(std::string& out, std::string_view utf8);
// True when the terminal takes UTF-8, so that text goes out as it is.
bool terminal_is_utf8();
// Appends UTF-8 text converted for standard error: as for the terminal, or as it is where
// standard error takes Unicode (a console window while standard output is redirected).
void append_for_errors(std::string& out, std::string_view utf8);
// The code pages built in for systems that lack them (866, 1125, 1251): the characters of bytes
// 0x80 to 0xFF (0 for a byte without one; the bytes below are ASCII), or null for another page.
const char16_t* built_in_code_page(unsigned page);
// The well-formed UTF-8 character at the start of s: its length, with its code point in code; 0
// where the bytes there are no such character (overlong, a surrogate, past U+10FFFF, cut short).
std::size_t decode_utf8(std::string_view s, char32_t& code);
// Appends the character c in UTF-8.
void append_utf8(std::string& out, char32_t c);
// The ASCII that stands for a character of the texts (quotation marks, dashes, the ellipsis, the
// numero sign) in a code page that lacks it, as the C library's transliteration writes it; null
// for any other character.
const char* stand_in(char32_t c);

/* ===== Output ===== */

// Sends standard output on before an answer is read, so that the question is seen; not when
// standard input is a regular file, which holds the answers already and so needs no one to read
// the question first: the dialogue then goes out in blocks, as a C program's would.
void flush_for_answer();

/* ===== Tokens ===== */

// Reads whitespace-delimited tokens from a file descriptor. A token longer than the limit is
// consumed whole but kept only up to the limit, so a huge run of digits costs no memory.
class TokenReader {
 public:
  static constexpr std::size_t max_token = 256;
  static constexpr std::size_t chunk = 4096;  // bytes asked of each read
  enum class Status { token, end, failed };

  explicit TokenReader(platform::File file) : fd_(file) {}
  Status next(std::string& token);  // failed: errno_ holds the reason
  int next_char();                  // one byte, or -1 at end of input
  int error_number() const { return errno_; }

 private:
  bool fill();
  platform::File fd_;
  char buf_[2 * chunk];  // a read, and before it what a stop kept of a typed answer
  std::size_t pos_ = 0, len_ = 0;
  bool end_ = false;
  int errno_ = 0;
};

TokenReader& stdin_reader();

/* ===== The terminal's replies and the keys ===== */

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

/* ===== What the main screen shows ===== */

// Bytes that reached the terminal's main screen: written to it, or read from it where it echoes
// what is typed (note_read, of standard input, looks at the terminal's echo). The screen clear
// forgets them.
void note_shown(std::string_view bytes);
void note_read(std::string_view bytes);
void forget_shown();

/* ===== Text files ===== */

// How write_file replaces a file where the file system has no unnamed files: through a temporary
// file of the folder and a rename, signals held off meanwhile. old: the file replaced, whose
// owner and mode the new one takes, or null. Returns 0 or errno.
int write_through_temporary(const std::string& name, std::string_view bytes,
                            const struct stat* old);

/* ===== Terminal state and signals ===== */

// Undoes every held change to the terminal (console.h: hold_terminal). Async-signal-safe.
void restore_terminal() noexcept;

// A question being answered on the terminal on standard input, for its lifetime: what has been
// typed of the answer survives Ctrl-Z (platform.h), and after fg the question's last line is
// shown again. Nothing when standard input is no terminal.
class AnswerMode {
 public:
  explicit AnswerMode(std::string_view question);
  ~AnswerMode();
  AnswerMode(const AnswerMode&) = delete;
  AnswerMode& operator=(const AnswerMode&) = delete;

 private:
  bool held_ = false;
};

// Writes out what standard output holds, from a signal handler. Async-signal-safe as far as the
// interrupted code was not itself appending to the buffer.
void flush_for_signal() noexcept;

}  // namespace console::detail
