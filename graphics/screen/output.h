// Where the picture goes: a window on the display, the terminal itself, or an image file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "canvas.h"

namespace graphics {

// A picture that could not be shown or saved; the message is ready for the user.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A text that outtextxy drew across the screen, for outputs that write it as characters.
struct Label {
  Point at;            // the top left corner of its first letter, as outtextxy took it
  int height = 0;      // of its capitals, in pixels
  std::string text;    // printable ASCII
  Color color = 15;    // a palette index, shown as the canvas shows it
};

// The drawing as shapes, for an output that draws with characters: knowing a line as a line and
// a circle as a circle, it can give each its own characters (an axis one clean row, a circle a
// mark, the pixels of a curve joined) instead of guessing them back from the pixels.
struct Sketch {
  struct Line {
    Point from, to;
    Color color = 15;
  };
  struct Circle {
    Point centre;
    int radius = 0;
    Color color = 15;
  };
  std::vector<Line> lines;  // in the order drawn; a repeat that changes no pixel is left out
  std::vector<Circle> circles;
  // The pixels putpixel set, on the canvas's grid: colour + 1 at each, 0 where none; empty
  // until the first.
  std::vector<std::uint8_t> points;
  // Whatever else was drawn (text drawn as strokes); none until the first.
  std::optional<Canvas> rest;

  void clear() {
    lines.clear();
    circles.clear();
    points.clear();
    rest.reset();
  }
};

// The finished picture as the outputs get it.
struct Picture {
  // For an output that writes text as characters, drawn without the labels' strokes.
  const Canvas& canvas;
  // The labels apart, for that output; null for the others.
  const std::vector<Label>* labels = nullptr;
  // The same drawing as shapes, for that output; null for the others.
  const Sketch* sketch = nullptr;
};

class Output {
 public:
  virtual ~Output() = default;
  // True for an output that writes the labels as characters (Picture::labels).
  virtual bool writes_text() const { return false; }
  // Puts the finished picture before the user, at the key wait: a window paints and raises, the
  // terminal draws, a file output writes its file and says so. Throws Error.
  virtual void show(const Picture& picture) = 0;
  // Waits for a key with the picture shown (a window's own keys, closing it, or a key in the
  // terminal); false when the output has no keys of its own and the console's wait is needed.
  virtual bool wait_key(const Picture& picture) = 0;
  // Back to text: the window closes, the terminal's screen and modes are as they were.
  virtual void close() {}
};

/* ===== Choosing the output ===== */

// The output for the program `name`: a window titled `name` when a display is there (X11 or
// Wayland) and the window system starts on it, or on Windows when the window can be made on the
// session's desktop (else a line says there is none); else the terminal, when standard input and
// output are one and TERM names a terminal that is not dumb; else the file "<name>.png" in the
// current folder. The variable <NAME>_OUTPUT forces one of them (output.cpp lists the
// values); a forced output that cannot work is named on standard error with the reason, and the
// choice goes on in the order above.
std::unique_ptr<Output> open_output(const std::string& name);
// The file output: show writes the picture to `file_name` and says so on standard error.
std::unique_ptr<Output> open_png_file(std::string file_name);

}  // namespace graphics
