// Number input: the number grammars and the questions that re-ask on a bad answer.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "io_internals.h"
#include "terminal.h"

namespace console {
namespace {

// Turns typed tokens into 16-bit integers or floats. The ask functions hand their parser to one
// loop, which writes the question, flushes, reads a token in answer mode and returns the first
// value the parser accepts; a rejected token is quoted in an error message and the question comes
// again. The parsers report failure only as an empty optional, and AnswerMode ties the terminal's
// mode to a scope.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t skip_digits(std::string_view s, std::size_t p) {
  while (p < s.size() && is_digit(s[p])) ++p;
  return p;
}

template <class T, class Parse>
T ask(std::string_view question, Parse parse, Message bad, platform::NumberKind kind) {
  std::string token;
  for (;;) {
    write_out(question);
    detail::flush_for_answer();
    detail::TokenReader::Status status;
    {
      // The inner scope ends answer mode before the status is looked at, so the exit and the error
      // message below come after the terminal is put back.
      detail::AnswerMode answering(question);
      status = detail::stdin_reader().next(token, kind);
    }
    if (status != detail::TokenReader::Status::token) {
      exit_with(1, message(Message::end_of_input, program_name()));
    }
    if (std::optional<T> value = parse(token)) return *value;
    write_err(message(bad, program_name(), detail::quote(token)));
  }
}

}  // namespace

std::optional<std::int16_t> parse_int(std::string_view token) {
  if (token.size() > detail::TokenReader::max_token) return std::nullopt;
  bool plus = !token.empty() && token[0] == '+';
  if (plus) token.remove_prefix(1);
  // std::from_chars takes a minus but no plus, hence the stripping above; without the second test
  // "+-5" would pass as -5.
  if (token.empty() || (plus && token[0] == '-')) return std::nullopt;
  std::int16_t value = 0;
  auto r = std::from_chars(token.data(), token.data() + token.size(), value);
  // Rejects 40000 as out of range, and "12x" because parsing stops at the x.
  if (r.ec != std::errc() || r.ptr != token.data() + token.size()) return std::nullopt;
  return value;
}

std::optional<float> parse_real(std::string_view token) {
  if (token.empty() || token.size() > detail::TokenReader::max_token) return std::nullopt;
  // [sign] (digits [point [digits]] | point digits) [e [sign] digits], point being . or ,
  std::size_t p = 0;
  if (token[p] == '+' || token[p] == '-') ++p;
  std::size_t int_end = skip_digits(token, p);
  bool int_digits = int_end > p;
  p = int_end;
  bool frac_digits = false;
  if (p < token.size() && (token[p] == '.' || token[p] == ',')) {
    std::size_t frac_end = skip_digits(token, p + 1);
    frac_digits = frac_end > p + 1;
    p = frac_end;
  }
  // One side of the point may be empty, so "5." and ",5" pass, but "." alone does not.
  if (!int_digits && !frac_digits) return std::nullopt;
  if (p < token.size() && (token[p] == 'e' || token[p] == 'E')) {
    std::size_t q = p + 1;
    if (q < token.size() && (token[q] == '+' || token[q] == '-')) ++q;
    std::size_t exp_end = skip_digits(token, q);
    if (exp_end == q) return std::nullopt;
    p = exp_end;
  }
  if (p != token.size()) return std::nullopt;

  std::string text(token);
  for (char& c : text)
    if (c == ',') c = '.';
  float value;
  int error_number;
  {
    FpFaultsPaused quiet;  // the C library signals overflow by raising it
    errno = 0;
    value = std::strtof(text.c_str(), nullptr);
    error_number = errno;
  }
  // ERANGE also reports underflow, so only an infinite result is refused: "1e39" fails, while
  // "1e-60" is accepted as 0.
  if (error_number == ERANGE && std::isinf(value)) return std::nullopt;
  return value;
}

std::int16_t ask_int(std::string_view question) {
  return ask<std::int16_t>(question, parse_int, Message::bad_int, platform::NumberKind::integer);
}

float ask_real(std::string_view question) {
  return ask<float>(question, parse_real, Message::bad_real, platform::NumberKind::real);
}

namespace detail {
namespace {

// The answer mode as a held change: a stop puts the shell's settings back, fg takes it again.
constexpr TerminalChange answer_change{platform::undo_answer_mode, platform::redo_answer_mode};

}  // namespace

AnswerMode::AnswerMode(std::string_view question) {
  if (!platform::is_terminal(platform::Stream::in)) return;
  std::string shown;
  // Without a newline rfind gives npos, and npos + 1 wraps to 0, so the whole question is taken.
  append_for_terminal(shown, question.substr(question.rfind('\n') + 1));
  platform::EndsHeld quiet;
  if (!platform::enter_answer_mode(shown)) return;
  hold_terminal(answer_change);
  // Set only once the mode is entered and the change held, so after an early return the destructor
  // undoes nothing.
  held_ = true;
}

AnswerMode::~AnswerMode() {
  if (!held_) return;
  platform::EndsHeld quiet;
  platform::end_answer_mode();
  release_terminal(answer_change);
}

}  // namespace detail

}  // namespace console
