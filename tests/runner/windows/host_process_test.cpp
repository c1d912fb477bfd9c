// The built tamberlo.exe, started as a process of its own from a folder
// that holds it and a stand-in engine as data\app.so.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "runner/windows/command_line.hpp"
#include "runner/windows/plugin_registrant.hpp"
#include "tests/runner/windows/host_test_support.hpp"

namespace tamberlo::windows {
namespace {

using testing::BuildFolder;
using testing::ScopedSetting;
using testing::StandInLog;
using testing::TemporaryFolder;

namespace fs = std::filesystem;

constexpr DWORD kRunTimeoutMs = 120000;

// A folder with the program and, unless none is named, a stand-in engine
// library as data\app.so.
class Installation {
 public:
  explicit Installation(const wchar_t* engineLibrary) {
    fs::copy_file(BuildFolder() + L"\\tamberlo.exe", program());
    if (engineLibrary) {
      fs::create_directories(folder_.path() + L"\\data");
      fs::copy_file(BuildFolder() + L"\\" + engineLibrary, folder_.path() + L"\\data\\app.so");
    }
  }
  std::wstring folder() const { return folder_.path(); }
  std::wstring program() const { return folder_.path() + L"\\tamberlo.exe"; }

 private:
  TemporaryFolder folder_;
};

// Waits for the process to end, as its debugger when it runs under one.
std::optional<DWORD> WaitForExit(const PROCESS_INFORMATION& process, bool debugged) {
  if (debugged) {
    DEBUG_EVENT event;
    while (WaitForDebugEvent(&event, kRunTimeoutMs)) {
      if (event.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT) CloseHandle(event.u.CreateProcessInfo.hFile);
      if (event.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT) CloseHandle(event.u.LoadDll.hFile);
      const bool exited = event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT;
      const DWORD status = event.dwDebugEventCode == EXCEPTION_DEBUG_EVENT ? DBG_EXCEPTION_NOT_HANDLED : DBG_CONTINUE;
      ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
      if (exited) break;
    }
  }
  if (WaitForSingleObject(process.hProcess, kRunTimeoutMs) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "tamberlo.exe did not end";
    TerminateProcess(process.hProcess, 99);
    return std::nullopt;
  }
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  return code;
}

// Runs the program with the arguments after its name, in a working folder
// whose own data\app.so is an incomplete engine: it must never be loaded.
std::optional<DWORD> RunProgram(const Installation& installation, const std::wstring& arguments,
                                DWORD creationFlags = 0) {
  TemporaryFolder working;
  fs::create_directories(working.path() + L"\\data");
  fs::copy_file(BuildFolder() + L"\\standin_engine_incomplete.dll", working.path() + L"\\data\\app.so");

  std::wstring commandLine = L"\"" + installation.program() + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(installation.program().c_str(), commandLine.data(), nullptr, nullptr, FALSE, creationFlags,
                      nullptr, working.path().c_str(), &startup, &process)) {
    ADD_FAILURE() << "tamberlo.exe does not start: " << GetLastError();
    return std::nullopt;
  }
  const std::optional<DWORD> exitCode = WaitForExit(process, creationFlags & DEBUG_ONLY_THIS_PROCESS);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return exitCode;
}

// The kind of each line: its first word.
std::vector<std::string> EventKinds(const std::vector<std::string>& lines) {
  std::vector<std::string> kinds;
  for (const std::string& line : lines) kinds.push_back(line.substr(0, line.find(' ')));
  return kinds;
}

TEST(HostProcessTest, RunsHiddenUntilTheFirstFrameAndEndsWithZeroWhenClosed) {
  const Installation installation(L"standin_engine.dll");
  StandInLog log;
  ScopedSetting close(L"TAMBERLO_STANDIN_CLOSE", L"1");
  EXPECT_EQ(RunProgram(installation, L""), std::optional<DWORD>(0));

  const std::vector<std::string> lines = log.lines();
  std::vector<std::string> expected = {"create", "project", "app-library"};
  expected.insert(expected.end(), kPluginNames.size(), "registrar");
  expected.insert(expected.end(),
                  {"next-frame-callback", "redraw", "frame", "window-shown", "after-frame", "shutdown"});
  EXPECT_EQ(EventKinds(lines), expected);
  ASSERT_EQ(lines.size(), expected.size());

  EXPECT_TRUE(lines[0].ends_with(" visible=0")) << lines[0];
  EXPECT_EQ(lines[1], "project data\\assets data\\icudtl.dat data\\app.so entrypoint=");
  // Resolved against the program's folder, not the working folder.
  EXPECT_EQ(lines[2], "app-library " + WideToUtf8(installation.folder().c_str()) + "\\data\\app.so found=1");
  for (size_t i = 0; i < kPluginNames.size(); ++i) {
    EXPECT_EQ(lines[3 + i], std::string("registrar ") + kPluginNames[i]);
  }
  const size_t frame = 3 + kPluginNames.size();
  EXPECT_EQ(lines[frame + 1], "redraw visible=0");
  EXPECT_EQ(lines[frame + 2], "frame visible=0");
  EXPECT_EQ(lines[frame + 4], "after-frame visible=1");
  // The engine went down while the window still existed, before the quit
  // message that ends the loop was posted.
  EXPECT_EQ(lines[frame + 5], "shutdown window=alive quit=0");
}

TEST(HostProcessTest, TheApplicationGetsTheCommandLineAfterTheProgramName) {
  struct Case {
    const char* name;
    std::wstring arguments;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"none", L"", {}},
      {"two, the first quoted for its blank", L"\"ร้าน ป้าแดง\" --x", {"argument ร้าน ป้าแดง", "argument --x"}},
      {"an unpaired surrogate between good ones",
       std::wstring(L"a b") + wchar_t(0xDC00) + L" d",
       {"argument a", "argument ", "argument d"}},
  };
  const Installation installation(L"standin_engine.dll");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandInLog log;
    ScopedSetting close(L"TAMBERLO_STANDIN_CLOSE", L"1");
    EXPECT_EQ(RunProgram(installation, c.arguments), std::optional<DWORD>(0));
    EXPECT_EQ(log.linesStartingWith("argument"), c.expected);
  }
}

TEST(HostProcessTest, WithoutAnEngineOrItsViewItEndsWithOneAndNoWindowIsEverShown) {
  struct Case {
    const char* name;
    const wchar_t* engineLibrary;
    const wchar_t* fail;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"no view", L"standin_engine.dll", L"view", {"create", "project", "app-library", "shutdown"}},
      {"no engine", L"standin_engine.dll", L"engine", {"create", "project", "app-library", "shutdown"}},
      {"no engine library", nullptr, L"", {}},
      {"an engine library without every operation", L"standin_engine_incomplete.dll", L"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Installation installation(c.engineLibrary);
    StandInLog log;
    ScopedSetting fail(L"TAMBERLO_STANDIN_FAIL", c.fail);
    ScopedSetting close(L"TAMBERLO_STANDIN_CLOSE", L"1");
    EXPECT_EQ(RunProgram(installation, L""), std::optional<DWORD>(1));
    const std::vector<std::string> lines = log.lines();
    EXPECT_EQ(EventKinds(lines), c.events);
    if (!lines.empty()) {
      EXPECT_TRUE(lines[0].ends_with(" visible=0")) << lines[0];
    }
  }
}

}  // namespace
}  // namespace tamberlo::windows

namespace tamberlo::windows {
namespace {

// Started without a console (Wine hands the parent's console to a child of
// any kind, so the attaching case cannot be told apart here).
TEST(HostProcessTest, WithoutAConsoleANewOneOpensOnlyUnderADebugger) {
  struct Case {
    const char* name;
    DWORD creationFlags;
    bool opensConsole;
  };
  const Case cases[] = {
      {"no debugger", DETACHED_PROCESS, false},
      {"under a debugger", DETACHED_PROCESS | DEBUG_ONLY_THIS_PROCESS, true},
  };
  const Installation installation(L"standin_engine.dll");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandInLog log;
    ScopedSetting close(L"TAMBERLO_STANDIN_CLOSE", L"1");
    EXPECT_EQ(RunProgram(installation, L"", c.creationFlags), std::optional<DWORD>(0));
    // The engine is asked to follow the new console's streams.
    EXPECT_EQ(log.linesStartingWith("resync").size(), c.opensConsole ? 1u : 0u);
  }
}

}  // namespace
}  // namespace tamberlo::windows
