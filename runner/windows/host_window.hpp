#pragma once

#include <memory>

#include "runner/windows/engine_view_controller.hpp"
#include "runner/windows/project_settings.hpp"
#include "runner/windows/win32_window.hpp"

namespace tamberlo::windows {

// The top-level window with the engine in it: the create hook starts the
// engine for the project and embeds its view, the window shows itself at
// the engine's first frame, every message goes to the engine first, and the
// engine shuts down when the native window is destroyed.
class HostWindow : public Win32Window {
 public:
  HostWindow(const EngineApi& engine, const ProjectSettings& project);
  ~HostWindow() override;

 protected:
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
  bool OnCreate() override;
  void OnWindowDestroyed() override;

 private:
  ProjectSettings project_;
  std::unique_ptr<EngineViewController> viewController_;
};

}  // namespace tamberlo::windows
