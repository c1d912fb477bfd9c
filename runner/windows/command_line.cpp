/*
 * Converts the process's wide command line into UTF-8 arguments, letting the system do both the
 * splitting and the encoding.
 */
#include "runner/windows/command_line.hpp"

// shellapi.h needs the types windows.h declares.
#include <windows.h>

#include <shellapi.h>

#include <cwchar>

namespace tamberlo::windows {

std::string WideToUtf8(const wchar_t* wide) {
  if (!wide) return {};
  const int length = static_cast<int>(wcsnlen(wide, kMaxConvertedUnits));
  // The first call only measures. With an explicit length no terminator is counted, so the string
  // gets exactly the text's bytes; zero means empty or invalid input.
  const int needed = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, length, nullptr, 0, nullptr, nullptr);
  if (needed == 0) return {};
  std::string utf8(static_cast<size_t>(needed), '\0');
  if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, length, utf8.data(), needed, nullptr, nullptr) == 0) {
    return {};
  }
  return utf8;
}

std::vector<std::string> SplitCommandLineArguments(const wchar_t* commandLine) {
  int count = 0;
  wchar_t** split = CommandLineToArgvW(commandLine, &count);
  if (!split) return {};
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(WideToUtf8(split[i]));
  // The array and its strings are one allocation, so a single call frees them all.
  LocalFree(split);
  return arguments;
}

std::vector<std::string> CollectCommandLineArguments() { return SplitCommandLineArguments(GetCommandLineW()); }

}  // namespace tamberlo::windows
