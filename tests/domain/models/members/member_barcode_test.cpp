/*
 * Checks the member code derived from a phone number and the test for older card codes. A scan
 * matches when, once trimmed, it equals the digits of the phone.
 */
#include "domain/models/members/member_barcode.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

TEST(MemberBarcode, PhoneCode) {
  // Separators and a leading plus are dropped, letters reject the whole text, and length is
  // bounded: 8 and 16 digits give an empty code, 9 and 15 pass.
  const std::pair<const char*, const char*> cases[] = {
      {"(02) 123-4567", "021234567"},
      {" 081-234-5678 ", "0812345678"},
      {"+66 81 234 5678", "66812345678"},
      {"12345678", ""},
      {"1234567890123456", ""},
      {"123456789012345", "123456789012345"},
      {"0812345678 call", ""},
      {"", ""},
  };
  for (const auto& [phone, code] : cases) EXPECT_EQ(MemberBarcode::phoneCode(phone), code) << phone;
}

TEST(MemberBarcode, Matches) {
  EXPECT_TRUE(MemberBarcode::matches("081-234-5678", "  0812345678 "));
  EXPECT_FALSE(MemberBarcode::matches("081-234-5678", ""));
  EXPECT_FALSE(MemberBarcode::matches("081-234-5678", "0812345679"));
  // A phone too short for a code matches nothing, not even identical text.
  EXPECT_FALSE(MemberBarcode::matches("1234", "1234"));
  EXPECT_FALSE(MemberBarcode::matches("", ""));
}

TEST(MemberBarcode, LooksLikeRetiredCardCode) {
  EXPECT_TRUE(MemberBarcode::looksLike(" mbr00012"));
  EXPECT_TRUE(MemberBarcode::looksLike("MBR"));
  EXPECT_FALSE(MemberBarcode::looksLike("0812345678"));
  EXPECT_FALSE(MemberBarcode::looksLike("XMBR1"));
}

}  // namespace
}  // namespace tamberlo
