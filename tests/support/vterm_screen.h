// A terminal screen in memory (libvterm) for tests: bytes a program would write go in, and the
// cells come back with their characters and colours, with scrolling and the cursor recorded.
#pragma once

#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace support {

struct CellColour {
  bool is_default = false;  // the terminal's default foreground or background
  int index = -1;           // the palette index where the colour was given as one, else -1
  int r = 0, g = 0, b = 0;  // the colour as RGB (indexed ones through libvterm's palette)
};

struct ScreenCell {
  std::u32string text;  // the character and any combining marks; empty for a cell never written
  CellColour fg, bg;
  bool reverse = false;
};

// A cell's character as UTF-8.
std::string utf8(char32_t c);

class VtermScreen {
 public:
  VtermScreen(int rows, int cols);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void feed(std::string_view bytes);
  ScreenCell cell(int row, int col) const;
  int cursor_row() const;
  int cursor_col() const;
  // Lines that left the top of the screen, as when output scrolls.
  int lines_scrolled_off() const { return lines_scrolled_off_; }
  bool alternate_screen() const { return alternate_; }
  bool cursor_visible() const { return cursor_visible_; }
  // What the terminal answered (to DA1, a cursor report and the like).
  const std::string& replies() const { return replies_; }

 private:
  friend struct VtermCallbacks;
  VTerm* vt_;
  VTermScreen* screen_;
  int lines_scrolled_off_ = 0;
  bool alternate_ = false;
  bool cursor_visible_ = true;
  std::string replies_;
};

}  // namespace support
