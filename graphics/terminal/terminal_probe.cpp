// The probe of the terminal: the queries, what their replies mean, and the method they call for.
#include "terminal_probe.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "console.h"
#include "terminal.h"
#include "terminal_sequences.h"

namespace graphics {

namespace {

constexpr int probe_timeout_ms = 1000;

// The numbers of a reply's parameters, "62;4;22" giving 62, 4 and 22 (an empty one is 0).
std::vector<int> numbers(std::string_view s) {
  std::vector<int> out{0};
  for (char c : s) {
    if (c >= '0' && c <= '9') out.back() = out.back() * 10 + (c - '0');
    else if (c == ';') out.push_back(0);
    if (out.back() > 100000) out.back() = 100000;  // no size or attribute is anywhere near
  }
  return out;
}

bool starts_with(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }

// A size in pixels as believed: either side past max_pixels, or not positive, is not told.
PixelSize believed(PixelSize size) {
  if (size.width <= 0 || size.height <= 0 || size.width > max_pixels || size.height > max_pixels) return {};
  return size;
}

bool set_in_environment(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

}  // namespace

std::string probe_queries() {
  using namespace sequences;
  return std::string(ask_version) + ask_text_area + ask_cell + ask_attributes;
}

std::string kitty_queries() { return std::string(sequences::ask_kitty) + sequences::ask_attributes; }

TerminalFacts read_replies(const std::vector<std::string>& replies) {
  TerminalFacts facts;
  for (std::string_view r : replies) {
    if (r.size() < 3) continue;
    if (starts_with(r, "\x1b[?") && r.back() == 'c') {  // CSI ? attributes c
      facts.answered = true;
      const std::vector<int> attributes = numbers(r.substr(3, r.size() - 4));
      for (std::size_t k = 1; k < attributes.size(); ++k) facts.sixel = facts.sixel || attributes[k] == 4;
    } else if (starts_with(r, "\x1b[") && r.back() == 't') {  // CSI 4|6 ; height ; width t
      const std::vector<int> v = numbers(r.substr(2, r.size() - 3));
      if (v.size() == 3 && v[0] == 4) facts.text_area = believed({v[2], v[1]});
      if (v.size() == 3 && v[0] == 6) facts.cell = believed({v[2], v[1]});
    } else if (starts_with(r, "\x1b_G")) {  // APC G i=31;OK ST
      facts.kitty = r.find(sequences::kitty_ok) != std::string_view::npos;
    } else if (starts_with(r, sequences::version_reply) && r.size() >= 6) {  // DCS > | text ST
      const std::string_view text = r.substr(4, r.size() - 6);
      for (char c : text) facts.version += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
  }
  return facts;
}

const TerminalFacts& probe_terminal() {
  static const TerminalFacts facts = [] {
    console::flush();  // what the dialogue wrote goes out before the questions
    TerminalFacts f = read_replies(console::query_terminal(probe_queries(), probe_timeout_ms).replies);
    // The kitty query only where it can do no harm: tmux and screen take an APC for the window's
    // title (and pass no kitty image through anyway), and a terminal that did not answer would
    // cost the time limit again.
    const char* term = std::getenv("TERM");
    const bool multiplexer = inside_tmux(f) || set_in_environment("STY") ||
                             (term != nullptr && (starts_with(term, "screen") || starts_with(term, "tmux")));
    if (f.answered && !multiplexer)
      f.kitty = read_replies(console::query_terminal(kitty_queries(), probe_timeout_ms).replies).kitty;
    // A cell from the text area where only that was told, at the size the terminal has now.
    if (f.cell.width == 0 && f.text_area.width > 0) {
      const console::platform::TerminalGrid now = console::platform::terminal_grid();
      if (now.cols > 0 && now.rows > 0) f.cell = {f.text_area.width / now.cols, f.text_area.height / now.rows};
    }
    return f;
  }();
  return facts;
}

bool inside_tmux(const TerminalFacts& facts) {
  return set_in_environment("TMUX") || starts_with(facts.version, "tmux");
}

TerminalMethod choose_method(const TerminalFacts& facts) {
  if (facts.kitty) return TerminalMethod::kitty;
  if (facts.sixel && !inside_tmux(facts)) return TerminalMethod::sixel;
  if (starts_with(facts.version, "iTerm2") || starts_with(facts.version, "WezTerm")) return TerminalMethod::iterm;
  return TerminalMethod::symbols;
}

TerminalSize terminal_size(const console::platform::TerminalGrid& window, const TerminalFacts& facts) {
  TerminalSize size{std::min<int>(window.cols, max_cells), std::min<int>(window.rows, max_cells),
                    believed(facts.cell)};
  // xterm counts its inner border into the pixel fields: whole pixels a cell, rounded down.
  const PixelSize area = believed({window.width_px, window.height_px});
  if (area.width > 0 && window.cols > 0 && window.rows > 0) {
    const PixelSize cell{area.width / window.cols, area.height / window.rows};
    if (cell.width > 0 && cell.height > 0) size.cell = cell;
  }
  return size;
}

}  // namespace graphics
