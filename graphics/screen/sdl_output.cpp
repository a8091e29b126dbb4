// The window output: the picture on the display through SDL2, at the largest whole scale that
// fits the screen. Its keyboard takes the key wait, and so does the terminal's where standard
// input is one; closing the window counts as a key.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <type_traits>

#include "console.h"
#include "terminal.h"
#include "platform.h"
#include "rgb.h"
#include "window.h"

namespace graphics {

namespace {

// SDL is loaded with dlopen when the first window is asked for, so that the program neither
// loads nor starts it before then (the table half of tabgraph costs nothing for it), and a
// machine without SDL still gets the picture as a PNG file.
struct Sdl {
  decltype(&SDL_CreateWindow) CreateWindow;
  decltype(&SDL_DestroyWindow) DestroyWindow;
  decltype(&SDL_FillRect) FillRect;
  decltype(&SDL_GetCurrentVideoDriver) GetCurrentVideoDriver;
  decltype(&SDL_GetDisplayUsableBounds) GetDisplayUsableBounds;
  decltype(&SDL_GetWindowSurface) GetWindowSurface;
  decltype(&SDL_HideWindow) HideWindow;
  decltype(&SDL_InitSubSystem) InitSubSystem;
  decltype(&SDL_LockSurface) LockSurface;
  decltype(&SDL_MapRGB) MapRGB;
  decltype(&SDL_Quit) Quit;
  decltype(&SDL_QuitSubSystem) QuitSubSystem;
  decltype(&SDL_RaiseWindow) RaiseWindow;
  decltype(&SDL_SetHint) SetHint;
  decltype(&SDL_ShowWindow) ShowWindow;
  decltype(&SDL_UnlockSurface) UnlockSurface;
  decltype(&SDL_UpdateWindowSurface) UpdateWindowSurface;
  decltype(&SDL_WaitEvent) WaitEvent;
  decltype(&SDL_WaitEventTimeout) WaitEventTimeout;
};

Sdl loaded_api;

const Sdl* load_sdl() {
  static const Sdl* api_or_null = []() -> const Sdl* {
    std::string why_not;
    void* library = console::platform::load_library("libSDL2-2.0.so.0", why_not);
    if (library == nullptr) return nullptr;
    Sdl& api = loaded_api;
    auto get = [library](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(
          console::platform::library_function(library, name));
      return fn != nullptr;
    };
    bool ok = true;
    ok = get(api.CreateWindow, "SDL_CreateWindow") && ok;
    ok = get(api.DestroyWindow, "SDL_DestroyWindow") && ok;
    ok = get(api.FillRect, "SDL_FillRect") && ok;
    ok = get(api.GetCurrentVideoDriver, "SDL_GetCurrentVideoDriver") && ok;
    ok = get(api.GetDisplayUsableBounds, "SDL_GetDisplayUsableBounds") && ok;
    ok = get(api.GetWindowSurface, "SDL_GetWindowSurface") && ok;
    ok = get(api.HideWindow, "SDL_HideWindow") && ok;
    ok = get(api.InitSubSystem, "SDL_InitSubSystem") && ok;
    ok = get(api.LockSurface, "SDL_LockSurface") && ok;
    ok = get(api.MapRGB, "SDL_MapRGB") && ok;
    ok = get(api.Quit, "SDL_Quit") && ok;
    ok = get(api.QuitSubSystem, "SDL_QuitSubSystem") && ok;
    ok = get(api.RaiseWindow, "SDL_RaiseWindow") && ok;
    ok = get(api.SetHint, "SDL_SetHint") && ok;
    ok = get(api.ShowWindow, "SDL_ShowWindow") && ok;
    ok = get(api.UnlockSurface, "SDL_UnlockSurface") && ok;
    ok = get(api.UpdateWindowSurface, "SDL_UpdateWindowSurface") && ok;
    ok = get(api.WaitEvent, "SDL_WaitEvent") && ok;
    ok = get(api.WaitEventTimeout, "SDL_WaitEventTimeout") && ok;
    return ok ? &api : nullptr;
  }();
  return api_or_null;
}

// The loaded functions; only called once load_sdl has succeeded.
const Sdl& sdl() { return loaded_api; }

// The window system's libraries write their own complaints to standard error (Wayland's "error:
// XDG_RUNTIME_DIR is invalid or not set in the environment." under su or sudo), which are not
// the user's business: an unreachable display is no display. While SDL runs, standard error
// goes to /dev/null.
using QuietStderr = console::platform::StderrSilenced;

// How long the window waits for its own events before it looks at the terminal again.
constexpr int terminal_check_ms = 20;

class Window final : public Output {
 public:
  Window(SDL_Window* window, int scale) : window_(window), scale_(scale) {}

  ~Window() override {
    console::FpFaultsPaused quiet;
    QuietStderr silent;
    sdl().DestroyWindow(window_);
    sdl().QuitSubSystem(SDL_INIT_VIDEO);
    sdl().Quit();
  }

  void show(const Picture& picture) override {
    console::FpFaultsPaused quiet;
    QuietStderr silent;
    if (closed_) return;
    sdl().ShowWindow(window_);
    sdl().RaiseWindow(window_);
    paint(picture.canvas);
  }

  bool wait_key(const Picture& picture) override {
    if (closed_) return true;
    QuietStderr silent;
    // A key typed in the terminal ends the wait too; off a terminal, only the window's keys do.
    std::optional<console::RawKeys> terminal;
    if (console::platform::is_terminal(console::platform::Stream::in)) terminal.emplace();
    for (;;) {
      if (terminal && console::next_key(0)) return true;
      console::FpFaultsPaused quiet;
      SDL_Event event;
      const int got = terminal ? sdl().WaitEventTimeout(&event, terminal_check_ms) : sdl().WaitEvent(&event);
      if (got == 0) {
        if (terminal) continue;
        closed_ = true;  // the event queue failed: do not wait for ever
        return true;
      }
      switch (event.type) {
        case SDL_KEYDOWN:
          return true;
        case SDL_QUIT:
          closed_ = true;
          return true;
        case SDL_WINDOWEVENT:
          if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            closed_ = true;
            sdl().HideWindow(window_);
            return true;
          }
          // The window system may drop what was shown while the window was hidden or moved.
          if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
              event.window.event == SDL_WINDOWEVENT_SHOWN ||
              event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            paint(picture.canvas);
          break;
        default:
          break;
      }
    }
  }

 private:
  // Each canvas pixel becomes a scale x scale block of the window.
  void paint(const Canvas& canvas) {
    SDL_Surface* surface = sdl().GetWindowSurface(window_);
    if (surface == nullptr) return;
    Uint32 mapped[Canvas::colors];
    for (int i = 0; i < Canvas::colors; ++i) {
      const Rgb c = shown_rgb(canvas, static_cast<Color>(i));
      mapped[i] = sdl().MapRGB(surface->format, c.r, c.g, c.b);
    }
    const int w = std::min(canvas.width() * scale_, surface->w);
    const int h = std::min(canvas.height() * scale_, surface->h);
    if (surface->format->BytesPerPixel == 4 && sdl().LockSurface(surface) == 0) {
      for (int y = 0; y < h; ++y) {
        const Color* src = canvas.row(y / scale_);
        auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) +
                                              static_cast<std::ptrdiff_t>(y) * surface->pitch);
        for (int x = 0; x < w; ++x) dst[x] = mapped[src[x / scale_]];
      }
      sdl().UnlockSurface(surface);
    } else {
      for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
          SDL_Rect block{x * scale_, y * scale_, scale_, scale_};
          sdl().FillRect(surface, &block, mapped[canvas.get(x, y)]);
        }
    }
    sdl().UpdateWindowSurface(window_);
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
  sdl().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl-C in the terminal still stops the program
  for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    sdl().SetHint(SDL_HINT_VIDEODRIVER, name[0] == 'W' ? "wayland" : "x11");  // SDL_VIDEODRIVER still wins
    if (sdl().InitSubSystem(SDL_INIT_VIDEO) != 0) continue;
    if (real_display_driver(sdl().GetCurrentVideoDriver())) return true;
    sdl().QuitSubSystem(SDL_INIT_VIDEO);
  }
  sdl().Quit();
  return false;
}

}  // namespace

std::unique_ptr<Output> open_window(const std::string& title, NoWindow& why_not) {
  // Without a display variable the window system is not even started: with no display it
  // would still start its off-screen driver and report success, which is no window.
  why_not = NoWindow::no_display;
  if (!display_named()) return nullptr;
  why_not = NoWindow::failed;
  console::FpFaultsPaused quiet;
  QuietStderr silent;
  if (load_sdl() == nullptr || !start_video()) return nullptr;
  SDL_Rect usable{0, 0, Canvas::screen_width, Canvas::screen_height};
  sdl().GetDisplayUsableBounds(0, &usable);
  const int scale = whole_scale(usable.w, usable.h);
  SDL_Window* window = sdl().CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        Canvas::screen_width * scale, Canvas::screen_height * scale,
                                        SDL_WINDOW_HIDDEN);
  if (window == nullptr) {
    sdl().QuitSubSystem(SDL_INIT_VIDEO);
    sdl().Quit();
    return nullptr;
  }
  return std::make_unique<Window>(window, scale);
}

}  // namespace graphics
