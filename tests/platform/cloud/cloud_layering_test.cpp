/*
 * Reads the source tree as text and fails when a file in the wrong place includes an embedded
 * cloud header. One test walks the layer folders with their subfolders, the other looks at the
 * files directly inside the cloud folder. Direct includes are what counts; nothing is followed
 * through other headers.
 */
#include <gtest/gtest.h>

#include "tests/support/test_dirs.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tamberlo {
namespace {

namespace fs = std::filesystem;

fs::path sourceRoot() { return testing::testSourceDir(); }

bool isSource(const fs::path& p) { return p.extension() == ".hpp" || p.extension() == ".cpp"; }

bool includesEmbeddedCloud(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    // Both pieces have to stand on the same line, in either order, so a commented-out include
    // counts as well.
    if (line.find("#include") != std::string::npos && line.find("platform/cloud/embedded_") != std::string::npos) {
      return true;
    }
  }
  return false;
}

// Files under `dir` (relative to the root) that include an embedded cloud
// header, leaving out the folders in `allowed`.
std::vector<std::string> offenders(const std::string& dir, const std::vector<std::string>& allowed = {}) {
  std::vector<std::string> found;
  const fs::path root = sourceRoot();
  // A folder that does not exist yields an empty list, the same answer as one without offenders.
  if (!fs::exists(root / dir)) return found;
  for (const auto& entry : fs::recursive_directory_iterator(root / dir)) {
    if (!entry.is_regular_file() || !isSource(entry.path())) continue;
    const std::string rel = fs::relative(entry.path(), root).generic_string();
    bool skip = false;
    // rfind at position 0 is a prefix test. Paths are relative to the root with forward slashes,
    // so "app/" matches app/main.cpp but not ui/app/main.cpp.
    for (const auto& a : allowed) skip = skip || rel.rfind(a, 0) == 0;
    if (!skip && includesEmbeddedCloud(entry.path())) found.push_back(rel);
  }
  return found;
}

TEST(CloudLayering, OnlyTheCompositionRootKnowsTheEmbeddedCloud) {
  // Guards against a wrong root, under which the layer folders would be missing and the loop below
  // would pass without reading a file.
  ASSERT_TRUE(fs::exists(sourceRoot() / "platform/cloud/cloud_kit.hpp")) << sourceRoot();
  for (const char* layer : {"domain", "core", "services", "niimbot_print", "ui", "features", "runner"}) {
    EXPECT_EQ(offenders(layer, {"app/"}), std::vector<std::string>{}) << layer;
  }
}

TEST(CloudLayering, InterfaceHeadersStandApartFromTheEmbeddedOnes) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(sourceRoot() / "platform/cloud")) {
    const std::string name = entry.path().filename().string();
    // Embedded files may include one another; the rule is for their neighbours without that
    // prefix.
    if (isSource(entry.path()) && name.rfind("embedded_", 0) != 0 && includesEmbeddedCloud(entry.path())) {
      found.push_back(name);
    }
  }
  EXPECT_EQ(found, std::vector<std::string>{});
}

}  // namespace
}  // namespace tamberlo
