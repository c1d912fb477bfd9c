/*
 * Draws 2000 UUIDs and checks their text form, their uniqueness and the spread of the variant
 * digit.
 */
#include "platform/uuid/uuid.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace tamberlo {
namespace {

TEST(Uuid, IsLowerCaseVersionFourWithRfcVariant) {
  const std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  std::set<std::string> seen;
  std::set<char> variants;
  for (int i = 0; i < 2000; ++i) {
    std::string id = newUuidV4();
    ASSERT_TRUE(std::regex_match(id, form)) << id;
    // Index 19 is the variant digit: 8 + 4 + 4 hex digits and three dashes come before it.
    variants.insert(id[19]);
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 2000u);
  EXPECT_EQ(variants.size(), 4u);  // the two free variant bits are random
}

}  // namespace
}  // namespace tamberlo
