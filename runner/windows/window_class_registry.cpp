/*
 * Keeps one process-wide registration of the window class, made when its name is first asked for,
 * and a count of window objects that tells the caller when the class can go. Flag and count are
 * plain globals without a lock.
 */
#include "runner/windows/window_class_registry.hpp"

#include <windows.h>

#include "runner/windows/win32_window.hpp"

namespace tamberlo::windows {
namespace {

constexpr int kProgramIconResource = 101;

bool g_windowClassRegistered = false;
int g_liveWindowObjects = 0;

}  // namespace

const wchar_t* WindowClassRegistry::GetWindowClass() {
  if (!g_windowClassRegistered) {
    WNDCLASSW windowClass{};
    // Both styles together repaint the whole client area when its width or its height changes.
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = Win32Window::StaticWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(kProgramIconResource));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kWindowClassName;
    // A failed registration shows as a failed window creation.
    RegisterClassW(&windowClass);
    g_windowClassRegistered = true;
  }
  return kWindowClassName;
}

void WindowClassRegistry::UnregisterWindowClass() {
  // Windows refuses to remove a class while a window of it exists, so the last window must be
  // destroyed first.
  UnregisterClassW(kWindowClassName, nullptr);
  g_windowClassRegistered = false;
}

void WindowClassRegistry::ObjectCreated() { ++g_liveWindowObjects; }
void WindowClassRegistry::ObjectDestroyed() { --g_liveWindowObjects; }
bool WindowClassRegistry::NoObjectsLeft() { return g_liveWindowObjects == 0; }

}  // namespace tamberlo::windows
