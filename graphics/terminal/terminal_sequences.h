// Every control sequence the terminal screen writes, with what it does. The pictures' own
// (sixel, kitty, iTerm2 and the symbols' colours) come from terminal_image.h; the replies that
// the queries bring are told apart from keys in the console (terminal_replies.cpp).
#pragma once

#include <string>

namespace graphics::sequences {

/* ===== The screen ===== */

inline constexpr char alternate_screen[] = "\x1b[?1049h";  // save the cursor, switch to the
                                                           // alternate screen
inline constexpr char main_screen[] = "\x1b[?1049l";       // back to the main screen as it was,
                                                           // the cursor where it was saved
inline constexpr char hide_cursor[] = "\x1b[?25l";
inline constexpr char show_cursor[] = "\x1b[?25h";
inline constexpr char reset_colours[] = "\x1b[0m";          // SGR 0: default colours, no attributes
inline constexpr char cursor_home[] = "\x1b[H";
inline constexpr char clear_screen[] = "\x1b[H\x1b[2J";     // cursor home, then the screen cleared
inline constexpr char string_end[] = "\x1b\\";  // ST: ends a sixel, kitty or iTerm2 image's string
                                                 // (and is nothing outside one)
inline constexpr char delete_kitty_images[] = "\x1b_Ga=d,d=A,q=2\x1b\\";  // every kitty image placed

// CUP: the cursor to a cell, rows and columns counted from 1.
inline std::string move_to(int row, int col) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

/* ===== Colours of the labels (SGR) ===== */

// A 16-colour ANSI index (0..15): 30-37 and 90-97 for the text, 40-47 and 100-107 behind it.
inline std::string ansi_16(int index, bool background) {
  const int base = (index >= 8 ? 90 : 30) + (background ? 10 : 0);
  return "\x1b[" + std::to_string(base + (index & 7)) + "m";
}
// One of the 256 colours: 38;5;n for the text, 48;5;n behind it.
inline std::string indexed_256(int index, bool background) {
  return std::string(background ? "\x1b[48;5;" : "\x1b[38;5;") + std::to_string(index) + "m";
}
// A direct colour: 38;2;r;g;b for the text, 48;2;r;g;b behind it.
inline std::string direct(int r, int g, int b, bool background) {
  return std::string(background ? "\x1b[48;2;" : "\x1b[38;2;") + std::to_string(r) + ";" +
         std::to_string(g) + ";" + std::to_string(b) + "m";
}

/* ===== Queries, and the replies they bring ===== */

// kitty graphics: asks whether a 1x1 RGB image would be taken, storing nothing; a kitty
// terminal replies ESC _ G i=31;OK ESC \, others ignore it (some print its text).
inline constexpr char ask_kitty[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
inline constexpr char kitty_ok[] = ";OK";
// XTVERSION: the terminal's name and version, as DCS > | text ST.
inline constexpr char ask_version[] = "\x1b[>0q";
inline constexpr char version_reply[] = "\x1bP>|";
// The text area in pixels, CSI 4 ; height ; width t, and one cell in pixels, CSI 6 ; h ; w t.
inline constexpr char ask_text_area[] = "\x1b[14t";
inline constexpr char ask_cell[] = "\x1b[16t";
// Primary device attributes (DA1): every terminal replies CSI ? attributes c, and does so after
// the replies to the queries before it; attribute 4 is sixel graphics.
inline constexpr char ask_attributes[] = "\x1b[c";

}  // namespace graphics::sequences
