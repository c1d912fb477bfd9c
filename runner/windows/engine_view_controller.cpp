/*
 * Owns one engine controller and passes calls to it through the loaded function table.
 * Construction completes even if the engine could not start, so the caller checks engine() and
 * view() before using the rest. The table is held by reference and must outlive this object.
 */
#include "runner/windows/engine_view_controller.hpp"

#include <utility>
#include <vector>

namespace tamberlo::windows {
namespace {

TamberloEngineControllerRef StartEngine(const EngineApi& api, int width, int height, const ProjectSettings& project) {
  // The pointers borrow from the project's strings, and this array and the record last only until
  // the function returns.
  std::vector<const char*> arguments;
  for (const std::string& argument : project.entrypointArguments) arguments.push_back(argument.c_str());
  const TamberloEngineProject record{
      .assets_path = project.assetsPath.c_str(),
      .icu_data_path = project.icuDataPath.c_str(),
      .app_library_path = project.appLibraryPath.c_str(),
      .entrypoint = project.entrypoint.c_str(),
      .entrypoint_argc = static_cast<int>(arguments.size()),
      .entrypoint_argv = arguments.data(),
  };
  return api.createViewController(width, height, &record);
}

}  // namespace

EngineViewController::EngineViewController(const EngineApi& engine, int width, int height,
                                           const ProjectSettings& project)
    : api_(engine), controller_(StartEngine(engine, width, height, project)) {}

EngineViewController::~EngineViewController() {
  if (controller_) api_.destroyViewController(controller_);
}

TamberloEngineRef EngineViewController::engine() const {
  return controller_ ? api_.controllerEngine(controller_) : nullptr;
}

TamberloEngineViewRef EngineViewController::view() const {
  return controller_ ? api_.controllerView(controller_) : nullptr;
}

// Has no null check of its own: view() must be non-null here.
HWND EngineViewController::viewWindow() const { return api_.viewWindow(view()); }

std::optional<LRESULT> EngineViewController::HandleTopLevelMessage(HWND window, UINT message, WPARAM wparam,
                                                                   LPARAM lparam) {
  LRESULT result = 0;
  // The engine's return flag decides, not the result, because a handled message may well have the
  // result zero.
  if (api_.handleTopLevelMessage(controller_, window, message, wparam, lparam, &result)) return result;
  return std::nullopt;
}

void EngineViewController::ForceRedraw() { api_.forceRedraw(controller_); }

void EngineViewController::ReloadSystemFonts() { api_.reloadSystemFonts(engine()); }

void EngineViewController::SetNextFrameCallback(std::function<void()> callback) {
  // Stored before the engine is asked, so the static function finds it whenever the frame comes. A
  // second request before then replaces the first.
  nextFrame_ = std::move(callback);
  api_.setNextFrameCallback(engine(), &EngineViewController::RunNextFrameCallback, this);
}

void EngineViewController::RunNextFrameCallback(void* controller) {
  auto* self = static_cast<EngineViewController*>(controller);
  // The field is emptied before the call, so the callback can request another frame without its
  // new callback being erased.
  if (self->nextFrame_) std::exchange(self->nextFrame_, nullptr)();
}

}  // namespace tamberlo::windows
