#pragma once

#include <functional>
#include <optional>

#include "runner/windows/engine_library.hpp"
#include "runner/windows/project_settings.hpp"

namespace tamberlo::windows {

// The engine and its view, started for a project; destroying the
// controller shuts both down.
class EngineViewController {
 public:
  // Width and height in physical pixels.
  EngineViewController(const EngineApi& engine, int width, int height, const ProjectSettings& project);
  ~EngineViewController();
  EngineViewController(const EngineViewController&) = delete;
  EngineViewController& operator=(const EngineViewController&) = delete;

  // Null when the engine or its view could not be made.
  TamberloEngineRef engine() const;
  TamberloEngineViewRef view() const;
  HWND viewWindow() const;

  // The engine's result when it handled the message.
  std::optional<LRESULT> HandleTopLevelMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void ForceRedraw();
  void ReloadSystemFonts();
  // Runs once, after the next frame has been presented.
  void SetNextFrameCallback(std::function<void()> callback);

 private:
  static void RunNextFrameCallback(void* controller);

  const EngineApi& api_;
  TamberloEngineControllerRef controller_;
  std::function<void()> nextFrame_;
};

}  // namespace tamberlo::windows
