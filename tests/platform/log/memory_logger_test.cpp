#include "platform/log/memory_logger.hpp"

#include <gtest/gtest.h>

#include "platform/log/tee_logger.hpp"

namespace tamberlo {
namespace {

TEST(MemoryLogger, KeepsRedactedLinesInOrder) {
  MemoryLogger log;
  TeeLogger tee(log, log);
  log.debug("first");
  tee.debug("token=abc123 refused");
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"first", "token=*** refused", "token=*** refused"}));
  EXPECT_TRUE(log.contains("refused"));
  EXPECT_FALSE(log.contains("abc123"));
  log.clear();
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace tamberlo
