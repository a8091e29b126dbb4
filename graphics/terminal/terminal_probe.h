// What the terminal can show, found by asking it: the kitty graphics query, its name and
// version, its sizes in pixels, and the device attributes that every terminal sends last.
#pragma once

#include <string>
#include <vector>

#include "platform.h"
#include "terminal_image.h"

namespace graphics {

enum class TerminalMethod { sixel, kitty, iterm, symbols };

// The most that is believed of what the terminal reports, so that the picture's memory stays
// bounded: a size in pixels above max_pixels (a side of the text area or of a cell) counts as not
// told, a count of cells above max_cells as max_cells; and no picture is drawn larger than
// max_pixels a side.
constexpr int max_pixels = 8192;
constexpr int max_cells = 1000;

// What the terminal said about itself.
struct TerminalFacts {
  bool answered = false;  // the device attributes came within the time
  bool kitty = false;     // the kitty graphics query was answered OK
  bool sixel = false;     // attribute 4 among the device attributes
  std::string version;    // XTVERSION's text, e.g. "XTerm(379)"; empty when not told
  PixelSize cell;         // one cell in pixels (CSI 16 t); 0 when not told
  PixelSize text_area;    // the text area in pixels (CSI 14 t); 0 when not told
};

// The queries, in the order the terminal answers them, the device attributes request last: first
// the name, version and sizes, then (not inside tmux or screen, which take it for the window's
// title) the kitty graphics query.
std::string probe_queries();
std::string kitty_queries();
// The facts in the replies to probe_queries (whole control sequences, as the console reads them).
TerminalFacts read_replies(const std::vector<std::string>& replies);
// Asks the terminal on standard output, once per process: later calls give the same facts.
// Waits at most a second for a terminal that does not answer, and then asks no more.
const TerminalFacts& probe_terminal();

// True inside tmux (TMUX is set, or tmux named itself), which passes no sixel through.
bool inside_tmux(const TerminalFacts& facts);
// The best method the terminal has: kitty if it answered the query, sixel if it has attribute 4
// (not inside tmux), iTerm2's images where iTerm2 or WezTerm named itself, else symbols.
TerminalMethod choose_method(const TerminalFacts& facts);

// The terminal's size now: the cells from TIOCGWINSZ (at most max_cells each way), one cell in
// pixels from its pixel fields or, where those are 0 or past max_pixels, from what the terminal
// told (0 when neither says).
struct TerminalSize {
  int cols = 0, rows = 0;
  PixelSize cell;
};
TerminalSize terminal_size(const console::platform::TerminalGrid& window, const TerminalFacts& facts);

}  // namespace graphics
