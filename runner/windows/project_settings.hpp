#pragma once

#include <string>
#include <vector>

namespace tamberlo::windows {

// What the engine is started with: three paths under the data folder, kept
// relative (the engine resolves them), and the entry point's arguments.
struct ProjectSettings {
  std::wstring assetsPath;
  std::wstring icuDataPath;
  std::wstring appLibraryPath;
  // Empty: the application's default entry point.
  std::string entrypoint;
  std::vector<std::string> entrypointArguments;

  // The record for a data folder: "<folder>\assets", "<folder>\icudtl.dat"
  // and "<folder>\app.so".
  static ProjectSettings ForFolder(const std::wstring& dataFolder);
};

}  // namespace tamberlo::windows
