/*
 * Joins the data folder with fixed names by plain concatenation, so "data" gives data\assets; the
 * entry point and its arguments stay empty.
 */
#include "runner/windows/project_settings.hpp"

#include "runner/windows/engine_embedding.h"

namespace tamberlo::windows {

ProjectSettings ProjectSettings::ForFolder(const std::wstring& dataFolder) {
  ProjectSettings project;
  project.assetsPath = dataFolder + L"\\" + TAMBERLO_ENGINE_ASSETS_FOLDER;
  project.icuDataPath = dataFolder + L"\\icudtl.dat";
  project.appLibraryPath = dataFolder + L"\\app.so";
  return project;
}

}  // namespace tamberlo::windows
