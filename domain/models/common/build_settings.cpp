/*
 * Supplies the build's version and number from compile definitions, and one shared settings
 * record.
 */
#include "domain/models/common/build_settings.hpp"

// CMake defines both from project(... VERSION major.minor.patch.build).
#if !defined(TAMBERLO_VERSION) || !defined(TAMBERLO_BUILD_NUMBER)
#error "TAMBERLO_VERSION and TAMBERLO_BUILD_NUMBER come from CMakeLists.txt"
#endif

namespace tamberlo {

// Kept out of the header so that files including it do not need the macros.
std::string BuildSettings::projectVersion() { return TAMBERLO_VERSION; }
std::string BuildSettings::projectBuildNumber() { return TAMBERLO_BUILD_NUMBER; }

const BuildSettings& buildSettings() {
  static const BuildSettings settings;
  return settings;
}

}  // namespace tamberlo
