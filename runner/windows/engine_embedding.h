// The embedding operations of the UI engine, exported as C functions by
// the application library data\app.so. The host program loads them by
// name at start; an engine defines TAMBERLO_ENGINE_EXPORT to export them.
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef TAMBERLO_ENGINE_EXPORT
#define TAMBERLO_ENGINE_EXPORT
#endif

// The engine's asset folder inside the project's data folder.
#define TAMBERLO_ENGINE_ASSETS_FOLDER L"assets"

typedef struct TamberloEngineController* TamberloEngineControllerRef;
typedef struct TamberloEngine* TamberloEngineRef;
typedef struct TamberloEngineView* TamberloEngineViewRef;
typedef struct TamberloEnginePluginRegistrar* TamberloEnginePluginRegistrarRef;

// What the engine is started with. The paths are relative; the engine
// resolves them against the program's folder.
typedef struct {
  const wchar_t* assets_path;
  const wchar_t* icu_data_path;
  const wchar_t* app_library_path;
  // Empty: the application's default entry point.
  const char* entrypoint;
  int entrypoint_argc;
  const char* const* entrypoint_argv;
} TamberloEngineProject;

// Starts the engine with the project and makes a view of the given size in
// physical pixels. The controller's engine or view is null when either
// could not be made; the controller is then still destroyed by the caller.
TAMBERLO_ENGINE_EXPORT TamberloEngineControllerRef
TamberloEngineCreateViewController(int width, int height, const TamberloEngineProject* project);
// Shuts the view and the engine down.
TAMBERLO_ENGINE_EXPORT void TamberloEngineDestroyViewController(TamberloEngineControllerRef controller);
TAMBERLO_ENGINE_EXPORT TamberloEngineRef TamberloEngineControllerGetEngine(TamberloEngineControllerRef controller);
TAMBERLO_ENGINE_EXPORT TamberloEngineViewRef TamberloEngineControllerGetView(TamberloEngineControllerRef controller);
// A window that the host re-parents, moves and focuses.
TAMBERLO_ENGINE_EXPORT HWND TamberloEngineViewGetWindow(TamberloEngineViewRef view);
// Offers a message of the top-level window to the engine: nonzero with
// *result set when the engine handled it.
TAMBERLO_ENGINE_EXPORT int TamberloEngineHandleTopLevelMessage(TamberloEngineControllerRef controller, HWND window,
                                                               UINT message, WPARAM wparam, LPARAM lparam,
                                                               LRESULT* result);
// Afterwards a frame is pending.
TAMBERLO_ENGINE_EXPORT void TamberloEngineForceRedraw(TamberloEngineControllerRef controller);
TAMBERLO_ENGINE_EXPORT void TamberloEngineReloadSystemFonts(TamberloEngineRef engine);
// Calls the callback once, after the next frame has been presented.
TAMBERLO_ENGINE_EXPORT void TamberloEngineSetNextFrameCallback(TamberloEngineRef engine, void (*callback)(void*),
                                                               void* user_data);
// The registrar through which the named plugin attaches to the engine. The
// plugins are built into the engine: asking for the registrar attaches it.
TAMBERLO_ENGINE_EXPORT TamberloEnginePluginRegistrarRef TamberloEngineGetPluginRegistrar(TamberloEngineRef engine,
                                                                                         const char* plugin_name);
// Dots per inch of the monitor (96 = 100 %).
TAMBERLO_ENGINE_EXPORT UINT TamberloEngineGetDpiForMonitor(HMONITOR monitor);
// Points the engine's output streams at the process's standard handles
// again, after a console was opened.
TAMBERLO_ENGINE_EXPORT void TamberloEngineResyncOutputStreams(void);

#ifdef __cplusplus
}
#endif
