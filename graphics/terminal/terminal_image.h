// The picture turned into bytes for a terminal: scaled without mixing colours, then as a sixel,
// kitty or iTerm2 image, or drawn with symbols in character cells. Pure: nothing is written.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"
#include "output.h"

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

// braille: the 2x4 dots of U+2800..U+28FF; block: half blocks (2x2 per cell where the charset
// has the side halves too); ascii: strokes of printable ASCII matched to 2x4 dots.
enum class SymbolSet { block, braille, ascii };
// direct: 24-bit SGR colours; indexed_256: the 256-colour cube and grey ramp (16..255);
// indexed_16: the 16 ANSI colours.
enum class SymbolColours { direct, indexed_256, indexed_16 };

// The characters the symbols are drawn with.
struct SymbolStyle {
  SymbolSet set = SymbolSet::ascii;
  bool side_halves = false;  // the block set's left and right halves
  bool box_lines = false;    // the axes in box-drawing lines rather than - | +
};

// What a character set can show, by asking its conversion (iconv) whether each character goes
// there and back: braille, else half blocks, else ASCII, and box-drawing lines where it has
// them. On the Linux console (linux_console), only what its default font has as well: the IBM
// PC's characters (CP437), so half blocks and lines but no braille and no quadrants.
SymbolStyle symbol_style(const std::string& charset, bool linux_console);

// The picture drawn with symbols in cols x rows cells: one string per row of cells (UTF-8;
// the caller converts it to the terminal's charset), each with its own SGR colour sequences,
// the picture's background behind every cell, and ending in a reset (ESC [ 0 m), with no cursor
// movement and no line ends, so that the caller can place every row itself. Direct colour uses
// the palette's exact RGB; 16 colours the standard ANSI index of each colour; 256 colours the
// nearest entry of the 6x6x6 cube or the grey ramp, which unlike 0..15 look the same in every
// terminal whatever its theme (terminal_colour gives the same indices). No rows for cols or
// rows of 0 or less. Memory grows with the cells only, not with what was drawn.
//
// With the picture's shapes (Picture::sketch), each kind is drawn as what it is: a line across
// or down at least half the picture is an axis, one row or column of line characters; a short
// line across an axis a tick (+); one leaving an axis's end its arrowhead (> < ^ v); a small
// circle a mark (o), over the curve, left out within two cells of the one before; the labels
// (Picture::labels) as text, on the row of their middle or below the x axis where that is the
// axis's row, each from the column of its first letter, whole or not at all: left out where it
// would run off the picture, into the one before or into the curve, or beside an ASCII stroke
// of it that reads as a minus or a point; the pixels set one by one a curve, its columns
// joined, over the axes. An arrowhead at the picture's edge that the curve passes under gets
// that edge's row or column of cells to itself, beyond the axis's end, the picture drawn in the
// cells left. Anything else, and a picture without shapes, is drawn as dots lit where any pixel
// under them is lit.
std::vector<std::string> symbol_rows(const Picture& picture, int cols, int rows, const SymbolStyle& style,
                                     SymbolColours colours);
// The canvas alone, every pixel as dots.
std::vector<std::string> symbol_rows(const Canvas& canvas, int cols, int rows, const SymbolStyle& style,
                                     SymbolColours colours);

// The colour index that symbol rows use for a standard colour (0..15): its ANSI index for
// indexed_16, its cube or grey-ramp index for indexed_256; -1 for direct, which has none. For
// text written beside the symbols (labels) in the same colours.
int terminal_colour(Color standard, SymbolColours colours);

}  // namespace graphics
