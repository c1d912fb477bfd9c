#pragma once

#include <optional>
#include <string>

#include "runner/windows/engine_embedding.h"

namespace tamberlo::windows {

// The engine's embedding operations, as loaded from its library.
struct EngineApi {
  decltype(&TamberloEngineCreateViewController) createViewController = nullptr;
  decltype(&TamberloEngineDestroyViewController) destroyViewController = nullptr;
  decltype(&TamberloEngineControllerGetEngine) controllerEngine = nullptr;
  decltype(&TamberloEngineControllerGetView) controllerView = nullptr;
  decltype(&TamberloEngineViewGetWindow) viewWindow = nullptr;
  decltype(&TamberloEngineHandleTopLevelMessage) handleTopLevelMessage = nullptr;
  decltype(&TamberloEngineForceRedraw) forceRedraw = nullptr;
  decltype(&TamberloEngineReloadSystemFonts) reloadSystemFonts = nullptr;
  decltype(&TamberloEngineSetNextFrameCallback) setNextFrameCallback = nullptr;
  decltype(&TamberloEngineGetPluginRegistrar) pluginRegistrar = nullptr;
  decltype(&TamberloEngineGetDpiForMonitor) monitorDpi = nullptr;
  decltype(&TamberloEngineResyncOutputStreams) resyncOutputStreams = nullptr;
};

// The folder holding the running program, from the system rather than the
// working directory, so a library planted elsewhere is never loaded.
std::wstring ProgramFolder();

// The engine library beside the program: <program folder>\data\app.so.
std::wstring EngineLibraryPath();

// Loads the library and every operation; none when the library is missing
// or lacks one of them. The library stays loaded for the process's life.
std::optional<EngineApi> LoadEngineLibrary(const std::wstring& path);

}  // namespace tamberlo::windows
