// A stand-in for the engine library, built as data\app.so for the host's
// tests. It writes what the host asks of it to a log, one line an event,
// and behaves as the environment says:
//   TAMBERLO_STANDIN_LOG       the log file (none: nothing is written)
//   TAMBERLO_STANDIN_DPI       every monitor's DPI (default 96)
//   TAMBERLO_STANDIN_FAIL      "view" or "engine": that one is not made
//   TAMBERLO_STANDIN_ANSWER    a message number the engine answers with 42
//   TAMBERLO_STANDIN_CLOSE     "1": close the window after the first frame
// Built without TamberloEngineResyncOutputStreams, it is an incomplete
// library.
#define TAMBERLO_ENGINE_EXPORT __declspec(dllexport)
#include "runner/windows/engine_embedding.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// Posted by a redraw request and handled in ViewProc, so a frame runs when the thread next
// dispatches messages and not inside the host's call.
constexpr UINT kPresentFrameMessage = WM_APP + 1;
constexpr wchar_t kViewClassName[] = L"TAMBERLO_STANDIN_VIEW";
// Has to equal the class name of the host's window; otherwise FindHostWindow returns null and the
// log reports visible=0 throughout.
constexpr wchar_t kHostWindowClassName[] = L"RUNNER_WIN32_WINDOW";

// An unset entry and one too long for the buffer both read as empty. For a long one the call
// returns the size it needs, which is at least 1024, so 1023 characters is the longest value
// accepted.
std::wstring Setting(const wchar_t* name) {
  wchar_t value[1024];
  const DWORD length = GetEnvironmentVariableW(name, value, 1024);
  return length > 0 && length < 1024 ? std::wstring(value, length) : std::wstring();
}

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size, nullptr, nullptr);
  return out;
}

// The setting is read again for every line, so in a test program that keeps the library loaded,
// each test's lines go to its own log. The file is opened for appending and closed each time,
// which lets a test read it between events. A line that cannot be written is dropped silently.
void Log(const std::string& line) {
  const std::wstring path = Setting(L"TAMBERLO_STANDIN_LOG");
  if (path.empty()) return;
  const HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

// The host's top-level window of this thread, shown or not.
HWND FindHostWindow() {
  HWND found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM result) -> BOOL {
        wchar_t name[64];
        if (GetClassNameW(window, name, 64) && std::wstring(name) == kHostWindowClassName) {
          *reinterpret_cast<HWND*>(result) = window;
          // Returning FALSE ends the enumeration at the first match.
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

std::string Visible(HWND window) { return IsWindowVisible(window) ? "1" : "0"; }

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring program(path, length);
  return program.substr(0, program.find_last_of(L'\\'));
}

// Every showing of the host's window, whoever shows it.
HHOOK g_showHook = nullptr;
// The hook sees a sent message before the window's own procedure does. A nonzero wParam of
// WM_SHOWWINDOW means the window is being shown, so hiding it logs nothing.
LRESULT CALLBACK RecordShowing(int code, WPARAM wparam, LPARAM lparam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lparam);
  if (code == HC_ACTION && sent->message == WM_SHOWWINDOW && sent->wParam && sent->hwnd == FindHostWindow()) {
    Log("window-shown");
  }
  return CallNextHookEx(g_showHook, code, wparam, lparam);
}

}  // namespace

struct TamberloEngine {
  void (*nextFrame)(void*) = nullptr;
  void* nextFrameData = nullptr;
};
struct TamberloEngineView {
  HWND window = nullptr;
};
// The engine and the view live inside the controller, so the references handed to the host end
// with it.
struct TamberloEngineController {
  TamberloEngine engine;
  TamberloEngineView view;
  bool hasEngine = true;
  bool hasView = true;
  HWND host = nullptr;
};

namespace {

// Plays one frame: it logs the host's visibility, runs the waiting callback and logs the
// visibility again, which shows whether the callback made the window visible.
LRESULT CALLBACK ViewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != kPresentFrameMessage) return DefWindowProcW(window, message, wparam, lparam);
  auto* controller = reinterpret_cast<TamberloEngineController*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  Log("frame visible=" + Visible(controller->host));
  if (auto callback = controller->engine.nextFrame) {
    // Cleared before the call, so the callback runs for one frame only and may set a new one from
    // within.
    controller->engine.nextFrame = nullptr;
    callback(controller->engine.nextFrameData);
    Log("after-frame visible=" + Visible(controller->host));
  }
  // Posted, not sent, so the close is handled after this frame has returned.
  if (Setting(L"TAMBERLO_STANDIN_CLOSE") == L"1") PostMessageW(controller->host, WM_CLOSE, 0, 0);
  return 0;
}

HWND MakeView(TamberloEngineController* controller, int width, int height) {
  // The class is registered once per process and serves the views of later controllers too.
  static const ATOM viewClass = [] {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ViewProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kViewClassName;
    return RegisterClassW(&windowClass);
  }();
  (void)viewClass;
  const HWND view = CreateWindowExW(0, kViewClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, HWND_MESSAGE,
                                    nullptr, GetModuleHandleW(nullptr), nullptr);
  // ViewProc finds its controller through this pointer. Messages that arrive during creation come
  // before it is set, but they go to DefWindowProcW, which does not need it.
  SetWindowLongPtrW(view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(controller));
  return view;
}

}  // namespace

// Expects the host's window to exist already on the calling thread, because it is looked up once
// here and kept for all later visibility reports.
TamberloEngineControllerRef TamberloEngineCreateViewController(int width, int height,
                                                               const TamberloEngineProject* project) {
  auto* controller = new TamberloEngineController;
  controller->host = FindHostWindow();
  // There is room for one hook handle, so one controller must be destroyed before the next is
  // made.
  g_showHook = SetWindowsHookExW(WH_CALLWNDPROC, RecordShowing, nullptr, GetCurrentThreadId());
  Log("create " + std::to_string(width) + "x" + std::to_string(height) + " visible=" + Visible(controller->host));
  Log("project " + Utf8(project->assets_path) + " " + Utf8(project->icu_data_path) + " " +
      Utf8(project->app_library_path) + " entrypoint=" + project->entrypoint);
  // The engine resolves the project's paths against the program's folder.
  const std::wstring library = ProgramFolder() + L"\\" + project->app_library_path;
  Log("app-library " + Utf8(library) +
      " found=" + (GetFileAttributesW(library.c_str()) != INVALID_FILE_ATTRIBUTES ? "1" : "0"));
  for (int i = 0; i < project->entrypoint_argc; ++i) Log(std::string("argument ") + project->entrypoint_argv[i]);
  const std::wstring fail = Setting(L"TAMBERLO_STANDIN_FAIL");
  // "engine" takes away both parts, "view" only the view. The controller is returned either way,
  // and the host learns of the failure from the null that the getters below return.
  controller->hasEngine = fail != L"engine";
  controller->hasView = controller->hasEngine && fail != L"view";
  if (controller->hasView) controller->view.window = MakeView(controller, width, height);
  return controller;
}

void TamberloEngineDestroyViewController(TamberloEngineControllerRef controller) {
  MSG quit;
  // PM_NOREMOVE leaves a waiting quit message in the queue, so the host's loop still ends by it.
  const bool quitPosted = PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE);
  Log(std::string("shutdown window=") + (IsWindow(controller->host) ? "alive" : "gone") +
      " quit=" + (quitPosted ? "1" : "0"));
  if (controller->view.window) DestroyWindow(controller->view.window);
  // The exchange clears the handle, so that it is not unhooked a second time.
  if (g_showHook) UnhookWindowsHookEx(std::exchange(g_showHook, nullptr));
  delete controller;
}

TamberloEngineRef TamberloEngineControllerGetEngine(TamberloEngineControllerRef controller) {
  return controller->hasEngine ? &controller->engine : nullptr;
}

TamberloEngineViewRef TamberloEngineControllerGetView(TamberloEngineControllerRef controller) {
  return controller->hasView ? &controller->view : nullptr;
}

HWND TamberloEngineViewGetWindow(TamberloEngineViewRef view) { return view ? view->window : nullptr; }

int TamberloEngineHandleTopLevelMessage(TamberloEngineControllerRef, HWND, UINT message, WPARAM, LPARAM,
                                        LRESULT* result) {
  const std::wstring answered = Setting(L"TAMBERLO_STANDIN_ANSWER");
  // Returning 0 leaves *result untouched and tells the host to handle the message itself. With the
  // setting at "736", WM_DPICHANGED is answered and every other message passes. The setting must
  // be a decimal number, or std::stoul throws.
  if (answered.empty() || std::stoul(answered) != message) return 0;
  Log("answered " + std::to_string(message));
  *result = 42;
  return 1;
}

// Draws nothing itself: the frame follows when the view receives the posted message. Needs a
// controller that has a view.
void TamberloEngineForceRedraw(TamberloEngineControllerRef controller) {
  Log("redraw visible=" + Visible(controller->host));
  PostMessageW(controller->view.window, kPresentFrameMessage, 0, 0);
}

void TamberloEngineReloadSystemFonts(TamberloEngineRef) { Log("fonts"); }

// Holds one callback at a time; a new one replaces a callback that has not run yet.
void TamberloEngineSetNextFrameCallback(TamberloEngineRef engine, void (*callback)(void*), void* user_data) {
  engine->nextFrame = callback;
  engine->nextFrameData = user_data;
  Log("next-frame-callback");
}

TamberloEnginePluginRegistrarRef TamberloEngineGetPluginRegistrar(TamberloEngineRef, const char* plugin_name) {
  Log(std::string("registrar ") + plugin_name);
  // Every plugin gets the address of this one variable: a handle that is not null, with nothing
  // behind it.
  static int registrar;
  return reinterpret_cast<TamberloEnginePluginRegistrarRef>(&registrar);
}

// The monitor is ignored: with the setting at "144", every monitor reports 144.
UINT TamberloEngineGetDpiForMonitor(HMONITOR) {
  const std::wstring dpi = Setting(L"TAMBERLO_STANDIN_DPI");
  return dpi.empty() ? 96 : static_cast<UINT>(std::stoul(dpi));
}

#ifndef TAMBERLO_STANDIN_INCOMPLETE
// When this is compiled out, the library lacks one export, which lets the tests check that the
// host ends with 1 on an incomplete engine.
void TamberloEngineResyncOutputStreams(void) { Log("resync"); }
#endif
