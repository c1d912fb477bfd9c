/*
 * Locates the engine's library next to the executable and turns its exports into a table of typed
 * function pointers. The path comes from the module's own file name, and loading then resolves the
 * exports one by one. The table is handed out only when complete, so callers can use its fields
 * without null checks.
 */
#include "runner/windows/engine_library.hpp"

#include <vector>

namespace tamberlo::windows {
namespace {

// Stores the named export of the library into the field; false when it is
// missing.
template <typename Function>
bool LoadOperation(HMODULE library, const char* name, Function& field) {
  const FARPROC found = GetProcAddress(library, name);
  if (!found) return false;
  // The signature comes from the field, not from the export, so name and field must correspond.
  // The step through void* avoids compiler warnings about casts between unrelated function types.
  field = reinterpret_cast<Function>(reinterpret_cast<void*>(found));
  return true;
}

}  // namespace

std::wstring ProgramFolder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    // A truncated name returns the full buffer size, so only a smaller length is a complete path.
    // A 300-character path fills the first 260 units, and the retry with 520 succeeds.
    if (length < buffer.size()) {
      std::wstring path(buffer.data(), length);
      const size_t slash = path.find_last_of(L"\\/");
      // The separator is dropped: C:\app\run.exe gives C:\app.
      return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::wstring EngineLibraryPath() { return ProgramFolder() + L"\\data\\app.so"; }

std::optional<EngineApi> LoadEngineLibrary(const std::wstring& path) {
  // The library's own dependencies come from its folder and the system's,
  // never from the working directory.
  const HMODULE library =
      LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (!library) return std::nullopt;
  EngineApi api;
  // The chain stops at the first missing export, leaving the remaining fields null.
  const bool complete = LoadOperation(library, "TamberloEngineCreateViewController", api.createViewController) &&
                        LoadOperation(library, "TamberloEngineDestroyViewController", api.destroyViewController) &&
                        LoadOperation(library, "TamberloEngineControllerGetEngine", api.controllerEngine) &&
                        LoadOperation(library, "TamberloEngineControllerGetView", api.controllerView) &&
                        LoadOperation(library, "TamberloEngineViewGetWindow", api.viewWindow) &&
                        LoadOperation(library, "TamberloEngineHandleTopLevelMessage", api.handleTopLevelMessage) &&
                        LoadOperation(library, "TamberloEngineForceRedraw", api.forceRedraw) &&
                        LoadOperation(library, "TamberloEngineReloadSystemFonts", api.reloadSystemFonts) &&
                        LoadOperation(library, "TamberloEngineSetNextFrameCallback", api.setNextFrameCallback) &&
                        LoadOperation(library, "TamberloEngineGetPluginRegistrar", api.pluginRegistrar) &&
                        LoadOperation(library, "TamberloEngineGetDpiForMonitor", api.monitorDpi) &&
                        LoadOperation(library, "TamberloEngineResyncOutputStreams", api.resyncOutputStreams);
  if (!complete) {
    // The pointers already stored are not valid after this, so the table is discarded too.
    FreeLibrary(library);
    return std::nullopt;
  }
  return api;
}

}  // namespace tamberlo::windows
