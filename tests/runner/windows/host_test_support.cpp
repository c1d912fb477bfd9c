#include "tests/runner/windows/host_test_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tamberlo::windows::testing {

std::wstring BuildFolder() { return ProgramFolder(); }

const EngineApi& StandInEngine() {
  // The load runs once; after a failure, later callers get the same empty EngineApi without a new
  // report.
  static const EngineApi api = [] {
    const std::optional<EngineApi> loaded = LoadEngineLibrary(BuildFolder() + L"\\standin_engine.dll");
    if (!loaded) {
      ADD_FAILURE() << "the stand-in engine does not load";
      return EngineApi{};
    }
    return *loaded;
  }();
  return api;
}

ScopedSetting::ScopedSetting(const wchar_t* name, const std::wstring& value) : name_(name) {
  SetEnvironmentVariableW(name, value.c_str());
}

ScopedSetting::~ScopedSetting() { SetEnvironmentVariableW(name_.c_str(), nullptr); }

TemporaryFolder::TemporaryFolder() {
  static int made = 0;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  path_ = (base / ("tamberlo_host_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++made))).wstring();
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TemporaryFolder::~TemporaryFolder() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// Members are built in declaration order, so the folder exists before the path and the setting use
// it, and the setting goes first at the end.
StandInLog::StandInLog() : path_(folder_.path() + L"\\standin.log"), setting_(L"TAMBERLO_STANDIN_LOG", path_) {}

std::vector<std::string> StandInLog::lines() const {
  std::ifstream in(std::filesystem::path(path_), std::ios::binary);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::vector<std::string> StandInLog::linesStartingWith(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& line : lines()) {
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  }
  return out;
}

void PumpPendingMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

std::wstring Utf8ToWide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
  return out;
}

}  // namespace tamberlo::windows::testing
