// The picture turned into bytes for a terminal: scaled without mixing colours, then as a sixel,
// kitty or iTerm2 image, or drawn with symbols in character cells. Pure: nothing is written.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"

namespace graphics {

struct PixelSize {
  int width = 0;
  int height = 0;
};

/* ===== Scaling ===== */

// The canvas at another size in pixels, without mixing colours: each pixel of the result takes
// the colour of the canvas pixel under it (nearest neighbour), except that where the result is
// smaller, a pixel takes the commonest non-background colour (index other than 0) of the block
// it covers, so that one-pixel lines and label strokes survive. Palette indices in, palette
// indices out; the shown_as remapping is kept. A size of 0 or less gives an empty canvas.
Canvas scale_picture(const Canvas& canvas, PixelSize size);

/* ===== Pixel images (each at the canvas's own size; an empty canvas gives "") ===== */

// The canvas as one sixel image (DCS ... ST, 7-bit) at its own size, with colour registers only
// for the colours it uses (RGB in whole percentages, the nearest the format can carry).
std::string sixel_image(const Canvas& canvas);
// The canvas as a kitty graphics protocol transmission and placement of its palette PNG
// (a=T,f=100,q=2,C=1: the cursor does not move), in chunks of at most 4096 base64 bytes.
std::string kitty_image(const Canvas& canvas);
// The canvas as an iTerm2 inline image of its palette PNG at its own size in pixels
// (OSC 1337;File=inline=1;width=<w>px;height=<h>px;preserveAspectRatio=0;doNotMoveCursor=1:...
// BEL).
std::string iterm_image(const Canvas& canvas);

/* ===== Symbols in character cells ===== */

// block: block elements, the picture shown in quadrants (2x2 per cell); braille: its 2x4 dots;
// ascii: the printable characters 0x20..0x7e, matched to 2x4 per cell.
enum class SymbolSet { block, braille, ascii };
// direct: 24-bit SGR colours; indexed_256: the 256-colour cube and grey ramp (16..255);
// indexed_16: the 16 ANSI colours.
enum class SymbolColours { direct, indexed_256, indexed_16 };

// The canvas drawn with symbols in cols x rows cells through libchafa: one string per row of
// cells, each with its own SGR colour sequences and ending in a reset (ESC [ 0 m), with no cursor
// movement and no line ends, so that the caller can place every row itself. Direct colour uses
// the palette's exact RGB; 16 colours the standard ANSI index of each colour; 256 colours the
// nearest entry of the 6x6x6 cube or the grey ramp, which unlike 0..15 look the same in every
// terminal whatever its theme (terminal_colour gives the same indices). The canvas is scaled
// with scale_picture to the set's grid, so that one-pixel lines light every cell they cross. No
// rows for cols or rows of 0 or less.
// Throws Error (output.h) when libchafa cannot be loaded.
std::vector<std::string> symbol_rows(const Canvas& canvas, int cols, int rows, SymbolSet set,
                                     SymbolColours colours);

// The colour index that symbol rows use for a standard colour (0..15): its ANSI index for
// indexed_16, its cube or grey-ramp index for indexed_256; -1 for direct, which has none. For
// text written beside the symbols (labels) in the same colours.
int terminal_colour(Color standard, SymbolColours colours);

}  // namespace graphics
