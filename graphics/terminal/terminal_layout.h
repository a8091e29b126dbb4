// Where the picture goes on the terminal's screen: fitted with its aspect kept, centred in whole
// cells, never on the last row for pixels (a sixel there scrolls xterm's screen).
#pragma once

#include "terminal_image.h"
#include "terminal_probe.h"

namespace graphics {

// The cells a picture covers, counted from 1 as the cursor is placed.
struct Placement {
  int top = 1, left = 1;
  int cols = 0, rows = 0;
  PixelSize pixels;  // the picture's size for the pixel methods; 0 for symbols
};

// The largest size of the picture's exact aspect (a whole multiple of its reduced ratio) that
// fits the text area less its last row, and max_pixels a side; nothing when the cell size is unknown or no row is left.
Placement fit_pixels(const TerminalSize& size, PixelSize picture);
// The most cells whose shape keeps the picture's aspect, a cell taken as its pixels say (twice
// as high as wide when unknown); at least one cell when the screen has one.
Placement fit_symbols(const TerminalSize& size, PixelSize picture);

// The cell (row, column, from 1) where a text standing at a pixel of the picture is written: the
// cell under the pixel.
struct Cell {
  int row = 1, col = 1;
};
Cell cell_at(const Placement& place, PixelSize picture, Point pixel);

}  // namespace graphics
