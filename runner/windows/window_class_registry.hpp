#pragma once

namespace tamberlo::windows {

// The window class of the program's windows, registered on first use and
// removed when the last window object is gone. Used from the window's
// thread only.
class WindowClassRegistry {
 public:
  static constexpr const wchar_t* kWindowClassName = L"RUNNER_WIN32_WINDOW";

  // The class name, registering the class first when it is not registered.
  static const wchar_t* GetWindowClass();
  static void UnregisterWindowClass();

  // The number of window objects alive; the class goes when it is 0.
  static void ObjectCreated();
  static void ObjectDestroyed();
  static bool NoObjectsLeft();
};

}  // namespace tamberlo::windows
