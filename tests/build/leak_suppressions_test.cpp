// The sanitized run hides leaks of fontconfig and of vasprintf by where the
// allocation happened (see tests/sanitizer/lsan.supp). That is narrow only
// while no code of ours allocates through them; this keeps it so.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/support/test_dirs.hpp"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;

TEST(LeakSuppressionsTest, NoSourceAllocatesThroughWhatTheLeakCheckHides) {
  const std::regex hidden(R"((^|[^:\w])v?asprintf\s*\(|#\s*include\s*<fontconfig/|\bFc[A-Z]\w*\s*\()");
  const fs::path root = testing::testSourceDir();
  std::string found;
  for (const char* folder : {"runner", "app", "features", "ui", "services", "core", "domain", "platform",
                             "niimbot_print", "tests", "bench"}) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root / folder, ec); !ec && it != fs::end(it); it.increment(ec)) {
      const std::string ext = it->path().extension().string();
      if (ext != ".cpp" && ext != ".hpp" && ext != ".h") continue;
      if (it->path().filename() == "leak_suppressions_test.cpp") continue;
      std::ifstream in(it->path());
      std::stringstream text;
      text << in.rdbuf();
      if (std::regex_search(text.str(), hidden)) found += " " + fs::relative(it->path(), root).string();
    }
  }
  EXPECT_EQ(found, "") << "allocates through a suppressed frame";
}

}  // namespace
}  // namespace tamberlo
