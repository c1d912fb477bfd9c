/*
 * Checks how the details of a return are read from and written to JSON. The tests take the
 * complete record from storedInfo(), alter one or more keys, and look at the values read or the
 * exception thrown. A few optional fields fall back to empty, taxDocument accepts any value but is
 * true only for true, and the other bad inputs tried here make reading fail.
 */
#include "domain/models/sale/sale_return_info.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/json_error.hpp"
#include "platform/time/format_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

// Json is ordered_json, so the keys come back in the order they were written.
std::vector<std::string> returnKeysOf(const Json& json) {
  std::vector<std::string> keys;
  for (const auto& item : json.items()) keys.push_back(item.key());
  return keys;
}

Json storedInfo() {
  // Parsed anew on each call, so a test can change its copy freely.
  return Json::parse(R"({
    "sourceSaleId": "s1", "sourceReceiptNo": "260305010001", "sourceDate": "2026-03-05T10:15:00.000",
    "reason": "ชำรุด", "requestHash": "h1", "originalNetCents": 46729, "previousCreditNetCents": 0,
    "creditNetCents": 9346, "taxDocument": true, "issuerName": "ร้าน", "issuerAddress": "กทม",
    "issuerTaxId": "0105551234567", "issuerBranch": "00000", "caseId": "case1", "paymentReference": "ref",
    "restockLineIds": ["l1", "l2"]})");
}

TEST(SaleReturnInfoJsonTest, RoundTripWritesAllSixteenKeys) {
  Json stored = storedInfo();
  SaleReturnInfo info = SaleReturnInfo::fromJson(stored);
  // The stored date carries no zone mark and is read as local time.
  EXPECT_EQ(info.sourceDate, DateTime::local(2026, 3, 5, 10, 15));
  EXPECT_EQ(info.creditNetCents, 9346);
  EXPECT_TRUE(info.taxDocument);
  EXPECT_EQ(info.restockLineIds, (std::vector<std::string>{"l1", "l2"}));
  Json written = info.toJson();
  EXPECT_EQ(returnKeysOf(written),
            (std::vector<std::string>{"sourceSaleId", "sourceReceiptNo", "sourceDate", "reason", "requestHash",
                                      "originalNetCents", "previousCreditNetCents", "creditNetCents", "taxDocument",
                                      "issuerName", "issuerAddress", "issuerTaxId", "issuerBranch", "caseId",
                                      "paymentReference", "restockLineIds"}));
  // Cents are whole numbers and must be written without a decimal part: 46729, not 46729.0.
  EXPECT_EQ(written["originalNetCents"].dump(), "46729");
  // Reading the written form and writing it again must change nothing.
  EXPECT_EQ(written.dump(), SaleReturnInfo::fromJson(written).toJson().dump());
}

TEST(SaleReturnInfoJsonTest, OptionalTextsAndListDefaultToEmpty) {
  // An absent key and a null one are treated alike, for example caseId here and paymentReference
  // below.
  Json stored = storedInfo();
  stored.erase("caseId");
  stored["paymentReference"] = nullptr;
  stored.erase("restockLineIds");
  SaleReturnInfo info = SaleReturnInfo::fromJson(stored);
  EXPECT_EQ(info.caseId, "");
  EXPECT_EQ(info.paymentReference, "");
  EXPECT_TRUE(info.restockLineIds.empty());
  Json written = info.toJson();
  // Empty values are written as "" and [], not left out or written as null, so all keys are
  // present after a rewrite.
  EXPECT_EQ(written["caseId"], "");
  EXPECT_EQ(written["paymentReference"], "");
  EXPECT_EQ(written["restockLineIds"], Json::array());
}

TEST(SaleReturnInfoJsonTest, TaxDocumentIsTrueOnlyForBooleanTrue) {
  struct Case {
    Json value;
    bool expected;
  };
  // No conversion takes place: the text "true" and the number 1 both give false, and neither they
  // nor null make reading fail.
  const Case cases[] = {{true, true}, {false, false}, {"true", false}, {1, false}, {nullptr, false}};
  for (const auto& c : cases) {
    Json stored = storedInfo();
    stored["taxDocument"] = c.value;
    EXPECT_EQ(SaleReturnInfo::fromJson(stored).taxDocument, c.expected) << c.value.dump();
  }
}

TEST(SaleReturnInfoJsonTest, CentsTruncateTowardZero) {
  Json stored = storedInfo();
  stored["creditNetCents"] = 250.9;
  // The negative value tells truncation from rounding down: -250.9 becomes -250, where rounding
  // down would give -251.
  stored["previousCreditNetCents"] = -250.9;
  SaleReturnInfo info = SaleReturnInfo::fromJson(stored);
  EXPECT_EQ(info.creditNetCents, 250);
  EXPECT_EQ(info.previousCreditNetCents, -250);
}

TEST(SaleReturnInfoJsonTest, MissingOrWrongValuesFail) {
  struct Case {
    const char* key;
    Json value;  // null erases the key
  };
  // caseId may be absent, but a number in it still fails. One wrong element, the 3 in
  // restockLineIds, is enough to refuse the whole record.
  const Case cases[] = {{"issuerBranch", nullptr},
                        {"sourceSaleId", nullptr},
                        {"creditNetCents", "250"},
                        {"originalNetCents", nullptr},
                        {"restockLineIds", Json::array({"l1", 3})},
                        {"reason", 1},
                        {"sourceDate", 20260305},
                        {"caseId", 5}};
  for (const auto& c : cases) {
    Json stored = storedInfo();
    // A null in the table stands for absence, so these cases test a missing key and not a stored
    // null.
    if (c.value.is_null()) {
      stored.erase(c.key);
    } else {
      stored[c.key] = c.value;
    }
    EXPECT_THROW(SaleReturnInfo::fromJson(stored), JsonTypeError) << c.key;
  }
  Json badDate = storedInfo();
  // This value has the right JSON type but is no date, so the error is FormatError. The number
  // used for sourceDate in the table gives JsonTypeError instead, and a caller that handles bad
  // records has to expect both.
  badDate["sourceDate"] = "yesterday";
  EXPECT_THROW(SaleReturnInfo::fromJson(badDate), FormatError);
}

}  // namespace
}  // namespace tamberlo
