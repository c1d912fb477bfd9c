#include "app/data_folder_claim.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/log/memory_logger.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

// The start's claim: the first holds the folder to the end, a second start
// on it is refused, and a folder that cannot be locked does not stop the
// start (its stores say what is wrong with it).
TEST(DataFolderClaim, ASecondStartOnTheFolderIsRefusedUntilTheFirstEnds) {
  TempFolder temp;
  MemoryLogger log;
  const AppSupportDirectory data(temp.path() / "tamberlo");
  {
    const DataFolderClaim first = claimDataFolder(data, log);
    EXPECT_FALSE(first.refused);
    EXPECT_TRUE(first.lock.has_value());
    const DataFolderClaim second = claimDataFolder(data, log);
    EXPECT_TRUE(second.refused);
    EXPECT_FALSE(second.lock.has_value());
  }
  EXPECT_FALSE(claimDataFolder(data, log).refused) << "the first start ended";

  { std::ofstream(temp.path() / "plain-file") << "x"; }
  const DataFolderClaim unlockable = claimDataFolder(AppSupportDirectory(temp.path() / "plain-file" / "tamberlo"), log);
  EXPECT_FALSE(unlockable.refused);
  EXPECT_FALSE(unlockable.lock.has_value());
  EXPECT_FALSE(log.lines().empty());
}

}  // namespace
}  // namespace tamberlo
