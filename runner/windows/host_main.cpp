#include <windows.h>

#include <memory>
#include <optional>

#include "runner/windows/command_line.hpp"
#include "runner/windows/debug_console.hpp"
#include "runner/windows/engine_library.hpp"
#include "runner/windows/host_window.hpp"
#include "runner/windows/project_settings.hpp"

using namespace tamberlo::windows;

// The arguments come from the process's command line and the window's show
// state is fixed, so none of the four parameters is read.
int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  // The engine library stands where the system loader would have stopped a
  // program linked against it: without it there is no window.
  const std::optional<EngineApi> engine = LoadEngineLibrary(EngineLibraryPath());
  if (!engine) return 1;

  AttachProcessConsole(*engine);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  ProjectSettings project = ProjectSettings::ForFolder(L"data");
  project.entrypointArguments = CollectCommandLineArguments();

  auto window = std::make_unique<HostWindow>(*engine, project);
  if (!window->CreateNativeWindow(L"tamberlo", {10, 10}, {1280, 720})) {
    window.reset();
    return 1;
  }
  window->SetQuitOnClose(true);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }

  CoUninitialize();
  window.reset();
  return 0;
}
