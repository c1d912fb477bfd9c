/*
 * Checks the padded forms a barcode is known by and the map that finds central products through
 * them. The map's answers are compared with a plain reference built here, which stores every form
 * of every code and looks them up one by one. Both must agree on who wins when products share a
 * form, so the order of the product list matters throughout.
 */
#include "services/catalog/central/central_barcode_map.hpp"

#include <gtest/gtest.h>

#include <map>

#include "domain/models/common/record_text.hpp"

namespace tamberlo {
namespace {

CentralProduct centralOf(std::string id, std::string barcode, std::string name = "x") {
  return CentralProduct{.id = std::move(id), .name = std::move(name), .barcode = std::move(barcode)};
}

// The keys and the map exactly as the catalogue defines them: every padded
// form stored, the first product keeping a key.
std::map<std::string, size_t> directKeyMap(const CentralProductList& products) {
  std::map<std::string, size_t> byKey;
  for (size_t i = 0; i < products.size(); ++i) {
    // The barcode claims its forms before the id does, and a taken key is left alone. In the table
    // below, "00000123" comes first and also claims "123", so the second product, whose barcode is
    // exactly "123", never gets that key.
    for (const std::string& code : {trimWhitespace(products[i].barcode), trimWhitespace(products[i].id)}) {
      if (code.empty()) continue;
      for (const std::string& key : centralBarcodeKeys(code)) byKey.try_emplace(key, i);
    }
  }
  return byKey;
}

std::optional<size_t> directFind(const std::map<std::string, size_t>& byKey, const std::string& code) {
  // The keys are tried in the order given, the code as typed first, so an exact form beats a
  // padded one.
  for (const std::string& key : centralBarcodeKeys(code)) {
    if (auto found = byKey.find(key); found != byKey.end()) return found->second;
  }
  return std::nullopt;
}

TEST(CentralBarcodeKeys, PadTheNormalFormAndKeepZerosOnlyCodes) {
  // Forms are filled up to 8, 12, 13 and 14 characters, skipping lengths the code already reaches:
  // 13 digits gain one form. Codes of zeros alone are padded but never stripped, and letters are
  // padded like digits.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {" 0123 ", {"0123", "123", "00000123", "000000000123", "0000000000123", "00000000000123"}},
      {"8850999320012", {"8850999320012", "08850999320012"}},
      {"00000000000000", {"00000000000000"}},
      {"000", {"000", "00000000", "000000000000", "0000000000000", "00000000000000"}},
      {"   ", {}},
      {"A-1", {"A-1", "00000A-1", "000000000A-1", "0000000000A-1", "00000000000A-1"}},
  };
  for (const auto& [code, keys] : cases) EXPECT_EQ(centralBarcodeKeys(code), keys) << code;
}

TEST(CentralBarcodeMap, AnswersAsTheDirectKeyMapOverATableOfCodes) {
  // The same numbers appear with different padding, next to zeros-only codes, letters, repeats and
  // empty barcodes, so a wrong choice of winner shows up as a different id.
  const CentralProductList products = {
      centralOf("a", "00000123"),
      centralOf("b", "123"),
      centralOf("c", "0000000000123"),
      centralOf("d", ""),
      centralOf("e", " 8850000000017 "),
      centralOf("f", "0"),
      centralOf("g", "000"),
      centralOf("h", "00000000"),
      centralOf("i", "8850000000017"),
      centralOf("0042", ""),
      centralOf("j", "12345678901234"),
      centralOf("k", "000000000000123"),
      centralOf("l", "X9"),
      centralOf("m", "0X9"),
      centralOf("n", "00000"),
  };
  const auto byKey = directKeyMap(products);
  const CentralBarcodeMap map = CentralBarcodeMap::of(products);
  const std::vector<std::string> codes = {
      "123",
      "0123",
      "00000123",
      "000000000123",
      "0000000000123",
      "00000000000123",
      "0000000000000123",
      "a",
      "d",
      " e ",
      "8850000000017",
      "08850000000017",
      "0",
      "00",
      "000",
      "0000",
      "00000000",
      "000000000000",
      "0000000000000",
      "00000000000000",
      "42",
      "0042",
      "00000042",
      "12345678901234",
      "012345678901234",
      "X9",
      "0X9",
      "00000X9",
      "000000000000X9",
      "999",
      "",
      "00000",
  };
  for (const std::string& code : codes) {
    const CentralProduct* found = map.find(code);
    const auto expected = directFind(byKey, code);
    // Must stop the test on a mismatch, because the next line dereferences expected whenever the
    // map found something.
    ASSERT_EQ(found != nullptr, expected.has_value()) << code;
    if (found) EXPECT_EQ(found->id, products[*expected].id) << code;
  }
}

TEST(CentralBarcodeMap, FindsByIdAndLetsTheFirstProductWin) {
  const CentralBarcodeMap map =
      CentralBarcodeMap::of({centralOf("approved", "5551"), centralOf("seed", "5551"), centralOf("C-77", "")});
  ASSERT_NE(map.find("5551"), nullptr);
  EXPECT_EQ(map.find("5551")->id, "approved");
  ASSERT_NE(map.find("C-77"), nullptr);
  EXPECT_EQ(map.find("C-77")->id, "C-77");
  // The unknown 404 is passed over, and "0005551" matches through its form without zeros, 5551.
  EXPECT_EQ(map.findAny({"404", "0005551"})->id, "approved");
  EXPECT_EQ(map.find("404"), nullptr);
}

}  // namespace
}  // namespace tamberlo
