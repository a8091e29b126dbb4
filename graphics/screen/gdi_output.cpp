// The window output on Windows: the picture in a window of its own through USER32 and GDI32, at
// the largest whole scale whose window fits the desktop's work area, painted from a bitmap kept
// in memory. Its keys take the key wait, and so do the console's where standard input is one;
// closing the window counts as a key.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console.h"
#include "terminal.h"
#include "platform.h"
#include "rgb.h"
#include "window.h"

namespace graphics {

namespace {

// USER32 and GDI32, loaded when a window is first asked for: under wine, a program that imports
// them pays for starting the window system at every start, window or not.
struct WindowApi {
  decltype(&::AdjustWindowRectEx) AdjustWindowRectEx;
  decltype(&::AttachThreadInput) AttachThreadInput;
  decltype(&::BeginPaint) BeginPaint;
  decltype(&::BringWindowToTop) BringWindowToTop;
  decltype(&::CreateWindowExW) CreateWindowExW;
  decltype(&::DefWindowProcW) DefWindowProcW;
  decltype(&::DestroyWindow) DestroyWindow;
  decltype(&::DispatchMessageW) DispatchMessageW;
  decltype(&::EndPaint) EndPaint;
  decltype(&::FillRect) FillRect;
  decltype(&::GetClientRect) GetClientRect;
  decltype(&::GetForegroundWindow) GetForegroundWindow;
  decltype(&::GetSystemMetrics) GetSystemMetrics;
  decltype(&::GetWindowLongPtrW) GetWindowLongPtrW;
  decltype(&::GetWindowThreadProcessId) GetWindowThreadProcessId;
  decltype(&::InvalidateRect) InvalidateRect;
  decltype(&::LoadCursorW) LoadCursorW;
  decltype(&::LoadIconW) LoadIconW;
  decltype(&::MsgWaitForMultipleObjectsEx) MsgWaitForMultipleObjectsEx;
  decltype(&::PeekMessageW) PeekMessageW;
  decltype(&::PostQuitMessage) PostQuitMessage;
  decltype(&::RegisterClassExW) RegisterClassExW;
  decltype(&::SetForegroundWindow) SetForegroundWindow;
  decltype(&::SetProcessDPIAware) SetProcessDPIAware;
  decltype(&::SetWindowLongPtrW) SetWindowLongPtrW;
  decltype(&::SetWindowPos) SetWindowPos;
  decltype(&::ShowWindow) ShowWindow;
  decltype(&::SystemParametersInfoW) SystemParametersInfoW;
  decltype(&::UpdateWindow) UpdateWindow;
  decltype(&::GetStockObject) GetStockObject;
  decltype(&::SetDIBitsToDevice) SetDIBitsToDevice;
};

template <typename F>
bool load(HMODULE library, const char* name, F& f) {
  f = library == nullptr ? nullptr : reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name)));
  return f != nullptr;
}

// The functions, or null where the system lacks one.
const WindowApi* load_window_api() {
  static WindowApi a{};
  static const bool loaded = [] {
    const HMODULE user32 = LoadLibraryW(L"user32.dll");
    const HMODULE gdi32 = LoadLibraryW(L"gdi32.dll");
    return
      load(user32, "AdjustWindowRectEx", a.AdjustWindowRectEx) &&
      load(user32, "AttachThreadInput", a.AttachThreadInput) &&
      load(user32, "BeginPaint", a.BeginPaint) &&
      load(user32, "BringWindowToTop", a.BringWindowToTop) &&
      load(user32, "CreateWindowExW", a.CreateWindowExW) &&
      load(user32, "DefWindowProcW", a.DefWindowProcW) &&
      load(user32, "DestroyWindow", a.DestroyWindow) &&
      load(user32, "DispatchMessageW", a.DispatchMessageW) &&
      load(user32, "EndPaint", a.EndPaint) &&
      load(user32, "FillRect", a.FillRect) &&
      load(user32, "GetClientRect", a.GetClientRect) &&
      load(user32, "GetForegroundWindow", a.GetForegroundWindow) &&
      load(user32, "GetSystemMetrics", a.GetSystemMetrics) &&
      load(user32, "GetWindowLongPtrW", a.GetWindowLongPtrW) &&
      load(user32, "GetWindowThreadProcessId", a.GetWindowThreadProcessId) &&
      load(user32, "InvalidateRect", a.InvalidateRect) &&
      load(user32, "LoadCursorW", a.LoadCursorW) &&
      load(user32, "LoadIconW", a.LoadIconW) &&
      load(user32, "MsgWaitForMultipleObjectsEx", a.MsgWaitForMultipleObjectsEx) &&
      load(user32, "PeekMessageW", a.PeekMessageW) &&
      load(user32, "PostQuitMessage", a.PostQuitMessage) &&
      load(user32, "RegisterClassExW", a.RegisterClassExW) &&
      load(user32, "SetForegroundWindow", a.SetForegroundWindow) &&
      load(user32, "SetProcessDPIAware", a.SetProcessDPIAware) &&
      load(user32, "SetWindowLongPtrW", a.SetWindowLongPtrW) &&
      load(user32, "SetWindowPos", a.SetWindowPos) &&
      load(user32, "ShowWindow", a.ShowWindow) &&
      load(user32, "SystemParametersInfoW", a.SystemParametersInfoW) &&
      load(user32, "UpdateWindow", a.UpdateWindow) &&
      load(gdi32, "GetStockObject", a.GetStockObject) &&
      load(gdi32, "SetDIBitsToDevice", a.SetDIBitsToDevice);
  }();
  return loaded ? &a : nullptr;
}

const WindowApi* api = nullptr;  // set by open_window before any window is made

constexpr wchar_t class_name[] = L"dosnum.picture";
// A caption, a close button and a minimize button: no frame to drag, as the picture has one size.
constexpr DWORD window_style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD window_ex_style = 0;
// How long the window waits for its own messages before it looks at the console again.
constexpr DWORD console_check_ms = 20;

std::wstring widen(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(n, 0)), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

// The outer size of a window whose inside is width x height.
SIZE frame_size(int width, int height) {
  RECT r{0, 0, width, height};
  api->AdjustWindowRectEx(&r, window_style, FALSE, window_ex_style);
  return {r.right - r.left, r.bottom - r.top};
}

// The largest whole scale whose window, frame and all, fits the work area (the desktop less the
// taskbar); 1 when none does.
int fitting_scale(const RECT& work) {
  const int room_w = work.right - work.left, room_h = work.bottom - work.top;
  int scale = whole_scale(room_w, room_h);
  for (; scale > 1; --scale) {
    const SIZE outer = frame_size(Canvas::screen_width * scale, Canvas::screen_height * scale);
    if (outer.cx <= room_w && outer.cy <= room_h) break;
  }
  return scale;
}

class GdiWindow final : public Output {
 public:
  GdiWindow(HWND window, int scale) : window_(window), scale_(scale) {
    api->SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }

  ~GdiWindow() override { close(); }

  void show(const Picture& picture) override {
    if (window_ == nullptr || closed_) return;
    console::FpFaultsPaused quiet;
    render(picture.canvas);
    api->ShowWindow(window_, SW_SHOWNORMAL);
    raise();
    api->InvalidateRect(window_, nullptr, FALSE);
    api->UpdateWindow(window_);
  }

  bool wait_key(const Picture& picture) override {
    if (window_ == nullptr || closed_) return true;
    if (bits_.empty()) {
      console::FpFaultsPaused quiet;
      render(picture.canvas);
    }
    // A key typed in the console ends the wait too; off a console, only the window's keys do.
    std::optional<console::RawKeys> keys;
    if (console::platform::is_terminal(console::platform::Stream::in)) keys.emplace();
    key_ = false;
    for (;;) {
      if (keys && console::next_key(0)) return true;
      console::FpFaultsPaused quiet;
      MSG message;
      while (api->PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
          api->PostQuitMessage(static_cast<int>(message.wParam));  // for whoever loops next
          closed_ = true;
          return true;
        }
        api->DispatchMessageW(&message);
        if (key_ || closed_) return true;
      }
      const DWORD got = api->MsgWaitForMultipleObjectsEx(0, nullptr, keys ? console_check_ms : INFINITE, QS_ALLINPUT,
                                                    MWMO_INPUTAVAILABLE);
      if (got == WAIT_FAILED) {
        closed_ = true;  // the message queue failed: do not wait for ever
        return true;
      }
    }
  }

  void close() override {
    if (window_ == nullptr) return;
    console::FpFaultsPaused quiet;
    api->SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    api->DestroyWindow(window_);
    window_ = nullptr;
    // What the destruction left in the queue for the window is dropped with it.
    MSG message;
    while (api->PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        api->PostQuitMessage(static_cast<int>(message.wParam));
        break;
      }
      api->DispatchMessageW(&message);
    }
  }

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<GdiWindow*>(api->GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr) {
      switch (message) {
        case WM_PAINT:
          self->paint();
          return 0;
        case WM_ERASEBKGND:
          return 1;  // the paint covers it all
        case WM_SIZE:
          api->InvalidateRect(window, nullptr, FALSE);
          return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
          // A repeat of a key that was already down is no new key.
          if ((lparam & (LPARAM{1} << 30)) == 0) self->key_ = true;
          return 0;
        case WM_CLOSE:
          self->closed_ = true;
          api->ShowWindow(window, SW_HIDE);
          return 0;
        default:
          break;
      }
    }
    return api->DefWindowProcW(window, message, wparam, lparam);
  }

 private:
  // The picture enlarged: each canvas pixel a scale x scale block, rows top first, as 32-bit
  // BGRX so that no display depth or stretching mode can change a colour.
  void render(const Canvas& canvas) {
    std::uint32_t mapped[Canvas::colors];
    for (int i = 0; i < Canvas::colors; ++i) {
      const Rgb c = shown_rgb(canvas, static_cast<Color>(i));
      mapped[i] = std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
    }
    width_ = canvas.width() * scale_;
    height_ = canvas.height() * scale_;
    bits_.assign(static_cast<std::size_t>(width_) * height_, 0);
    for (int y = 0; y < height_; ++y) {
      const Color* src = canvas.row(y / scale_);
      std::uint32_t* dst = bits_.data() + static_cast<std::size_t>(y) * width_;
      for (int x = 0; x < width_; ++x) dst[x] = mapped[src[x / scale_]];
    }
  }

  // To the front, with the keyboard. The system lets a program take the foreground only in some
  // cases; the console in front is another process's window, whose input the program may share
  // for the moment it asks. Where that is refused too, the window is put on top of the others and
  // let go, which raises it all the same (and the console's keys still end the wait).
  void raise() {
    if (!api->SetForegroundWindow(window_)) {
      const DWORD front = api->GetWindowThreadProcessId(api->GetForegroundWindow(), nullptr);
      const DWORD self = GetCurrentThreadId();
      const bool attached = front != 0 && front != self && api->AttachThreadInput(front, self, TRUE);
      const bool taken = api->SetForegroundWindow(window_);
      if (attached) api->AttachThreadInput(front, self, FALSE);
      if (!taken) {
        api->SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        api->SetWindowPos(window_, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
      }
    }
    api->BringWindowToTop(window_);
  }

  void paint() {
    PAINTSTRUCT ps;
    HDC dc = api->BeginPaint(window_, &ps);
    if (dc == nullptr) return;
    RECT client;
    api->GetClientRect(window_, &client);
    if (!bits_.empty()) {
      BITMAPINFO info{};
      info.bmiHeader.biSize = sizeof(info.bmiHeader);
      info.bmiHeader.biWidth = width_;
      info.bmiHeader.biHeight = -height_;  // top row first
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 32;
      info.bmiHeader.biCompression = BI_RGB;
      api->SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(width_), static_cast<DWORD>(height_), 0, 0, 0,
                        static_cast<UINT>(height_), bits_.data(), &info, DIB_RGB_COLORS);
    }
    // Whatever of the window lies beyond the picture is black, as the screen around it was.
    const HBRUSH black = static_cast<HBRUSH>(api->GetStockObject(BLACK_BRUSH));
    if (client.right > width_) {
      RECT right{width_, 0, client.right, client.bottom};
      api->FillRect(dc, &right, black);
    }
    if (client.bottom > height_) {
      RECT below{0, height_, std::min<LONG>(client.right, width_), client.bottom};
      api->FillRect(dc, &below, black);
    }
    api->EndPaint(window_, &ps);
  }

  HWND window_;
  int scale_;
  int width_ = 0, height_ = 0;
  std::vector<std::uint32_t> bits_;
  bool key_ = false;
  bool closed_ = false;
};

bool register_class(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = GdiWindow::procedure;
  wc.hInstance = instance;
  wc.hCursor = api->LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hIcon = api->LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  wc.lpszClassName = class_name;
  return api->RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

std::unique_ptr<Output> open_window(const std::string& title, NoWindow& why_not) {
  why_not = NoWindow::failed;
  console::FpFaultsPaused quiet;
  api = load_window_api();
  if (api == nullptr) return nullptr;
  // The picture's pixels are the display's pixels: without this, a display scaled to 150 % would
  // have the system stretch the window and blur them.
  api->SetProcessDPIAware();
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!register_class(instance)) return nullptr;
  RECT work{0, 0, Canvas::screen_width, Canvas::screen_height};
  if (!api->SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) work = {0, 0, api->GetSystemMetrics(SM_CXSCREEN),
                                                                     api->GetSystemMetrics(SM_CYSCREEN)};
  const int scale = fitting_scale(work);
  const SIZE outer = frame_size(Canvas::screen_width * scale, Canvas::screen_height * scale);
  const int x = work.left + std::max(0L, (work.right - work.left - outer.cx) / 2);
  const int y = work.top + std::max(0L, (work.bottom - work.top - outer.cy) / 2);
  // Whether there is a desktop to show it on is whether the window can be made: a service's or a
  // remote shell's window station may look visible, and only this fails.
  const HWND window = api->CreateWindowExW(window_ex_style, class_name, widen(title).c_str(), window_style, x, y,
                                      outer.cx, outer.cy, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) {
    why_not = NoWindow::no_desktop;
    return nullptr;
  }
  return std::make_unique<GdiWindow>(window, scale);
}

}  // namespace graphics
