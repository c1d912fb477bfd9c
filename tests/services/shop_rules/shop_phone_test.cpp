/*
 * Checks that phone numbers in several spellings reduce to one digit form, and which of them count
 * as Thai mobiles.
 */
#include "services/shop_rules/shop_phone.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

TEST(ShopPhone, NormalFormAndMobileCheck) {
  struct Case {
    const char* input;
    const char* normal;
    bool mobile;
  };
  // "+66 81 234 5678" loses its plus and spaces, leaving eleven digits, and the leading 66 then
  // becomes 0.
  const Case cases[] = {
      {"0812345678", "0812345678", true},
      {"081-234-5678", "0812345678", true},
      {"+66 81 234 5678", "0812345678", true},
      {"66812345678", "0812345678", true},
      {"6681234567", "6681234567", false},  // ten digits: the 66 stays
      {"0212345678", "0212345678", false},  // a landline
      {"", "", false},
      {"abc", "", false},
      {"๐๘๑", "", false},  // Thai digits are not ASCII digits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(normalizePhone(c.input), c.normal) << c.input;
    EXPECT_EQ(isValidThaiMobile(c.input), c.mobile) << c.input;
  }
}

}  // namespace
}  // namespace tamberlo
