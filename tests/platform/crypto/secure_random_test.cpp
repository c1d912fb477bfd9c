#include "platform/crypto/secure_random.hpp"

#include <gtest/gtest.h>

#include <set>

namespace tamberlo {
namespace {

TEST(SecureRandom, GivesTheCountAskedAndFreshBytes) {
  EXPECT_TRUE(secureRandomBytes(0).empty());
  std::set<Bytes> draws;
  for (int i = 0; i < 100; ++i) {
    Bytes draw = secureRandomBytes(16);
    ASSERT_EQ(draw.size(), 16u);
    draws.insert(draw);
  }
  EXPECT_EQ(draws.size(), 100u);
  // Every byte value can come out: a fixed or truncated generator would not.
  std::set<uint8_t> seen;
  for (uint8_t b : secureRandomBytes(64 * 1024)) seen.insert(b);
  EXPECT_EQ(seen.size(), 256u);
}

}  // namespace
}  // namespace tamberlo
