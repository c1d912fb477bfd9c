#include "platform/files/app_support_directory.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

TEST(AppSupportDirectory, FoldersArePlainNamesInsideTheRoot) {
  AppSupportDirectory support("/tmp/support");
  EXPECT_EQ(support.folder("tamberlo-local-shop-scopes-v1"), "/tmp/support/tamberlo-local-shop-scopes-v1");
  for (const char* bad : {"", ".", "..", "../etc", "a/b", "a\\b", "/abs"}) {
    EXPECT_THROW(support.folder(bad), std::invalid_argument) << bad;
  }
  EXPECT_FALSE(AppSupportDirectory::standard().path().empty());
}

}  // namespace
}  // namespace tamberlo
