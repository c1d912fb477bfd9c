/*
 * Pins down the shop's own EAN-13 codes: the check digit, the shape of a generated code, and how
 * often generate draws again. The predicate passed to generate answers true for a code that is
 * already taken, which lets the tests force retries.
 */
#include "services/catalog/product_barcode_generator.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/shell_errors.hpp"

namespace tamberlo {
namespace {

TEST(ProductBarcodeGeneratorTest, CheckDigitOfKnownCodes) {
  // Weights 1 and 3 alternate from the left: 4+0+0+18+3+24+1+9+3+9+9+9 = 89, and 1 more reaches
  // 90.
  EXPECT_EQ(ProductBarcodeGenerator::checkDigit("400638133393"), '1');
  EXPECT_EQ(ProductBarcodeGenerator::checkDigit("590123412345"), '7');
  // A sum of 0 must give '0', not 10.
  EXPECT_EQ(ProductBarcodeGenerator::checkDigit("000000000000"), '0');
}

TEST(ProductBarcodeGeneratorTest, CodesAreInShopEan13WithAValidCheckDigit) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    std::string code = ProductBarcodeGenerator::generate([](const std::string&) { return false; });
    ASSERT_EQ(code.size(), 13u) << code;
    EXPECT_EQ(code.substr(0, 2), "20") << code;
    EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos) << code;
    EXPECT_EQ(code.back(), ProductBarcodeGenerator::checkDigit(code.substr(0, 12))) << code;
    seen.insert(code);
  }
  // Random draws may repeat, so a few duplicates among the 200 are tolerated.
  EXPECT_GT(seen.size(), 190u) << "codes must be drawn at random";
}

TEST(ProductBarcodeGeneratorTest, TakenCodesAreDrawnAgain) {
  int calls = 0;
  std::set<std::string> asked;
  std::string code = ProductBarcodeGenerator::generate([&](const std::string& c) {
    asked.insert(c);
    // The first five codes count as taken and the sixth is accepted.
    return ++calls <= 5;
  });
  EXPECT_EQ(calls, 6);
  EXPECT_TRUE(asked.contains(code));
}

TEST(ProductBarcodeGeneratorTest, GivesUpAfterExactlyAHundredTakenCodes) {
  int calls = 0;
  try {
    ProductBarcodeGenerator::generate([&](const std::string&) {
      ++calls;
      return true;
    });
    FAIL() << "expected a StateError";
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "สร้างเลขที่ไม่ซ้ำไม่ได้ กรุณาลองใหม่");
  }
  EXPECT_EQ(calls, 100);
}

}  // namespace
}  // namespace tamberlo
