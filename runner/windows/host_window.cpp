/*
 * Ties the engine's lifetime to the native window. CreateNativeWindow calls OnCreate once the
 * window exists, and that starts the engine, attaches the plugins and embeds the view, in that
 * order. While viewController_ is null, messages go straight to the base class.
 */
#include "runner/windows/host_window.hpp"

#include <utility>

#include "runner/windows/plugin_registrant.hpp"

namespace tamberlo::windows {

HostWindow::HostWindow(const EngineApi& engine, const ProjectSettings& project)
    : Win32Window(engine), project_(project) {}

// Released here because the base destructor can no longer reach this class's OnWindowDestroyed.
HostWindow::~HostWindow() { viewController_.reset(); }

bool HostWindow::OnCreate() {
  if (!Win32Window::OnCreate()) return false;
  // The engine's first surface takes the client area's size.
  const RECT frame = GetClientArea();
  // An earlier engine shuts down before the new one starts; assignment alone would overlap them.
  viewController_.reset();
  viewController_ =
      std::make_unique<EngineViewController>(engine_, frame.right - frame.left, frame.bottom - frame.top, project_);
  if (!viewController_->engine() || !viewController_->view()) return false;
  RegisterAllPlugins(engine_, viewController_->engine());
  EmbedChildWindow(viewController_->viewWindow());
  viewController_->SetNextFrameCallback([this] { ShowNativeWindow(); });
  // A frame must follow the callback, or a first frame presented before it
  // would leave the window hidden.
  viewController_->ForceRedraw();
  return true;
}

void HostWindow::OnWindowDestroyed() {
  // The field is null before shutdown begins, so messages arriving during it skip the dying
  // controller.
  if (viewController_) std::exchange(viewController_, nullptr).reset();
  Win32Window::OnWindowDestroyed();
}

LRESULT HostWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (viewController_) {
    if (const std::optional<LRESULT> result = viewController_->HandleTopLevelMessage(window, message, wparam, lparam)) {
      return *result;
    }
  }
  if (message == WM_FONTCHANGE && viewController_) viewController_->ReloadSystemFonts();
  return Win32Window::HandleMessage(window, message, wparam, lparam);
}

}  // namespace tamberlo::windows
