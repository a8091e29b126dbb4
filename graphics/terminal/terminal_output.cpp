// The terminal output: the picture drawn on the terminal's alternate screen, fitted to it, as a
// sixel, kitty or iTerm2 image or in symbols with the labels as text. The screen and the
// terminal's modes are held with the console (hold_terminal), so every way out puts them back;
// a resize or a stop and continue draws the picture again.
#include "terminal_output.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "console.h"
#include "rgb.h"
#include "terminal_image.h"
#include "terminal_layout.h"
#include "terminal_sequences.h"

namespace graphics {

namespace {

// The picture's own size, which the screen is fitted to.
constexpr PixelSize screen_size{Canvas::screen_width, Canvas::screen_height};
// Cells taken as this size in pixels when the terminal does not say, for a forced pixel method.
constexpr PixelSize usual_cell{8, 16};
// How often the key wait looks whether the picture must be drawn again.
constexpr int redraw_check_ms = 100;

/* ===== The screen, held with the console ===== */

volatile sig_atomic_t must_redraw = 0;
volatile sig_atomic_t kitty_images = 0;  // kitty keeps images apart from the text: delete them

void write_text(const char* s) noexcept {
  for (std::size_t n = std::strlen(s); n > 0;) {
    const ssize_t k = ::write(STDOUT_FILENO, s, n);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return;
    s += k;
    n -= static_cast<std::size_t>(k);
  }
}

// Both run in signal handlers too: write(2) and flags only.
void leave_screen() noexcept {
  if (kitty_images) write_text(sequences::delete_kitty_images);
  write_text(sequences::reset_colours);
  write_text(sequences::show_cursor);
  write_text(sequences::main_screen);
}

void enter_screen() noexcept {
  write_text(sequences::alternate_screen);
  write_text(sequences::hide_cursor);
  must_redraw = 1;
}

constexpr console::TerminalChange screen_change{leave_screen, enter_screen};

void on_resize(int) { must_redraw = 1; }

/* ===== Symbols ===== */

// Braille and block symbols need a character set that has them; ASCII is everywhere.
SymbolSet symbol_set() {
  return console::terminal_charset() == "UTF-8" ? SymbolSet::block : SymbolSet::ascii;
}

SymbolColours symbol_colours() {
  const char* colorterm = std::getenv("COLORTERM");
  if (colorterm != nullptr && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
    return SymbolColours::direct;
  const char* term = std::getenv("TERM");
  if (term != nullptr && std::strstr(term, "256color") != nullptr) return SymbolColours::indexed_256;
  return SymbolColours::indexed_16;
}

// The SGR for a standard colour in the symbols' colour mode.
std::string sgr(Color standard, SymbolColours colours, bool background) {
  if (colours == SymbolColours::direct) {
    const Rgb c = standard_palette[standard & 15];
    return sequences::direct(c.r, c.g, c.b, background);
  }
  const int index = terminal_colour(standard, colours);
  return colours == SymbolColours::indexed_16 ? sequences::ansi_16(index, background)
                                              : sequences::indexed_256(index, background);
}

// The labels as characters on the picture's cells: later ones over earlier ones, as outtextxy
// drew them, each cut at the picture's right edge; then written as runs of one colour.
std::string labels_as_text(const Picture& picture, const Placement& place, SymbolColours colours) {
  if (picture.labels == nullptr || picture.labels->empty() || place.cols <= 0) return {};
  struct Char {
    char c = 0;
    Color color = 0;
  };
  std::vector<Char> grid(static_cast<std::size_t>(place.cols) * place.rows);
  for (const Label& label : *picture.labels) {
    const int middle = label.at.y + label.height / 2;
    if (label.at.x >= screen_size.width || middle < 0 || middle >= screen_size.height) continue;
    const int row = cell_at(place, screen_size, {0, middle}).row - place.top;
    // The column of the first letter, left of the picture for a text that starts off it.
    const long long x = label.at.x;
    const long long first = (x * place.cols - (x < 0 ? screen_size.width - 1 : 0)) / screen_size.width;
    for (std::size_t k = 0; k < label.text.size(); ++k) {
      const long long col = first + static_cast<long long>(k);
      if (col >= place.cols) break;  // cut at the right edge, never wrapped
      if (col < 0) continue;
      grid[static_cast<std::size_t>(row) * place.cols + static_cast<std::size_t>(col)] = {label.text[k], label.color};
    }
  }
  const Color background = picture.canvas.shown_as(0);
  std::string out;
  for (int row = 0; row < place.rows; ++row) {
    int shown_color = -1;
    for (int col = 0; col < place.cols; ++col) {
      const Char& ch = grid[static_cast<std::size_t>(row) * place.cols + col];
      if (ch.c == 0) {
        shown_color = -1;
        continue;
      }
      const Color color = picture.canvas.shown_as(ch.color);
      if (shown_color < 0) out += sequences::move_to(place.top + row, place.left + col);
      if (shown_color != color) out += sgr(color, colours, false) + sgr(background, colours, true);
      shown_color = color;
      out += ch.c;
    }
  }
  if (!out.empty()) out += sequences::reset_colours;
  return out;
}

/* ===== The output ===== */

class TerminalScreen final : public Output {
 public:
  TerminalScreen(TerminalMethod method, const TerminalFacts& facts, std::unique_ptr<console::RawKeys> raw)
      : method_(method), facts_(facts), set_(symbol_set()), colours_(symbol_colours()), raw_(std::move(raw)) {
    struct sigaction act {};
    act.sa_handler = on_resize;
    sigemptyset(&act.sa_mask);
    sigaction(SIGWINCH, &act, &previous_resize_);
  }
  ~TerminalScreen() override { close(); }

  bool writes_text() const override { return method_ == TerminalMethod::symbols; }

  void show(const Picture& picture) override { draw(picture); }

  bool wait_key(const Picture& picture) override {
    for (;;) {
      if (must_redraw) draw(picture);
      if (console::next_key(redraw_check_ms)) return true;
    }
  }

  void close() override {
    if (closed_) return;
    closed_ = true;
    sigaction(SIGWINCH, &previous_resize_, nullptr);
    raw_.reset();
    console::release_terminal(screen_change);
    kitty_images = 0;
  }

  // Symbols drawn once in a corner and cleared away: false, with the reason, when the symbols'
  // library cannot be loaded.
  static bool symbols_work(std::string& why_not) {
    try {
      symbol_rows(Canvas(8, 8), 1, 1, symbol_set(), SymbolColours::indexed_16);
      return true;
    } catch (const Error& e) {
      why_not = e.what();
      return false;
    }
  }

 private:
  void draw(const Picture& picture) {
    must_redraw = 0;
    winsize window{};
    ioctl(STDOUT_FILENO, TIOCGWINSZ, &window);
    TerminalSize size = terminal_size(window, facts_);
    std::string out;
    if (method_ == TerminalMethod::kitty) out += sequences::delete_kitty_images;
    out += sequences::reset_colours;
    out += sequences::clear_screen;
    if (method_ == TerminalMethod::symbols) {
      const Placement place = fit_symbols(size, screen_size);
      const std::vector<std::string> rows = symbol_rows(picture.canvas, place.cols, place.rows, set_, colours_);
      for (std::size_t r = 0; r < rows.size(); ++r)
        out += sequences::move_to(place.top + static_cast<int>(r), place.left) + rows[r];
      out += labels_as_text(picture, place, colours_);
    } else {
      if (size.cell.width <= 0 || size.cell.height <= 0) size.cell = usual_cell;
      const Placement place = fit_pixels(size, screen_size);
      if (place.cols > 0) {
        const bool same = place.pixels.width == screen_size.width && place.pixels.height == screen_size.height;
        const Canvas scaled = same ? picture.canvas : scale_picture(picture.canvas, place.pixels);
        out += sequences::move_to(place.top, place.left);
        out += method_ == TerminalMethod::sixel   ? sixel_image(scaled)
               : method_ == TerminalMethod::kitty ? kitty_image(scaled)
                                                  : iterm_image(scaled);
      }
    }
    console::write_terminal(out);
  }

  TerminalMethod method_;
  TerminalFacts facts_;
  SymbolSet set_;
  SymbolColours colours_;
  // Raw mode for the whole time the picture shows, from the probe on: the terminal's replies,
  // however late or long, are never echoed, nor held back for a line that never ends.
  std::unique_ptr<console::RawKeys> raw_;
  struct sigaction previous_resize_ {};
  bool closed_ = false;
};

}  // namespace

std::unique_ptr<Output> open_terminal(std::optional<TerminalMethod> forced, std::string& why_not) {
  console::flush();
  // Held first: a signal between the two finds the main screen, where leaving it does no harm.
  console::hold_terminal(screen_change);
  enter_screen();
  try {
    auto raw = std::make_unique<console::RawKeys>();
    // On the alternate screen: a terminal that does not know a query may print its text.
    const TerminalFacts& facts = probe_terminal();
    const TerminalMethod method = forced ? *forced : choose_method(facts);
    kitty_images = method == TerminalMethod::kitty;
    console::write_terminal(std::string(sequences::clear_screen));
    if (method == TerminalMethod::symbols && !TerminalScreen::symbols_work(why_not)) {
      raw.reset();
      console::release_terminal(screen_change);
      return nullptr;
    }
    return std::make_unique<TerminalScreen>(method, facts, std::move(raw));
  } catch (...) {  // no output: the screen goes back as it came (a lack of memory, say)
    console::release_terminal(screen_change);
    kitty_images = 0;
    throw;
  }
}

}  // namespace graphics
