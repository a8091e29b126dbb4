// The terminal output: the picture drawn on the terminal's alternate screen, fitted to it, as a
// sixel, kitty or iTerm2 image or in symbols with the labels as text. The screen and the
// terminal's modes are held with the console (hold_terminal), so every way out puts them back;
// a resize or a stop and continue draws the picture again.
#include "terminal_output.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "console.h"
#include "terminal.h"
#include "platform.h"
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
// How long the terminal may take to say where its cursor is.
constexpr int cursor_report_ms = 500;

/* ===== The screen, held with the console ===== */

volatile sig_atomic_t must_redraw = 0;
volatile sig_atomic_t kitty_images = 0;  // kitty keeps images apart from the text: delete them
volatile sig_atomic_t resized = 0;       // the window's size changed while the screen was held
volatile sig_atomic_t lowest_rows = 0;   // the fewest rows it had meanwhile

int rows_now() noexcept { return console::platform::terminal_grid().rows; }

void write_text(const char* s) noexcept { console::write_restore(s, std::strlen(s)); }

// Both run in signal handlers too: write(2) and flags only.
void leave_screen() noexcept {
  // A signal may have cut a picture short, its output thrown away: its string is ended first.
  if (console::restoring_for_signal()) write_text(sequences::string_end);
  if (kitty_images) write_text(sequences::delete_kitty_images);
  write_text(sequences::reset_colours);
  write_text(sequences::show_cursor);
  write_text(sequences::main_screen);
  console::platform::leave_sequence_mode();
}

void enter_screen() noexcept {
  console::platform::enter_sequence_mode();
  write_text(sequences::alternate_screen);
  write_text(sequences::hide_cursor);
  must_redraw = 1;
}

constexpr console::TerminalChange screen_change{leave_screen, enter_screen};

void on_resize() noexcept {
  must_redraw = 1;
  resized = 1;
  const int rows = rows_now();
  if (rows > 0 && rows < lowest_rows) lowest_rows = rows;
}

// Back on the main screen after a resize. xterm keeps its main screen's rows as they were, the
// cursor among them, as long as the window stays as high as the cursor's row (the alternate
// screen's cursor is kept home for that: xterm moves the main screen's rows up as far as that
// cursor needs), and otherwise cuts the rows below the height, leaving the cursor on the bottom
// row, where it stays when the window grows again; other terminals (tmux) move the rows up
// themselves. A cursor on the lowest height's bottom row thus may have lost the rows that ended
// there: the dialogue's last lines are drawn there again, ending on the cursor's row.
void restore_main_screen() {
  const console::platform::TerminalGrid window = console::platform::terminal_grid();
  if (window.rows == 0 || window.cols == 0) return;
  console::flush();
  const std::optional<console::CursorPosition> at = console::cursor_position(cursor_report_ms);
  if (!at || at->row < lowest_rows || at->row > window.rows) return;
  const std::string again = console::main_screen_again(at->row, window.cols);
  if (!again.empty()) console::write_terminal(again);
}

/* ===== Symbols ===== */

// The character set the symbols are written in: the locale's own, whatever the locale is
// called, so that a set without braille or lines (ASCII, Latin-1) gets none, although the
// dialogue's Cyrillic goes out in UTF-8 there, as nothing else could show it. A locale that
// cannot be loaded leaves the dialogue's set. A console that takes Unicode (a Windows one) shows
// the UTF-8 cells whatever the locale says.
std::string symbol_charset() {
  if (console::platform::takes_unicode(console::platform::Stream::out)) return "UTF-8";
  const std::string charset = console::platform::locale_charset();
  return charset.empty() ? console::terminal_charset() : charset;
}

bool linux_console() {
  const char* term = std::getenv("TERM");
  return term != nullptr && std::strncmp(term, "linux", 5) == 0;
}

SymbolColours symbol_colours() {
  const char* colorterm = std::getenv("COLORTERM");
  if (colorterm != nullptr && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
    return SymbolColours::direct;
  const char* term = std::getenv("TERM");
  if (term != nullptr && std::strstr(term, "256color") != nullptr) return SymbolColours::indexed_256;
  return SymbolColours::indexed_16;
}

/* ===== The output ===== */

class TerminalScreen final : public Output {
 public:
  TerminalScreen(TerminalMethod method, const TerminalFacts& facts, std::unique_ptr<console::RawKeys> raw)
      : method_(method),
        facts_(facts),
        charset_(symbol_charset()),
        style_(symbol_style(charset_, linux_console())),
        colours_(symbol_colours()),
        raw_(std::move(raw)) {
    resized = 0;
    lowest_rows = rows_now();
    console::platform::catch_resize(on_resize);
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
    console::platform::release_resize();
    raw_.reset();
    console::release_terminal(screen_change);
    kitty_images = 0;
    if (resized) restore_main_screen();
    resized = 0;
  }

 private:
  void draw(const Picture& picture) {
    must_redraw = 0;
    TerminalSize size = terminal_size(console::platform::terminal_grid(), facts_);
    std::string out;
    if (method_ == TerminalMethod::kitty) out += sequences::delete_kitty_images;
    out += sequences::reset_colours;
    out += sequences::clear_screen;
    if (method_ == TerminalMethod::symbols) {
      const Placement place = fit_symbols(size, screen_size);
      std::string cells;
      const std::vector<std::string> rows = symbol_rows(picture, place.cols, place.rows, style_, colours_);
      for (std::size_t r = 0; r < rows.size(); ++r)
        cells += sequences::move_to(place.top + static_cast<int>(r), place.left) + rows[r];
      out += charset_ == "UTF-8" ? cells : console::to_charset(cells, charset_);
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
    // The cursor home: see restore_main_screen.
    out += sequences::cursor_home;
    console::write_terminal(out);
  }

  TerminalMethod method_;
  TerminalFacts facts_;
  std::string charset_;
  SymbolStyle style_;
  SymbolColours colours_;
  // Raw mode for the whole time the picture shows, from the probe on: the terminal's replies,
  // however late or long, are never echoed, nor held back for a line that never ends.
  std::unique_ptr<console::RawKeys> raw_;
  bool closed_ = false;
};

}  // namespace

std::unique_ptr<Output> open_terminal(std::optional<TerminalMethod> forced) {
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
    return std::make_unique<TerminalScreen>(method, facts, std::move(raw));
  } catch (...) {  // no output: the screen goes back as it came (a lack of memory, say)
    console::release_terminal(screen_change);
    kitty_images = 0;
    throw;
  }
}

}  // namespace graphics
