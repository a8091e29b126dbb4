// The terminal's state and what must put it back. Every change the program makes to the terminal
// is held here with its undo and redo: an end from outside (Ctrl-C, a signal, the console window
// closed) undoes them all first; a stop (Ctrl-Z) undoes them, and they are redone when the
// program continues. The modes themselves are the platform's (platform.h).
#include <cassert>
#include <csignal>

#include "charset.h"
#include "platform.h"
#include "terminal.h"

namespace console {
namespace {

/* ===== Held changes ===== */

constexpr int max_changes = 4;
TerminalChange held[max_changes];
volatile std::sig_atomic_t held_count = 0;

void undo_all() noexcept {
  for (int k = held_count; k-- > 0;) held[k].undo();
}

void redo_all() noexcept {
  for (int k = 0; k < held_count; ++k) held[k].redo();
}

/* ===== Ends and stops from outside ===== */

void before_end() noexcept {
  platform::drop_typed();
  undo_all();
}

void before_stop() noexcept {
  platform::keep_typed();
  undo_all();
}

void after_continue() noexcept {
  redo_all();
  platform::show_typed();
}

constexpr platform::EndHooks end_hooks{before_end, before_stop, after_continue};

/* ===== The modes held ===== */

void redo_raw() noexcept { platform::enter_key_mode(); }

constexpr TerminalChange raw_change{platform::leave_key_mode, redo_raw};

}  // namespace

/* ===== Holding changes ===== */

void hold_terminal(const TerminalChange& change) {
  platform::EndsHeld quiet;
  assert(held_count < max_changes);
  if (held_count == 0) platform::catch_ends(end_hooks);
  held[held_count] = change;
  held_count = held_count + 1;
}

void release_terminal(const TerminalChange& change) {
  platform::EndsHeld quiet;
  for (int k = 0; k < held_count; ++k) {
    if (held[k].undo != change.undo || held[k].redo != change.redo) continue;
    held[k].undo();
    for (int m = k + 1; m < held_count; ++m) held[m - 1] = held[m];
    held_count = held_count - 1;
    if (held_count == 0) platform::release_ends();
    return;
  }
}

void write_restore(const char* bytes, std::size_t size) noexcept {
  if (restoring_for_signal()) platform::write_under_signal(bytes, size);
  else platform::write_all(platform::Stream::out, bytes, size);
}

bool restoring_for_signal() noexcept { return platform::ending() || platform::stopping(); }

namespace detail {

void restore_terminal() noexcept { undo_all(); }

bool terminal_is_utf8() {
  static const bool utf8_terminal = charset::is_utf8(platform::terminal_charset());
  return utf8_terminal;
}

}  // namespace detail

int raw_depth = 0;  // RawKeys alive, the outermost holding the mode

RawKeys::RawKeys() {
  if (!platform::is_terminal(platform::Stream::in)) return;
  if (raw_depth > 0) {
    ++raw_depth;
    nested_ = true;
    return;
  }
  {
    platform::EndsHeld quiet;  // an end now would find the change half made
    if (!platform::enter_key_mode()) return;
    hold_terminal(raw_change);
  }
  raw_depth = 1;
  held_ = true;
}

RawKeys::~RawKeys() {
  if (nested_) --raw_depth;
  if (!held_) return;
  release_terminal(raw_change);
  raw_depth = 0;
}

}  // namespace console
