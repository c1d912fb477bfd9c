#pragma once

#include <cstdlib>
#include <string>

namespace tamberlo::testing {

// The source tree and the build folder: from TAMBERLO_SOURCE_DIR and
// TAMBERLO_BINARY_DIR when set, else the folders this build was made from.
inline std::string testSourceDir() {
  const char* dir = std::getenv("TAMBERLO_SOURCE_DIR");
  return dir && *dir ? dir : TAMBERLO_TEST_SOURCE_DIR;
}

inline std::string testBinaryDir() {
  const char* dir = std::getenv("TAMBERLO_BINARY_DIR");
  return dir && *dir ? dir : TAMBERLO_TEST_BINARY_DIR;
}

}  // namespace tamberlo::testing
