// Choosing the output once: a window if there is a display to put it on, else the terminal
// itself, else a PNG file; or the one that <PROGRAM>_OUTPUT names:
//   window     the window            png        the file
//   terminal   the terminal, with the method its answers call for
//   sixel, kitty, iterm, symbols     the terminal, with that method
#include "output.h"

#include <cstdlib>
#include <cstring>
#include <optional>

#include "console.h"
#include "platform.h"
#include "terminal_output.h"
#include "window.h"

namespace graphics {

namespace {

enum class Choice { automatic, window, terminal, sixel, kitty, iterm, symbols, png };

struct Named {
  const char* name;
  Choice choice;
};
constexpr Named choices[] = {{"window", Choice::window}, {"terminal", Choice::terminal},
                             {"sixel", Choice::sixel},   {"kitty", Choice::kitty},
                             {"iterm", Choice::iterm},   {"symbols", Choice::symbols},
                             {"png", Choice::png}};

[[maybe_unused]] bool set(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

std::optional<TerminalMethod> method_of(Choice c) {
  switch (c) {
    case Choice::sixel: return TerminalMethod::sixel;
    case Choice::kitty: return TerminalMethod::kitty;
    case Choice::iterm: return TerminalMethod::iterm;
    case Choice::symbols: return TerminalMethod::symbols;
    default: return std::nullopt;
  }
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

std::unique_ptr<Output> open_output(const std::string& name) {
  using console::Message;
  const std::string variable = upper(name) + "_OUTPUT";
  const char* value = std::getenv(variable.c_str());
  Choice forced = Choice::automatic;
  if (value != nullptr && *value != '\0') {
    bool known = false;
    for (const Named& n : choices)
      if (std::strcmp(value, n.name) == 0) {
        forced = n.choice;
        known = true;
      }
    if (!known)
      console::write_err(console::message(Message::output_unknown, console::program_name(), variable,
                                          console::shown_value(value)));
  }
  // Why a forced output is not the one used; the choice then goes on in its order.
  const auto refused = [&](Message why) {
    console::write_err(console::message(why, console::program_name(), variable, value));
  };

  if (forced == Choice::automatic || forced == Choice::window) {
    NoWindow why_not = NoWindow::failed;
    if (std::unique_ptr<Output> window = open_window(name, why_not)) return window;
    if (forced == Choice::window) {
      refused(why_not == NoWindow::no_display   ? Message::output_no_display
              : why_not == NoWindow::no_desktop ? Message::output_forced_no_desktop
                                                : Message::output_no_window);
    } else if (why_not == NoWindow::no_desktop) {
      // Where a desktop is the rule, the picture going elsewhere is worth a word.
      console::write_err(console::message(Message::output_no_desktop, console::program_name()));
    }
  }
  const bool terminal_forced = method_of(forced) || forced == Choice::terminal;
  if (forced != Choice::png) {
    using console::platform::Stream;
    if (!console::platform::is_terminal(Stream::in) || !console::platform::is_terminal(Stream::out)) {
      if (terminal_forced) refused(Message::output_not_terminal);
    } else if (const auto sequences = console::platform::terminal_sequences();
               sequences != console::platform::Sequences::taken) {
      if (terminal_forced)
        refused(sequences == console::platform::Sequences::dumb_term ? Message::output_dumb_terminal
                                                                     : Message::output_no_sequences);
    } else {
      return open_terminal(method_of(forced));
    }
  }
  return open_png_file(name + ".png");
}

// A window output whose display is not one that the environment names (the browser's page)
// says itself whether there is one.
#ifndef GRAPHICS_OWN_DISPLAY
bool display_named() { return set("DISPLAY") || set("WAYLAND_DISPLAY"); }
#endif

#ifndef GRAPHICS_HAVE_WINDOW
std::unique_ptr<Output> open_window(const std::string&, NoWindow& why_not) {
  why_not = display_named() ? NoWindow::failed : NoWindow::no_display;
  return nullptr;
}
#endif

}  // namespace graphics
