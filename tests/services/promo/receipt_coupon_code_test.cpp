/*
 * Pins down how free text is reduced to a coupon code's normal form, which texts count as codes,
 * and what generated codes look like.
 */
#include "services/promo/receipt_coupon_code.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace tamberlo {
namespace {

struct CodeCase {
  const char* text;
  const char* normal;
  bool isCode;
};

TEST(ReceiptCouponCode, NormalFormAndRecognition) {
  // Two shapes are codes: twelve digits beginning with 98, and CPN- texts of at least 8
  // characters. Digits lose their spaces and hyphens, while a CPN code keeps its hyphen, is put in
  // upper case and is cut out of surrounding words.
  const CodeCase cases[] = {
      {"98 1234-5678 90", "981234567890", true},
      {" 9812345678901 ", "981234567890", true},  // 13 digits: the first 12
      {"971234567890", "971234567890", false},
      {"9812345678", "9812345678", false},  // ten digits: its own form, too short
      {"CPN-ABC", "CPN-ABC", false},        // 7 characters
      {"CPN-ABCD", "CPN-ABCD", true},       // 8 characters
      {" cpn-ab cd ", "CPN-ABCD", true},
      {"คูปอง CPN-Z9Z9", "CPN-Z9Z9", true},
      {"", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReceiptCouponCode::normalize(c.text), c.normal) << c.text;
    // Takes the raw text, so recognition has to normalize by itself.
    EXPECT_EQ(ReceiptCouponCode::looksLike(c.text), c.isCode) << c.text;
  }
}

TEST(ReceiptCouponCode, GeneratedCodesAreFreshTwelveDigitCodes) {
  std::set<std::string> codes;
  for (int i = 0; i < 200; ++i) {
    const std::string code = ReceiptCouponCode::generate();
    ASSERT_EQ(code.size(), 12u);
    EXPECT_TRUE(code.starts_with("98"));
    EXPECT_TRUE(std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; })) << code;
    EXPECT_TRUE(ReceiptCouponCode::looksLike(code));
    codes.insert(code);
  }
  // The set drops repeats, so a size of 200 means that no code came twice.
  EXPECT_EQ(codes.size(), 200u);
}

}  // namespace
}  // namespace tamberlo
