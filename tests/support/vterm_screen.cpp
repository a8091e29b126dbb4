// A libvterm screen for tests.
#include "vterm_screen.h"

#include <vterm.h>

#include "charset.h"

namespace support {

// Feeds bytes to a libvterm terminal and turns its cells, cursor and events into plain values. The
// constructor sets up the terminal and registers these callbacks with the VtermScreen as user
// pointer. feed() then drives everything: while libvterm parses, the callbacks record screen
// switches, cursor visibility, scrolled-off lines and replies in that object. cell() and the
// cursor methods ask libvterm for its current state instead.
struct VtermCallbacks {
  static int settermprop(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_ALTSCREEN)
      static_cast<VtermScreen*>(user)->alternate_ = value->boolean != 0;
    if (prop == VTERM_PROP_CURSORVISIBLE)
      static_cast<VtermScreen*>(user)->cursor_visible_ = value->boolean != 0;
    return 1;
  }
  static int sb_pushline(int, const VTermScreenCell*, void* user) {
    ++static_cast<VtermScreen*>(user)->lines_scrolled_off_;
    return 1;
  }
  static void output(const char* s, size_t length, void* user) {
    static_cast<VtermScreen*>(user)->replies_.append(s, length);
  }
};

namespace {

VTermScreenCallbacks callbacks() {
  VTermScreenCallbacks c{};
  c.settermprop = VtermCallbacks::settermprop;
  c.sb_pushline = VtermCallbacks::sb_pushline;
  return c;
}

// The index has to be read before the conversion, which overwrites c with its RGB form; c is a
// copy, so the caller's cell keeps its own.
CellColour colour(const VTermScreen* screen, VTermColor c, bool foreground) {
  CellColour out;
  out.is_default = foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c);
  if (VTERM_COLOR_IS_INDEXED(&c)) out.index = c.indexed.idx;
  vterm_screen_convert_color_to_rgb(screen, &c);
  out.r = c.rgb.red;
  out.g = c.rgb.green;
  out.b = c.rgb.blue;
  return out;
}

}  // namespace

VtermScreen::VtermScreen(int rows, int cols) : vt_(vterm_new(rows, cols)) {
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen_, 1);  // off by default: ESC [ ? 1049 h would be ignored
  // libvterm keeps the pointer it is given, not a copy of the table, so the table must outlive
  // every screen.
  static const VTermScreenCallbacks screen_callbacks = callbacks();
  vterm_screen_set_callbacks(screen_, &screen_callbacks, this);
  vterm_output_set_callback(vt_, VtermCallbacks::output, this);
  // A new screen needs this reset before its first input; the callbacks are already in place for
  // properties it reports.
  vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() {
  vterm_free(vt_);
}

std::string utf8(char32_t c) {
  std::string out;
  charset::append_utf8(out, c);
  return out;
}

void VtermScreen::feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

ScreenCell VtermScreen::cell(int row, int col) const {
  VTermScreenCell c;
  vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
  ScreenCell out;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i] != 0; ++i)
    out.text += static_cast<char32_t>(c.chars[i]);
  out.fg = colour(screen_, c.fg, true);
  out.bg = colour(screen_, c.bg, false);
  out.reverse = c.attrs.reverse != 0;
  return out;
}

int VtermScreen::cursor_row() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row;
}

int VtermScreen::cursor_col() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col;
}

}  // namespace support
