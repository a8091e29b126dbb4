// The window output: the picture on the display through SDL2, at the largest whole scale that
// fits the screen. Its keyboard takes the key wait; closing the window counts as a key.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "console.h"
#include "output.h"

namespace graphics {

namespace {

class Window final : public Output {
 public:
  Window(SDL_Window* window, int scale) : window_(window), scale_(scale) {}

  ~Window() override {
    console::FpFaultsPaused quiet;
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
  }

  void show(const Canvas& canvas) override {
    console::FpFaultsPaused quiet;
    if (!closed_) paint(canvas);
  }

  bool takes_keys() const override { return true; }

  void wait_key(const Canvas& canvas) override {
    console::FpFaultsPaused quiet;
    if (closed_) return;
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    paint(canvas);
    SDL_Event event;
    while (SDL_WaitEvent(&event)) {
      switch (event.type) {
        case SDL_KEYDOWN:
          return;
        case SDL_QUIT:
          closed_ = true;
          return;
        case SDL_WINDOWEVENT:
          if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            closed_ = true;
            SDL_HideWindow(window_);
            return;
          }
          // The window system may drop what was shown while the window was hidden or moved.
          if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
              event.window.event == SDL_WINDOWEVENT_SHOWN ||
              event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            paint(canvas);
          break;
        default:
          break;
      }
    }
    closed_ = true;  // the event queue failed: do not wait for ever
  }

 private:
  // Each canvas pixel becomes a scale x scale block of the window.
  void paint(const Canvas& canvas) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    Uint32 mapped[Canvas::colors];
    for (int i = 0; i < Canvas::colors; ++i) {
      const Rgb c = standard_palette[canvas.shown_as(static_cast<Color>(i))];
      mapped[i] = SDL_MapRGB(surface->format, c.r, c.g, c.b);
    }
    const int w = std::min(canvas.width() * scale_, surface->w);
    const int h = std::min(canvas.height() * scale_, surface->h);
    if (surface->format->BytesPerPixel == 4 && SDL_LockSurface(surface) == 0) {
      for (int y = 0; y < h; ++y) {
        const Color* src = canvas.row(y / scale_);
        auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) +
                                              static_cast<std::ptrdiff_t>(y) * surface->pitch);
        for (int x = 0; x < w; ++x) dst[x] = mapped[src[x / scale_]];
      }
      SDL_UnlockSurface(surface);
    } else {
      for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
          SDL_Rect block{x * scale_, y * scale_, scale_, scale_};
          SDL_FillRect(surface, &block, mapped[canvas.get(x, y)]);
        }
    }
    SDL_UpdateWindowSurface(window_);
  }

  SDL_Window* window_;
  int scale_;
  bool closed_ = false;
};

// Only a driver that talks to a real display gives a window a person can see.
bool real_display_driver(const char* driver) {
  return driver != nullptr && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
}

// Starts SDL's video on the display that the environment names: Wayland first where both are
// named, as the session is then a Wayland one. Only those drivers are tried, so that a display
// that cannot be reached leaves no other driver's complaints on standard error.
bool start_video() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl-C in the terminal still stops the program
  for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, name[0] == 'W' ? "wayland" : "x11");  // SDL_VIDEODRIVER still wins
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) continue;
    if (real_display_driver(SDL_GetCurrentVideoDriver())) return true;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  SDL_Quit();
  return false;
}

}  // namespace

std::unique_ptr<Output> open_window(const std::string& title) {
  console::FpFaultsPaused quiet;
  if (!start_video()) return nullptr;
  SDL_Rect usable{0, 0, Canvas::screen_width, Canvas::screen_height};
  SDL_GetDisplayUsableBounds(0, &usable);
  const int scale = std::max(1, std::min(usable.w / Canvas::screen_width, usable.h / Canvas::screen_height));
  SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        Canvas::screen_width * scale, Canvas::screen_height * scale,
                                        SDL_WINDOW_HIDDEN);
  if (window == nullptr) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    return nullptr;
  }
  return std::make_unique<Window>(window, scale);
}

}  // namespace graphics
