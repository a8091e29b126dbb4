// The window output in the browser: the picture on a canvas of the page, outside the terminal,
// through the page's host (web/host_library.js). The page scales it by the largest whole factor
// that fits, crisp; a key anywhere on the page or the window's close button ends the wait.
#include <cstdint>
#include <string>
#include <vector>

#include "platform_web.h"
#include "rgb.h"
#include "window.h"

extern "C" {
int dosnum_host_open_window(const char* title, int width, int height);
void dosnum_host_show_window(const std::uint8_t* rgba, int width, int height);
int dosnum_host_wait_window(void);
void dosnum_host_close_window(void);
}

namespace graphics {

namespace {

class CanvasWindow final : public Output {
 public:
  ~CanvasWindow() override { close(); }

  void show(const Picture& picture) override {
    if (closed_) return;
    const Canvas& canvas = picture.canvas;
    std::uint8_t mapped[Canvas::colors][4];
    for (int i = 0; i < Canvas::colors; ++i) {
      const Rgb c = shown_rgb(canvas, static_cast<Color>(i));
      mapped[i][0] = c.r;
      mapped[i][1] = c.g;
      mapped[i][2] = c.b;
      mapped[i][3] = 255;
    }
    const int w = canvas.width(), h = canvas.height();
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
      const Color* src = canvas.row(y);
      std::uint8_t* dst = rgba.data() + static_cast<std::size_t>(y) * w * 4;
      for (int x = 0; x < w; ++x)
        for (int k = 0; k < 4; ++k) dst[x * 4 + k] = mapped[src[x]][k];
    }
    dosnum_host_show_window(rgba.data(), w, h);
  }

  bool wait_key(const Picture&) override {
    if (closed_) return true;
    switch (dosnum_host_wait_window()) {
      case 0: return true;
      case 1:
        closed_ = true;
        return true;
      default: console::platform::end_by_interrupt();
    }
  }

  void close() override {
    if (gone_) return;
    gone_ = true;
    dosnum_host_close_window();
  }

 private:
  bool closed_ = false;  // by its close button
  bool gone_ = false;    // taken off the page
};

}  // namespace

std::unique_ptr<Output> open_window(const std::string& title, NoWindow& why_not) {
  if (dosnum_host_open_window(title.c_str(), Canvas::screen_width, Canvas::screen_height) == 0) {
    // A page without a place for the window is a system without a display: the picture goes to
    // the terminal or the file without a word, as on Linux.
    why_not = NoWindow::no_display;
    return nullptr;
  }
  return std::make_unique<CanvasWindow>();
}

// No display is named in the browser's environment: the page says whether it has a window.
bool display_named() { return false; }

}  // namespace graphics
