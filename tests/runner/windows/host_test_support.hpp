#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "runner/windows/engine_library.hpp"

namespace tamberlo::windows::testing {

// The folder of the test program, where the host program and the stand-in
// engine libraries are built.
std::wstring BuildFolder();

// The stand-in engine, loaded once through the host's own loader.
const EngineApi& StandInEngine();

// An environment entry for the stand-in, removed again at the end of the
// scope; child processes inherit it.
class ScopedSetting {
 public:
  ScopedSetting(const wchar_t* name, const std::wstring& value);
  ~ScopedSetting();
  ScopedSetting(const ScopedSetting&) = delete;
  ScopedSetting& operator=(const ScopedSetting&) = delete;

 private:
  std::wstring name_;
};

// A fresh folder under the temporary folder, removed with its contents.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
};

// The stand-in's log for the scope: every line it writes, in order.
class StandInLog {
 public:
  StandInLog();
  std::vector<std::string> lines() const;
  // The lines that start with the prefix.
  std::vector<std::string> linesStartingWith(const std::string& prefix) const;

 private:
  TemporaryFolder folder_;
  std::wstring path_;
  ScopedSetting setting_;
};

// Runs every message already queued for this thread.
void PumpPendingMessages();

std::wstring Utf8ToWide(const std::string& utf8);

}  // namespace tamberlo::windows::testing
