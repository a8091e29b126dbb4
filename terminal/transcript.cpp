// What the dialogue has put on the terminal's main screen: the text written to it and the answers
// it echoed, as the terminal received them. A terminal may lose the main screen's last lines while
// another screen is shown (xterm, when its window is made lower than the row the cursor was on),
// and the graphics screen then draws them again from here, with the cursor back at their end.
#include <string>
#include <vector>

#include "terminal.h"
#include "platform.h"

namespace console {
namespace {

// The last 64 KB at least: far more lines than any terminal shows.
constexpr std::size_t kept_bytes = 64 << 10;
std::string transcript;

void keep(std::string_view bytes) {
  transcript.append(bytes);
  if (transcript.size() < 2 * kept_bytes) return;
  // Cut at a line's start, so that the first line kept is whole.
  const std::size_t line = transcript.find('\n', transcript.size() - kept_bytes);
  transcript.erase(0, line == std::string::npos ? transcript.size() - kept_bytes : line + 1);
}

// The rows a line takes on a terminal `cols` wide: its characters, a tab to the next multiple of
// eight, a carriage return back to the first column; one row at least.
int rows_of(std::string_view line, int cols, bool utf8) {
  long widest = 0, col = 0;
  for (unsigned char c : line) {
    if (c == '\t') col = (col / 8 + 1) * 8;
    else if (c == '\r') col = 0;
    else if (c >= 0x20 && c != 0x7F && !(utf8 && (c & 0xC0) == 0x80)) ++col;
    if (col > widest) widest = col;
  }
  return widest <= cols ? 1 : static_cast<int>((widest + cols - 1) / cols);
}

}  // namespace

namespace detail {

void note_shown(std::string_view bytes) { keep(bytes); }

void note_read(std::string_view bytes) {
  static const bool tty = platform::is_terminal(platform::Stream::in);
  if (tty && platform::typed_text_shown()) keep(bytes);
}

void forget_shown() { transcript.clear(); }

}  // namespace detail

std::string main_screen_again(int rows, int cols) {
  if (rows <= 0 || cols <= 0 || transcript.empty()) return {};
  const bool utf8 = detail::terminal_is_utf8();
  std::vector<std::size_t> starts{0};
  for (std::size_t k = transcript.find('\n'); k != std::string::npos; k = transcript.find('\n', k + 1))
    starts.push_back(k + 1);
  // Lines from the last one, where the cursor stands, back as far as they fill the screen.
  std::size_t first = starts.size();
  int used = 0;
  while (first > 0) {
    const std::size_t begin = starts[first - 1];
    const std::size_t end = first < starts.size() ? starts[first] - 1 : transcript.size();
    const int taken = rows_of(std::string_view(transcript).substr(begin, end - begin), cols, utf8);
    if (used + taken > rows) break;
    used += taken;
    --first;
  }
  if (used == 0) return {};
  // From the first row they take, the screen is cleared and the lines written as they were.
  return "\x1b[" + std::to_string(rows - used + 1) + ";1H\x1b[J" + transcript.substr(starts[first]);
}

}  // namespace console
