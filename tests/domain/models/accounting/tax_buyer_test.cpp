/*
 * Checks that a tax buyer is cleaned while being read, so what is written afterwards is already in
 * its cleaned form and reads back equal. Reads take a clock that supplies updatedAt when it is
 * missing or unparseable. The digit filter for tax ids is also tested directly.
 */
#include "domain/models/accounting/tax_buyer.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/json_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

const DateTime kBuyerNow = DateTime::utc(2026, 3, 5, 3, 15).toLocal();

TEST(TaxBuyer, ReadsCleanedAndWritesInOrder) {
  FixedClock clock(kBuyerNow);
  // Only some fields are cleaned: the name loses its outer spaces and the tax id its hyphens,
  // while the address keeps its spaces.
  const auto b = TaxBuyer::fromJson({{"id", "b1"},
                                     {"storeId", "s"},
                                     {"name", "  บริษัท ข จำกัด "},
                                     {"taxId", "0-1055-55000-01-2"},
                                     {"address", " กรุงเทพ "},
                                     {"branch", "สำนักงานใหญ่"},
                                     {"updatedAt", "2026-01-02T03:04:05.000Z"}},
                                    clock);
  EXPECT_EQ(b.name, "บริษัท ข จำกัด");
  EXPECT_EQ(b.taxId, "0105555000012");
  EXPECT_EQ(b.address, " กรุงเทพ ");
  const Json json = b.toJson();
  EXPECT_EQ(json.dump(),
            R"({"id":"b1","storeId":"s","name":"บริษัท ข จำกัด","taxId":"0105555000012","address":" กรุงเทพ ",)"
            R"("branch":"สำนักงานใหญ่","phone":"","note":"","updatedAt":"2026-01-02T03:04:05.000Z"})");
  // Cleaning a cleaned value must change nothing, or the round trip would not be equal.
  EXPECT_EQ(TaxBuyer::fromJson(json, clock), b);
}

TEST(TaxBuyer, DefaultsAndTypes) {
  FixedClock clock(kBuyerNow);
  EXPECT_EQ(TaxBuyer::fromJson(Json::object(), clock).updatedAt, kBuyerNow);
  EXPECT_EQ(TaxBuyer::fromJson({{"updatedAt", "bad"}}, clock).updatedAt, kBuyerNow);
  // A tax id stored as a number is refused; as a number it has already lost its leading zero. For
  // updatedAt, text that is no date falls back to the clock, but a number throws.
  for (const Json& bad : {Json{{"taxId", 105555000012}}, Json{{"updatedAt", 1}}, Json{{"name", Json::array()}}}) {
    EXPECT_THROW(TaxBuyer::fromJson(bad, clock), JsonTypeError) << bad.dump();
  }
}

TEST(TaxBuyer, NormalizeTaxId) {
  EXPECT_EQ(TaxBuyer::normalizeTaxId("no digits here"), "");
  // Only ASCII digits count: the three Thai digits are dropped along with the space, hyphen and
  // letter, leaving 456.
  EXPECT_EQ(TaxBuyer::normalizeTaxId("๑๒๓ 4-5a6"), "456");
}

}  // namespace
}  // namespace tamberlo
