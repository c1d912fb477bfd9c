/*
 * Binds a C++ object to a native window. CreateWindowExW carries the object pointer to
 * StaticWindowProc, which stores it in the window and routes later messages to the virtual
 * HandleMessage. window_ holds the handle from WM_NCCREATE until WM_DESTROY, and derived classes
 * hook in through OnCreate and OnWindowDestroyed.
 */
#include "runner/windows/win32_window.hpp"

#include "runner/windows/title_bar_theme.hpp"
#include "runner/windows/window_class_registry.hpp"

namespace tamberlo::windows {
namespace {

// Logical pixels on a monitor of the given scale, truncated toward zero.
int ScaleToMonitor(int32_t logical, double scale) { return static_cast<int>(logical * scale); }

// Lets the system scale the title bar and frame with the DPI, where it can
// (older systems lack the function).
void EnableFrameDpiScaling(HWND window) {
  // User32 is already in the process, so this takes an extra reference that FreeLibrary gives
  // back.
  const HMODULE user32 = LoadLibraryW(L"User32.dll");
  if (!user32) return;
  using EnableNonClientDpiScaling = BOOL(WINAPI*)(HWND);
  const FARPROC found = GetProcAddress(user32, "EnableNonClientDpiScaling");
  if (found) reinterpret_cast<EnableNonClientDpiScaling>(reinterpret_cast<void*>(found))(window);
  FreeLibrary(user32);
}

// The class goes with the last window object.
void RemoveWindowClassIfUnused() {
  if (WindowClassRegistry::NoObjectsLeft()) WindowClassRegistry::UnregisterWindowClass();
}

}  // namespace

Win32Window::Win32Window(const EngineApi& engine) : engine_(engine) { WindowClassRegistry::ObjectCreated(); }

Win32Window::~Win32Window() {
  // Counted out first, so the check for an unused class in DestroyNativeWindow no longer includes
  // this object.
  WindowClassRegistry::ObjectDestroyed();
  DestroyNativeWindow();
}

bool Win32Window::CreateNativeWindow(const std::wstring& title, const Point& origin, const Size& size) {
  DestroyNativeWindow();
  const wchar_t* windowClass = WindowClassRegistry::GetWindowClass();

  const HMONITOR monitor = MonitorFromPoint(POINT{origin.x, origin.y}, MONITOR_DEFAULTTONEAREST);
  // At 144 DPI the scale is 1.5, so a 1280 by 720 request becomes 1920 by 1080 physical pixels.
  const double scale = engine_.monitorDpi(monitor) / 96.0;

  const HWND window =
      CreateWindowExW(0, windowClass, title.c_str(), WS_OVERLAPPEDWINDOW, ScaleToMonitor(origin.x, scale),
                      ScaleToMonitor(origin.y, scale), ScaleToMonitor(size.width, scale),
                      ScaleToMonitor(size.height, scale), nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (!window) return false;
  ApplyTitleBarTheme(window);
  // window_ was already set during WM_NCCREATE, so OnCreate can rely on it.
  return OnCreate();
}

void Win32Window::DestroyNativeWindow() {
  // Runs while the window still exists, and again when DestroyWindow sends WM_DESTROY, so
  // overrides must tolerate a repeated call.
  OnWindowDestroyed();
  if (window_) {
    DestroyWindow(window_);
    window_ = nullptr;
  }
  RemoveWindowClassIfUnused();
}

void Win32Window::EmbedChildWindow(HWND child) {
  childContent_ = child;
  // The parent is set first, because MoveWindow reads a child's position relative to its parent's
  // client area.
  SetParent(child, window_);
  const RECT frame = GetClientArea();
  MoveWindow(child, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
  SetFocus(child);
}

// ShowWindow reports whether the window was visible before, so the first showing returns false.
bool Win32Window::ShowNativeWindow() { return ShowWindow(window_, SW_SHOWNORMAL); }

void Win32Window::SetQuitOnClose(bool quitOnClose) { quitOnClose_ = quitOnClose; }

RECT Win32Window::GetClientArea() const {
  RECT frame{};
  GetClientRect(window_, &frame);
  return frame;
}

LRESULT CALLBACK Win32Window::StaticWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    auto* object = static_cast<Win32Window*>(create->lpCreateParams);
    // Messages that arrive before this find no pointer and get the default handling below.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
    // This has to happen during WM_NCCREATE to take effect.
    EnableFrameDpiScaling(window);
    object->window_ = window;
    return DefWindowProcW(window, message, wparam, lparam);
  }
  if (auto* object = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
    return object->HandleMessage(window, message, wparam, lparam);
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_DESTROY:
      // Cleared first, so a later DestroyNativeWindow does not destroy the handle again.
      window_ = nullptr;
      OnWindowDestroyed();
      RemoveWindowClassIfUnused();
      // Makes GetMessageW return 0, which ends the message loop.
      if (quitOnClose_) PostQuitMessage(0);
      return 0;
    case WM_SIZE: {
      const RECT frame = GetClientArea();
      if (childContent_) {
        MoveWindow(childContent_, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
      }
      return 0;
    }
    case WM_ACTIVATE:
      if (childContent_) SetFocus(childContent_);
      return 0;
    case WM_DPICHANGED: {
      // The system supplies the rectangle for the new DPI; the WM_SIZE that follows a changed size
      // refits the child.
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_DWMCOLORIZATIONCOLORCHANGED:
      ApplyTitleBarTheme(window);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

bool Win32Window::OnCreate() { return true; }

void Win32Window::OnWindowDestroyed() {}

}  // namespace tamberlo::windows
