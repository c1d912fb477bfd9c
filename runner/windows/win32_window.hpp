#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "runner/windows/engine_library.hpp"

namespace tamberlo::windows {

// The program's top-level window: registers the window class, creates the
// native window scaled to its monitor's DPI, keeps the title bar in the
// user's app theme, routes every message to HandleMessage and keeps its
// child content filling the client area.
class Win32Window {
 public:
  // In logical pixels (96 dots per inch).
  struct Point {
    int32_t x;
    int32_t y;
  };
  struct Size {
    int32_t width;
    int32_t height;
  };

  // The engine gives the monitors' DPI.
  explicit Win32Window(const EngineApi& engine);
  virtual ~Win32Window();
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Creates the native window hidden, then runs OnCreate. True when the
  // window exists and OnCreate returned true.
  bool CreateNativeWindow(const std::wstring& title, const Point& origin, const Size& size);
  void DestroyNativeWindow();
  // Makes the window the child content, filling the client area.
  void EmbedChildWindow(HWND child);
  // Shows the window in its normal state; true when it was visible before.
  bool ShowNativeWindow();
  // Posts the quit message when the native window is destroyed.
  void SetQuitOnClose(bool quitOnClose);
  HWND GetHandle() const { return window_; }
  RECT GetClientArea() const;

  static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

 protected:
  virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  virtual bool OnCreate();
  virtual void OnWindowDestroyed();

  const EngineApi& engine_;

 private:
  bool quitOnClose_ = false;
  HWND window_ = nullptr;
  HWND childContent_ = nullptr;
};

}  // namespace tamberlo::windows
