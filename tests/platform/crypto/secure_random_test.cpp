#include "platform/crypto/secure_random.hpp"

#include <gtest/gtest.h>

#include <map>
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

TEST(SecureRandom, DigitsAreDecimalAndCoverEveryDigit) {
  const std::string digits = secureRandomDigits(5000);
  ASSERT_EQ(digits.size(), 5000u);
  std::map<char, int> counts;
  for (char c : digits) ++counts[c];
  ASSERT_EQ(counts.size(), 10u);
  EXPECT_EQ(counts.begin()->first, '0');
  EXPECT_EQ(counts.rbegin()->first, '9');
  // Each digit near 500 (a stuck or skewed generator would miss by far).
  for (const auto& [digit, count] : counts) EXPECT_NEAR(count, 500, 120) << digit;
}

}  // namespace
}  // namespace tamberlo
