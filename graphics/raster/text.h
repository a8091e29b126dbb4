// Stroked text on a canvas, in the Hershey simplex face. Integer arithmetic only, like the other
// shapes, and clipped to the canvas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "canvas.h"

namespace graphics {

// Size of the stroked font in pixels per font unit, across and down (num/den each). A capital
// letter is 21 units high and a digit 20 units wide; the small font at its normal size is 1/3.
struct TextScale {
  int num_x = 1;
  int den_x = 3;
  int num_y = 1;
  int den_y = 3;
  bool vertical = false;  // upright text reads left to right; vertical text reads upwards

  friend bool operator==(const TextScale&, const TextScale&) = default;
};

class GlyphMemo;

// Draws text in thin solid strokes, the top left corner of its first letter (the top of the
// capitals) at `top_left`. Vertical text is turned a quarter left about that point. Bytes
// outside printable ASCII are drawn as '?'. With a memo, glyphs it holds are left out.
void draw_text(Canvas& canvas, Point top_left, std::string_view text, Color color,
               const TextScale& scale, GlyphMemo* memo = nullptr);

// The glyphs draw_text has set on one canvas in one colour since the memo last forgot: each as
// its stamp of pixels (one glyph at one scale and phase) and the pixel it was set at. Setting a
// stamp again there changes no pixel as long as everything drawn on that canvas meanwhile was
// drawn in the same colour, so draw_text leaves it out. The memo belongs to one canvas and is
// kept beside it; whoever draws there calls forget() when a shape in another colour or a fill
// ends the run. Text in another colour, or on another canvas, forgets by itself. The table is
// small and direct-mapped: a glyph pushed out by another is only drawn again.
class GlyphMemo {
 public:
  void forget() {
    if (++run_ == 0) {  // after 2^32 runs: the old marks could match again
      slots_.assign(slots_.size(), Slot{});
      run_ = 1;
    }
  }

 private:
  friend void draw_text(Canvas&, Point, std::string_view, Color, const TextScale&, GlyphMemo*);

  struct Slot {
    std::uint64_t stamps = 0;  // which set of stamps (they are made again for a new scale)
    std::uint32_t stamp = 0;   // which stamp in that set
    std::uint32_t run = 0;     // the run it was set in; 0 is none
    int x = 0, y = 0;          // where

    friend bool operator==(const Slot&, const Slot&) = default;
  };
  static constexpr std::size_t size = 1024;

  // The one slot that can keep a key (a stamp at a place, with this run's number): the stamp
  // has been set there in this run when the slot holds that key. After start.
  Slot& slot(const Slot& key);
  // Forgets everything when the canvas or the colour is not the one of the run; makes the table.
  void start(const Canvas& canvas, Color color);

  std::vector<Slot> slots_;  // `size` of them from the first glyph on
  std::uint32_t run_ = 1;
  const Canvas* canvas_ = nullptr;
  Color color_ = 0;
};

// Width of the text along its direction, in pixels.
long long text_width(std::string_view text, const TextScale& scale);

}  // namespace graphics
